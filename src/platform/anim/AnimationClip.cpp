/*
 * Turns keyframed JSON clips into values written onto a tree of scene parts, and remembers what
 * stood there before. Loading checks the whole file first, so that sampling can count on keys in
 * time order. Applying a clip wraps or clamps the time once, then for each track finds the part by
 * its path, samples the keys and writes a transform property, the active flag or a reflected
 * component field. AnimatedPose reaches its targets through the same lookups, and must record
 * before the first clip is applied if restoring is to bring back the untouched look. Parts and
 * components are looked up afresh on each call, so no pointers into the scene are kept.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace sb {

// Needs keys sorted by time, because it searches them by halving. With keys at 0, 0.5 and 1
// holding 30, -30 and 30, time 0.25 lies between the first two, f is 0.5 and the result is 0.
Vec4 AnimationTrack::sample(float time) const {
    if (keys.empty()) return Vec4(0);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // With both ends handled above, a finite time lies strictly between the first and last key, so
    // a later key exists and has one before it. If several keys share a time, the search passes
    // all of them and blends from the last, which gives a clean jump.
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const AnimationKey& k) { return t < k.time; });
    const AnimationKey& b = *it;
    const AnimationKey& a = *(it - 1);
    float span = b.time - a.time;
    float f = span > 0 ? (time - a.time) / span : 1.0f;
    return a.value + (b.value - a.value) * f;
}

// For a length of 1, a looping clip maps 2.25 to 0.25, while one that does not loop stays at 1. A
// zero length gives 0, which also keeps fmod from dividing by zero and returning NaN.
float AnimationClip::localTime(float elapsed) const {
    if (length <= 0) return 0;
    if (loop) {
        // fmod keeps the sign of its first argument, so a clip running backwards gets a negative
        // remainder: -0.25 is shifted up by one length to 0.75. An exact multiple of the length
        // gives 0, the start of the next cycle.
        float t = std::fmod(elapsed, length);
        return t < 0 ? t + length : t;
    }
    return std::clamp(elapsed, 0.0f, length);
}

namespace {

// Takes one path step per lookup, so "body/leftLeg" needs two finds and an empty path gives root
// itself. Empty steps are skipped, which makes "body//leftLeg" reach the same part. The first step
// not found ends the walk with null, and the callers then skip the track.
SceneObject* partAt(SceneObject& root, const std::string& path) {
    Transform* t = &root.transform();
    size_t start = 0;
    while (t && start < path.size()) {
        size_t slash = path.find('/', start);
        std::string_view step(path.data() + start,
                              (slash == std::string::npos ? path.size() : slash) - start);
        if (!step.empty()) t = t->find(step);
        start = slash == std::string::npos ? path.size() : slash + 1;
    }
    return t ? &t->object() : nullptr;
}

// Returns the first component that isA accepts for the named type, passing over destroyed ones
// still in the list. An unknown type name gives null, the same as a missing component.
Component* componentOfType(SceneObject& o, const std::string& typeName) {
    const TypeInfo* want = TypeRegistry::get().find(typeName);
    if (!want) return nullptr;
    for (auto& c : o.allComponents()) {
        if (!c->isDestroyed() && c->type() && c->type()->isA(*want)) return c.get();
    }
    return nullptr;
}

// Reads the field before writing it, because its current type decides how v is converted and
// because a single-channel write must keep the other channels. With channel 3 on a Vec4 colour,
// v.x becomes the alpha and the other three stay as they were. Scalar fields use v.x alone.
void applyField(SceneObject& part, const AnimationTrack& track, const Vec4& v) {
    Component* c = componentOfType(part, track.component);
    if (!c) return;
    const FieldInfo* f = c->type()->field(track.field);
    if (!f || f->isStatic || !f->assign) return;
    Value cur = f->get(c);
    Value next;
    // The vector comes in by value, so the component changes only through assign at the end. A
    // channel the vector lacks, such as 3 on a Vec3, leads to the old value being written back.
    auto setChannels = [&](auto vec, int n) {
        if (track.channel >= 0) {
            if (track.channel < n) vec[track.channel] = v.x;
        } else {
            for (int i = 0; i < n; ++i)
                vec[i] = v[i];
        }
        next = Value(vec);
    };
    if (auto* p = cur.as<Vec4>()) {
        setChannels(*p, 4);
    } else if (auto* p3 = cur.as<Vec3>()) {
        setChannels(*p3, 3);
    } else if (auto* p2 = cur.as<Vec2>()) {
        setChannels(*p2, 2);
    } else if (cur.is<double>()) {
        next = Value(static_cast<double>(v.x));
    } else if (cur.is<int64_t>()) {
        // Rounds to the nearest whole number, so a blended 1.6 becomes 2; a plain cast would cut
        // it to 1.
        next = Value(static_cast<int64_t>(std::lround(v.x)));
    } else if (cur.is<bool>()) {
        next = Value(v.x > 0.5f);
    } else {
        return;
    }
    f->assign(c, next);
}

// The field's value as a track of it would write it: the chosen channel in x, or every
// channel; nothing when the part has no such field or it is not numeric.
std::optional<Vec4> readField(SceneObject& part, const AnimationTrack& track) {
    Component* c = componentOfType(part, track.component);
    if (!c) return std::nullopt;
    const FieldInfo* f = c->type()->field(track.field);
    // The same test as in applyField, so nothing is recorded that could not be written back.
    if (!f || f->isStatic || !f->assign) return std::nullopt;
    Value cur = f->get(c);
    Vec4 out(0);
    auto channels = [&](const auto& vec, int n) {
        if (track.channel >= 0) {
            // A channel the vector lacks leaves x at 0. That 0 never reaches the field, because
            // applyField ignores such a channel as well.
            if (track.channel < n) out.x = vec[track.channel];
        } else {
            for (int i = 0; i < n; ++i)
                out[i] = vec[i];
        }
    };
    if (auto* p = cur.as<Vec4>()) {
        channels(*p, 4);
    } else if (auto* p3 = cur.as<Vec3>()) {
        channels(*p3, 3);
    } else if (auto* p2 = cur.as<Vec2>()) {
        channels(*p2, 2);
    } else if (auto* d = cur.as<double>()) {
        out.x = static_cast<float>(*d);
    } else if (auto* i = cur.as<int64_t>()) {
        out.x = static_cast<float>(*i);
    } else if (auto* b = cur.as<bool>()) {
        // 1 and 0 lie on either side of the 0.5 limit in applyField, so a bool comes back
        // unchanged.
        out.x = *b ? 1.0f : 0.0f;
    } else {
        return std::nullopt;
    }
    return out;
}

// Compares what two tracks write and ignores their keys. The channel counts as written, so a track
// of a whole colour and a track of its alpha are two separate targets.
bool sameTarget(const AnimationTrack& a, const AnimationTrack& b) {
    return a.path == b.path && a.property == b.property && a.component == b.component &&
           a.field == b.field && a.channel == b.channel;
}

}  // namespace

void AnimatedPose::record(SceneObject& root, const AnimationClip& clip) {
    for (const AnimationTrack& track : clip.tracks) {
        // The first recording of a target stays. A later clip that shares it may be recorded after
        // the part has moved, and must not replace the original value with an animated one.
        if (std::any_of(entries_.begin(), entries_.end(),
                        [&](const Entry& e) { return sameTarget(e.track, track); }))
            continue;
        SceneObject* part = partAt(root, track.path);
        if (!part) continue;
        Entry e;
        e.track.path = track.path;
        e.track.property = track.property;
        e.track.component = track.component;
        e.track.field = track.field;
        e.track.channel = track.channel;
        const Transform& tr = part->transform();
        switch (track.property) {
            case TrackProperty::Position:
                e.value = Vec4(tr.localPosition(), 0);
                break;
            case TrackProperty::Rotation:
                // Kept as a quaternion and not as Euler angles like the keys, so restoring needs
                // no conversion that could alter it.
                e.rotation = tr.localRotation();
                break;
            case TrackProperty::Scale:
                e.value = Vec4(tr.localScale(), 0);
                break;
            case TrackProperty::Active:
                e.value.x = part->activeSelf() ? 1.0f : 0.0f;
                break;
            case TrackProperty::Field: {
                auto v = readField(*part, track);
                // This continue belongs to the loop over tracks, not to the switch, so an
                // unreadable field adds no entry.
                if (!v) continue;
                e.value = *v;
                break;
            }
        }
        entries_.push_back(std::move(e));
    }
}

// Finds each part by path again, so an object that has since taken the same path receives the
// value. The entries stay, and a second restore writes the same values again.
void AnimatedPose::restore(SceneObject& root) const {
    for (const Entry& e : entries_) {
        SceneObject* part = partAt(root, e.track.path);
        if (!part) continue;
        Transform& tr = part->transform();
        switch (e.track.property) {
            case TrackProperty::Position:
                tr.setLocalPosition(Vec3(e.value));
                break;
            case TrackProperty::Rotation:
                tr.setLocalRotation(e.rotation);
                break;
            case TrackProperty::Scale:
                tr.setLocalScale(Vec3(e.value));
                break;
            case TrackProperty::Active:
                if (part != &root && part->activeSelf() != (e.value.x > 0.5f))
                    part->setActive(e.value.x > 0.5f);
                break;
            case TrackProperty::Field:
                applyField(*part, e.track, e.value);
                break;
        }
    }
}

// Tracks are applied in list order, so if two write the same target the later one wins.
void AnimationClip::apply(SceneObject& root, float time) const {
    float t = localTime(time);
    for (const AnimationTrack& track : tracks) {
        // Without keys, sample gives zeros, which would scale a part to nothing or move it to its
        // parent's origin. fromJson refuses such tracks, but the list is public and can be filled
        // in code.
        if (track.keys.empty()) continue;
        SceneObject* part = partAt(root, track.path);
        if (!part) continue;
        Vec4 v = track.sample(t);
        Transform& tr = part->transform();
        switch (track.property) {
            case TrackProperty::Position:
                tr.setLocalPosition(Vec3(v));
                break;
            case TrackProperty::Rotation:
                // sample has already blended the angles channel by channel, so keys of 0 and 350
                // degrees pass through 175 and do not take the short way round.
                tr.setLocalRotation(math::euler(Vec3(v)));
                break;
            case TrackProperty::Scale:
                tr.setLocalScale(Vec3(v));
                break;
            case TrackProperty::Active:
                // A clip cannot switch the object it plays on; a track aimed at the root's own
                // active flag has no effect here or in restore. Comparing first means setActive is
                // called on a change and not on each frame.
                if (part != &root && part->activeSelf() != (v.x > 0.5f))
                    part->setActive(v.x > 0.5f);
                break;
            case TrackProperty::Field:
                applyField(*part, track, v);
                break;
        }
    }
}

namespace {

bool readProperty(const std::string& s, TrackProperty& out) {
    static const std::pair<const char*, TrackProperty> names[] = {
        {"position", TrackProperty::Position}, {"rotation", TrackProperty::Rotation},
        {"scale", TrackProperty::Scale},       {"active", TrackProperty::Active},
        {"field", TrackProperty::Field},
    };
    for (auto& [n, p] : names) {
        if (s == n) {
            out = p;
            return true;
        }
    }
    return false;
}

}  // namespace

// Tests the type of each entry before reading it, since get throws when the JSON type does not
// fit. The first bad entry ends the load, and the half-built clip is dropped.
std::shared_ptr<AnimationClip> AnimationClip::fromJson(const nlohmann::json& j,
                                                       std::string& error) {
    // Returns nullptr, which converts to the empty shared_ptr of fromJson, so a check can set the
    // error and leave in one statement.
    auto fail = [&](const std::string& where, const std::string& what) {
        error = where + ": " + what;
        return nullptr;
    };
    if (!j.is_object()) return fail("clip", "expected an object");
    auto clip = std::make_shared<AnimationClip>();
    if (j.contains("name")) {
        if (!j["name"].is_string()) return fail("clip.name", "expected a string");
        clip->name = j["name"].get<std::string>();
    }
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) return fail("clip.loop", "expected true or false");
        clip->loop = j["loop"].get<bool>();
    }
    // Without a length in the file, the clip lasts until its latest key: tracks ending at 0.5 and
    // 1.2 give 1.2. A length that is given stands, even when keys run past it.
    bool hasLength = j.contains("length");
    if (hasLength) {
        if (!j["length"].is_number() || j["length"].get<double>() < 0)
            return fail("clip.length", "expected a number of seconds, not negative");
        clip->length = j["length"].get<float>();
    }
    if (j.contains("tracks")) {
        const auto& tracks = j["tracks"];
        if (!tracks.is_array()) return fail("clip.tracks", "expected an array");
        for (size_t i = 0; i < tracks.size(); ++i) {
            std::string where = "clip.tracks[" + std::to_string(i) + "]";
            const auto& jt = tracks[i];
            if (!jt.is_object()) return fail(where, "expected an object");
            AnimationTrack t;
            if (jt.contains("path")) {
                if (!jt["path"].is_string()) return fail(where + ".path", "expected a string");
                t.path = jt["path"].get<std::string>();
            }
            if (!jt.contains("property") || !jt["property"].is_string() ||
                !readProperty(jt["property"].get<std::string>(), t.property))
                return fail(where + ".property",
                            "expected one of position, rotation, scale, active, field");
            if (t.property == TrackProperty::Field) {
                if (!jt.contains("component") || !jt["component"].is_string() ||
                    !jt.contains("field") || !jt["field"].is_string())
                    return fail(where, "a field track needs \"component\" and \"field\" names");
                t.component = jt["component"].get<std::string>();
                t.field = jt["field"].get<std::string>();
                if (jt.contains("channel")) {
                    // The upper limit is the last channel of a Vec4, the widest field handled. The
                    // field's real size is unknown here, so a channel too high for it passes and
                    // is ignored by applyField.
                    if (!jt["channel"].is_number_integer() || jt["channel"].get<int>() < -1 ||
                        jt["channel"].get<int>() > 3)
                        return fail(where + ".channel", "expected -1, 0, 1, 2 or 3");
                    t.channel = jt["channel"].get<int>();
                }
            }
            if (!jt.contains("keys") || !jt["keys"].is_array() || jt["keys"].empty())
                return fail(where + ".keys", "expected a non-empty array of [time, values...]");
            float last = -1;
            for (size_t k = 0; k < jt["keys"].size(); ++k) {
                const auto& jk = jt["keys"][k];
                std::string kw = where + ".keys[" + std::to_string(k) + "]";
                // One time and four values fill a key; a further number would be written past the
                // end of its Vec4.
                if (!jk.is_array() || jk.empty() || jk.size() > 5)
                    return fail(kw, "expected [time, up to four values]");
                for (const auto& n : jk) {
                    if (!n.is_number()) return fail(kw, "expected numbers");
                }
                AnimationKey key;
                key.time = jk[0].get<float>();
                // Keeps the order that the search in sample depends on. Equal times are accepted,
                // so two keys at 0.5 make the value jump there.
                if (!std::isfinite(key.time) || key.time < last)
                    return fail(kw, "key times must be finite and not decreasing");
                last = key.time;
                // The time takes slot 0, so values move down by one: [0.5, -30, 0, 0] puts -30 in
                // x and leaves w at 0.
                for (size_t c = 1; c < jk.size(); ++c)
                    key.value[static_cast<int>(c - 1)] = jk[c].get<float>();
                t.keys.push_back(key);
            }
            if (!hasLength) clip->length = std::max(clip->length, t.keys.back().time);
            clip->tracks.push_back(std::move(t));
        }
    }
    return clip;
}

namespace {

std::shared_ptr<AnimationClip> loadClipFile(const std::filesystem::path& file, std::string& err) {
    std::ifstream in(file);
    if (!in) {
        err = "cannot read " + file.string();
        return nullptr;
    }
    // The last argument turns exceptions off, so bad syntax arrives as a discarded value and is
    // reported through err.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        err = file.string() + ": not valid JSON";
        return nullptr;
    }
    auto clip = AnimationClip::fromJson(j, err);
    if (!clip) err = file.string() + ": " + err;
    // A clip without a name takes that of its file, walk.json becoming "walk", so that it can
    // still be played by name.
    if (clip && clip->name.empty()) clip->name = file.stem().string();
    return clip;
}

}  // namespace

SB_ASSET_LOADER(AnimationClip, loadClipFile);

}  // namespace sb
