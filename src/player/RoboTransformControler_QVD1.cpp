/*
 * Turns the player from one form into another, switches flight on and off, and counts destroyed
 * cars against the level's target. A request is checked first; then a set-up method saves the pose
 * in resetpositon and resetrotation, hides the controls and moves the camera, and a timed sequence
 * swaps the forms and calls arrive. Both sequences read that saved pose and current_obj, so the
 * set-up has to run before them. Values that differ by form come from FormTable rows, and flight
 * runs on flags reached through FlightController. The helpers pass over null objects, so an
 * unfilled slot drops a step without stopping the flow.
 */
#include "player/RoboTransformControler_QVD1.h"

#include <string_view>

#include "cameras/BikeCamera_QVD1.h"
#include "cameras/SmoothFollow_QVD1.h"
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
#include "player/FlightController.h"
#include "player/FormTable.h"
#include "player/NozzleLauncher.h"
#include "player/PlayerDialogs.h"
#include "player/PlayerLinks.h"
#include "player/Tranformationplayer.h"
#include "state/LevelTable.h"

using namespace sb;

Ref<RoboTransformControler_QVD1> RoboTransformControler_QVD1::instance;
bool RoboTransformControler_QVD1::flymode = false;
int RoboTransformControler_QVD1::carshitcount = 0;

