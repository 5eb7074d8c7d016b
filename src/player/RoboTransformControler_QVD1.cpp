#include "player/RoboTransformControler_QVD1.h"

#include <array>
#include <string_view>

#include "cameras/BikeCamera_QVD1.h"
#include "cameras/SmoothFollow_QVD1.h"
#include "combat/Rocketbombing.h"
#include "mission/GameDialogs_QVD1.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/packages/joystick/VirtualJoystick.h"
#include "platform/packages/minimap/Compass.h"
#include "platform/packages/minimap/Minimap.h"
#include "platform/packages/vehicles/CarController.h"
#include "platform/ui/Text.h"
#include "player/BikeflyContrloler.h"
#include "player/Carflycontroler.h"
#include "player/Helicoptercontroler.h"
#include "player/PlaneControler.h"
#include "player/PlayerLinks.h"
#include "player/Roboflycontroler.h"
#include "player/Tranformationplayer.h"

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
    r.field("TotalCarstext", &RoboTransformControler_QVD1::TotalCarstext);
    r.field("leveltext", &RoboTransformControler_QVD1::leveltext);
    r.field("totalstatementtext", &RoboTransformControler_QVD1::totalstatementtext);
    r.field("totalcarhit", &RoboTransformControler_QVD1::totalcarhit);
    r.field("audio", &RoboTransformControler_QVD1::audio);
    r.field("transformsound", &RoboTransformControler_QVD1::transformsound);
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

namespace {

// Destroyed cars to win, by level index.
constexpr std::array<int, 20> kCarTargets = {5, 10, 15, 20, 25, 25, 20, 15, 10, 9,
                                             8, 7,  6,  5,  12, 13, 14, 15, 8,  7};

// The form objects' names.
constexpr std::string_view kRobot = "robot";
constexpr std::string_view kBike = "bike";
constexpr std::string_view kHelicopter = "helicopter";
constexpr std::string_view kPlane = "plane";

bool isCarForm(std::string_view name) {
    return name == "car" || name == "truck" || name == "leopard";
}
bool isVehicle(std::string_view name) {
    return isCarForm(name) || name == kBike || name == kHelicopter || name == kPlane;
}
bool isForm(std::string_view name) {
    return name == kRobot || isVehicle(name);
}

// An array slot, or null when the slot is missing or its object is gone.
SceneObject* slot(const std::vector<Ref<SceneObject>>& list, size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}
void setActive(SceneObject* o, bool active) {
    if (o) o->setActive(active);
}
void setActive(const Ref<SceneObject>& o, bool active) {
    setActive(o.get(), active);
}
void setPosition(SceneObject* o, const Vec3& p) {
    if (o) o->transform().setPosition(p);
}
std::string nameOf(const Ref<SceneObject>& o) {
    SceneObject* p = o.get();
    return p ? p->name() : std::string();
}

template <class T>
T* onMainCamera(World& world) {
    SceneObject* cam = world.findWithTag("MainCamera");
    return cam ? cam->component<T>() : nullptr;
}

}  // namespace

SceneObject* RoboTransformControler_QVD1::getcurrent_objplayer() {
    return current_obj.get();
}

int RoboTransformControler_QVD1::carTargetFor(int levelIndex) {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(kCarTargets.size())) return -1;
    return kCarTargets[static_cast<size_t>(levelIndex)];
}

// ---- creation and level start

void RoboTransformControler_QVD1::onCreate() {
    instance = this;
}

void RoboTransformControler_QVD1::onDestroy() {
    // The static would otherwise outlive the scene and point at nothing.
    if (instance.get() == this) instance.reset();
}

void RoboTransformControler_QVD1::onStart() {
    totalcarhit = 0;
    carshitcount = 0;
    flymode = false;
    current_obj.reset(slot(players, 0));
    setActive(slot(flyuibtns, 1), false);
    pointMinimapAtCurrent();
    levelselection();
    settext();
    delayCall(&RoboTransformControler_QVD1::offplayerrcccanvas, 1.0f);
}

void RoboTransformControler_QVD1::levelselection() {
    const int target = carTargetFor(playerlinks::levelIndex());
    if (target >= 0) totalcarhit = target;
}

