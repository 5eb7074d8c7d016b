#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/math/Math.h"

namespace sb {

class SceneObject;

// What a track of a clip animates on its part.
enum class TrackProperty {
    Position,  // local position
    Rotation,  // local rotation, keys in Euler degrees
    Scale,     // local scale
    Active,    // the part's own active flag (key value > 0.5)
    Field,     // a numeric field of a component on the part, e.g. an image's colour alpha
};

struct AnimationKey {
    float time = 0;
    Vec4 value{0};
};

// One animated property of one part. `path` names the part below the animated object
// ("" the object itself, "body/leftLeg" a descendant).
struct AnimationTrack {
    std::string path;
    TrackProperty property = TrackProperty::Position;
    std::string component;  // Field tracks: the component's type name ("Image")
    std::string field;      // Field tracks: the field ("color")
    int channel = -1;       // Field tracks on a vector field: which component (3 = alpha); -1 all
    std::vector<AnimationKey> keys;  // sorted by time

    // The value at `time`, linear between keys, held before the first and after the last.
    Vec4 sample(float time) const;
};

// A named piece of animation: keyframed tracks over `length` seconds, looping or not.
//
// File form:
//   {"name": "walk", "length": 1.0, "loop": true, "tracks": [
//     {"path": "legL", "property": "rotation", "keys": [[0, 30,0,0], [0.5, -30,0,0], [1, 30,0,0]]},
//     {"path": "", "property": "field", "component": "Image", "field": "color", "channel": 3,
//      "keys": [[0, 1], [1, 0]]}]}
// A key is [time, v0, v1, ...]; missing values are 0.
class AnimationClip {
  public:
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimationTrack> tracks;

    // Reads the file form; null with `error` naming the JSON path on a bad entry.
    static std::shared_ptr<AnimationClip> fromJson(const nlohmann::json& j, std::string& error);

    // Puts every track's value at `time` (seconds, wrapped when looping, else clamped) on the
    // parts below `root`. A track whose part or field is missing is skipped.
    void apply(SceneObject& root, float time) const;
    // The local time a clip playing for `elapsed` seconds is at.
    float localTime(float elapsed) const;
};

// What clips animate on the parts below an object, as it stood before they played: putting
// it back undoes every pose they have applied since, so the object looks as it was authored.
class AnimatedPose {
  public:
    // Records the properties the clip's tracks write that are not recorded yet, as they are
    // now. A track whose part or field is missing is skipped.
    void record(SceneObject& root, const AnimationClip& clip);
    // Puts every recorded property back; parts gone since are skipped.
    void restore(SceneObject& root) const;
    bool empty() const { return entries_.empty(); }

  private:
    struct Entry {
        AnimationTrack track;  // where and what (its keys are not kept)
        Vec4 value{0};         // position, scale, the active flag (x) or the field's channels
        Quat rotation{1, 0, 0, 0};
    };
    std::vector<Entry> entries_;
};

}  // namespace sb
