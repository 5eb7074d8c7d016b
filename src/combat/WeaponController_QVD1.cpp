#include "combat/WeaponController_QVD1.h"

#include "platform/core/Reflection.h"

SB_REFLECT(WeaponController_QVD1, sb::Behaviour) {
    r.field("WeaponLists", &WeaponController_QVD1::WeaponLists);
    r.field("roboweaponlist", &WeaponController_QVD1::roboweaponlist);
    r.field("CurrentWeapon", &WeaponController_QVD1::CurrentWeapon);
    r.field("weaponsbuttons", &WeaponController_QVD1::weaponsbuttons);
    r.field("checkfire", &WeaponController_QVD1::checkfire);
    r.op("onfireweapon", &WeaponController_QVD1::onfireweapon);
    r.op("fireweapon", &WeaponController_QVD1::fireweapon);
    r.op("changeweaponsystem", &WeaponController_QVD1::changeweaponsystem);
    r.op("LaunchWeapon",
         static_cast<void (WeaponController_QVD1::*)(int)>(&WeaponController_QVD1::LaunchWeapon));
}

void WeaponController_QVD1::onfireweapon(bool setcheckfire) {
    checkfire = setcheckfire;
}
void WeaponController_QVD1::fireweapon() {}
void WeaponController_QVD1::changeweaponsystem() {}
void WeaponController_QVD1::LaunchWeapon(int index) {
    CurrentWeapon = index;
}
void WeaponController_QVD1::LaunchWeapon() {}
void WeaponController_QVD1::onStart() {
    checkfire = false;
}
void WeaponController_QVD1::onFrame() {}
RoboTransformControler_QVD1* WeaponController_QVD1::controller() const {
    return nullptr;
}
void WeaponController_QVD1::shootSelected() {}