SB_REFLECT(RoboTransformControler_QVD1, sb::Behaviour) {
    r.staticField("instance", &RoboTransformControler_QVD1::instance)
        .describe("The gameplay scene's transformation controller (null outside play)");
    r.field("Animrobot", &RoboTransformControler_QVD1::Animrobot)
        .describe("Animated robot model shown while the robot turns into a vehicle");
    r.field("Mapplayer", &RoboTransformControler_QVD1::Mapplayer)
        .describe(
            "The object that carries the minimap and its compass; it follows the current form");
    r.field("UnlockHeliplane_text", &RoboTransformControler_QVD1::UnlockHeliplane_text)
        .describe("Message shown when a locked flying form is asked for (\"open in world 2\")");
    r.field("HourseCamPosition", &RoboTransformControler_QVD1::HourseCamPosition)
        .describe(
            "Follow-camera target of the car form (the point the camera looks at while driving)");
    // The only entry registered as required: slot 0 becomes the starting form, and each change of
    // form is resolved to an index in this list.
    r.required("players", &RoboTransformControler_QVD1::players)
        .describe(
            "The five forms by index: 0 robot, 1 car form (\"car\", \"truck\" or \"leopard\"), 2 "
            "\"bike\", 3 \"helicopter\", 4 \"plane\"");
    r.field("playercams", &RoboTransformControler_QVD1::playercams)
        .describe(
            "Camera targets: [0] the robot's, used after turning back; [1] the view point the "
            "camera takes during a transformation");
    r.field("playercanvas", &RoboTransformControler_QVD1::playercanvas)
        .describe("Driving controls: [0] the car's pads, [1] the motorbike's pads");
    r.field("transformeffects", &RoboTransformControler_QVD1::transformeffects)
        .describe("Effects shown on the form while a transformation runs");
    r.field("flyuibtns", &RoboTransformControler_QVD1::flyuibtns)
        .describe(
            "Fly-mode buttons: [0] shown on the ground (take off), [1] shown in flight (land, "
            "stop)");
    r.field("p_joystick", &RoboTransformControler_QVD1::p_joystick)
        .describe("The on-screen stick that walks the robot and steers the flying forms");
    r.field("current_obj", &RoboTransformControler_QVD1::current_obj)
        .describe("The current form, always one of players; written by the code only");
    r.staticField("flymode", &RoboTransformControler_QVD1::flymode)
        .describe("Fly mode is on (the current form is in the air)");
    r.staticField("carshitcount", &RoboTransformControler_QVD1::carshitcount)
        .describe("Traffic cars destroyed in this level; raised by the car-destruction routine");
    r.field("resetpositon", &RoboTransformControler_QVD1::resetpositon)
        .describe("Where the form stood when the running transformation began");
    r.field("resetrotation", &RoboTransformControler_QVD1::resetrotation)
        .describe("The form's Euler angles when the running transformation began");
    r.field("TotalCarstext", &RoboTransformControler_QVD1::TotalCarstext)
        .describe("HUD label of the level's progress, \"count/target\"");
    r.field("leveltext", &RoboTransformControler_QVD1::leveltext).describe("HUD label \"Level n\"");
    r.field("totalstatementtext", &RoboTransformControler_QVD1::totalstatementtext)
        .describe("HUD label of the objective, \"Shoot n cars\"");
    r.field("totalcarhit", &RoboTransformControler_QVD1::totalcarhit)
        .describe("This level's target number of destroyed cars; written by the code only");
    r.field("audio", &RoboTransformControler_QVD1::audio)
        .describe("Audio source of the transformation sound");
    r.field("transformsound", &RoboTransformControler_QVD1::transformsound)
        .describe("Sound played as a transformation starts");
    r.field("istouched", &RoboTransformControler_QVD1::istouched)
        .describe("A finger is down on the camera-drag area");

    r.op("start_transformationto_Obj", &RoboTransformControler_QVD1::start_transformationto_Obj)
        .describe(
            "Asks for a change into the named form (\"robot\", \"car\", \"bike\", \"helicopter\", "
            "\"plane\"); ignored for the current form, a locked one or one mid-change");
    r.op("transform_robotoobj", &RoboTransformControler_QVD1::transform_robotoobj)
        .describe(
            "Starts the change from the robot into the named form: hides the controls, then runs "
            "the robot-to-vehicle sequence");
    r.op("transform_objto_obj", &RoboTransformControler_QVD1::transform_objto_obj)
        .describe(
            "Starts the change from a vehicle into the named form, through the robot: freezes the "
            "vehicle and runs the vehicle sequence");
    // Bound to the run_ wrapper because starttransformation itself only returns a Sequence, which
    // has to be handed to startSequence to run.
    r.op("starttransformation", &RoboTransformControler_QVD1::run_starttransformation)
        .describe(
            "Runs the robot-to-vehicle sequence into the named form now (camera, animation, swap)");
    r.op("starttransformation2", &RoboTransformControler_QVD1::run_starttransformation2)
        .describe("Runs the vehicle-to-form sequence into the named form now");
    r.op("onflymode", &RoboTransformControler_QVD1::onflymode)
        .describe("Takes off (true) or lands (false) with the current form");
    r.op("off_playeruptranslate", &RoboTransformControler_QVD1::off_playeruptranslate)
        .describe("Ends the take-off climb (called 2 s after take-off)");
    r.op("off_playertranslate", &RoboTransformControler_QVD1::off_playertranslate)
        .describe("Stops the flying form's forward motion (HUD stop button)");
    r.op("off_alltranslate", &RoboTransformControler_QVD1::off_alltranslate)
        .describe("Clears every flight controller's forward and climb flags");
    r.op("onfire", &RoboTransformControler_QVD1::onfire)
        .describe("Fires a rocket from the current form's nozzle, then as onfirewithweaponsystem");
    r.op("onfirewithweaponsystem", &RoboTransformControler_QVD1::onfirewithweaponsystem)
        .describe("Plays the robot's firing animation and refreshes the progress label 1 s later");
    r.op("updatecarhittext", &RoboTransformControler_QVD1::updatecarhittext)
        .describe(
            "Writes \"count/target\" to the progress label; once the target is met, opens the "
            "success dialog 3 s later");
    r.op("levelselection", &RoboTransformControler_QVD1::levelselection)
        .describe("Sets totalcarhit from the level being played");
    r.op("settext", &RoboTransformControler_QVD1::settext)
        .describe("Fills the three HUD labels (objective, level, progress)");
    r.op("on_down", &RoboTransformControler_QVD1::on_down)
        .describe("A finger went down on the camera-drag area (sets istouched)");
    r.op("on_up", &RoboTransformControler_QVD1::on_up)
        .describe("The finger left the camera-drag area (clears istouched)");
    r.op("playtransformsound", &RoboTransformControler_QVD1::playtransformsound)
        .describe("Plays the transformation sound once");
    r.op("off_heliplanetext", &RoboTransformControler_QVD1::off_heliplanetext)
        .describe("Hides the \"flying forms are locked\" message");
    r.op("offplayerrcccanvas", &RoboTransformControler_QVD1::offplayerrcccanvas)
        .describe("Hides the car's driving controls");
}

