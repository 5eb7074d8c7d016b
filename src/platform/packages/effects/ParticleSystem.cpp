/*
 * Simulates particles and mirrors them onto a pool of child quads. onStart() emits the burst;
 * onFrame() emits what the rate owes, ages and moves the particles, drops the dead ones, and has
 * syncBillboards() copy particle i onto billboard i. The pool grows with the number of live
 * particles and is not shrunk. Once finished() holds, finish() ends the simulation.
 */
#include "platform/packages/effects/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

namespace sb {

Vec4 ParticleSystem::colorOf(const Particle& p) const {
    // A life of zero or less counts as fully aged, which also avoids dividing by zero.
    float t = p.life > 0 ? math::clamp01(p.age / p.life) : 1.0f;
    return startColor + (endColor - startColor) * t;
}

float ParticleSystem::sizeOf(const Particle& p) const {
    float t = p.life > 0 ? math::clamp01(p.age / p.life) : 1.0f;
    // p.size is the particle's own random factor on the shared size curve. With the default sizes
    // 0.5 and 1.5, a factor of 1.2 at half life gives 1.2 * 1.0 = 1.2.
    return p.size * (startSize + (endSize - startSize) * t);
}

void ParticleSystem::emit(int count) {
    Random& rnd = world().random();
    const Transform& t = transform();
    const Vec3 origin = t.position();
    const Quat rot = t.rotation();
    // The cosine is the lowest height a direction may have on the unit sphere: 180 degrees gives
    // -1, the whole sphere, 90 gives 0, the upper half, and 0 gives 1, straight up. Equal steps of
    // height cover equal areas, so a uniform height spreads directions evenly, where a uniform
    // angle would crowd them around the axis.
    const float cosSpread = std::cos(math::clamp(spread, 0.0f, 180.0f) * math::kDeg2Rad);
    // Particles beyond maxParticles are dropped, not postponed: onFrame() has already taken them
    // off owed_.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // A direction uniformly spread over the cap of the cone around the up axis.
        float z = rnd.range(cosSpread, 1.0f);
        float a = rnd.range(0.0f, 2.0f * math::kPi);
        // Radius of the sphere's circle at height z, which gives the direction length 1. The max
        // guards the root against a slightly negative value from rounding.
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        Vec3 dir = rot * Vec3(r * std::cos(a), z, r * std::sin(a));
        Particle p;
        p.position = origin;
        // A maximum below its minimum is raised to it, so the range never runs backwards.
        p.velocity = dir * rnd.range(speedMin, std::max(speedMin, speedMax));
        p.life = rnd.range(lifeMin, std::max(lifeMin, lifeMax));
        p.size = rnd.range(0.8f, 1.2f);
        p.spin = rnd.range(0.0f, 360.0f);
        particles_.push_back(p);
    }
}

void ParticleSystem::onStart() {
    started_ = true;
    emit(std::max(0, burst));
    // Without a rate or a duration the burst is the whole emission, and finished() waits only for
    // its particles to die.
    if (rate <= 0 || duration <= 0) emitted_ = true;
    syncBillboards();
    if (finished()) finish();
}

void ParticleSystem::onFrame() {
    if (removed_) return;
    const float dt = world().time().deltaTime;
    elapsed_ += dt;
    if (!emitted_) {
        // Counts only the part of the frame before emission ends. With a duration of 0.5, 0.45
        // elapsed before this frame and dt 0.1, the span is 0.05.
        float span = std::min(dt, std::max(0.0f, duration - (elapsed_ - dt)));
        owed_ += rate * span;
        // Whole particles are emitted and the fraction is carried over. At a rate of 20 and frames
        // of 0.016 s, 0.32 come due per frame; the fourth frame reaches 1.28, emits one and keeps
        // 0.28.
        int n = static_cast<int>(owed_);
        owed_ -= static_cast<float>(n);
        emit(n);
        if (elapsed_ >= duration) emitted_ = true;
    }
    // A drag of 2 over 0.1 s keeps 0.8 of the velocity. The floor at zero makes a very long frame
    // stop the particles instead of reversing them.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    // Particles emitted just above are included, so they age and move by a full dt in their first
    // frame.
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
    }
    // Survivors slide down to lower indices and may be drawn by another billboard from now on,
    // which is why each sync rewrites position, size and colour.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.life; }),
                     particles_.end());
    // Has to come before finish(): with destroyWhenDone off, later frames return early, and a
    // billboard left switched on would stay visible.
    syncBillboards();
    if (finished()) finish();
}

