#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"
#include "platform/packages/weapons/LauncherBase.h"

namespace sb {
class AudioClip;
class Prefab;
}  // namespace sb

// One of the player's (or an AI's) weapons. The package's launcher base does the reload,
// lock-on and torque spin; Shoot() is the firing attempt: ammunition and rate gates, spawn
// point rotation, muzzle flash, projectiles with spread, ejected case and sound.
class WeaponLauncher : public sb::LauncherBase {
  public:
    std::vector<sb::Ref<sb::SceneObject>> MissileOuter;  // spawn points, used in turn
    sb::Asset<sb::Prefab> Missile;                       // projectile, one per bullet
    float FireRate = 0.1f;
    float Spread = 1.0f;  // random deviation per bullet, in hundredths
    float ForceShoot = 8000.0f;
    int NumBullet = 1;
    bool InfinityAmmo = false;
    sb::Asset<sb::Prefab> Shell;  // ejected case
    float ShellLifeTime = 4.0f;
    std::vector<sb::Ref<sb::SceneObject>> ShellOuter;  // ejection points
    int ShellOutForce = 300;
    sb::Asset<sb::Prefab> Muzzle;  // muzzle flash
    float MuzzleLifeTime = 2.0f;
    std::vector<sb::Asset<sb::AudioClip>> SoundGun;  // one picked at random per shot

    // Kept by the launcher itself.
    float nextFireTime = 0;  // the rate gate's reference time
    int currentOuter = 0;    // the next spawn point

    // One firing attempt.
    void Shoot();

  private:
    void notifyController() const;
};
