#include "combat/WeaponLauncher.h"

#include "combat/CombatLinks.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Prefab.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/packages/weapons/DamageBase.h"
#include "player/RoboTransformControler_QVD1.h"

using namespace sb;

SB_REFLECT(WeaponLauncher, sb::LauncherBase) {
    r.field("MissileOuter", &WeaponLauncher::MissileOuter);
    r.field("Missile", &WeaponLauncher::Missile);
    r.field("FireRate", &WeaponLauncher::FireRate);
    r.field("Spread", &WeaponLauncher::Spread);
    r.field("ForceShoot", &WeaponLauncher::ForceShoot);
    r.field("NumBullet", &WeaponLauncher::NumBullet);
    r.field("InfinityAmmo", &WeaponLauncher::InfinityAmmo);
    r.field("Shell", &WeaponLauncher::Shell);
    r.field("ShellLifeTime", &WeaponLauncher::ShellLifeTime);
    r.field("ShellOuter", &WeaponLauncher::ShellOuter);
    r.field("ShellOutForce", &WeaponLauncher::ShellOutForce);
    r.field("Muzzle", &WeaponLauncher::Muzzle);
    r.field("MuzzleLifeTime", &WeaponLauncher::MuzzleLifeTime);
    r.field("SoundGun", &WeaponLauncher::SoundGun);
    r.field("nextFireTime", &WeaponLauncher::nextFireTime);
    r.field("currentOuter", &WeaponLauncher::currentOuter);
    r.op("Shoot", &WeaponLauncher::Shoot);
}

namespace {

SceneObject* at(const std::vector<Ref<SceneObject>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

}  // namespace

void WeaponLauncher::notifyController() const {
    if (auto* player = combatlinks::playerController(world())) player->onfirewithweaponsystem();
}

void WeaponLauncher::Shoot() {
    World& w = world();
    const double now = w.time().time;

    if (InfinityAmmo) {
        Ammo = 1;
    } else if (Ammo <= 0) {
        return;
    }
    if (!(now > static_cast<double>(nextFireTime) + FireRate)) return;

    nextFireTime = static_cast<float>(now);
    torqueTemp = TorqueSpeedAxis;
    Ammo -= 1;

    Vec3 position = transform().position();
    Quat rotation = transform().rotation();
    if (!MissileOuter.empty()) {
        // A list shortened from content since the last shot starts over.
        if (currentOuter < 0 || currentOuter >= static_cast<int>(MissileOuter.size()))
            currentOuter = 0;
        if (SceneObject* outer = at(MissileOuter, currentOuter)) {
            position = outer->transform().position();
            rotation = outer->transform().rotation();
        }
        currentOuter += 1;
        if (currentOuter >= static_cast<int>(MissileOuter.size())) currentOuter = 0;
    }

    if (Muzzle) {
        log("firebuttonin");
        notifyController();
        if (SceneObject* flash = combatlinks::spawn(w, Muzzle, position, rotation)) {
            flash->transform().setParent(&transform(), true);
            w.destroy(*flash, MuzzleLifeTime);
            if (SceneObject* outer = at(MissileOuter, currentOuter))
                flash->transform().setParent(&outer->transform(), true);
        }
    }

    if (Missile) {
        for (int i = 0; i < NumBullet; ++i) {
            const float sx = w.random().range(-Spread, Spread);
            const float sy = w.random().range(-Spread, Spread);
            const float sz = w.random().range(-Spread, Spread);
            const Vec3 direction = transform().forward() + Vec3(sx, sy, sz) / 100.0f;

            log("firebuttonin2");
            notifyController();
            SceneObject* projectile = combatlinks::spawn(w, Missile, position, rotation);
            if (!projectile) continue;
            if (auto* damage = projectile->component<DamageBase>()) damage->Owner = Owner;
            if (auto* mover = projectile->component<WeaponBase>()) {
                mover->Owner = Owner;
                mover->Target = target;
            }
            if (math::length(direction) > 0.0f)
                projectile->transform().setRotation(math::lookRotation(direction));
            if (PhysicsProjectile && combatlinks::hasBody(*projectile)) {
                if (SceneObject* owner = Owner.get(); owner && combatlinks::hasBody(*owner))
                    combatlinks::setVelocity(*projectile, combatlinks::velocity(*owner));
                combatlinks::addForce(*projectile, direction * ForceShoot);
            }
        }
    }

    if (Shell) {
        SceneObject* point = &object();
        if (!ShellOuter.empty()) {
            // Indexed with the spawn-point counter; a shorter list falls back to the launcher.
            if (SceneObject* outer = at(ShellOuter, currentOuter)) point = outer;
        }
        const Vec3 at = point->transform().position();
        const Quat spin = w.random().rotation();
        // A shell's own components may already have thrown it away as it appeared.
        SceneObject* shell = combatlinks::spawn(w, Shell, at, spin);
        if (shell && !shell->isDestroyed()) {
            if (combatlinks::hasBody(*shell))
                combatlinks::addForce(
                    *shell, point->transform().forward() * static_cast<float>(ShellOutForce));
            w.destroy(*shell, ShellLifeTime);
        }
    }

    if (!SoundGun.empty() && audio) {
        if (const auto* clip = combatlinks::pickClip(w, SoundGun))
            combatlinks::playOneShot(audio, *clip);
    }

    nextFireTime += FireRate;
}
