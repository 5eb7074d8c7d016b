/*
 * Builds a small player scene in code for the tests and offers helpers that read or steer it. The
 * constructor puts the form table and level in place, creates the objects, collects the forms in
 * `forms`, wires them into the controller and then runs one frame. That order matters, because
 * building a form and finding its slot both look up its row in the table of the world. Later calls
 * work on the same objects through plain pointers, so these are good only while the rig's world
 * holds them.
 */
#include "player/PlayerRig.h"

#include <gtest/gtest.h>

#include "combat/Rocketbombing.h"
#include "platform/audio/AudioMixer.h"
#include "platform/content/Prefab.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Text.h"
#include "player/FlightController.h"
#include "player/FormTable.h"
#include "player/PlayerLinks.h"
#include "player/Tranformationplayer.h"
#include "state/GlobalScripts.h"

using namespace sb;

// Parameters go in as bools, then floats, then triggers. The robot's lists, {"flymode"},
// {"horizontal", "vertical"} and {"fireplay"}, thus give four parameters in that order.
std::shared_ptr<AnimatorController> controllerWith(const std::vector<std::string>& bools,
                                                   const std::vector<std::string>& floats,
                                                   const std::vector<std::string>& triggers) {
    auto c = std::make_shared<AnimatorController>();
    for (const auto& b : bools)
        c->parameters.push_back({b, AnimatorParameterType::Bool, 0});
    for (const auto& f : floats)
        c->parameters.push_back({f, AnimatorParameterType::Float, 0});
    for (const auto& t : triggers)
        c->parameters.push_back({t, AnimatorParameterType::Trigger, 0});
    c->states.push_back(AnimatorState{"idle", nullptr, 1.0f, {}});
    return c;
}

SceneObject& PlayerRig::make(const std::string& name, bool active, SceneObject* parent) {
    SceneObject& o = tw.object(name, parent);
    if (!active) o.setActive(false);
    return o;
}

// The name is also the key of the form's row in the table. A name without a row fails the test,
// yet the form is still built and listed, just without a flight controller.
SceneObject& PlayerRig::makeForm(const std::string& name, bool active) {
    SceneObject& o = tw.object(name);
    SceneObject& nozzle = tw.object("rocketnozzle", &o);
    auto& launcher = nozzle.add<Rocketbombing>();
    launcher.muzzlePoint = &nozzle;
    // Takes `rocket` as it is at this moment, so the constructor has to fill it before it builds
    // the first form.
    launcher.bullet = rocket;
    // The form's flight controller, as its row names it.
    const FormRow* row = FormTable::of(tw.world()).find(name);
    // EXPECT rather than ASSERT, since gtest's fatal checks return without a value and this
    // function returns a reference. The test runs on after a failure, which is why the null checks
    // are repeated as plain conditions.
    EXPECT_TRUE(row) << name << " has no row in the form table";
    if (row) {
        const TypeInfo* flight = TypeRegistry::get().find(row->flight);
        EXPECT_TRUE(flight && flight->create) << row->flight;
        if (flight && flight->create) flight->create(o);
    }
    if (!active) o.setActive(false);
    forms.push_back(&o);
    return o;
}

