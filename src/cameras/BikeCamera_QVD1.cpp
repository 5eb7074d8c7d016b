/*
 * Once a frame, while there is a target, the camera fetches the bike's controller and body,
 * handles the desktop keys, fills the dashboard, widens the lens and last of all places itself.
 * The riding controls come in from outside that step and only write to the controller last
 * fetched. `Switch` selects the view: CameraSwitch changes it and placeCamera reads it. The codec
 * lets the reflected `BikeUI` field load from content as an object of widget paths.
 */
#include "cameras/BikeCamera_QVD1.h"

#include "cameras/SmoothFollow_QVD1.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/Math.h"
#include "platform/packages/vehicles/MotorbikeController.h"
#include "platform/packages/vehicles/PoliceLights.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

using namespace sb;

namespace sb {
// The dashboard record is written in content as one object of four widget paths:
//   "BikeUI": {"tachometerNeedle": "/Canvas/Needle", "barShiftGUI": ..., "speedText": ...,
//              "GearText": ...}
template <>
struct Codec<BikeUIClass> {
    static constexpr bool isReference = false;
    static std::string expected() {
        return "an object {\"tachometerNeedle\", \"barShiftGUI\", \"speedText\", \"GearText\"}";
    }
    static Value get(const BikeUIClass& ui) {
        return Value(Value::List{
            Codec<Ref<Image>>::get(ui.tachometerNeedle), Codec<Ref<Image>>::get(ui.barShiftGUI),
            Codec<Ref<Text>>::get(ui.speedText), Codec<Ref<Text>>::get(ui.GearText)});
    }
    // Returns an empty string on success, otherwise the reason. A widget left out of the object
    // keeps the reference it had; loading stops at the first bad key, with the widgets before it
    // already set.
    static std::string load(BikeUIClass& ui, const nlohmann::json& j, const LoadContext& ctx) {
        if (!j.is_object()) return "expected " + expected() + ", got " + jsonTypeName(j);
        for (auto it = j.begin(); it != j.end(); ++it) {
            std::string err;
            if (it.key() == "tachometerNeedle") {
                err = Codec<Ref<Image>>::load(ui.tachometerNeedle, *it, ctx);
            } else if (it.key() == "barShiftGUI") {
                err = Codec<Ref<Image>>::load(ui.barShiftGUI, *it, ctx);
            } else if (it.key() == "speedText") {
                err = Codec<Ref<Text>>::load(ui.speedText, *it, ctx);
            } else if (it.key() == "GearText") {
                err = Codec<Ref<Text>>::load(ui.GearText, *it, ctx);
            } else {
                // Refused rather than skipped, so a misspelt widget name is reported, as in
                // "speedTxt: unknown widget".
                err = "unknown widget";
            }
            if (!err.empty()) return it.key() + ": " + err;
        }
        return {};
    }
    // A non-empty result means failure, as in load, so every assignment is refused and the
    // dashboard stays unchanged.
    static std::string assign(BikeUIClass&, const Value&) {
        return "the dashboard is set in content";
    }
    // Each widget is looked up in the clone map instead of being copied as it stands. A widget
    // added to BikeUIClass needs its line here as well as in get and load.
    static void copy(const BikeUIClass& a, BikeUIClass& b, const CloneMap& m) {
        b.tachometerNeedle.reset(m.map(a.tachometerNeedle.get()));
        b.barShiftGUI.reset(m.map(a.barShiftGUI.get()));
        b.speedText.reset(m.map(a.speedText.get()));
        b.GearText.reset(m.map(a.GearText.get()));
    }
};
}  // namespace sb

