#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"
#include "platform/math/Math.h"
#include "state/PlayerState.h"

struct FormRow;
struct FormArrival;
struct FormCamera;

namespace sb {
class Text;
class AudioSource;
class AudioClip;
class VirtualJoystick;
}  // namespace sb

// The one controller of the player in the gameplay scene (on the object tagged "controls").
// It keeps the forms (their rows in FormTable say which slot serves a name and how each
// comes into play) and the current one, serves requests to change form (refusing the
// flying forms in the first world), runs the two transformation procedures, owns fly mode,
// fires the current form's rocket launcher and keeps the level objective: destroyed traffic
// cars against the level's target, shown on three labels, handed to the success dialog when
// the target is reached.
class RoboTransformControler_QVD1 : public sb::Behaviour, public PlayerState {
  public:
    // The scene's controller; cleared when it goes away.
    static sb::Ref<RoboTransformControler_QVD1> instance;

    sb::Ref<sb::SceneObject> Animrobot;  // animated robot model shown while the robot turns
    sb::Ref<sb::SceneObject> Mapplayer;  // carries the minimap and its compass
    sb::Ref<sb::SceneObject> UnlockHeliplane_text;  // "flying forms are locked" message
    sb::Ref<sb::SceneObject> HourseCamPosition;     // follow-camera target of the car form
    // The forms by index, as the form table's slots say: 0 robot, 1 car form ("car", "truck"
    // or "leopard"), 2 "bike", 3 "helicopter", 4 "plane".
    std::vector<sb::Ref<sb::SceneObject>> players;
    // Camera targets: [0] the robot's after turning back, [1] the transformation view point.
    std::vector<sb::Ref<sb::SceneObject>> playercams;
    // Driving controls: [0] car controls, [1] motorbike controls.
    std::vector<sb::Ref<sb::SceneObject>> playercanvas;
    std::vector<sb::Ref<sb::SceneObject>> transformeffects;  // shown during a transformation
    // [0] controls shown on the ground, [1] controls shown in fly mode.
    std::vector<sb::Ref<sb::SceneObject>> flyuibtns;
    sb::Ref<sb::SceneObject> p_joystick;  // the on-screen player joystick

    // Written by code only: the current form, always one of `players`.
    sb::Ref<sb::SceneObject> current_obj;
    static bool flymode;
    // Traffic cars destroyed in this level; raised by the car-destruction routine.
    static int carshitcount;
    // Where the form stood, and its Euler angles, when the running transformation began.
    sb::Vec3 resetpositon{0.0f};
    sb::Vec3 resetrotation{0.0f};

    sb::Ref<sb::Text> TotalCarstext;       // "count/target"
    sb::Ref<sb::Text> leveltext;           // "Level n"
    sb::Ref<sb::Text> totalstatementtext;  // "Shoot n cars"
    // Written by code only: this level's target number of destroyed cars.
    int totalcarhit = 0;
    sb::Ref<sb::AudioSource> audio;
    sb::Asset<sb::AudioClip> transformsound;
    bool istouched = false;  // a finger is down on the camera-drag area

    // The current form.
    sb::SceneObject* getcurrent_objplayer();
    // What the cameras, the weapons and the gameplay glue read of the player (PlayerState).
    sb::SceneObject* currentForm() const override { return current_obj.get(); }
    bool flying() const override { return flymode; }
    bool cameraDragHeld() const override { return istouched; }
    bool running() const override { return isActiveAndEnabled(); }

    // Requests a change of form by the form's name (bound to one HUD control per form).
    void start_transformationto_Obj(std::string setobj);
    // Robot to a vehicle, and a vehicle to any other form: the set-up, then the sequence.
    void transform_robotoobj(std::string setobj);
    void transform_objto_obj(std::string setobj);
    sb::Sequence starttransformation(std::string setobj);
    sb::Sequence starttransformation2(std::string setobj);

    // Take off (true) or land (false).
    void onflymode(bool flybool);
    void off_playeruptranslate();  // end of the climb, 2 s after take-off
    void off_playertranslate();    // stop the forward motion (HUD)
    void off_alltranslate();       // clear every flight controller's flags

    void onfire();
    void onfirewithweaponsystem();
    void updatecarhittext();
    void levelselection();
    void settext();
    void on_down();
    void on_up();
    void playtransformsound();
    void off_heliplanetext();
    void offplayerrcccanvas();

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

    // The sequences started from content or automation by name.
    void run_starttransformation(std::string setobj);
    void run_starttransformation2(std::string setobj);

  private:
    void LevelComplete();

    std::string progressText() const;
    sb::SceneObject* formFor(std::string_view setobj) const;
    void clearUI();
    void showUI();
    void cameraTo(sb::SceneObject* target, float distance, float height);
    void cameraTo(const FormRow& row, const FormCamera& camera);
    void arrive(sb::SceneObject* form, const FormRow& row, const FormArrival& arrival);
    sb::VirtualJoystick* stick() const;
    void stickLocalZ();
    void stickSpeed(float speed);
    void pointMinimapAtCurrent();
    void setCarControl(sb::SceneObject* form, bool on);
    void givePlayerControl(sb::SceneObject* form);
    void showEffects(float rise);
    void hideEffects();
};