void RoboTransformControler_QVD1::settext() {
    playerlinks::setText(totalstatementtext, "Shoot " + std::to_string(totalcarhit) + " cars");
    playerlinks::setText(leveltext, "Level " + std::to_string(playerlinks::levelIndex() + 1));
    playerlinks::setText(TotalCarstext, progressText());
}

std::string RoboTransformControler_QVD1::progressText() const {
    return std::to_string(carshitcount) + "/" + std::to_string(totalcarhit);
}

// ---- requests to change form

void RoboTransformControler_QVD1::start_transformationto_Obj(std::string setobj) {
    // A name that is no form would leave the player with no form at all: refuse it like a
    // request for the current form.
    if (!isForm(setobj)) return;
    if (setobj == kPlane || setobj == kHelicopter) {
        const int level = playerlinks::levelIndex();
        if (level >= 0 && level <= 4) {
            setActive(UnlockHeliplane_text, true);
            delayCall(&RoboTransformControler_QVD1::off_heliplanetext, 2.0f);
            return;
        }
    }
    const std::string current = nameOf(current_obj);
    if (current == setobj) return;
    if (current == kRobot) {
        onflymode(false);
        delayCall(&RoboTransformControler_QVD1::playtransformsound, 2.0f);
        delayCall(&RoboTransformControler_QVD1::playtransformsound, 5.0f);
        delayCall(&RoboTransformControler_QVD1::playtransformsound, 6.0f);
        transform_robotoobj(setobj);
    } else if (isVehicle(current)) {
        onflymode(false);
        delayCall(&RoboTransformControler_QVD1::playtransformsound, 2.0f);
        transform_objto_obj(setobj);
    }
}

// ---- firing and the objective

void RoboTransformControler_QVD1::onfire() {
    if (SceneObject* form = current_obj.get()) {
        if (Transform* nozzle = form->transform().find("rocketnozzle")) {
            if (auto* launcher = nozzle->object().component<Rocketbombing>())
                launcher->onfirerocket();
        }
    }
    onfirewithweaponsystem();
}

void RoboTransformControler_QVD1::onfirewithweaponsystem() {
    SceneObject* form = current_obj.get();
    if (form && form->name() == kRobot) {
        if (auto* anim = form->componentBelow<Animator>()) anim->setTrigger("fireplay");
    }
    delayCall(&RoboTransformControler_QVD1::updatecarhittext, 1.0f);
}

void RoboTransformControler_QVD1::updatecarhittext() {
    playerlinks::setText(TotalCarstext, progressText());
    if (carshitcount >= totalcarhit) delayCall(&RoboTransformControler_QVD1::LevelComplete, 3.0f);
}

void RoboTransformControler_QVD1::LevelComplete() {
    if (auto* dialogs = onMainCamera<GameDialogs_QVD1>(world())) dialogs->Dia_Success();
}

// ---- small operations

void RoboTransformControler_QVD1::on_down() {
    istouched = true;
}

void RoboTransformControler_QVD1::on_up() {
    istouched = false;
}

void RoboTransformControler_QVD1::playtransformsound() {
    playerlinks::playOneShot(audio, transformsound);
}

void RoboTransformControler_QVD1::off_heliplanetext() {
    setActive(UnlockHeliplane_text, false);
}

void RoboTransformControler_QVD1::offplayerrcccanvas() {
    setActive(slot(playercanvas, 0), false);
}

// ---- helpers shared by the transformations and fly mode

void RoboTransformControler_QVD1::clearUI() {
    if (auto* dialogs = onMainCamera<GameDialogs_QVD1>(world())) dialogs->ClearUI();
}

void RoboTransformControler_QVD1::showUI() {
    if (auto* dialogs = onMainCamera<GameDialogs_QVD1>(world())) dialogs->ShowUI();
}

void RoboTransformControler_QVD1::cameraTo(SceneObject* target, float distance, float height) {
    auto* follow = onMainCamera<SmoothFollow_QVD1>(world());
    if (!follow) return;
    follow->target.reset(target);
    follow->distance = distance;
    follow->height = height;
}

VirtualJoystick* RoboTransformControler_QVD1::stick() const {
    SceneObject* o = p_joystick.get();
    return o ? o->component<VirtualJoystick>() : nullptr;
}