namespace {

// Null for a name without a row; callers use that to turn a request down or to skip the steps that
// depend on the form.
const FormRow* rowOf(const World& world, std::string_view name) {
    return FormTable::of(world).find(name);
}
// Accepts a null row so that lookups can be chained as flightOf(rowOf(...)). Callers test the
// result before they touch its flags.
const FlightClass* flightOf(const FormRow* row) {
    return row ? FlightController::find(row->flight) : nullptr;
}
// Forms that arrive on the player stick, its vertical axis moving them along their own Z.
bool onStick(const FormRow& row) {
    return row.kind == FormKind::Robot || row.kind == FormKind::Flying;
}

// The camera's distance and height at the transformation view point (`playercams`[1]), where
// both procedures look from while the form changes.
constexpr float kTransformViewDistance = 13.0f;
constexpr float kTransformViewHeight = 4.0f;
// How high above the saved position the effects show: over the unfolding robot model, and
// over the vehicle being left.
constexpr float kEffectsOverRobot = 8.0f;
constexpr float kEffectsOverVehicle = 2.0f;

// An array slot, or null when the slot is missing or its object is gone.
SceneObject* slot(const std::vector<Ref<SceneObject>>& list, size_t i) {
    // With two entries, index 2 gives null instead of a read past the end.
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

// Looks the component up afresh at each call, so nothing here holds on to the camera. T may also
// be an interface, such as PlayerDialogs. Null when no object has the tag or the tagged one has no
// T.
template <class T>
T* onMainCamera(World& world) {
    SceneObject* cam = world.findWithTag("MainCamera");
    return cam ? cam->component<T>() : nullptr;
}

}  // namespace

SceneObject* RoboTransformControler_QVD1::getcurrent_objplayer() {
    return current_obj.get();
}

// ---- creation and level start

void RoboTransformControler_QVD1::onCreate() {
    instance = this;
    publish(this, *this);
}

void RoboTransformControler_QVD1::onDestroy() {
    // The static would otherwise outlive the scene and point at nothing.
    if (instance.get() == this) instance.reset();
    withdraw(this);
}

void RoboTransformControler_QVD1::onStart() {
    totalcarhit = 0;
    // The count and flymode are static, so without these resets they would carry over from the
    // level played before.
    carshitcount = 0;
    flymode = false;
    // The robot in slot 0 is the starting form. It has to be current before pointMinimapAtCurrent
    // runs, which reads current_obj.
    current_obj.reset(slot(players, 0));
    setActive(slot(flyuibtns, 1), false);
    pointMinimapAtCurrent();
    // The target must be known before settext prints it: with a target of 5 the labels start as
    // "Shoot 5 cars" and "0/5".
    levelselection();
    settext();
    delayCall(&RoboTransformControler_QVD1::offplayerrcccanvas, 1.0f);
}

void RoboTransformControler_QVD1::levelselection() {
    // An index that is no level leaves the target as it is.
    if (const LevelRow* level = LevelTable::of(world()).row(playerlinks::levelIndex()))
        totalcarhit = level->carTarget;
}

void RoboTransformControler_QVD1::settext() {
    playerlinks::setText(totalstatementtext, "Shoot " + std::to_string(totalcarhit) + " cars");
    // The index counts from 0 and the label from 1, so index 0 shows as "Level 1".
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
    const FormRow* wanted = rowOf(world(), setobj);
    if (!wanted) return;
    if (wanted->kind == FormKind::Flying) {
        // Only a level row that has flyingForms off locks these forms; an index without a row lets
        // the request through. The test comes before any change of state, so a refusal leaves the
        // player as it was apart from the message.
        const LevelRow* level = LevelTable::of(world()).row(playerlinks::levelIndex());
        if (level && !level->flyingForms) {
            setActive(UnlockHeliplane_text, true);
            delayCall(&RoboTransformControler_QVD1::off_heliplanetext, 2.0f);
            return;
        }
    }
    // Forms are told apart by object name, so an object in players must carry the name of its
    // table row, or it cannot be left again through this method.
    const std::string current = nameOf(current_obj);
    if (current == setobj) return;
    const FormRow* from = rowOf(world(), current);
    if (!from) return;
    if (from->kind == FormKind::Robot) {
        // Landing comes first because it shows the HUD and the stick again; the set-up that
        // follows hides them. In the opposite order they would be visible during the change.
        onflymode(false);
        // The robot sequence lasts about 2.5 s, so the first sound falls inside it and the other
        // two play after the swap.
        delayCall(&RoboTransformControler_QVD1::playtransformsound, 2.0f);
        delayCall(&RoboTransformControler_QVD1::playtransformsound, 5.0f);
        delayCall(&RoboTransformControler_QVD1::playtransformsound, 6.0f);
        transform_robotoobj(setobj);
    } else {
        // Landing releases the vehicle's body and shows its pads, so it must precede the set-up,
        // which freezes the body and hides the pads.
        onflymode(false);
        // The same 2 s that starttransformation2 waits before it shows the effects, so sound and
        // effects come together.
        delayCall(&RoboTransformControler_QVD1::playtransformsound, 2.0f);
        transform_objto_obj(setobj);
    }
}

// ---- firing and the objective

void RoboTransformControler_QVD1::onfire() {
    if (SceneObject* form = current_obj.get()) {
        // The nozzle is looked up under the current form, so each form fires from its own. A form
        // without a nozzle or launcher skips the rocket but still goes on to the animation and the
        // label.
        if (Transform* nozzle = form->transform().find("rocketnozzle")) {
            if (auto* launcher = nozzle->object().component<NozzleLauncher>())
                launcher->onfirerocket();
        }
    }
    onfirewithweaponsystem();
}

void RoboTransformControler_QVD1::onfirewithweaponsystem() {
    SceneObject* form = current_obj.get();
    const FormRow* row = form ? rowOf(world(), form->name()) : nullptr;
    if (row && row->kind == FormKind::Robot) {
        if (auto* anim = form->componentBelow<Animator>()) anim->setTrigger("fireplay");
    }
    // The label is written a second later, so that a car counted within that second is already
    // included.
    delayCall(&RoboTransformControler_QVD1::updatecarhittext, 1.0f);
}

void RoboTransformControler_QVD1::updatecarhittext() {
    playerlinks::setText(TotalCarstext, progressText());
    // Tested with >= because the count can pass the target between two refreshes: with a target of
    // 5 and 6 cars hit, the label reads "6/5" and the level still completes.
    if (carshitcount >= totalcarhit) delayCall(&RoboTransformControler_QVD1::LevelComplete, 3.0f);
}

// For a shot that meets the target the waits add up to about 4 s: 1 s until the label refresh,
// then 3 s until this call.
void RoboTransformControler_QVD1::LevelComplete() {
    if (auto* dialogs = onMainCamera<PlayerDialogs>(world())) dialogs->Dia_Success();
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
    if (auto* dialogs = onMainCamera<PlayerDialogs>(world())) dialogs->ClearUI();
}

void RoboTransformControler_QVD1::showUI() {
    if (auto* dialogs = onMainCamera<PlayerDialogs>(world())) dialogs->ShowUI();
}

// Sets target, distance and height together, so no value of the previous view remains. It does not
// enable the follow camera; callers that may find it switched off do that themselves.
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

// The counterpart of off_playeruptranslate, which puts the same axis on world Y for flight.
// Without this call the stick would go on moving a grounded form up and down.
void RoboTransformControler_QVD1::stickLocalZ() {
    if (VirtualJoystick* s = stick())
        s->setVertical(JoystickAction::TranslateLocal, JoystickAxis::Z);
}

void RoboTransformControler_QVD1::stickSpeed(float speed) {
    if (VirtualJoystick* s = stick()) s->verticalSpeed = speed;
}

// Has to run again whenever current_obj is replaced, since the minimap and compass are handed the
// object itself and not the reference.
void RoboTransformControler_QVD1::pointMinimapAtCurrent() {
    SceneObject* map = Mapplayer.get();
    if (!map) return;
    SceneObject* form = current_obj.get();
    if (auto* minimap = map->componentBelow<Minimap>(true)) minimap->setTarget(form);
    if (auto* compass = map->componentBelow<Compass>(true)) compass->setmapplayer_obj(form);
}

// Switches the whole driving component on or off, whereas givePlayerControl sets its
// player-control switch and leaves the enabled state alone.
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
    const FormRow* row = rowOf(world(), setobj);
    // formFor gives an object only when the name has a row, so once next is known to be non-null,
    // row can be read as well.
    SceneObject* next = formFor(setobj);
    // Only a vehicle can come out of the robot; anything else would hide the robot for good.
    if (!next || row->kind == FormKind::Robot || next == slot(players, 0)) return;

