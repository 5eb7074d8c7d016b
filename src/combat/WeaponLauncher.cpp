/*
 * Carries out one shot of a weapon when asked, if ammunition and the time since the last shot
 * allow it. Shoot settles the pose first, from the next entry of MissileOuter or from the launcher
 * itself, then spawns flash, projectiles and ejected case and plays a sound, each step being
 * skipped when its prefab or list is empty. nextFireTime and currentOuter carry over between
 * shots, so one launcher spaces its shots and walks through its spawn points.
 */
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
    r.field("MissileOuter", &WeaponLauncher::MissileOuter)
        .describe("Spawn points of the projectiles, used in turn");
    r.required("Missile", &WeaponLauncher::Missile)
        .describe("The projectile prefab, one per bullet");
    r.field("FireRate", &WeaponLauncher::FireRate).describe("Seconds between shots at least");
    r.field("Spread", &WeaponLauncher::Spread)
        .describe("Random deviation of each bullet, in hundredths of its direction");
    r.field("ForceShoot", &WeaponLauncher::ForceShoot)
        .describe("Force given to a projectile that carries a rigid body as it leaves");
    r.field("NumBullet", &WeaponLauncher::NumBullet).describe("Projectiles per shot");
    r.field("InfinityAmmo", &WeaponLauncher::InfinityAmmo).describe("Shots use no ammunition");
    r.field("Shell", &WeaponLauncher::Shell).describe("The ejected case prefab (none when empty)");
    r.field("ShellLifeTime", &WeaponLauncher::ShellLifeTime)
        .describe("Seconds an ejected case stays");
    r.field("ShellOuter", &WeaponLauncher::ShellOuter).describe("Ejection points of the cases");
    r.field("ShellOutForce", &WeaponLauncher::ShellOutForce)
        .describe("Force that throws an ejected case out");
    r.field("Muzzle", &WeaponLauncher::Muzzle)
        .describe("Muzzle-flash effect shown at the spawn point");
    r.field("MuzzleLifeTime", &WeaponLauncher::MuzzleLifeTime)
        .describe("Seconds the muzzle flash stays");
    r.field("SoundGun", &WeaponLauncher::SoundGun)
        .describe("Sounds of a shot; one is picked at random per shot");
    r.field("nextFireTime", &WeaponLauncher::nextFireTime)
        .describe("When the rate gate opens again; kept by the launcher");
    r.field("currentOuter", &WeaponLauncher::currentOuter)
        .describe("Index of the next spawn point; kept by the launcher");
    r.op("Shoot", &WeaponLauncher::Shoot)
        .describe(
            "One firing attempt: ammunition and rate gates, then projectiles, flash, case and "
            "sound");
}

namespace {

// Null for an index out of range or an empty entry; the callers then keep their fallback pose or
// parent.
SceneObject* at(const std::vector<Ref<SceneObject>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

}  // namespace

// Called once for the flash and once per projectile, before each is spawned: three bullets with a
// muzzle flash make four calls.
void WeaponLauncher::notifyController() const {
    if (auto* player = combatlinks::playerController(world())) player->onfirewithweaponsystem();
}

void WeaponLauncher::Shoot() {
    World& w = world();
    const double now = w.time().time;

    if (InfinityAmmo) {
        // Topped up on each attempt, so the subtraction below brings it to 0 at the lowest and
        // does not block the next one.
        Ammo = 1;
    } else if (Ammo <= 0) {
        return;
    }
    // Tested before anything is spent, so attempts made while the button is held cost no
    // ammunition until the gate opens. The test is strict: a time exactly on the limit still
    // waits.
    if (!(now > static_cast<double>(nextFireTime) + FireRate)) return;

    nextFireTime = static_cast<float>(now);
    torqueTemp = TorqueSpeedAxis;
    // One unit per shot, however many projectiles NumBullet asks for, and spent even if no
    // projectile can be spawned.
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
        // Advances even when the entry was empty and the launcher's own pose was used; three
        // points are used as 0, 1, 2, 0.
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
            // With Spread 5 each axis shifts by at most 0.05. The aim comes from the launcher's
            // forward direction, while the spawn point gives just the position and first rotation.
            const Vec3 direction = transform().forward() + Vec3(sx, sy, sz) / 100.0f;

            log("firebuttonin2");
            notifyController();
            SceneObject* projectile = combatlinks::spawn(w, Missile, position, rotation);
            if (!projectile) continue;
            // The damage and the movement component each keep an owner, so both are set; only the
            // mover gets the target.
            if (auto* damage = projectile->component<DamageBase>()) damage->Owner = Owner;
            if (auto* mover = projectile->component<WeaponBase>()) {
                mover->Owner = Owner;
                mover->Target = target;
            }
            // A zero vector has no direction to look along, so the spawn rotation stays.
            if (math::length(direction) > 0.0f)
                projectile->transform().setRotation(math::lookRotation(direction));
            if (PhysicsProjectile && combatlinks::hasBody(*projectile)) {
                // A moving shooter's velocity is passed on first and the force comes on top;
                // direction is not normalised, so spread also varies the force slightly.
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
        // The case starts with a random rotation, but the throw follows the ejection point's
        // forward direction.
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
