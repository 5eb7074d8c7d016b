#pragma once

namespace sb {

// Something that fires one of its weapons on request: what the AI aiming component drives on
// its own object.
class WeaponUser {
  public:
    virtual ~WeaponUser() = default;
    // Fires weapon `index` (0 up to, not including, weaponCount()).
    virtual void LaunchWeapon(int index) = 0;
    // How many weapons LaunchWeapon accepts; the aiming component picks among them.
    virtual int weaponCount() const = 0;
};

}  // namespace sb
