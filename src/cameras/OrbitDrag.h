#pragma once

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"

// The drag-and-momentum orbit shared by the orbit camera and the drag rotator. `C` carries
// the orbit fields (velocities, angles, speeds, limits, distance, smoothTime) and ClampAngle.
struct OrbitDrag {
    float dx = 0;         // horizontal drag this frame
    float dy = 0;         // vertical drag this frame
    bool active = false;  // the drag counts (finger or button down on the camera area)

    // This frame's drag from the world's input.
    static OrbitDrag read(sb::World& world);

    template <class C>
    static void step(C& c, const OrbitDrag& drag, sb::Transform& moved, const sb::Vec3& pivot,
                     float pivotHeading, float dt) {
        if (drag.active) {
            c.velocityX += drag.dx * c.xSpeed * 0.05f;
            c.velocityY += drag.dy * c.ySpeed * -0.02f;
        }
        c.rotationYAxis += c.velocityX;
        c.rotationXAxis = C::ClampAngle(c.rotationXAxis + c.velocityY, c.yMinLimit, c.yMaxLimit);
        const sb::Quat rotation =
            sb::math::euler(c.rotationXAxis, c.rotationYAxis + pivotHeading, 0);
        moved.setPositionAndRotation(pivot + rotation * sb::Vec3(0, 0, -c.distance), rotation);
        c.velocityX = sb::math::lerp(c.velocityX, 0.0f, dt * c.smoothTime);
        c.velocityY = sb::math::lerp(c.velocityY, 0.0f, dt * c.smoothTime);
    }
};
