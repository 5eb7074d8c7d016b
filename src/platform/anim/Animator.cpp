/*
 * Runs a state machine that decides which clip poses an object. Game code writes parameters, held
 * as floats in one slot per controller parameter; each step then moves the clocks, takes at most
 * one transition and applies the clip of the state it ends in. The controller may come from the
 * asset field, so setters, getters and stepping fetch it on demand, and replacing it discards the
 * state, clocks and parameter values. The pose of the parts is recorded before the first clip
 * touches them, and enabling after a disable puts it back and starts over.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace sb {

namespace {

const char* typeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

// currentState returns a reference, so its empty answer needs a string that outlives the call.
const std::string kNoState;

}  // namespace

// State numbers and value slots belong to one controller, so both are reset here; state_ at -1
// makes the next advance enter the default state. After a null controller, ensureController takes
// the asset field's controller again if there is one.
void Animator::setController(std::shared_ptr<AnimatorController> c) {
    controller_ = std::move(c);
    values_.clear();
    state_ = -1;
    stateTime_ = clipTime_ = 0;
    // pose_ is not cleared, so targets recorded earlier keep their values from before any clip
    // played.
    poseRecorded_ = false;  // the new controller's clips may animate more
    if (!controller_) return;
    for (const auto& p : controller_->parameters)
        values_.push_back(p.defaultValue);
}

// Covers the clips of all states and not just the current one, because once a clip has played, the
// parts it moved no longer show their original pose.
void Animator::recordPose() {
    if (poseRecorded_ || !controller_) return;
    poseRecorded_ = true;
    for (const auto& s : controller_->states) {
        if (s.clip) pose_.record(object(), *s.clip);
    }
}

// Also overwrites parameters that were set while the animator was disabled, so game code has to
// set them after enabling it.
void Animator::restart() {
    pose_.restore(object());
    state_ = -1;
    stateTime_ = clipTime_ = 0;
    if (!controller_) return;
    for (size_t i = 0; i < values_.size() && i < controller_->parameters.size(); ++i)
        values_[i] = controller_->parameters[i].defaultValue;
}

// An enable with no disable before it does nothing, so a state or parameter chosen before the
// first run is kept.
void Animator::onEnable() {
    if (!hidden_) return;
    hidden_ = false;
    restart();
}

void Animator::onDisable() {
    hidden_ = true;
}

// Once a controller is in use, a later change of the asset field has no effect; setController has
// to be called to replace it.
void Animator::ensureController() {
    if (!controller_ && controller.ptr) setController(controller.ptr);
}

// Gives the slot only if name and type both fit, else -1, on which the setters write nothing. Each
// name is logged once per animator, even if it later fails for another reason or under another
// controller.
int Animator::paramSlot(const std::string& name, AnimatorParameterType type, const char* op) const {
    // Fetching the controller also fills values_, so it must come before a slot is used. The cast
    // lets const getters do the same, as a read may be the first call made.
    const_cast<Animator*>(this)->ensureController();
    int i = controller_ ? controller_->parameterIndex(name) : -1;
    bool fits = i >= 0 && controller_->parameters[i].type == type;
    if (fits) return i;
    if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
        warned_.push_back(name);
        if (i < 0) {
            logf("Animator on {}: {}(\"{}\"): no such parameter", object().name(), op, name);
        } else {
            logf("Animator on {}: {}(\"{}\"): the parameter is a {}", object().name(), op, name,
                 typeName(controller_->parameters[i].type));
        }
    }
    return -1;
}

void Animator::setBool(const std::string& name, bool value) {
    if (int i = paramSlot(name, AnimatorParameterType::Bool, "setBool"); i >= 0)
        values_[i] = value ? 1.0f : 0.0f;
}

void Animator::setFloat(const std::string& name, float value) {
    // A NaN or infinity could reach clipTime_ through the speed parameters and would stay there
    // until the next state change.
    if (int i = paramSlot(name, AnimatorParameterType::Float, "setFloat"); i >= 0)
        values_[i] = std::isfinite(value) ? value : 0.0f;
}

void Animator::setInt(const std::string& name, int value) {
    if (int i = paramSlot(name, AnimatorParameterType::Int, "setInt"); i >= 0)
        values_[i] = static_cast<float>(value);
}

void Animator::setTrigger(const std::string& name) {
    if (int i = paramSlot(name, AnimatorParameterType::Trigger, "setTrigger"); i >= 0)
        values_[i] = 1.0f;
}

void Animator::resetTrigger(const std::string& name) {
    if (int i = paramSlot(name, AnimatorParameterType::Trigger, "resetTrigger"); i >= 0)
        values_[i] = 0.0f;
}

// Unlike the setters, a getter logs nothing: an unknown name or a wrong type reads as false or 0.
bool Animator::getBool(const std::string& name) const {
    const_cast<Animator*>(this)->ensureController();
    int i = controller_ ? controller_->parameterIndex(name) : -1;
    if (i < 0) return false;
    auto t = controller_->parameters[i].type;
    if (t != AnimatorParameterType::Bool && t != AnimatorParameterType::Trigger) return false;
    return values_[i] != 0;
}

float Animator::getFloat(const std::string& name) const {
    const_cast<Animator*>(this)->ensureController();
    int i = controller_ ? controller_->parameterIndex(name) : -1;
    if (i < 0 || controller_->parameters[i].type != AnimatorParameterType::Float) return 0;
    return values_[i];
}

int Animator::getInt(const std::string& name) const {
    const_cast<Animator*>(this)->ensureController();
    int i = controller_ ? controller_->parameterIndex(name) : -1;
    if (i < 0 || controller_->parameters[i].type != AnimatorParameterType::Int) return 0;
    return static_cast<int>(values_[i]);
}

// Changes the state and clocks only; the pose follows at the next advance. That step first adds
// its own time and may already take a transition out of this state.
bool Animator::play(const std::string& stateName) {
    ensureController();
    int s = controller_ ? controller_->stateIndex(stateName) : -1;
    if (s < 0) {
        logf("Animator on {}: play(\"{}\"): no such state", object().name(), stateName);
        return false;
    }
    enter(s);
    return true;
}

const std::string& Animator::currentState() const {
    if (!controller_ || state_ < 0) return kNoState;
    return controller_->states[state_].name;
}

// Not wrapped: 2.5 seconds into a clip of length 1 gives 2.5, so an exit time of 2 waits for two
// full cycles.
float Animator::normalizedTime() const {
    if (!controller_ || state_ < 0) return 0;
    const auto& clip = controller_->states[state_].clip;
    if (!clip || clip->length <= 0) return clipTime_;
    return clipTime_ / clip->length;
}

// Clears both clocks even if the state is already playing, which is what restarts its clip.
void Animator::enter(int state) {
    state_ = state;
    stateTime_ = 0;
    clipTime_ = 0;
}

// Conditions and exit time must all hold. With exitTime 0.5 and a clip of 2 seconds, the
// transition opens when clipTime_ reaches 1. Needs a controller.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        int i = controller_->parameterIndex(c.parameter);
        // advance depends on this: after a true result it uses the parameter indices without
        // checking them.
        if (i < 0) return false;
        float v = values_[i];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = v != 0;
                break;
            case ConditionMode::IfNot:
                ok = v == 0;
                break;
            case ConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::Less:
                ok = v < c.threshold;
                break;
            case ConditionMode::Equals:
                ok = v == c.threshold;
                break;
            case ConditionMode::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    if (t.hasExitTime && normalizedTime() < t.exitTime) return false;
    return true;
}

void Animator::onStart() {
    ensureController();
    if (controller_ && state_ < 0 && !controller_->states.empty()) {
        enter(controller_->defaultState);
        // A zero step applies the first pose at once, without waiting for the end of the frame. It
        // can already take a transition if the parameters allow one.
        advance(0);
    }
}

void Animator::onAfterFrame() {
    advance(world().time().deltaTime);
}

// The order matters: the pose is recorded before a clip is applied, the clocks move before exit
// times are tested, and the clip comes last so that a new state shows in the same step, at time 0.
void Animator::advance(float dt) {
    ensureController();
    if (!controller_ || controller_->states.empty()) return;
    recordPose();
    if (state_ < 0) enter(controller_->defaultState);

    const AnimatorState& cur = controller_->states[state_];
    float speed = cur.speed;
    // The speed is scaled by the length of the parameters taken as a vector: 3 and 4 give 5, so a
    // state speed of 0.5 becomes 2.5. With all of them at 0 the clip stands still while stateTime_
    // runs on.
    if (!cur.speedParameters.empty()) {
        float sq = 0;
        for (const auto& n : cur.speedParameters) {
            int i = controller_->parameterIndex(n);
            if (i >= 0) sq += values_[i] * values_[i];
        }
        speed *= std::sqrt(sq);
    }
    stateTime_ += dt;
    clipTime_ += dt * speed;

    // One transition per step: transitions from any state first, then the current state's,
    // each in file order. A transition from any state into the state already playing only
    // fires when it consumes a trigger (a re-fired "fireplay" restarts the recoil; a held bool
    // does not restart a pose every frame).
    for (int pass = 0; pass < 2; ++pass) {
        bool fired = false;
        for (const auto& t : controller_->transitions) {
            bool fromAny = t.from < 0;
            if ((pass == 0) != fromAny) continue;
            if (!fromAny && t.from != state_) continue;
            bool consumes = false;
            for (const auto& c : t.conditions) {
                int i = controller_->parameterIndex(c.parameter);
                if (i >= 0 && controller_->parameters[i].type == AnimatorParameterType::Trigger)
                    consumes = true;
            }
            if (fromAny && t.to == state_ && !consumes) continue;
            if (!conditionsHold(t)) continue;
            // Triggers are cleared only by the transition that fires; one tested by a transition
            // that did not hold stays set for later steps.
            for (const auto& c : t.conditions) {
                int i = controller_->parameterIndex(c.parameter);
                if (controller_->parameters[i].type == AnimatorParameterType::Trigger)
                    values_[i] = 0;
            }
            enter(t.to);
            fired = true;
            break;
        }
        if (fired) break;
    }

    // Looked up again through state_, because cur still refers to the state that was left. A state
    // without a clip leaves the parts as they last were.
    const auto& clip = controller_->states[state_].clip;
    if (clip) clip->apply(object(), clipTime_);
}

SB_REFLECT(Animator, Behaviour) {
    r.field("controller", &Animator::controller)
        .describe("The state machine (content/anim/*.json)");
    r.op("setTrigger", &Animator::setTrigger)
        .describe("Sets the named trigger; it stays set until a transition uses it");
    r.op("resetTrigger", &Animator::resetTrigger).describe("Clears the named trigger");
}

}  // namespace sb
