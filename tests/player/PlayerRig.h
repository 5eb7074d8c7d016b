#pragma once

// The gameplay scene's player side, built in code: the main camera with the dialogs and
// follow cameras, the "controls" object with the transformation controller, the five forms
// and any further ones named (each with the flight controller its row in the form table in
// use names, and a "rocketnozzle", in `players` at its row's slot), the animated robot model, the
// player joystick, the camera points, the driving and fly-mode controls, the effects and the
// minimap.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cameras/BikeCamera_QVD1.h"
#include "cameras/SmoothFollow_QVD1.h"
#include "mission/GameDialogs_QVD1.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/packages/joystick/VirtualJoystick.h"
#include "platform/packages/minimap/Compass.h"
#include "platform/packages/minimap/Minimap.h"
#include "platform/packages/vehicles/CarController.h"
#include "platform/packages/vehicles/MotorbikeController.h"
#include "player/RoboTransformControler_QVD1.h"
#include "support/TestWorld.h"

class FormTable;

namespace sb {
class Text;
class Prefab;
class RigidBody;
}  // namespace sb

struct PlayerRig {
    // With `table`, the world plays that form table instead of the game's, and `extraForms`
    // names further forms of it to build beside the five.
    explicit PlayerRig(int levelIndex = 5, const FormTable* table = nullptr,
                       const std::vector<std::string>& extraForms = {});
    // Gives the process-wide state back as a fresh process has it, for the tests that follow.

    sb::test::TestWorld tw;
    sb::Asset<sb::Prefab> rocket;  // what the nozzles launch

    // Main camera
    sb::SceneObject* mainCamera = nullptr;
    GameDialogs_QVD1* dialogs = nullptr;
    SmoothFollow_QVD1* follow = nullptr;
    BikeCamera_QVD1* bikeCamera = nullptr;
    sb::SceneObject* gameControls = nullptr;  // HUD pieces that ClearUI/ShowUI switch
    sb::SceneObject* pauseButton = nullptr;
    sb::SceneObject* timerBackground = nullptr;

    // Controller and forms
    sb::SceneObject* controls = nullptr;
    RoboTransformControler_QVD1* ctl = nullptr;
    sb::AudioSource* transformAudio = nullptr;
    sb::SceneObject* robot = nullptr;
    sb::SceneObject* car = nullptr;
    sb::SceneObject* bike = nullptr;
    sb::SceneObject* helicopter = nullptr;
    sb::SceneObject* plane = nullptr;
    std::vector<sb::SceneObject*> forms;  // all of them, the five first
    sb::Animator* robotAnimator = nullptr;
    sb::CarController* carDrive = nullptr;
    sb::CarController* bikeDrive = nullptr;

    sb::SceneObject* animRobot = nullptr;
    sb::Animator* animRobotAnimator = nullptr;
    sb::SceneObject* joystick = nullptr;
    sb::VirtualJoystick* stick = nullptr;
    sb::SceneObject* robotCamPoint = nullptr;       // playercams[0]
    sb::SceneObject* transformViewPoint = nullptr;  // playercams[1]
    sb::SceneObject* carControls = nullptr;         // playercanvas[0]
    sb::SceneObject* bikeControls = nullptr;        // playercanvas[1]
    sb::SceneObject* groundButtons = nullptr;       // flyuibtns[0]
    sb::SceneObject* flyButtons = nullptr;          // flyuibtns[1]
    sb::SceneObject* unlockMessage = nullptr;
    sb::SceneObject* horseCam = nullptr;
    std::vector<sb::SceneObject*> effects;
    sb::SceneObject* map = nullptr;
    sb::Minimap* minimap = nullptr;
    sb::Compass* compass = nullptr;

    sb::SceneObject* form(const std::string& name) const;
    // The only active form, or null when none or several are active.
    sb::SceneObject* activeForm() const;
    bool hudShown() const { return gameControls->activeSelf(); }
    // Puts the player in `name` form on the ground, as a finished transformation leaves it,
    // and runs one frame.
    void makeCurrent(const std::string& name);
    // One-shots of the transformation sound so far.
    int transformSoundsPlayed();
    std::string labelText(const sb::Ref<sb::Text>& label) const;

    sb::Ref<sb::Text> statementLabel;  // totalstatementtext
    sb::Ref<sb::Text> levelLabel;      // leveltext
    sb::Ref<sb::Text> progressLabel;   // TotalCarstext

    // The frames of `s` seconds of play.
    void seconds(double s) { tw.seconds(s); }
    void frame() { tw.frame(); }

  private:
    sb::SceneObject& make(const std::string& name, bool active, sb::SceneObject* parent = nullptr);
    sb::SceneObject& makeForm(const std::string& name, bool active);
};

// A sound source with a footstep clip, handed to a joystick bridge component.
struct FootstepAudio {
    FootstepAudio(sb::test::TestWorld& tw, const std::string& name);
    template <class Handler>
    void attach(Handler& handler) {
        handler.audio = source;
        handler.footstepsound = clip;
    }
    // The footstep loop: the clip in place, looping, playing, at a tenth of full volume.
    bool looping() const;
    bool hasClip() const;
    uint64_t voice() const;  // changes with every start of the loop

    sb::AudioSource* source = nullptr;
    sb::Asset<sb::AudioClip> clip;
};

// A silent clip of `seconds`.
sb::Asset<sb::AudioClip> silentClip(const std::string& name, float seconds);

// Animator controller with the given bool, float and trigger parameters and one still state.
std::shared_ptr<sb::AnimatorController> controllerWith(
    const std::vector<std::string>& bools, const std::vector<std::string>& floats = {},
    const std::vector<std::string>& triggers = {});