SB_REFLECT(BikeCamera_QVD1, sb::Behaviour) {
    r.field("target", &BikeCamera_QVD1::target).describe("The motorbike the camera follows");
    r.field("BikerMan", &BikeCamera_QVD1::BikerMan)
        .describe("The rider the camera looks at after a crash (taken from the bike)");
    r.field("smooth", &BikeCamera_QVD1::smooth)
        .describe("Seconds the camera takes to catch up with the bike's turns");
    r.field("distance", &BikeCamera_QVD1::distance)
        .describe("Distance of the camera behind the bike, in metres");
    r.field("height", &BikeCamera_QVD1::height)
        .describe("Height of the camera above the bike, in metres");
    r.field("Angle", &BikeCamera_QVD1::Angle).describe("Degrees the camera looks down on the bike");
    r.field("cameraSwitchView", &BikeCamera_QVD1::cameraSwitchView)
        .describe("The bike's fixed views, cycled after the follow view by CameraSwitch");
    r.field("BikeUI", &BikeCamera_QVD1::BikeUI)
        .describe(
            "The dashboard: tachometerNeedle, barShiftGUI (the shift bar), speedText and GearText");
    r.field("lineOfSightMask", &BikeCamera_QVD1::lineOfSightMask)
        .describe("Layers of walls that pull the camera in towards the bike");
    // Working state of placeCamera's damping, not tuning values. The letters name the axis turned
    // about: y goes with the heading, x with the pitch.
    r.field("yVelocity", &BikeCamera_QVD1::yVelocity)
        .describe("Heading speed of the camera's damped turn; kept by the camera");
    r.field("xVelocity", &BikeCamera_QVD1::xVelocity)
        .describe("Pitch speed of the camera's damped turn; kept by the camera");
    r.field("Switch", &BikeCamera_QVD1::Switch)
        .describe("The view: 0 follows the bike, n is fixed view n of cameraSwitchView");
    r.field("gearst", &BikeCamera_QVD1::gearst)
        .describe("The bike's gear as the dashboard shows it");
    r.field("thisAngle", &BikeCamera_QVD1::thisAngle)
        .describe("The tachometer needle's angle, in degrees");
    r.field("restTime", &BikeCamera_QVD1::restTime)
        .describe(
            "Seconds until the bike can be righted again (RestBike waits 2 s between resets)");
    r.field("myBody", &BikeCamera_QVD1::myBody)
        .describe("The bike's rigid body, which RestBike throws up and rights");
    r.field("bikeScript", &BikeCamera_QVD1::bikeScript)
        .describe("The motorbike controller the riding controls go to");
    r.field("PLValue", &BikeCamera_QVD1::PLValue)
        .describe("The bike's police lights are on (1) or off (0)");
    r.field("viewButton", &BikeCamera_QVD1::viewButton)
        .describe(
            "The on-screen view button; the desktop keys work only while a finger could press it");
    r.op("BikeAccelForward", &BikeCamera_QVD1::BikeAccelForward)
        .describe("Throttle of the bike, 0-1 (the forward pedal)");
    r.op("BikeAccelBack", &BikeCamera_QVD1::BikeAccelBack)
        .describe("Brake and reverse of the bike, 0-1 (the back pedal)");
    r.op("BikeSteer", &BikeCamera_QVD1::BikeSteer)
        .describe("Steering of the bike, -1 (left) to 1 (right)");
    r.op("BikeHandBrake", &BikeCamera_QVD1::BikeHandBrake).describe("Handbrake on (true) or off");
    r.op("BikeShift", &BikeCamera_QVD1::BikeShift)
        .describe("Boost on (true) or off: spends the shift bar");
    r.op("CameraSwitch", &BikeCamera_QVD1::CameraSwitch)
        .describe("Next view: the follow view, then each fixed view in turn (the VIEW button)");
    r.op("RestBike", &BikeCamera_QVD1::RestBike)
        .describe("Rights the bike and throws it up, at most once every 2 s");
    r.op("PoliceLightSwitch", &BikeCamera_QVD1::PoliceLightSwitch)
        .describe("Switches the bike's police lights on or off");
    r.op("ShowBikeUI", &BikeCamera_QVD1::ShowBikeUI)
        .describe("Fills the dashboard from the bike: speed, gear and the tachometer needle");
}