void ParticleSystem::syncBillboards() {
    // Quads face -Z, so turning them like the camera makes them face it.
    Quat facing = math::identity();
    if (Camera* cam = Camera::main(world())) facing = cam->transform().rotation();
    while (billboards_.size() < particles_.size()) {
        SceneObject& b = world().createObject("particle", &transform());
        b.setTag("Particle");
        auto& mr = b.add<MeshRenderer>();
        mr.mesh = PrimitiveMesh::Quad;
        billboards_.emplace_back(&b);
    }
    // Billboards inherit this object's scale, so it is divided out to keep sizes in world units:
    // size 1 below a scale of 2 gets a local scale of 0.5. The floor prevents division by a zero
    // scale.
    const Vec3 parentScale = glm::max(transform().lossyScale(), Vec3(1e-4f));
    for (size_t i = 0; i < billboards_.size(); ++i) {
        SceneObject* b = billboards_[i].get();
        if (!b) continue;
        bool live = i < particles_.size();
        auto* mr = b->component<MeshRenderer>();
        // A spent billboard waits for the next particle with its renderer off, its object
        // still shown: showing or hiding an object has everyone who keeps a view of the
        // scene's objects (the renderer's list, the tag lists) look at all of them again, and
        // an explosion's particles die off one by one over seconds.
        if (mr && mr->enabled() != live) mr->setEnabled(live);
        if (!live) continue;
        const Particle& p = particles_[i];
        Transform& t = b->transform();
        // The spin turns the quad within its own plane first; the camera's rotation then applies
        // to the result, so a spun quad still faces the camera.
        t.setPositionAndRotation(p.position, facing * math::angleAxis(p.spin, math::kForward));
        t.setLocalScale(Vec3(sizeOf(p)) / parentScale);
        if (mr) {
            if (Material* m = mr->material(0)) {
                // Glowing particles light themselves; smoke takes the scene's light.
                Vec4 c = colorOf(p);
                m->color = c;
                // Scaled by alpha, so the glow dies away as the particle fades out.
                m->emission = additive ? Vec3(c) * c.w : Vec3(0);
            }
        }
    }
}

void ParticleSystem::finish() {
    if (removed_) return;
    // Set even when the object is kept: it stops the simulation in onFrame(), while finished()
    // goes on returning true for a ParticleEffect above.
    removed_ = true;
    if (destroyWhenDone) world().destroy(object());
}

SB_REFLECT(ParticleSystem, Behaviour) {
    r.field("burst", &ParticleSystem::burst).describe("Particles emitted at once at the start");
    r.field("rate", &ParticleSystem::rate).describe("Particles per second after the burst");
    r.field("duration", &ParticleSystem::duration).describe("Seconds of emission");
    r.field("lifeMin", &ParticleSystem::lifeMin)
        .describe("Shortest life of a particle, in seconds");
    r.field("lifeMax", &ParticleSystem::lifeMax).describe("Longest life of a particle, in seconds");
    r.field("speedMin", &ParticleSystem::speedMin)
        .describe("Slowest start speed of a particle, in metres per second");
    r.field("speedMax", &ParticleSystem::speedMax)
        .describe("Fastest start speed of a particle, in metres per second");
    r.field("spread", &ParticleSystem::spread)
        .describe(
            "Half-angle of the emission cone around the object's up axis, in degrees (180: a "
            "sphere)");
    r.field("gravity", &ParticleSystem::gravity)
        .describe("Downward pull on the particles, in metres per second squared");
    r.field("drag", &ParticleSystem::drag).describe("Share of a particle's speed lost per second");
    r.field("startSize", &ParticleSystem::startSize)
        .describe("Size of a particle when it appears, in metres");
    r.field("endSize", &ParticleSystem::endSize)
        .describe("Size of a particle at the end of its life, in metres");
    r.field("startColor", &ParticleSystem::startColor)
        .describe("Colour of a particle when it appears");
    r.field("endColor", &ParticleSystem::endColor).describe("Colour a particle fades to");
    r.field("additive", &ParticleSystem::additive)
        .describe("Glowing particles (fire, sparks) instead of alpha-blended ones (smoke)");
    r.field("destroyWhenDone", &ParticleSystem::destroyWhenDone)
        .describe("Remove the object once every particle has died");
    r.field("maxParticles", &ParticleSystem::maxParticles).describe("Most particles alive at once");
}

}  // namespace sb