void RoboTransformControler_QVD1::stickLocalZ() {
    if (VirtualJoystick* s = stick())
        s->setVertical(JoystickAction::TranslateLocal, JoystickAxis::Z);
}

void RoboTransformControler_QVD1::stickSpeed(float speed) {
    if (VirtualJoystick* s = stick()) s->verticalSpeed = speed;
}

void RoboTransformControler_QVD1::pointMinimapAtCurrent() {
    SceneObject* map = Mapplayer.get();
    if (!map) return;
    SceneObject* form = current_obj.get();
    if (auto* minimap = map->componentBelow<Minimap>(true)) minimap->setTarget(form);
    if (auto* compass = map->componentBelow<Compass>(true)) compass->setmapplayer_obj(form);
}

void RoboTransformControler_QVD1::setCarControl(SceneObject* form, bool on) {
    if (!form) return;
    if (auto* car = form->component<CarController>()) car->setEnabled(on);
}

void RoboTransformControler_QVD1::givePlayerControl(SceneObject* form) {
    if (!form) return;
    if (auto* car = form->component<CarController>()) car->setPlayerControl(true);
}

// ---- robot to vehicle

void RoboTransformControler_QVD1::transform_robotoobj(std::string setobj) {
    SceneObject* next = formFor(setobj);
    // Only a vehicle can come out of the robot; anything else would hide the robot for good.
    if (!next || next == slot(players, 0)) return;

    clearUI();
    SceneObject* robot = current_obj.get();
    if (robot) {
        resetpositon = robot->transform().position();
        resetrotation = robot->transform().eulerAngles();
    }
    setActive(p_joystick, false);
    setActive(robot, false);
    setActive(Animrobot, true);
    setPosition(Animrobot.get(), resetpositon);

    current_obj.reset(next);
    setPosition(next, resetpositon);
    if (setobj == kBike) setActive(slot(playercanvas, 1), true);
    next->transform().setEulerAngles(resetrotation);

    cameraTo(slot(playercams, 1), 13.0f, 4.0f);
    startSequence(starttransformation(std::move(setobj)));
}

Sequence RoboTransformControler_QVD1::starttransformation(std::string setobj) {
    co_await nextFrame();
    SceneObject* model = Animrobot.get();
    Ref<Tranformationplayer> player(model ? model->component<Tranformationplayer>() : nullptr);
    if (player) player->play_transformation();
    co_await seconds(1.0f);

    showEffects(8.0f);
    co_await seconds(1.5f);

    if (player) player->off_transformation();
    setActive(Animrobot, false);
    hideEffects();

    SceneObject* form = current_obj.get();
    const Vec3 up(0.0f, 1.0f, 0.0f);
    if (isCarForm(setobj)) {
        cameraTo(HourseCamPosition.get(), 9.7f, 3.9f);
        setActive(form, true);
        setActive(slot(playercanvas, 0), true);
    } else if (setobj == kBike) {
        cameraTo(slot(players, 2), 22.0f, 8.0f);
        setActive(form, true);
        givePlayerControl(form);
    } else if (setobj == kHelicopter) {
        setActive(form, true);
        setPosition(form, resetpositon + up * 24.0f);
        setActive(p_joystick, true);
        cameraTo(slot(players, 3), 38.23f, 7.28f);
        stickLocalZ();
    } else if (setobj == kPlane) {
        setActive(form, true);
        setActive(p_joystick, true);
        setPosition(form, resetpositon + up * 34.0f);
        cameraTo(slot(players, 4), 15.0f, 5.0f);
        stickLocalZ();
    }

    pointMinimapAtCurrent();
    if (form && playerlinks::hasBody(*form)) playerlinks::setBodyKinematic(*form, false);
    showUI();
}

// ---- vehicle to any other form

void RoboTransformControler_QVD1::transform_objto_obj(std::string setobj) {
    if (!formFor(setobj)) return;

    clearUI();
    SceneObject* old = current_obj.get();
    if (old) {
        resetpositon = old->transform().position();
        resetrotation = old->transform().eulerAngles();
    }
    setPosition(slot(players, 0), resetpositon);
    setActive(p_joystick, false);
    // The vehicle stays in view, frozen where it is, until the new form replaces it.
    if (old && playerlinks::hasBody(*old)) playerlinks::setBodyKinematic(*old, true);
    for (const auto& canvas : playercanvas)
        setActive(canvas, false);
    if (auto* follow = onMainCamera<SmoothFollow_QVD1>(world())) follow->setEnabled(true);
    if (auto* bikeCam = onMainCamera<BikeCamera_QVD1>(world())) bikeCam->setEnabled(false);
    cameraTo(slot(playercams, 1), 13.0f, 4.0f);
    startSequence(starttransformation2(std::move(setobj)));
}