namespace {
const Vec4 kGreen{0, 1, 0, 1};
const Vec4 kRed{1, 0, 0, 1};
const Vec4 kWhite{1, 1, 1, 1};
}  // namespace

// Riding controls: with no bike under the camera they have nothing to drive.
void BikeCamera_QVD1::BikeAccelForward(float amount) {
    // Stored unclamped, so the caller keeps to 0-1. Nothing here sets it back to 0: letting go of
    // the pedal takes another call.
    if (MotorbikeController* bike = bikeScript.get()) bike->accelFwd = amount;
}

void BikeCamera_QVD1::BikeAccelBack(float amount) {
    if (MotorbikeController* bike = bikeScript.get()) bike->accelBack = amount;
}

void BikeCamera_QVD1::BikeSteer(float amount) {
    if (MotorbikeController* bike = bikeScript.get()) bike->steer = amount;
}

void BikeCamera_QVD1::BikeHandBrake(bool HBrakeing) {
    if (MotorbikeController* bike = bikeScript.get()) bike->brake = HBrakeing;
}

void BikeCamera_QVD1::BikeShift(bool Shifting) {
    if (MotorbikeController* bike = bikeScript.get()) bike->shift = Shifting;
}

void BikeCamera_QVD1::CameraSwitch() {
    Switch += 1;
    // The size itself is a valid value, because 0 is the follow view and view n is element n - 1.
    // Three views give 0, 1, 2, 3, 0; with none, it stays at 0.
    if (Switch > static_cast<int32_t>(cameraSwitchView.size())) Switch = 0;
}

void BikeCamera_QVD1::RestBike() {
    // At most one reset every two seconds, so a held key cannot keep throwing the bike up.
    if (restTime != 0) return;
    RigidBody* body = myBody.get();
    // Leaves before the wait is started, so a try without a body does not use up the reset.
    if (!body) return;
    body->addForce(math::kUp * 500000.0f);
    // Pitch and roll go to 0, and the heading comes from this camera's transform, so the bike is
    // set upright facing the way the camera looks.
    body->setRotation(math::euler(0, transform().eulerAngles().y, 0));
    restTime = 2;
}

void BikeCamera_QVD1::PoliceLightSwitch() {
    SceneObject* bike = target.get();
    if (!bike) return;
    PoliceLights* lights = bike->componentBelow<PoliceLights>(true);
    if (!lights) return;
    // Flipped only once the lights are found, so PLValue does not change for a bike without any.
    PLValue = PLValue == 0 ? 1 : 0;
    lights->active = PLValue == 1;
}

// An automatic bike shows "N" up to speed 1 whatever its gear; above that, a positive gear shows
// its number and the rest "R". Gear 2 reads "2" at speed 30 but "N" at 0.5. A manual bike ignores
// speed: the neutral flag comes first, then gear 0 reads "R".
BikeCamera_QVD1::GearLabel BikeCamera_QVD1::gearLabel(bool automaticGear, int gear, float speed,
                                                      bool neutral) {
    if (automaticGear) {
        if (gear > 0 && speed > 1) return {std::to_string(gear), kGreen};
        if (speed > 1) return {"R", kRed};
        return {"N", kWhite};
    }
    if (neutral) return {"N", kWhite};
    if (gear != 0) return {std::to_string(gear), kGreen};
    return {"R", kRed};
}

// One degree per 20 revolutions, starting from -175: 3000 gives 150 - 175 = -25, and the upper
// stop of 90 is reached at 5300.
float BikeCamera_QVD1::needleAngle(float revolutions) {
    return math::clamp(revolutions / 20.0f - 175.0f, -180.0f, 90.0f);
}