    clearUI();
    SceneObject* robot = current_obj.get();
    if (robot) {
        // The pose is taken while the robot still stands in place. The model, the new form, the
        // effects and the rise in arrive are all placed from it.
        resetpositon = robot->transform().position();
        resetrotation = robot->transform().eulerAngles();
    }
    setActive(p_joystick, false);
    setActive(robot, false);
    setActive(Animrobot, true);
    setPosition(Animrobot.get(), resetpositon);

    // The new form becomes current before the sequence starts, while it is still hidden, because
    // starttransformation takes the form to show from current_obj.
    current_obj.reset(next);
    setPosition(next, resetpositon);
    // The motorbike's controls show at once, well before the motorbike itself.
    if (row->kind == FormKind::Bike) setActive(slot(playercanvas, 1), true);
    next->transform().setEulerAngles(resetrotation);

    cameraTo(slot(playercams, 1), kTransformViewDistance, kTransformViewHeight);
    startSequence(starttransformation(std::move(setobj)));
}

// The name is taken by value because the coroutine goes on for several frames after its caller has
// returned. The effects show about 1 s in, and the model gives way to the new form at about 2.5 s.
Sequence RoboTransformControler_QVD1::starttransformation(std::string setobj) {
    co_await nextFrame();
    SceneObject* model = Animrobot.get();
    // Kept as a reference and tested again after the waits, since the model may be gone by then.
    Ref<Tranformationplayer> player(model ? model->component<Tranformationplayer>() : nullptr);
    if (player) player->play_transformation();
    co_await seconds(1.0f);

    showEffects(kEffectsOverRobot);
    co_await seconds(1.5f);

    if (player) player->off_transformation();
    setActive(Animrobot, false);
    hideEffects();

    // The object comes from current_obj and the row from setobj, so both must mean the same form;
    // transform_robotoobj sees to that.
    SceneObject* form = current_obj.get();
    if (const FormRow* row = rowOf(world(), setobj); row && row->kind != FormKind::Robot) {
        setActive(form, true);
        arrive(form, *row, row->fromRobot);
    }

    pointMinimapAtCurrent();
    // A vehicle that was left through transform_objto_obj was frozen and then hidden in that
    // state, so its body has to be released when it comes back.
    if (form && playerlinks::hasBody(*form)) playerlinks::setBodyKinematic(*form, false);
    showUI();
}

