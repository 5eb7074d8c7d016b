/*
 * Keeps a selected weapon index and turns button state or direct calls into shots from that
 * weapon's launcher. For the player, onFrame first moves the selected weapon to the nozzle of the
 * current form and then, while checkfire is set, calls fireweapon, which places it again and
 * shoots. LaunchWeapon goes straight to shootSelected, with no form or nozzle needed, so it also
 * works on an object without PlayerState. CurrentWeapon may lie outside the lists, so lookups by
 * it check the range.
 */
#include "combat/WeaponController_QVD1.h"

#include "combat/CombatLinks.h"
#include "combat/WeaponLauncher.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/packages/weapons/LauncherBase.h"
#include "platform/ui/Sprite.h"
#include "state/PlayerState.h"

using namespace sb;

SB_REFLECT(WeaponController_QVD1, sb::Behaviour) {
    r.required("WeaponLists", &WeaponController_QVD1::WeaponLists)
        .describe("The player's weapons: entry i carries weapon i's launcher");
    r.field("roboweaponlist", &WeaponController_QVD1::roboweaponlist)
        .describe("The robot's visible model of weapon i");
    r.field("CurrentWeapon", &WeaponController_QVD1::CurrentWeapon)
        .describe("Index of the selected weapon");
    r.field("images", &WeaponController_QVD1::images)
        .describe("The weapon button's picture of weapon i");
    r.field("weaponsbuttons", &WeaponController_QVD1::weaponsbuttons)
        .describe("The weapon button's picture object");
    r.field("checkfire", &WeaponController_QVD1::checkfire)
        .describe("The fire button is held: the selected weapon tries a shot every frame");
    r.op("onfireweapon", &WeaponController_QVD1::onfireweapon)
        .describe("Fire button down (true) or up (false)");
    r.op("fireweapon", &WeaponController_QVD1::fireweapon)
        .describe("One firing attempt with the selected weapon from the current form's nozzle");
    r.op("changeweaponsystem", &WeaponController_QVD1::changeweaponsystem)
        .describe("Selects the next of the four weapons (the weapon button)");
    r.op("LaunchWeapon",
         static_cast<void (WeaponController_QVD1::*)(int)>(&WeaponController_QVD1::LaunchWeapon))
        .describe("Selects weapon N and fires it once; an N outside WeaponLists only selects");
}

namespace {

bool isRobot(const SceneObject* form) {
    return form && (form->name() == "robo" || form->name() == "robot");
}

// Gives null both for an index outside the list and for an empty entry, so callers need one test.
template <class T>
T* at(const std::vector<Ref<T>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

}  // namespace

const PlayerState* WeaponController_QVD1::controller() const {
    return component<PlayerState>();
}

// Only stores the button state; the shot itself is tried from onFrame.
void WeaponController_QVD1::onfireweapon(bool setcheckfire) {
    checkfire = setcheckfire;
}

void WeaponController_QVD1::onStart() {
    checkfire = false;
}

void WeaponController_QVD1::onFrame() {
    // Runs first so the launcher's inHand flag and pose belong to this frame's form when a shot is
    // tried.
    holdSelected();
    if (checkfire) fireweapon();
}

Transform* WeaponController_QVD1::nozzle() const {
    const PlayerState* player = controller();
    SceneObject* form = player ? player->currentForm() : nullptr;
    if (!form) return nullptr;
    // The weapons' muzzle point sits one level deeper than the rocket nozzle of onfire.
    Transform* model = form->transform().childCount() > 0 ? form->transform().child(0) : nullptr;
    // Looks under the form's first child, so the order of a form's children matters; with no child
    // or no nozzle the result is null and fireweapon gives up.
    return model ? model->find("rocketnozzle") : nullptr;
}

void WeaponController_QVD1::holdSelected() {
    // An AI's controller has no player beside it: its launchers keep their own markers.
    if (!controller()) return;
    Transform* at = nozzle();
    const bool onScreen = weaponsbuttons && weaponsbuttons->activeInTree();
    for (size_t i = 0; i < WeaponLists.size(); ++i) {
        SceneObject* weapon = WeaponLists[i].get();
        auto* launcher = weapon ? weapon->component<LauncherBase>() : nullptr;
        if (!launcher) continue;
        const bool held = static_cast<int>(i) == CurrentWeapon;
        // Written for every launcher, not just the held one, so the flag is cleared on the weapon
        // put away.
        launcher->inHand = held && onScreen && at;
        if (held && at) {
            // Placed and turned in one go: what hangs below hears of the move once.
            weapon->transform().setPositionAndRotation(at->position(),
                                                       math::euler(at->eulerAngles()));
        }
    }
}

void WeaponController_QVD1::fireweapon() {
    log("firebutton");
    const PlayerState* player = controller();
    SceneObject* form = player ? player->currentForm() : nullptr;
    if (!form) return;
    log("CurrentPlayer" + form->name());

    Transform* muzzle = nozzle();
    if (!muzzle) return;

    // The weapon follows the nozzle on every attempt, whether or not a shot then leaves.
    if (SceneObject* weapon = at(WeaponLists, CurrentWeapon)) {
        weapon->transform().setPositionAndRotation(muzzle->position(),
                                                   math::euler(muzzle->eulerAngles()));
    }
    shootSelected();
}

void WeaponController_QVD1::changeweaponsystem() {
    int next = CurrentWeapon + 1;
    // Goes 0, 1, 2, 3, 0; an index left at 9 or -5 by LaunchWeapon(int) also returns to 0.
    CurrentWeapon = (next >= kWeaponCycle || next < 0) ? 0 : next;

    // A vehicle keeps the robot's models as they were, so the robot shows its last weapon
    // again when it comes back.
    const PlayerState* player = controller();
    if (isRobot(player ? player->currentForm() : nullptr)) {
        // All models are hidden before one is shown, so an index without a model leaves the robot
        // with none visible.
        for (auto& model : roboweaponlist) {
            if (SceneObject* m = model.get()) m->setActive(false);
        }
        if (SceneObject* m = at(roboweaponlist, CurrentWeapon)) m->setActive(true);
    }
    // A picture list shorter than the cycle leaves the old picture on the button.
    if (CurrentWeapon >= 0 && CurrentWeapon < static_cast<int>(images.size())) {
        combatlinks::setSprite(weaponsbuttons.get(), images[static_cast<size_t>(CurrentWeapon)]);
    }
}

void WeaponController_QVD1::LaunchWeapon(int index) {
    // Stored unchecked: an index past the list stays selected, and shootSelected then finds no
    // weapon.
    CurrentWeapon = index;
    shootSelected();
}

void WeaponController_QVD1::LaunchWeapon() {
    shootSelected();
}

// Fires from wherever the weapon stands now; placing it on the nozzle is done by holdSelected and
// fireweapon.
void WeaponController_QVD1::shootSelected() {
    SceneObject* weapon = at(WeaponLists, CurrentWeapon);
    if (!weapon) return;
    if (auto* launcher = weapon->component<WeaponLauncher>()) launcher->Shoot();
}