// One degree wider per 10 units of speed: 150 gives 75, and from 300 on it stays at 90. Reversing
// cannot narrow it below 60.
float BikeCamera_QVD1::fieldOfView(float speed) {
    return math::clamp(speed / 10.0f + 60.0f, 60.0f, 90.0f);
}

// Each widget is checked on its own, so a dashboard may have only some of them; `gearst` and
// `thisAngle` are updated even without widgets.
void BikeCamera_QVD1::ShowBikeUI() {
    MotorbikeController* bike = bikeScript.get();
    if (!bike) return;
    gearst = bike->currentGear;
    if (Text* speed = BikeUI.speedText.get())
        speed->text = std::to_string(static_cast<int>(bike->speed));
    if (Text* gear = BikeUI.GearText.get()) {
        GearLabel label = gearLabel(bike->automaticGear, gearst, bike->speed, bike->NeutralGear);
        gear->text = std::move(label.text);
        gear->color = label.color;
    }
    thisAngle = needleAngle(bike->motorRPM);
    // The sign is turned round: at 3000 revolutions `thisAngle` is -25 and the needle is set to 25
    // degrees about Z.
    if (Image* needle = BikeUI.tachometerNeedle.get())
        needle->transform().setRotation(math::euler(0, 0, -thisAngle));
    // A shiftPower of 100 is the full bar, 40 scales its width to 0.4.
    if (Image* bar = BikeUI.barShiftGUI.get())
        bar->transform().setLocalScale({bike->shiftPower / 100.0f, 1, 1});
}

float BikeCamera_QVD1::AdjustLineOfSight(const Vec3& target, const Vec3& direction) {
    // Nothing on a layer of the mask between the pivot and the wanted spot: full distance.
    if (lineOfSightMask == 0) return distance;
    // `target` here is the point passed in, which hides the member of that name. With a distance
    // of 5 and a wall 3.2 away the result is 3.2.
    auto hit = PhysicsWorld::of(world()).raycast(target, direction, distance, lineOfSightMask);
    return hit ? hit->distance : distance;
}

// Clears both references when there is no bike, so the riding controls cannot go on driving the
// previous one. Values set elsewhere for these two fields are overwritten.
void BikeCamera_QVD1::takeFromBike() {
    SceneObject* bike = target.get();
    bikeScript.reset(bike ? bike->component<MotorbikeController>() : nullptr);
    myBody.reset(bike ? bike->component<RigidBody>() : nullptr);
}

void BikeCamera_QVD1::onStart() {
    takeFromBike();
    if (MotorbikeController* bike = bikeScript.get()) {
        // Needs takeFromBike first. Views and rider are copied only at start, unlike the
        // controller and body; without a controller the values already in the fields stay.
        cameraSwitchView = bike->cameraViews;
        BikerMan = bike->rider;
    }
}

void BikeCamera_QVD1::onFrame() {
    if (!target) return;
    const float dt = world().time().deltaTime;
    // Comes before the keys because RestBike works on the body fetched here.
    takeFromBike();
    // Desktop keys: reset the bike, restart the level, police lights.
    const Input& input = Input::of(world());
    const bool keys = keysReachable();
    if (keys && input.getKeyDown(Key::G)) RestBike();
    if (keys && input.getKeyDown(Key::R)) {
        SceneManager& scenes = SceneManager::of(world());
        scenes.loadScene(scenes.activeBuildIndex());
    }
    if (keys && input.getKeyDown(Key::E)) PoliceLightSwitch();
    // The last step must land exactly on 0, since RestBike tests for that value. The wait runs on
    // game time, so it stands still while deltaTime is 0.
    if (restTime != 0) restTime = math::moveTowards(restTime, 0.0f, dt);
    ShowBikeUI();
    if (Camera* lens = component<Camera>()) {
        if (MotorbikeController* bike = bikeScript.get())
            lens->fieldOfView = fieldOfView(bike->speed);
    }
    // Handled just before placing, so the new view already applies this frame.
    if (keys && input.getKeyDown(Key::C)) CameraSwitch();
    placeCamera(dt);
}

