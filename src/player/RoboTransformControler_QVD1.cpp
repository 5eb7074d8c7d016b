#include "player/RoboTransformControler_QVD1.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

using namespace sb;

Ref<RoboTransformControler_QVD1> RoboTransformControler_QVD1::instance;
bool RoboTransformControler_QVD1::flymode = false;
int RoboTransformControler_QVD1::carshitcount = 0;

SB_REFLECT(RoboTransformControler_QVD1, sb::Behaviour) {
    r.staticField("instance", &RoboTransformControler_QVD1::instance);
    r.field("Animrobot", &RoboTransformControler_QVD1::Animrobot);
    r.field("Mapplayer", &RoboTransformControler_QVD1::Mapplayer);
    r.field("UnlockHeliplane_text", &RoboTransformControler_QVD1::UnlockHeliplane_text);
    r.field("HourseCamPosition", &RoboTransformControler_QVD1::HourseCamPosition);
    r.field("players", &RoboTransformControler_QVD1::players);
    r.field("playercams", &RoboTransformControler_QVD1::playercams);
    r.field("playercanvas", &RoboTransformControler_QVD1::playercanvas);
    r.field("transformeffects", &RoboTransformControler_QVD1::transformeffects);
    r.field("flyuibtns", &RoboTransformControler_QVD1::flyuibtns);
    r.field("p_joystick", &RoboTransformControler_QVD1::p_joystick);
    r.field("current_obj", &RoboTransformControler_QVD1::current_obj);
    r.staticField("flymode", &RoboTransformControler_QVD1::flymode);
    r.staticField("carshitcount", &RoboTransformControler_QVD1::carshitcount);
    r.field("resetpositon", &RoboTransformControler_QVD1::resetpositon);
    r.field("resetrotation", &RoboTransformControler_QVD1::resetrotation);
    r.field("totalcarhit", &RoboTransformControler_QVD1::totalcarhit);
    r.field("istouched", &RoboTransformControler_QVD1::istouched);

    r.op("start_transformationto_Obj", &RoboTransformControler_QVD1::start_transformationto_Obj);
    r.op("transform_robotoobj", &RoboTransformControler_QVD1::transform_robotoobj);
    r.op("transform_objto_obj", &RoboTransformControler_QVD1::transform_objto_obj);
    r.op("starttransformation", &RoboTransformControler_QVD1::run_starttransformation);
    r.op("starttransformation2", &RoboTransformControler_QVD1::run_starttransformation2);
    r.op("onflymode", &RoboTransformControler_QVD1::onflymode);
    r.op("off_playeruptranslate", &RoboTransformControler_QVD1::off_playeruptranslate);
    r.op("off_playertranslate", &RoboTransformControler_QVD1::off_playertranslate);
    r.op("off_alltranslate", &RoboTransformControler_QVD1::off_alltranslate);
    r.op("onfire", &RoboTransformControler_QVD1::onfire);
    r.op("onfirewithweaponsystem", &RoboTransformControler_QVD1::onfirewithweaponsystem);
    r.op("updatecarhittext", &RoboTransformControler_QVD1::updatecarhittext);
    r.op("levelselection", &RoboTransformControler_QVD1::levelselection);
    r.op("settext", &RoboTransformControler_QVD1::settext);
    r.op("on_down", &RoboTransformControler_QVD1::on_down);
    r.op("on_up", &RoboTransformControler_QVD1::on_up);
    r.op("playtransformsound", &RoboTransformControler_QVD1::playtransformsound);
    r.op("off_heliplanetext", &RoboTransformControler_QVD1::off_heliplanetext);
    r.op("offplayerrcccanvas", &RoboTransformControler_QVD1::offplayerrcccanvas);
}

SceneObject* RoboTransformControler_QVD1::getcurrent_objplayer() {
    return current_obj.get();
}

void RoboTransformControler_QVD1::start_transformationto_Obj(std::string) {}
void RoboTransformControler_QVD1::transform_robotoobj(std::string) {}
void RoboTransformControler_QVD1::transform_objto_obj(std::string) {}
Sequence RoboTransformControler_QVD1::starttransformation(std::string) {
    co_return;
}
Sequence RoboTransformControler_QVD1::starttransformation2(std::string) {
    co_return;
}
void RoboTransformControler_QVD1::run_starttransformation(std::string setobj) {
    startSequence(starttransformation(std::move(setobj)));
}
void RoboTransformControler_QVD1::run_starttransformation2(std::string setobj) {
    startSequence(starttransformation2(std::move(setobj)));
}
void RoboTransformControler_QVD1::onflymode(bool) {}
void RoboTransformControler_QVD1::off_playeruptranslate() {}
void RoboTransformControler_QVD1::off_playertranslate() {}
void RoboTransformControler_QVD1::off_alltranslate() {}
void RoboTransformControler_QVD1::onfire() {}
void RoboTransformControler_QVD1::onfirewithweaponsystem() {}
void RoboTransformControler_QVD1::updatecarhittext() {}
void RoboTransformControler_QVD1::levelselection() {}
void RoboTransformControler_QVD1::settext() {}
void RoboTransformControler_QVD1::on_down() {
    istouched = true;
}
void RoboTransformControler_QVD1::on_up() {
    istouched = false;
}
void RoboTransformControler_QVD1::playtransformsound() {}
void RoboTransformControler_QVD1::off_heliplanetext() {}
void RoboTransformControler_QVD1::offplayerrcccanvas() {}
void RoboTransformControler_QVD1::LevelComplete() {}
int RoboTransformControler_QVD1::carTargetFor(int) {
    return -1;
}
void RoboTransformControler_QVD1::onCreate() {
    instance = this;
}
void RoboTransformControler_QVD1::onStart() {}
void RoboTransformControler_QVD1::onDestroy() {
    if (instance.get() == this) instance.reset();
}
