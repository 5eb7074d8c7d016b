#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace sb {

// Runs an animation state machine on its object: parameters set by game code, transitions
// taken after each frame's work (so a parameter set during a frame is seen that frame), and
// the current state's clip applied to the object's parts. A trigger stays set until a
// transition that tests it fires, which consumes it. Setting a parameter the controller does
// not have, or one of another type, is ignored with a log line.
//
// Shown again after being hidden (its object deactivated, or the animator switched off), it
// starts over as a freshly shown object would: the default state, every parameter at its
// default, and the parts its clips animate back in the pose they had before any clip played.
class Animator : public Behaviour {
  public:
    Asset<AnimatorController> controller;

    void setController(std::shared_ptr<AnimatorController> c);
    const AnimatorController* controllerData() const { return controller_.get(); }

    void setBool(const std::string& name, bool value);
    void setFloat(const std::string& name, float value);
    void setInt(const std::string& name, int value);
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);

    bool getBool(const std::string& name) const;  // triggers: whether still set
    float getFloat(const std::string& name) const;
    int getInt(const std::string& name) const;

    // Jumps to a state by name (no transition); false if there is none.
    bool play(const std::string& stateName);
    // Name of the current state ("" without a controller), and seconds spent in it.
    const std::string& currentState() const;
    float stateTime() const { return stateTime_; }
    // Normalized time: clip cycles played in the current state (seconds for a state without a
    // clip).
    float normalizedTime() const;

    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    void onAfterFrame() override;

    // Advances by `dt` seconds: transitions, then the pose. onAfterFrame calls it with the frame
    // time; tests and previews may call it directly.
    void advance(float dt);

  private:
    int paramSlot(const std::string& name, AnimatorParameterType type, const char* op) const;
    bool conditionsHold(const AnimatorTransition& t) const;
    void enter(int state);
    void ensureController();
    // Records the authored pose of what the controller's clips animate, before the first one
    // plays.
    void recordPose();
    void restart();

    std::shared_ptr<AnimatorController> controller_;
    std::vector<float> values_;
    mutable std::vector<std::string> warned_;  // names already reported as unknown
    int state_ = -1;
    float stateTime_ = 0;  // seconds in the state
    float clipTime_ = 0;   // seconds of clip played (speed applied)
    AnimatedPose pose_;
    bool poseRecorded_ = false;  // for the current controller
    bool hidden_ = false;        // disabled since it last ran; starts over when shown again
};

}  // namespace sb
