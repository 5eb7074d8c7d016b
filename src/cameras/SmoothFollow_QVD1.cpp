#include "cameras/SmoothFollow_QVD1.h"

#include <cmath>

#include "menus/GameSettings.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/Math.h"
#include "platform/physics/PhysicsWorld.h"
#include "state/PlayerState.h"

using namespace sb;

SB_REFLECT(SmoothFollow_QVD1, sb::Behaviour) {
    r.field("target", &SmoothFollow_QVD1::target)
        .describe("What the follow camera trails (set by whoever owns the current form)");
    r.field("distance", &SmoothFollow_QVD1::distance).describe("Metres behind the target");
    r.field("height", &SmoothFollow_QVD1::height).describe("Metres above the target");
    r.field("heightDamping", &SmoothFollow_QVD1::heightDamping)
        .describe("How fast the camera's height catches up");
    r.field("rotationDamping", &SmoothFollow_QVD1::rotationDamping)
        .describe("How fast the camera's heading catches up");
    r.field("X", &SmoothFollow_QVD1::X).describe("Degrees added to the target's heading");
    r.field("playercam", &SmoothFollow_QVD1::playercam)
        .describe("The target of player_cams (distance and height 0)");
    r.field("playercam1", &SmoothFollow_QVD1::playercam1)
        .describe("The target of player_cams1 (9 m behind, 3 m up)");
    r.field("truck_camrotation", &SmoothFollow_QVD1::truck_camrotation)
        .describe("The target of Truck_Cam_rotation (4.52 m behind, 1.79 m up)");
    r.field("dragYaw", &SmoothFollow_QVD1::dragYaw)
        .describe("The player's turn of the camera around the target, in degrees");
    r.field("dragPitch", &SmoothFollow_QVD1::dragPitch)
        .describe("The player's tilt of the camera up or down, in degrees");
    r.field("dragSpeed", &SmoothFollow_QVD1::dragSpeed)
        .describe("Degrees of turn per pixel of drag");
    r.field("stickSpeed", &SmoothFollow_QVD1::stickSpeed)
        .describe("Degrees per second at full right-stick deflection");
    r.field("minElevation", &SmoothFollow_QVD1::minElevation)
        .describe("Lowest elevation of a turned camera above the target, in degrees");
    r.field("maxElevation", &SmoothFollow_QVD1::maxElevation)
        .describe("Highest elevation of a turned camera above the target, in degrees");
    r.field("returnDelay", &SmoothFollow_QVD1::returnDelay)
        .describe("Seconds without a drag before the camera swings back behind");
    r.field("returnRate", &SmoothFollow_QVD1::returnRate)
        .describe("Share of the turn undone per second while swinging back");
    r.field("collisionMask", &SmoothFollow_QVD1::collisionMask)
        .describe("Layers (buildings) that block the view and pull the camera in");
    r.field("collisionRadius", &SmoothFollow_QVD1::collisionRadius)
        .describe("Radius kept clear around the lens, in metres");
    r.op("player_cams", &SmoothFollow_QVD1::player_cams).describe("Follows playercam, right at it");
    r.op("player_cams1", &SmoothFollow_QVD1::player_cams1)
        .describe("Follows playercam1 from 9 m behind and 3 m up");
    r.op("Truck_Cam_rotation", &SmoothFollow_QVD1::Truck_Cam_rotation)
        .describe("Follows truck_camrotation from 4.52 m behind and 1.79 m up");
}

namespace {
constexpr float kStickDeadZone = 0.2f;
constexpr float kPulledOutRate = 3;  // share of the way back out per second after a pull-in
}  // namespace

void SmoothFollow_QVD1::CameraSwitch(SceneObject* setcam, float setdistance, float setheight) {
    target.reset(setcam);
    distance = setdistance;
    height = setheight;
}

void SmoothFollow_QVD1::player_cams() {
    CameraSwitch(playercam.get(), 0, 0);
}

void SmoothFollow_QVD1::player_cams1() {
    CameraSwitch(playercam1.get(), 9, 3);
}

void SmoothFollow_QVD1::Truck_Cam_rotation() {
    CameraSwitch(truck_camrotation.get(), 4.52f, 1.79f);
}

