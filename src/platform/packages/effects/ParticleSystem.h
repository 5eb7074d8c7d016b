#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

namespace sb {

// One live particle, in world space. Each is drawn as a camera-facing quad (a child object
// with a mesh renderer, tagged "Particle"), so the renderer needs nothing of its own for them.
struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;
    float life = 1;
    float size = 1;
    float spin = 0;  // degrees
};

// A burst of billboard particles: `burst` at start, then `rate` per second for `duration`
// seconds, each flying out in a cone around the object's up axis (`spread` degrees, 180 a full
// sphere) at a random speed, pulled by gravity and slowed by drag, growing from `startSize` to
// `endSize` and fading from `startColor` to `endColor` over its life. When it has played (all
// emission done and every particle gone) it removes its object if `destroyWhenDone`; an
// effect made of several systems below one root removes the root once all of them are done.
class ParticleSystem : public Behaviour {
  public:
    int burst = 20;
    float rate = 0;         // particles per second after the burst
    float duration = 0.5f;  // seconds of emission
    float lifeMin = 0.5f, lifeMax = 1.0f;
    float speedMin = 2.0f, speedMax = 6.0f;
    float spread = 180.0f;  // cone half-angle around the up axis, degrees
    float gravity = 0;      // units per second squared, downwards
    float drag = 0;         // fraction of velocity lost per second
    float startSize = 0.5f, endSize = 1.5f;
    Vec4 startColor{1, 0.8f, 0.3f, 1};
    Vec4 endColor{0.3f, 0.3f, 0.3f, 0};
    bool additive = false;  // glowing (fire, sparks) rather than alpha-blended (smoke)
    bool destroyWhenDone = true;
    int maxParticles = 200;

    const std::vector<Particle>& particles() const { return particles_; }
    // Emission over and no particle alive.
    bool finished() const { return started_ && emitted_ && particles_.empty(); }
    // Colour and size of a particle at its age.
    Vec4 colorOf(const Particle& p) const;
    float sizeOf(const Particle& p) const;

    void onStart() override;
    void onFrame() override;

  private:
    void emit(int count);
    void finish();
    void syncBillboards();

    std::vector<Particle> particles_;
    std::vector<Ref<SceneObject>> billboards_;
    float elapsed_ = 0;
    float owed_ = 0;  // fractional particles due at `rate`
    bool started_ = false;
    bool emitted_ = false;
    bool removed_ = false;
};

}  // namespace sb
