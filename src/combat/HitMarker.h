#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

namespace sb {
class MeshRenderer;
}  // namespace sb

// The HUD's answer to a shot that lands: for every hit the player's projectiles report, the
// hit marker shows for a moment over the spot where it landed (larger and in the kill colour
// when the hit destroyed what it hit), and what was hit glows with a short flash. Sits on a
// HUD object that covers the whole canvas; `mark` is a picture below it, anchored at its
// centre. The marker and the flash fade in real time, so a pause does not freeze them.
class HitMarker : public sb::Behaviour {
  public:
    sb::Ref<sb::SceneObject> mark;              // the hit-marker picture
    float showTime = 0.3f;                      // seconds the marker stays
    float flashTime = 0.12f;                    // seconds a hit target glows
    sb::Vec3 flashEmission{1.0f, 0.85f, 0.6f};  // added to the target's glow while it flashes
    sb::Vec4 hitColor{1, 1, 1, 1};
    sb::Vec4 killColor{1.0f, 0.25f, 0.2f, 1};
    float killScale = 1.5f;

    // Shows the marker over a world point, as a hit (or a kill) there.
    void showAt(const sb::Vec3& point, bool kill);
    // Seconds the marker has still to show (0 when hidden).
    float markLeft() const { return markLeft_; }
    // Whether the object (or a part of it) is glowing from a hit now.
    bool flashing(const sb::SceneObject& object) const;

    void onStart() override;
    void onFrame() override;
    void onDisable() override;

  private:
    struct Flash {
        sb::Ref<sb::MeshRenderer> renderer;
        std::vector<sb::Vec3> emissions;  // its own, given back when the flash ends
        float left = 0;
    };
    void flash(sb::SceneObject& target);
    void endFlash(Flash& f);
    void placeMark(const sb::Vec3& point);

    sb::Vec3 point_{0};
    float markLeft_ = 0;
    std::vector<Flash> flashes_;
};
