#include "platform/packages/weapons/LauncherBase.h"

#include <cmath>

#include "platform/core/World.h"

namespace sb {

void LauncherBase::onStart() {
    if (!Owner) Owner.reset(&transform().root().object());
    findAudioSource();
}

void LauncherBase::onFrame() {
    const Time& t = world().time();
    updateTorque(t.deltaTime);
    updateLockOn(t.time);
    updateReload(t.time);
}

void LauncherBase::updateTorque(float dt) {
    SceneObject* spun = TorqueObject.get();
    if (!spun || torqueTemp == Vec3(0)) return;
    spun->transform().rotate(torqueTemp * dt, Space::Self);
    torqueTemp *= std::exp(-kTorqueDecay * dt);
    if (math::length(torqueTemp) < 1e-3f) torqueTemp = Vec3(0);
}

SceneObject* LauncherBase::bestCandidate() const {
    const Vec3 from = transform().position();
    const Vec3 aim = transform().forward();
    SceneObject* best = nullptr;
    float bestDot = -2;
    for (const std::string& tag : TargetTag) {
        for (SceneObject* o : world().findAllWithTag(tag)) {
            if (o == Owner.get() || o == &object()) continue;
            Vec3 to = o->transform().position() - from;
            float dist = math::length(to);
            if (dist > DistanceLock || dist <= 0) continue;
            float dot = glm::dot(aim, to / dist);
            if (dot < AimDirection) continue;
            // The one closest to the aim wins; ties go to the nearer.
            if (dot > bestDot) {
                bestDot = dot;
                best = o;
            }
        }
    }
    return best;
}

void LauncherBase::updateLockOn(double now) {
    if (!Seeker) {
        candidate_.reset();
        target.reset();
        return;
    }
    SceneObject* c = bestCandidate();
    if (c != candidate_.get()) {
        // A new candidate (or none): the lock starts over.
        candidate_.reset(c);
        target.reset();
        timetolockcount = static_cast<float>(now);
        return;
    }
    if (c && !target && now - timetolockcount >= TimeToLock) target.reset(c);
}

void LauncherBase::updateReload(double now) {
    if (!Reloading) {
        if (Ammo > 0) return;
        Reloading = true;
        ReloadingProcess = 0;
        reloadTimeTemp = static_cast<float>(now);
        playSound(SoundReloading);
    }
    float elapsed = static_cast<float>(now) - reloadTimeTemp;
    ReloadingProcess = ReloadTime > 0 ? math::clamp01(elapsed / ReloadTime) : 1.0f;
    if (elapsed < ReloadTime) return;
    Ammo = AmmoMax;
    Reloading = false;
    ReloadingProcess = 1.0f;
    playSound(SoundReloaded);
}

SB_REFLECT(LauncherBase, WeaponBase) {
    r.field("Ammo", &LauncherBase::Ammo);
    r.field("AmmoMax", &LauncherBase::AmmoMax);
    r.field("ReloadTime", &LauncherBase::ReloadTime);
    r.field("ShowHUD", &LauncherBase::ShowHUD);
    r.field("DistanceLock", &LauncherBase::DistanceLock);
    r.field("TimeToLock", &LauncherBase::TimeToLock);
    r.field("AimDirection", &LauncherBase::AimDirection);
    r.field("Seeker", &LauncherBase::Seeker);
    r.field("timetolockcount", &LauncherBase::timetolockcount);
    r.field("target", &LauncherBase::target);
    r.field("torqueTemp", &LauncherBase::torqueTemp);
    r.field("reloadTimeTemp", &LauncherBase::reloadTimeTemp);
    r.field("Reloading", &LauncherBase::Reloading);
    r.field("ReloadingProcess", &LauncherBase::ReloadingProcess);
}

// Audio and the HUD markers are wired in below once those services exist.
void LauncherBase::findAudioSource() {}
void LauncherBase::playSound(const Asset<AudioClip>&) {}

}  // namespace sb
