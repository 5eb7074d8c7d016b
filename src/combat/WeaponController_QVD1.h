#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/packages/weapons/WeaponUser.h"

namespace sb {
class Sprite;
class Transform;
}  // namespace sb

class PlayerState;

// The player's four weapons: which one is selected, the weapon button's picture, the robot's
// visible weapon models and the fire button. While the fire button is held, the selected
// launcher is moved onto the current form's nozzle and asked to shoot every frame; the
// launcher's own rate gate and ammunition decide whether a shot leaves. The AI aiming
// component of the weapon package drives it through LaunchWeapon.
class WeaponController_QVD1 : public sb::Behaviour, public sb::WeaponUser {
  public:
    // The selection always cycles through four weapons, whatever the arrays hold.
    static constexpr int kWeaponCycle = 4;

    std::vector<sb::Ref<sb::SceneObject>> WeaponLists;     // entry i carries weapon i's launcher
    std::vector<sb::Ref<sb::SceneObject>> roboweaponlist;  // the robot's model of weapon i
    int CurrentWeapon = 0;
    std::vector<sb::Asset<sb::Sprite>> images;  // the weapon button's picture of weapon i
    sb::Ref<sb::SceneObject> weaponsbuttons;    // the weapon button
    bool checkfire = false;                     // the fire button is held

    // Fire button down (true) and up (false).
    void onfireweapon(bool setcheckfire);
    // One firing attempt with the selected weapon from the current form's nozzle.
    void fireweapon();
    // Selects the next weapon (bound to the weapon button).
    void changeweaponsystem();
    // Selects weapon `index` and fires it once; an index outside WeaponLists only selects.
    void LaunchWeapon(int index) override;
    void LaunchWeapon();
    int weaponCount() const override { return static_cast<int>(WeaponLists.size()); }

    void onStart() override;
    void onFrame() override;

  private:
    const PlayerState* controller() const;
    void shootSelected();
    // The current form's muzzle point (null without a form or nozzle).
    sb::Transform* nozzle() const;
    // The player's weapon in hand rides on the nozzle between shots as well, so its lock-on
    // looks where it would fire, and it alone shows its marker, while the weapon button is on
    // screen (not behind a dialog or during a transformation).
    void holdSelected();
};