// ---- vehicle to any other form

void RoboTransformControler_QVD1::transform_objto_obj(std::string setobj) {
    // A name without a form ends the request here, before anything is hidden or frozen.
    if (!formFor(setobj)) return;

    clearUI();
    SceneObject* old = current_obj.get();
    if (old) {
        resetpositon = old->transform().position();
        resetrotation = old->transform().eulerAngles();
    }
    // The robot is moved along even when the wanted form is another vehicle.
    setPosition(slot(players, 0), resetpositon);
    setActive(p_joystick, false);
    // The vehicle stays in view, frozen where it is, until the new form replaces it.
    if (old && playerlinks::hasBody(*old)) playerlinks::setBodyKinematic(*old, true);
    // All pads go off here; after the swap only those of the new form return: [0] for the car
    // form, [1] for the motorbike.
    for (const auto& canvas : playercanvas)
        setActive(canvas, false);
    // cameraTo writes to SmoothFollow_QVD1 only, so that script has to be running, and the
    // motorbike's camera off, for the transformation view to take effect.
    if (auto* follow = onMainCamera<SmoothFollow_QVD1>(world())) follow->setEnabled(true);
    if (auto* bikeCam = onMainCamera<BikeCamera_QVD1>(world())) bikeCam->setEnabled(false);
    cameraTo(slot(playercams, 1), kTransformViewDistance, kTransformViewHeight);
    startSequence(starttransformation2(std::move(setobj)));
}