SmoothFollow_QVD1::Turn SmoothFollow_QVD1::readTurn() {
    Turn turn;
    const float dt = world().time().deltaTime;
    const Input& input = Input::of(world());
    // Drags count only from the camera-drag area, and only with the finger (or the mouse) that
    // pressed it: the thumb on the driving pads must not turn the camera.
    const PlayerState* player = PlayerState::get();
    if (!player || !player->cameraDragHeld()) {
        dragFinger_ = kNoFinger;
    } else {
        turn.held = true;
        if (dragFinger_ == kNoFinger) {
            for (const Touch& t : input.touches()) {
                if (t.phase != TouchPhase::Began) continue;
                dragFinger_ = t.fingerId;
                break;
            }
        }
        for (const Touch& t : input.touches()) {
            if (t.fingerId != dragFinger_) continue;
            // Right turns the view right; up looks up, which lowers the camera.
            turn.yaw += t.deltaPosition.x * dragSpeed;
            turn.pitch += t.deltaPosition.y * dragSpeed;
        }
    }
    const float sx = input.gamepadAxis(GamepadAxis::RightX);
    const float sy = input.gamepadAxis(GamepadAxis::RightY);
    if (std::fabs(sx) > kStickDeadZone || std::fabs(sy) > kStickDeadZone) {
        turn.held = true;
        turn.yaw += sx * stickSpeed * dt;
        turn.pitch += sy * stickSpeed * 0.5f * dt;
    }
    // A held game turns nothing; the camera would only jump once it runs again.
    if (dt <= 0) {
        turn.yaw = turn.pitch = 0;
        turn.held = false;
    }
    if (GameSettings::invertDrag()) {
        turn.yaw = -turn.yaw;
        turn.pitch = -turn.pitch;
    }
    return turn;
}

void SmoothFollow_QVD1::onDisable() {
    dragFinger_ = kNoFinger;
    pulledTo_ = -1;
}

void SmoothFollow_QVD1::onAfterFrame() {
    SceneObject* followed = target.get();
    if (!followed) return;  // nothing to follow (never set, or destroyed): stay put
    const Transform& t = followed->transform();
    Transform& cam = transform();
    const float dt = world().time().deltaTime;

    // The player's turn, and its swing back once the player has let go for a while.
    const Turn turn = readTurn();
    dragYaw = math::deltaAngle(0, dragYaw + turn.yaw);
    dragPitch += turn.pitch;
    idle_ = turn.held || turn.yaw != 0 || turn.pitch != 0 ? 0 : idle_ + dt;
    if (idle_ >= returnDelay) {
        const float keep = 1 - math::clamp01(returnRate * dt);
        dragYaw = std::fabs(dragYaw) < 0.05f ? 0 : dragYaw * keep;
        dragPitch = std::fabs(dragPitch) < 0.05f ? 0 : dragPitch * keep;
    }
    float back = distance;
    float up = height;
    const float reach = std::hypot(distance, height);
    if (reach < 1e-4f) {
        dragPitch = 0;  // a camera on its target has nothing to tilt
    } else {
        const float base = std::atan2(height, distance) * math::kRad2Deg;
        dragPitch = math::clamp(dragPitch, std::min(minElevation, base) - base,
                                std::max(maxElevation, base) - base);
        if (dragPitch != 0) {
            const float elevation = (base + dragPitch) * math::kDeg2Rad;
            back = reach * std::cos(elevation);
            up = reach * std::sin(elevation);
        }
    }

    const Vec3 targetPos = t.position();
    const float wantedYaw = t.eulerAngles().y + X + dragYaw;
    const float wantedHeight = targetPos.y + up;

    // While pulled in, the camera's own height is not where the height approach stands.
    const float currentY = pulledTo_ >= 0 ? freeY_ : cam.position().y;
    const float yaw =
        math::lerpAngle(cam.eulerAngles().y, wantedYaw, math::clamp01(rotationDamping * dt));
    const float camHeight = math::lerp(currentY, wantedHeight, math::clamp01(heightDamping * dt));

    Vec3 pos = targetPos - math::euler(0, yaw, 0) * math::kForward * back;
    pos.y = camHeight;

    // A building between the target and the camera: the camera comes in in front of it at
    // once, and goes back out smoothly once the view is clear.
    const Vec3 ray = pos - targetPos;
    const float length = math::length(ray);
    if (collisionMask == 0 || length < 1e-4f) {
        pulledTo_ = -1;
    } else {
        const Vec3 dir = ray / length;
        float allowed = length;
        if (auto hit = PhysicsWorld::of(world()).sphereCast(targetPos, collisionRadius, dir, length,
                                                            collisionMask, false))
            allowed = hit->distance;
        float shown = allowed;
        if (pulledTo_ >= 0)
            shown = std::min(allowed,
                             pulledTo_ + (length - pulledTo_) * math::clamp01(kPulledOutRate * dt));
        if (shown < length - 1e-3f) {
            pulledTo_ = shown;
            freeY_ = camHeight;
            pos = targetPos + dir * shown;
        } else {
            pulledTo_ = -1;
        }
    }
    // Placed and turned in one go (what hangs below hears of the move once), facing the
    // target as lookAt would; standing on it there is no direction to turn to.
    const Vec3 view = targetPos - pos;
    if (glm::length(view) < 1e-6f)
        cam.setPosition(pos);
    else
        cam.setPositionAndRotation(pos, math::lookRotation(view));
}
