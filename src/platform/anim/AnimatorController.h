#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/anim/AnimationClip.h"

namespace sb {

enum class AnimatorParameterType { Bool, Float, Int, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0;  // bools and triggers: non-zero is set
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// One test of a parameter. Bools and triggers use If/IfNot; floats Greater/Less; ints all four
// comparisons.
struct AnimatorCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

// A transition fires when all its conditions hold (and, with an exit time, once the source
// state has played that fraction of its clip). The triggers among its conditions are then
// consumed. `from` -1 means any state.
struct AnimatorTransition {
    int from = -1;
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalized time of the source state
};

// A state plays a clip (or holds still without one). Its playback speed is `speed`, times the
// length of the vector of the float parameters in `speedParameters` when there are any: a
// walk cycle driven by "horizontal" and "vertical" runs at the stick's deflection.
struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float speed = 1.0f;
    std::vector<std::string> speedParameters;
};

// Parameters, states and transitions, read from content.
//
// File form:
//   {"parameters": [{"name": "fireplay", "type": "trigger"},
//                   {"name": "horizontal", "type": "float", "default": 0}],
//    "states": [{"name": "idle", "clip": {...inline clip...}},
//               {"name": "walk", "clip": "anim/robot_walk.json",
//                "speedParameters": ["horizontal", "vertical"]}],
//    "default": "idle",
//    "transitions": [{"from": "idle", "to": "walk",
//                     "conditions": [["vertical", "greater", 0.1]]},
//                    {"from": "any", "to": "fire", "conditions": [["fireplay"]]},
//                    {"from": "fire", "to": "idle", "exitTime": 1.0}]}
// A condition is [parameter] (if), [parameter, mode] or [parameter, mode, threshold], mode one
// of "if", "ifnot", "greater", "less", "equals", "notequal". A clip is inline or a content path.
class AnimatorController {
  public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    static std::shared_ptr<AnimatorController> fromJson(const nlohmann::json& j,
                                                        std::string& error);

    int parameterIndex(const std::string& name) const;  // -1 if none
    int stateIndex(const std::string& name) const;      // -1 if none
};

}  // namespace sb