// In contrast to the robot sequence, current_obj stays on the old vehicle until the swap, about
// 3.5 s in. The effects cover the last 1.5 s before it.
Sequence RoboTransformControler_QVD1::starttransformation2(std::string setobj) {
    co_await seconds(2.0f);
    showEffects(kEffectsOverVehicle);
    co_await seconds(1.5f);

    hideEffects();
    // The old vehicle must be hidden before current_obj is replaced below, as this is the last
    // point where the sequence can reach it.
    setActive(current_obj, false);

    SceneObject* form = formFor(setobj);
    current_obj.reset(form);
    // Moved while still hidden, so the form does not appear for a moment at the place where it was
    // last left.
    setPosition(form, resetpositon);
    setActive(form, true);
    if (const FormRow* row = rowOf(world(), setobj)) {
        // The motorbike's controls were hidden with the others at the set-up.
        if (row->kind == FormKind::Bike) setActive(slot(playercanvas, 1), true);
        arrive(form, *row, row->fromVehicle);
    }

    if (form) {
        // arrive may change the position but not the heading, so the saved angles are applied
        // here; on the robot's path the set-up has already done it.
        form->transform().setEulerAngles(resetrotation);
        if (playerlinks::hasBody(*form)) playerlinks::setBodyKinematic(*form, false);
    }
    pointMinimapAtCurrent();
    showUI();
}

// The new form is shown and stands where the old one stood; this brings it into play.
void RoboTransformControler_QVD1::arrive(SceneObject* form, const FormRow& row,
                                         const FormArrival& arrival) {
    // With resetpositon at (10, 0, 5) and a rise of 3 the form ends up at (10, 3, 5). A rise of 0
    // keeps the position the caller has set.
    if (arrival.rise != 0) setPosition(form, resetpositon + Vec3(0.0f, arrival.rise, 0.0f));
    switch (row.kind) {
        case FormKind::Car:
            setActive(slot(playercanvas, 0), true);
            break;
        case FormKind::Bike:
            // The motorbike's pads are not shown here: both paths switch them on themselves, each
            // at its own moment.
            givePlayerControl(form);
            break;
        case FormKind::Robot:
        case FormKind::Flying:
            setActive(p_joystick, true);
            break;
    }
    cameraTo(row, arrival.camera);
    if (onStick(row)) {
        // The speed is optional; without one the stick keeps the speed of the form before. Local Z
        // is set either way, because an earlier flight may have left the axis on world Y.
        if (arrival.stickSpeed) stickSpeed(*arrival.stickSpeed);
        stickLocalZ();
    }
}

// Skips the set-up, so the sequence works with whatever current_obj and resetpositon hold. The
// named form should already be the current one.
void RoboTransformControler_QVD1::run_starttransformation(std::string setobj) {
    startSequence(starttransformation(std::move(setobj)));
}

// Also without the set-up: the vehicle is not frozen, and the new form is placed at the last saved
// pose.
void RoboTransformControler_QVD1::run_starttransformation2(std::string setobj) {
    startSequence(starttransformation2(std::move(setobj)));
}

SceneObject* RoboTransformControler_QVD1::formFor(std::string_view setobj) const {
    const FormRow* row = rowOf(world(), setobj);
    // A row with a negative slot has no object. The test comes before the cast, which would turn
    // -1 into a huge index.
    return row && row->slot >= 0 ? slot(players, static_cast<size_t>(row->slot)) : nullptr;
}

