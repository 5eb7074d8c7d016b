/*
 * Turns a camera's pose and lens settings into left-handed view and projection matrices, and uses
 * both to map world points to pixels. Matrices are rebuilt on each call, so changed fields take
 * effect at once. A static lookup picks the camera that draws.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace sb {

SB_REFLECT(Camera, Behaviour) {
    r.field("fieldOfView", &Camera::fieldOfView).describe("Vertical field of view, in degrees");
    r.field("orthographic", &Camera::orthographic).describe("Orthographic instead of perspective");
    r.field("orthographicSize", &Camera::orthographicSize)
        .describe("World units from the centre of an orthographic view to its top edge");
    r.field("nearClip", &Camera::nearClip).describe("Nearest distance drawn, in metres");
    r.field("farClip", &Camera::farClip).describe("Farthest distance drawn, in metres");
    r.field("clearColor", &Camera::clearColor)
        .describe("The sky's colour where no environment paints a gradient");
    r.field("depth", &Camera::depth).describe("Order among cameras; only the main one draws");
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    // The object's scale is left out, so scaling it does not distort the view.
    Mat4 pose = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(pose);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // Written as a negated comparison so that NaN also ends up as 1.
    if (!(aspect > 1e-6f) || !std::isfinite(aspect)) aspect = 1.0f;
    // A perspective projection needs a near plane above zero; an orthographic one may start at or
    // behind the camera.
    float nearZ = orthographic ? nearClip : std::max(nearClip, 1e-4f);
    if (!std::isfinite(nearZ)) nearZ = 0.3f;
    float farZ = farClip;
    // Keeps the depth range from being empty: near 0.3 with far 0.1 gives a far of about 0.6.
    if (!std::isfinite(farZ) || farZ <= nearZ + 1e-4f) farZ = nearZ + 1e-4f + std::abs(nearZ);
    if (orthographic) {
        float h = std::isfinite(orthographicSize) && std::abs(orthographicSize) > 1e-6f
                      ? std::abs(orthographicSize)
                      : 1e-6f;
        float w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, nearZ, farZ);
    }
    float fov = std::isfinite(fieldOfView) ? math::clamp(fieldOfView, 0.01f, 179.0f) : 60.0f;
    return glm::perspectiveLH_NO(fov * math::kDeg2Rad, aspect, nearZ, farZ);
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, const Vec2& viewport) const {
    float aspect = viewport.y > 0 ? viewport.x / viewport.y : 1.0f;
    Vec4 view = viewMatrix() * Vec4(world, 1);
    Vec4 clip = projectionMatrix(aspect) * view;
    // In perspective, w is the depth, so it is zero for points level with the camera. Behind the
    // camera it is negative and mirrors x and y; callers can tell by the sign of the returned z.
    float w = std::abs(clip.w) > 1e-9f ? clip.w : 1e-9f;
    Vec2 ndc = Vec2(clip) / w;
    // In a 1920 x 1080 viewport, ndc (0, 0) lands on (960, 540) and ndc y = 1 on row 0.
    return {(ndc.x * 0.5f + 0.5f) * viewport.x, (0.5f - ndc.y * 0.5f) * viewport.y, view.z};
}

Camera* Camera::main(const World& world) {
    // The world's index of cameras, in the order of a depth-first walk over the scenes: no walk
    // of the whole city for every caller each frame.
    const std::vector<Camera*> cameras = world.findComponents<Camera>();
    // Tagged cameras get a full pass first, so one late in the order still beats an earlier
    // untagged one.
    for (Camera* c : cameras) {
        if (c->enabled() && c->object().tag() == "MainCamera") return c;
    }
    for (Camera* c : cameras) {
        if (c->enabled()) return c;
    }
    return nullptr;
}

}  // namespace sb