Sequence RoboTransformControler_QVD1::starttransformation2(std::string setobj) {
    co_await seconds(2.0f);
    showEffects(2.0f);
    co_await seconds(1.5f);

    hideEffects();
    setActive(current_obj, false);

    SceneObject* form = formFor(setobj);
    current_obj.reset(form);
    setPosition(form, resetpositon);
    setActive(form, true);

    const Vec3 up(0.0f, 1.0f, 0.0f);
    if (isCarForm(setobj)) {
        setActive(slot(playercanvas, 0), true);
        cameraTo(HourseCamPosition.get(), 13.0f, 4.0f);
    } else if (setobj == kBike) {
        setActive(slot(playercanvas, 1), true);
        cameraTo(slot(players, 2), 22.0f, 8.0f);
        givePlayerControl(form);
    } else if (setobj == kHelicopter) {
        setPosition(form, resetpositon + up * 24.0f);
        setActive(p_joystick, true);
        cameraTo(slot(players, 3), 41.12f, 8.0f);
        stickSpeed(30.0f);
        stickLocalZ();
    } else if (setobj == kRobot) {
        setPosition(form, resetpositon + up * 2.0f);
        setActive(p_joystick, true);
        cameraTo(slot(playercams, 0), 41.12f, 7.0f);
        stickSpeed(10.0f);
        stickLocalZ();
    } else if (setobj == kPlane) {
        setActive(p_joystick, true);
        setPosition(form, resetpositon + up * 34.0f);
        cameraTo(slot(players, 4), 15.0f, 5.0f);
        stickSpeed(50.0f);
        stickLocalZ();
    }

    if (form) {
        form->transform().setEulerAngles(resetrotation);
        if (playerlinks::hasBody(*form)) playerlinks::setBodyKinematic(*form, false);
    }
    pointMinimapAtCurrent();
    showUI();
}

void RoboTransformControler_QVD1::run_starttransformation(std::string setobj) {
    startSequence(starttransformation(std::move(setobj)));
}

void RoboTransformControler_QVD1::run_starttransformation2(std::string setobj) {
    startSequence(starttransformation2(std::move(setobj)));
}

SceneObject* RoboTransformControler_QVD1::formFor(std::string_view setobj) const {
    if (setobj == kRobot) return slot(players, 0);
    if (isCarForm(setobj)) return slot(players, 1);
    if (setobj == kBike) return slot(players, 2);
    if (setobj == kHelicopter) return slot(players, 3);
    if (setobj == kPlane) return slot(players, 4);
    return nullptr;
}

void RoboTransformControler_QVD1::showEffects(float rise) {
    for (const auto& effect : transformeffects) {
        SceneObject* e = effect.get();
        if (!e) continue;
        e->transform().setPosition(resetpositon);
        e->transform().setPosition(resetpositon + Vec3(0.0f, rise, 0.0f));
        e->setActive(true);
    }
}

void RoboTransformControler_QVD1::hideEffects() {
    for (const auto& effect : transformeffects)
        setActive(effect, false);
}

// ---- fly mode