void RoboTransformControler_QVD1::showEffects(float rise) {
    for (const auto& effect : transformeffects) {
        SceneObject* e = effect.get();
        if (!e) continue;
        e->transform().setPosition(resetpositon);
        // Placed before being shown, so the effects start in the right spot: with resetpositon.y
        // at 1 and a rise of 8 they appear at y 9.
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
    const FormRow* row = rowOf(world(), nameOf(current_obj));
    if (flybool) {
        flymode = true;
        // Old flags are cleared before the new ones are set further down; the other way round, the
        // take-off would cancel itself.
        off_alltranslate();
        // The HUD stays hidden during the climb; off_playeruptranslate shows it again 2 s later.
        clearUI();
        setActive(p_joystick, true);
        setActive(slot(flyuibtns, 0), false);
        setActive(slot(flyuibtns, 1), true);
        if (form && playerlinks::hasBody(*form)) {
            // Without gravity the form holds its height once the climb flag is cleared.
            playerlinks::setBodyGravity(*form, false);
            playerlinks::setBodyKinematic(*form, false);
        }
        if (auto* follow = onMainCamera<SmoothFollow_QVD1>(world())) follow->setEnabled(true);
        if (!row) return;

        if (row->kind == FormKind::Bike) setActive(slot(playercanvas, 1), false);
        if (row->kind == FormKind::Car) {
            setActive(slot(playercanvas, 0), false);
            setCarControl(form, false);
        }
        // Both flags point into the controller class named by the row, so the form moves ahead and
        // up at once. After 2 s only the climb ends and the forward motion goes on.
        if (const FlightClass* flight = flightOf(row)) *flight->forward = *flight->climb = true;
        delayCall(&RoboTransformControler_QVD1::off_playeruptranslate, 2.0f);
        cameraTo(*row, row->takeOff);
        return;
    }

    // This half also runs as the first step of an accepted change of form, so its steps must suit
    // a form that never left the ground.
    flymode = false;
    setActive(slot(flyuibtns, 0), true);
    setActive(slot(flyuibtns, 1), false);
    off_alltranslate();
    showUI();
    // Shown for the forms that move by the stick; the switch below hides it again for the
    // motorbike and the car, which use their pads.
    setActive(p_joystick, true);
    if (form && playerlinks::hasBody(*form)) {
        playerlinks::setBodyGravity(*form, true);
        playerlinks::setBodyKinematic(*form, false);
    }
    if (!row) return;
    switch (row->kind) {
        case FormKind::Bike:
            setActive(slot(playercanvas, 1), true);
            setActive(p_joystick, false);
            break;
        case FormKind::Car:
            setActive(slot(playercanvas, 0), true);
            setActive(p_joystick, false);
            // Take-off switched the car's driving off; back on the ground it must drive again.
            setCarControl(form, true);
            break;
        case FormKind::Robot:
        case FormKind::Flying:
            stickLocalZ();
            break;
    }
    cameraTo(*row, row->landing);
}

// Ends the climb and turns the stick's vertical axis into up and down in world space, so height is
// under the player's control from here on.
void RoboTransformControler_QVD1::off_playeruptranslate() {
    if (const FlightClass* flight = flightOf(rowOf(world(), nameOf(current_obj))))
        *flight->climb = false;
    setActive(p_joystick, true);
    if (VirtualJoystick* s = stick())
        s->setVertical(JoystickAction::TranslateWorld, JoystickAxis::Y);
    showUI();
}

void RoboTransformControler_QVD1::off_playertranslate() {
    // Clears the forward flag alone: flymode, the missing gravity and the stick's height control
    // stay, so the form hovers until it moves on or lands.
    if (const FlightClass* flight = flightOf(rowOf(world(), nameOf(current_obj))))
        *flight->forward = false;
}

void RoboTransformControler_QVD1::off_alltranslate() {
    FlightController::clearAll();
}

// Picks the target that the row's camera entry names and passes its distance and height on.
// Unchanged returns early, leaving all three values of the current view as they are.
void RoboTransformControler_QVD1::cameraTo(const FormRow& row, const FormCamera& camera) {
    switch (camera.on) {
        case CameraOn::Unchanged:
            return;
        case CameraOn::Form:
            // The target is resolved from the row's name and not from current_obj, so the view
            // follows the form the row belongs to.
            cameraTo(formFor(row.name), camera.distance, camera.height);
            return;
        case CameraOn::CarCamera:
            cameraTo(HourseCamPosition.get(), camera.distance, camera.height);
            return;
        case CameraOn::RobotCamera:
            cameraTo(slot(playercams, 0), camera.distance, camera.height);
            return;
    }
}