// A button that was given and then destroyed turns the keys off; wasDestroyed tells that case from
// a button never set.
bool BikeCamera_QVD1::keysReachable() {
    Button* button = viewButton.get();
    if (!button) return !viewButton.wasDestroyed();  // none given: the keys always count
    return UiSystem::of(world()).reachable(world(), *button);
}

// The target counts too: a follow camera without one stays put, and leaving the lens to it would
// mean nobody moves the camera.
bool BikeCamera_QVD1::followCameraOn() {
    const SmoothFollow_QVD1* follow = component<SmoothFollow_QVD1>();
    return follow && follow->isActiveAndEnabled() && follow->target;
}

// Needs a live target, which onFrame has checked. The order decides who wins: a running follow
// camera keeps view 0 even in a crash, while a crash overrides the fixed views and this class's
// own follow.
void BikeCamera_QVD1::placeCamera(float dt) {
    SceneObject* bikeObj = target.get();
    MotorbikeController* bike = bikeScript.get();
    Transform& cam = transform();
    // Follow mode is the follow camera's own when it runs: two cameras placing one lens would
    // drag each other's height and heading about.
    if (Switch == 0 && followCameraOn()) return;
    // In a crash the camera keeps its position and only turns; with the rider gone it holds still.
    if (bike && bike->crash) {
        if (SceneObject* rider = BikerMan.get()) cam.lookAt(rider->transform().position());
        return;
    }
    if (Switch == 0) {
        const Transform& t = bikeObj->transform();
        const Vec3 bikeAngles = t.eulerAngles();
        const Vec3 camAngles = cam.eulerAngles();
        const float pitch =
            math::dampAngle(camAngles.x, bikeAngles.x + Angle, xVelocity, smooth, dt);
        const float heading = math::dampAngle(camAngles.y, bikeAngles.y, yVelocity, smooth, dt);
        cam.setEulerAngles({pitch, heading, 0});
        // Taken from the rotation just set, so the pivot stays straight ahead however far a wall
        // pulls the camera in.
        const Vec3 direction = cam.rotation() * -math::kForward;
        const Vec3 pivot = t.position() + Vec3(0, height, 0);
        const float d = AdjustLineOfSight(pivot, direction);
        cam.setPosition(pivot + direction * d);
        return;
    }
    // A fixed view of the bike; one that is gone leaves the camera where it is.
    const size_t k = static_cast<size_t>(Switch);
    // `Switch` is a reflected field and may hold any number. Past this check k is 1 up to the
    // size, as 0 was handled above, so k - 1 is a valid index.
    if (Switch < 0 || k > cameraSwitchView.size()) return;
    SceneObject* view = cameraSwitchView[k - 1].get();
    if (!view) return;
    Vec3 spot = view->transform().position();
    // A wall between the bike and the view's spot: the camera stands in front of it.
    const Vec3 pivot = bikeObj->transform().position() + Vec3(0, height, 0);
    const Vec3 toSpot = spot - pivot;
    const float reach = math::length(toSpot);
    // A spot on the pivot gives no direction to cast in, and the division by `reach` below would
    // be by zero.
    if (lineOfSightMask != 0 && reach > 1e-4f) {
        // Stops 0.3 short of the wall but not behind the pivot: a hit at 2 gives 1.7, a hit at 0.2
        // gives 0.
        auto hit = PhysicsWorld::of(world()).raycast(pivot, toSpot, reach, lineOfSightMask, false);
        if (hit) spot = pivot + toSpot / reach * std::max(0.0f, hit->distance - 0.3f);
    }
    cam.setPosition(spot);
    // The position jumps to the view at once while the rotation eases, covering about a twelfth of
    // the remaining turn per frame at 60 frames a second.
    cam.setRotation(math::slerp(cam.rotation(), view->transform().rotation(), dt * 5));
}