void RoboTransformControler_QVD1::onflymode(bool flybool) {
    SceneObject* form = current_obj.get();
    const std::string name = nameOf(current_obj);
    if (flybool) {
        flymode = true;
        off_alltranslate();
        clearUI();
        setActive(p_joystick, true);
        setActive(slot(flyuibtns, 0), false);
        setActive(slot(flyuibtns, 1), true);
        if (form && playerlinks::hasBody(*form)) {
            playerlinks::setBodyGravity(*form, false);
            playerlinks::setBodyKinematic(*form, false);
        }
        if (auto* follow = onMainCamera<SmoothFollow_QVD1>(world())) follow->setEnabled(true);

        if (name == kBike) {
            setActive(slot(playercanvas, 1), false);
            BikeflyContrloler::bike_trans_check = true;
            BikeflyContrloler::bike_trans_up_check = true;
            delayCall(&RoboTransformControler_QVD1::off_playeruptranslate, 2.0f);
            cameraTo(slot(players, 2), 22.0f, 8.0f);
        } else if (isCarForm(name)) {
            setActive(slot(playercanvas, 0), false);
            setCarControl(form, false);
            Carflycontroler::car_trans_check = true;
            Carflycontroler::car_trans_up_check = true;
            delayCall(&RoboTransformControler_QVD1::off_playeruptranslate, 2.0f);
            cameraTo(HourseCamPosition.get(), 27.0f, 6.0f);
        } else if (name == kPlane) {
            PlaneControler::plane_trans_check = true;
            PlaneControler::plane_trans_up_check = true;
            delayCall(&RoboTransformControler_QVD1::off_playeruptranslate, 2.0f);
        } else if (name == kRobot) {
            Roboflycontroler::car_trans_check = true;
            Roboflycontroler::car_trans_up_check = true;
            delayCall(&RoboTransformControler_QVD1::off_playeruptranslate, 2.0f);
        } else if (name == kHelicopter) {
            Helicoptercontroler::heli_trans_check = true;
            Helicoptercontroler::heli_trans_up_check = true;
            delayCall(&RoboTransformControler_QVD1::off_playeruptranslate, 2.0f);
        }
        return;
    }

    flymode = false;
    setActive(slot(flyuibtns, 0), true);
    setActive(slot(flyuibtns, 1), false);
    off_alltranslate();
    showUI();
    setActive(p_joystick, true);
    if (form && playerlinks::hasBody(*form)) {
        playerlinks::setBodyGravity(*form, true);
        playerlinks::setBodyKinematic(*form, false);
    }
    if (name == kBike) {
        setActive(slot(playercanvas, 1), true);
        setActive(p_joystick, false);
        cameraTo(slot(players, 2), 22.0f, 8.0f);
    } else if (isCarForm(name)) {
        setActive(slot(playercanvas, 0), true);
        setActive(p_joystick, false);
        cameraTo(HourseCamPosition.get(), 5.8f, 2.46f);
        // Take-off switched the car's driving off; back on the ground it must drive again.
        setCarControl(form, true);
    } else if (name == kPlane || name == kRobot || name == kHelicopter) {
        stickLocalZ();
    }
}

void RoboTransformControler_QVD1::off_playeruptranslate() {
    const std::string name = nameOf(current_obj);
    if (name == kBike) {
        BikeflyContrloler::bike_trans_up_check = false;
    } else if (isCarForm(name)) {
        Carflycontroler::car_trans_up_check = false;
    } else if (name == kPlane) {
        PlaneControler::plane_trans_up_check = false;
    } else if (name == kRobot) {
        Roboflycontroler::car_trans_up_check = false;
    } else if (name == kHelicopter) {
        Helicoptercontroler::heli_trans_up_check = false;
    }
    setActive(p_joystick, true);
    if (VirtualJoystick* s = stick())
        s->setVertical(JoystickAction::TranslateWorld, JoystickAxis::Y);
    showUI();
}

void RoboTransformControler_QVD1::off_playertranslate() {
    const std::string name = nameOf(current_obj);
    if (name == kBike) {
        BikeflyContrloler::bike_trans_check = false;
    } else if (isCarForm(name)) {
        Carflycontroler::car_trans_check = false;
    } else if (name == kPlane) {
        PlaneControler::plane_trans_check = false;
    } else if (name == kRobot) {
        Roboflycontroler::car_trans_check = false;
    } else if (name == kHelicopter) {
        Helicoptercontroler::heli_trans_check = false;
    }
}

void RoboTransformControler_QVD1::off_alltranslate() {
    Roboflycontroler::car_trans_check = false;
    Roboflycontroler::car_trans_up_check = false;
    Carflycontroler::car_trans_check = false;
    Carflycontroler::car_trans_up_check = false;
    BikeflyContrloler::bike_trans_check = false;
    BikeflyContrloler::bike_trans_up_check = false;
    Helicoptercontroler::heli_trans_check = false;
    Helicoptercontroler::heli_trans_up_check = false;
    PlaneControler::plane_trans_check = false;
    PlaneControler::plane_trans_up_check = false;
}
