#include "combat/WeaponLauncher.h"

#include "platform/core/Reflection.h"

SB_REFLECT(WeaponLauncher, sb::LauncherBase) {
    r.field("MissileOuter", &WeaponLauncher::MissileOuter);
    r.field("FireRate", &WeaponLauncher::FireRate);
    r.field("Spread", &WeaponLauncher::Spread);
    r.field("ForceShoot", &WeaponLauncher::ForceShoot);
    r.field("NumBullet", &WeaponLauncher::NumBullet);
    r.field("InfinityAmmo", &WeaponLauncher::InfinityAmmo);
    r.field("ShellLifeTime", &WeaponLauncher::ShellLifeTime);
    r.field("ShellOuter", &WeaponLauncher::ShellOuter);
    r.field("ShellOutForce", &WeaponLauncher::ShellOutForce);
    r.field("MuzzleLifeTime", &WeaponLauncher::MuzzleLifeTime);
    r.field("nextFireTime", &WeaponLauncher::nextFireTime);
    r.field("currentOuter", &WeaponLauncher::currentOuter);
    r.op("Shoot", &WeaponLauncher::Shoot);
}

void WeaponLauncher::Shoot() {}
void WeaponLauncher::notifyController() const {}
