/*
 * Builds the description of an animation state machine from JSON and refuses one whose parts do
 * not fit together. Parameters, states, the default and transitions are read in that order,
 * because later sections refer by name to earlier ones. State names in transitions become indices
 * on the way, while conditions and speed parameters keep their names and are looked up again
 * during play. The result is plain data: the current state and the live parameter values are held
 * by the Animator that plays it.
 */
#include "platform/anim/AnimatorController.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"

namespace sb {

// The index is also the parameter's slot in the Animator's values, so the list must keep its order
// while an animator uses it. An unknown name gives -1.
int AnimatorController::parameterIndex(const std::string& name) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Transitions and defaultState store this index, so reordering the states after loading would make
// them point at the wrong ones.
int AnimatorController::stateIndex(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

namespace {

// Accepts the exact lower-case words only. On anything else out keeps its value and fromJson
// rejects the file.
bool readType(const std::string& s, AnimatorParameterType& out) {
    if (s == "bool")
        out = AnimatorParameterType::Bool;
    else if (s == "float")
        out = AnimatorParameterType::Float;
    else if (s == "int")
        out = AnimatorParameterType::Int;
    else if (s == "trigger")
        out = AnimatorParameterType::Trigger;
    else
        return false;
    return true;
}

bool readMode(const std::string& s, ConditionMode& out) {
    if (s == "if")
        out = ConditionMode::If;
    else if (s == "ifnot")
        out = ConditionMode::IfNot;
    else if (s == "greater")
        out = ConditionMode::Greater;
    else if (s == "less")
        out = ConditionMode::Less;
    else if (s == "equals")
        out = ConditionMode::Equals;
    else if (s == "notequal")
        out = ConditionMode::NotEqual;
    else
        return false;
    return true;
}

// Whether `mode` makes sense for a parameter of `type`.
bool modeFits(AnimatorParameterType type, ConditionMode mode) {
    switch (type) {
        case AnimatorParameterType::Bool:
        case AnimatorParameterType::Trigger:
            return mode == ConditionMode::If || mode == ConditionMode::IfNot;
        case AnimatorParameterType::Float:
            // Equality is refused for floats, where rounding makes it unreliable: 0.1 + 0.2 need
            // not equal a threshold of 0.3.
            return mode == ConditionMode::Greater || mode == ConditionMode::Less;
        case AnimatorParameterType::Int:
            // An int takes the modes that compare with a threshold; to test one for zero, use
            // equals with 0 in place of ifnot.
            return mode != ConditionMode::If && mode != ConditionMode::IfNot;
    }
    return false;
}

}  // namespace

// Checks types before reading values, as get throws on a mismatch. The first problem sets error
// and returns null, so a caller never receives a half-built controller.
std::shared_ptr<AnimatorController> AnimatorController::fromJson(const nlohmann::json& j,
                                                                 std::string& error) {
    // The place comes first in the message, as in "transitions[1].to: expected the name of a
    // state".
    auto fail = [&](const std::string& where, const std::string& what) {
        error = where + ": " + what;
        return nullptr;
    };
    if (!j.is_object()) return fail("controller", "expected an object");
    auto c = std::make_shared<AnimatorController>();

    // Parameters may be left out altogether: a machine whose transitions use only exit times needs
    // none.
    if (j.contains("parameters")) {
        const auto& ps = j["parameters"];
        if (!ps.is_array()) return fail("parameters", "expected an array");
        for (size_t i = 0; i < ps.size(); ++i) {
            std::string where = "parameters[" + std::to_string(i) + "]";
            const auto& jp = ps[i];
            if (!jp.is_object() || !jp.contains("name") || !jp["name"].is_string())
                return fail(where, "expected {\"name\", \"type\"}");
            AnimatorParameter p;
            p.name = jp["name"].get<std::string>();
            // Lookup by name returns the first match, so a second parameter with the same name
            // could never be set or tested.
            if (c->parameterIndex(p.name) >= 0) return fail(where, "duplicate name " + p.name);
            if (!jp.contains("type") || !jp["type"].is_string() ||
                !readType(jp["type"].get<std::string>(), p.type))
                return fail(where + ".type", "expected bool, float, int or trigger");
            // Values are stored as floats, so true becomes 1 and false 0, and either form is
            // accepted whatever the parameter's type.
            if (jp.contains("default")) {
                const auto& d = jp["default"];
                if (d.is_boolean())
                    p.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
                else if (d.is_number())
                    p.defaultValue = d.get<float>();
                else
                    return fail(where + ".default", "expected a number or true/false");
                // A trigger starts out clear whatever the file says. Otherwise a transition
                // testing it could fire unasked at the start, and again after each restart, which
                // goes back to the defaults.
                if (p.type == AnimatorParameterType::Trigger) p.defaultValue = 0;
            }
            c->parameters.push_back(std::move(p));
        }
    }

    // At least one state is required, since the default and the target of each transition have to
    // name one.
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
        return fail("states", "expected a non-empty array");
    const auto& ss = j["states"];
    for (size_t i = 0; i < ss.size(); ++i) {
        std::string where = "states[" + std::to_string(i) + "]";
        const auto& js = ss[i];
        if (!js.is_object() || !js.contains("name") || !js["name"].is_string())
            return fail(where, "expected {\"name\", ...}");
        AnimatorState s;
        s.name = js["name"].get<std::string>();
        // Transitions and play find a state by name, so a second one with the same name would be
        // out of their reach.
        if (c->stateIndex(s.name) >= 0) return fail(where, "duplicate state " + s.name);
        // A state may do without a clip. The Animator then leaves the parts alone and counts
        // normalized time in seconds.
        if (js.contains("clip")) {
            const auto& jc = js["clip"];
            std::string err;
            // A string names a clip asset to load; anything else is read as a clip written in
            // place. A number here therefore fails in the clip reader, as "states[0].clip: clip:
            // expected an object".
            if (jc.is_string()) {
                s.clip = Assets::load<AnimationClip>(jc.get<std::string>(), err);
                if (!s.clip) return fail(where + ".clip", err);
            } else {
                s.clip = AnimationClip::fromJson(jc, err);
                if (!s.clip) return fail(where + ".clip", err);
            }
        }
        if (js.contains("speed")) {
            if (!js["speed"].is_number()) return fail(where + ".speed", "expected a number");
            // A negative speed is accepted and runs the clip time backwards; a looping clip then
            // wraps from its start to its end.
            s.speed = js["speed"].get<float>();
        }
        if (js.contains("speedParameters")) {
            const auto& sp = js["speedParameters"];
            if (!sp.is_array()) return fail(where + ".speedParameters", "expected an array");
            for (const auto& n : sp) {
                if (!n.is_string()) return fail(where + ".speedParameters", "expected names");
                // Works only because the parameters were read first. Refusing other types here
                // means the Animator can square and add the values without looking at their type.
                int pi = c->parameterIndex(n.get<std::string>());
                if (pi < 0 || c->parameters[pi].type != AnimatorParameterType::Float)
                    return fail(where + ".speedParameters",
                                n.get<std::string>() + " is not a float parameter");
                s.speedParameters.push_back(n.get<std::string>());
            }
        }
        c->states.push_back(std::move(s));
    }

    // If the key is missing, defaultState keeps its initial value.
    if (j.contains("default")) {
        if (!j["default"].is_string() || c->stateIndex(j["default"].get<std::string>()) < 0)
            return fail("default", "expected the name of a state");
        c->defaultState = c->stateIndex(j["default"].get<std::string>());
    }

    if (j.contains("transitions")) {
        const auto& ts = j["transitions"];
        if (!ts.is_array()) return fail("transitions", "expected an array");
        for (size_t i = 0; i < ts.size(); ++i) {
            std::string where = "transitions[" + std::to_string(i) + "]";
            const auto& jt = ts[i];
            if (!jt.is_object()) return fail(where, "expected an object");
            AnimatorTransition t;
            if (!jt.contains("from") || !jt["from"].is_string())
                return fail(where + ".from", "expected a state name or \"any\"");
            std::string from = jt["from"].get<std::string>();
            // Tested before the state names, so a state that is itself called "any" cannot be used
            // as a source. The Animator takes a negative from as any state.
            if (from == "any") {
                t.from = -1;
            } else if ((t.from = c->stateIndex(from)) < 0) {
                // stateIndex gives -1 for an unknown name, the same value that marks any state.
                // Without this error a misspelt source would turn into a transition from
                // everywhere.
                return fail(where + ".from", "no state " + from);
            }
            // There is no "any" for the target: it has to be a real state, because the Animator
            // enters it by index without a check.
            if (!jt.contains("to") || !jt["to"].is_string() ||
                (t.to = c->stateIndex(jt["to"].get<std::string>())) < 0)
                return fail(where + ".to", "expected the name of a state");
            if (jt.contains("exitTime")) {
                if (!jt["exitTime"].is_number() || jt["exitTime"].get<double>() < 0)
                    return fail(where + ".exitTime", "expected a number, not negative");
                // The flag is separate from the value because 0 is a valid exit time, one that is
                // reached as soon as the state is entered. Values above 1 wait for several cycles
                // of the clip.
                t.hasExitTime = true;
                t.exitTime = jt["exitTime"].get<float>();
            }
            if (jt.contains("conditions")) {
                const auto& cs = jt["conditions"];
                if (!cs.is_array()) return fail(where + ".conditions", "expected an array");
                for (size_t k = 0; k < cs.size(); ++k) {
                    std::string cw = where + ".conditions[" + std::to_string(k) + "]";
                    const auto& jc = cs[k];
                    // Mode and threshold may be left out from the end, so ["jump"] and ["speed",
                    // "greater", 0.1] are both well formed. Whatever is left out keeps the initial
                    // value of cond.
                    if (!jc.is_array() || jc.empty() || jc.size() > 3 || !jc[0].is_string())
                        return fail(cw, "expected [parameter, mode, threshold]");
                    AnimatorCondition cond;
                    cond.parameter = jc[0].get<std::string>();
                    int pi = c->parameterIndex(cond.parameter);
                    // An unknown parameter would make the condition fail on every step, so the
                    // transition would silently never fire; it is refused at load time instead.
                    if (pi < 0) return fail(cw, "no parameter " + cond.parameter);
                    if (jc.size() >= 2) {
                        if (!jc[1].is_string() || !readMode(jc[1].get<std::string>(), cond.mode))
                            return fail(cw, "unknown mode");
                    }
                    if (jc.size() == 3) {
                        if (!jc[2].is_number()) return fail(cw, "expected a number threshold");
                        cond.threshold = jc[2].get<float>();
                    }
                    // Runs whether or not the entry gave a mode, so the initial mode has to suit
                    // the parameter's type too. For instance, "greater" on a bool is refused.
                    if (!modeFits(c->parameters[pi].type, cond.mode))
                        return fail(cw, "mode does not fit the parameter's type");
                    t.conditions.push_back(std::move(cond));
                }
            }
            // With neither, nothing would hold the transition back, and the Animator would take it
            // on the first step that reached it.
            if (t.conditions.empty() && !t.hasExitTime)
                return fail(where, "a transition needs conditions or an exit time");
            c->transitions.push_back(std::move(t));
        }
    }
    return c;
}

namespace {

std::shared_ptr<AnimatorController> loadControllerFile(const std::filesystem::path& file,
                                                       std::string& err) {
    std::ifstream in(file);
    if (!in) {
        err = "cannot read " + file.string();
        return nullptr;
    }
    // Exceptions are turned off by the last argument, so a syntax error shows up as a discarded
    // value and not as a throw.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        err = file.string() + ": not valid JSON";
        return nullptr;
    }
    auto c = AnimatorController::fromJson(j, err);
    // Puts the file in front of the JSON place, so a message leads from the file to the entry
    // within it.
    if (!c) err = file.string() + ": " + err;
    return c;
}

}  // namespace

SB_ASSET_LOADER(AnimatorController, loadControllerFile);

}  // namespace sb