PlayerRig::PlayerRig(int levelIndex, const FormTable* table,
                     const std::vector<std::string>& extraForms) {
    // Has to come before the first makeForm, which already reads rows from the table of this
    // world.
    if (table) FormTable::use(tw.world(), *table);
    GlobalScripts::CurrLevelIndex = levelIndex;
    rocket.path = "rocket";
    rocket.ptr = std::make_shared<Prefab>("rocket", nlohmann::json{{"name", "rocket"}});

    mainCamera = &tw.object("Main Camera");
    mainCamera->setTag("MainCamera");
    gameControls = &make("GameControls", true);
    pauseButton = &make("btn_Paused", true);
    timerBackground = &make("timebg", true);
    dialogs = &mainCamera->add<GameDialogs_QVD1>();
    dialogs->GameControls = gameControls;
    dialogs->btn_Paused = pauseButton;
    dialogs->timebg = timerBackground;
    follow = &mainCamera->add<SmoothFollow_QVD1>();
    bikeCamera = &mainCamera->add<BikeCamera_QVD1>();

    // The robot is the one form that starts active, so activeForm() finds it in a fresh rig.
    robot = &makeForm("robot", true);
    robotAnimator = &robot->add<Animator>();
    robotAnimator->setController(
        controllerWith({"flymode"}, {"horizontal", "vertical"}, {"fireplay"}));
    car = &makeForm("car", false);
    carDrive = &car->add<CarController>();
    bike = &makeForm("bike", false);
    bikeDrive = &bike->add<CarController>();
    bikeDrive->playerControl = false;
    bike->add<MotorbikeController>();
    helicopter = &makeForm("helicopter", false);
    plane = &makeForm("plane", false);
    // Extra forms come after the five, so their positions in `forms` do not depend on
    // `extraForms`.
    for (const std::string& extra : extraForms)
        makeForm(extra, false);

    animRobot = &make("Animrobot", false);
    animRobotAnimator = &animRobot->add<Animator>();
    animRobotAnimator->setController(controllerWith({"start"}));
    animRobot->add<Tranformationplayer>();

    joystick = &make("p_joystick", true);
    stick = &joystick->add<VirtualJoystick>();
    robotCamPoint = &make("robotcam", true);
    transformViewPoint = &make("transformview", true);
    carControls = &make("carcontrols", true);
    bikeControls = &make("bikecontrols", false);
    groundButtons = &make("groundbuttons", true);
    flyButtons = &make("flybuttons", true);
    unlockMessage = &make("UnlockHeliplane_text", false);
    horseCam = &make("HourseCamPosition", true);
    effects = {&make("effect1", false), &make("effect2", false)};
    map = &make("Mapplayer", true);
    minimap = &map->add<Minimap>();
    compass = &make("compass", true, map).add<Compass>();

    statementLabel = &make("totalstatementtext", true).add<Text>();
    levelLabel = &make("leveltext", true).add<Text>();
    progressLabel = &make("TotalCarstext", true).add<Text>();

    controls = &tw.object("controls");
    controls->setTag("controls");
    ctl = &controls->add<RoboTransformControler_QVD1>();
    transformAudio = &controls->add<AudioSource>();
    ctl->audio = transformAudio;
    ctl->transformsound = silentClip("transform.wav", 60.0f);
    ctl->Animrobot = animRobot;
    ctl->Mapplayer = map;
    ctl->UnlockHeliplane_text = unlockMessage;
    ctl->HourseCamPosition = horseCam;
    // Each form at its row's slot.
    for (SceneObject* f : forms) {
        // The slot comes from the row, not from the position in `forms`. A row with slot 5 grows
        // `players` to 6 entries, and slots that no form claims stay empty. A form with a negative
        // slot remains in `forms` but is not handed to the controller.
        const FormRow* row = FormTable::of(tw.world()).find(f->name());
        if (!row || row->slot < 0) continue;
        if (ctl->players.size() <= size_t(row->slot)) ctl->players.resize(size_t(row->slot) + 1);
        ctl->players[size_t(row->slot)] = f;
    }
    ctl->playercams = {robotCamPoint, transformViewPoint};
    ctl->playercanvas = {carControls, bikeControls};
    for (SceneObject* e : effects)
        ctl->transformeffects.emplace_back(e);
    ctl->flyuibtns = {groundButtons, flyButtons};
    ctl->p_joystick = joystick;
    ctl->totalstatementtext = statementLabel;
    ctl->leveltext = levelLabel;
    ctl->TotalCarstext = progressLabel;

    // Away from the origin and turned, so a pose taken over from the robot can be told from a zero
    // one.
    robot->transform().setPosition({10, 0, 20});
    robot->transform().setEulerAngles({0, 90, 0});
    frame();  // first run of everything
}

SceneObject* PlayerRig::form(const std::string& name) const {
    for (SceneObject* f : forms)
        if (f->name() == name) return f;
    return nullptr;
}

// Stops at the second active form, so a test that compares the result with one form also proves
// that the others are off.
SceneObject* PlayerRig::activeForm() const {
    SceneObject* found = nullptr;
    for (SceneObject* f : forms) {
        if (!f->activeSelf()) continue;
        if (found) return nullptr;
        found = f;
    }
    return found;
}

// `name` must be one of the rig's forms. The form is swapped directly, without a transformation
// request, and takes the old one's position, or the origin when nothing is current. The old form
// goes off before the new one comes on, so naming the current form leaves it active.
void PlayerRig::makeCurrent(const std::string& name) {
    SceneObject* next = form(name);
    SceneObject* current = ctl->getcurrent_objplayer();
    if (current) current->setActive(false);
    next->transform().setPosition(current ? current->transform().position() : Vec3(0));
    next->setActive(true);
    ctl->current_obj = next;
    frame();  // the form's first run
}

// Each one-shot is a voice of the controller's source; the clip outlasts every test.
int PlayerRig::transformSoundsPlayed() {
    // Counts voices the mixer still lists, filtered by owner and one-shot flag, so sounds of other
    // sources and a looping main voice stay out.
    const auto* mixer = tw.world().system<AudioMixer>();
    if (!mixer) return 0;
    int n = 0;
    for (const auto& v : mixer->voices())
        if (v.owner == transformAudio->sourceId() && v.oneShot) ++n;
    return n;
}

// The sample count is seconds times 1000 with any fraction cut off: 60 s gives 60000 zeros, 1 s
// gives 1000.
Asset<AudioClip> silentClip(const std::string& name, float seconds) {
    constexpr int kRate = 1000;
    std::string error;
    Asset<AudioClip> a;
    a.path = name;
    a.ptr =
        AudioClip::fromSamples(kRate, 1, std::vector<float>(size_t(seconds * kRate), 0.0f), error);
    return a;
}

// The clip is not put on the source here. attach() hands both to the handler.
FootstepAudio::FootstepAudio(test::TestWorld& tw, const std::string& name)
    : source(&tw.add<AudioSource>(name)), clip(silentClip("footsteps.wav", 1.0f)) {}

// The null check on `clip` matters because two empty clips would compare equal. The volume must
// equal the float 0.1f exactly.
bool FootstepAudio::looping() const {
    return source->clip.get() == clip.get() && clip.get() && source->loop && source->isPlaying() &&
           source->volume == 0.1f;
}
// Any clip on the source counts, not just the footstep one.
bool FootstepAudio::hasClip() const {
    return source->clip.get() != nullptr;
}
uint64_t FootstepAudio::voice() const {
    return source->mainVoice();
}
std::string PlayerRig::labelText(const Ref<Text>& label) const {
    return playerlinks::text(label);
}
