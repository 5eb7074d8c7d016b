/*
 * Plays one named clip at a time on its object. play finds the clip and applies its first pose,
 * then each frame advances time_ and applies the pose for it. current_ does not own its clip, so
 * the clip must stay in clips or extra_ while it plays; null means nothing is playing.
 */
#include "platform/anim/Animation.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace sb {

namespace {
// Lives at namespace scope so that currentClip can return a reference to it.
const std::string kNone;
}

void Animation::addClip(std::shared_ptr<AnimationClip> clip) {
    // Null is refused here, which lets find read the entries of extra_ without a test.
    if (clip) extra_.push_back(std::move(clip));
}

const AnimationClip* Animation::find(const std::string& name) const {
    // The clips field is searched before the added clips, so on a duplicate name the first match
    // there wins.
    for (const auto& c : clips) {
        if (c.ptr && c.ptr->name == name) return c.ptr.get();
    }
    for (const auto& c : extra_) {
        if (c->name == name) return c.get();
    }
    return nullptr;
}

bool Animation::play(const std::string& name) {
    const AnimationClip* clip = find(name);
    if (!clip) {
        logf("Animation on {}: play(\"{}\"): no such clip", object().name(), name);
        return false;
    }
    if (clip == current_) return true;  // already playing: keep its phase
    current_ = clip;
    time_ = 0;
    // Applied at once, so the first pose does not wait for the next frame.
    current_->apply(object(), 0);
    return true;
}

void Animation::stop() {
    // No pose is applied here, so the object keeps the last one.
    current_ = nullptr;
    time_ = 0;
}

bool Animation::isPlaying(const std::string& name) const {
    return current_ && current_->name == name;
}

const std::string& Animation::currentClip() const {
    return current_ ? current_->name : kNone;
}

void Animation::onStart() {
    // A clip started before the first run takes precedence over the automatic one.
    if (!playAutomatically.empty() && !current_) play(playAutomatically);
}

void Animation::onFrame() {
    if (!current_) return;
    time_ += world().time().deltaTime * speed;
    current_->apply(object(), time_);
    // A clip that does not loop stays on its last pose and stops counting as playing.
    if (!current_->loop && time_ >= current_->length) current_ = nullptr;
}

void Animation::playOp(const std::string& name) {
    play(name);
}

SB_REFLECT(Animation, Behaviour) {
    r.field("clips", &Animation::clips).describe("The clips that play plays by name");
    r.field("playAutomatically", &Animation::playAutomatically)
        .describe("Clip started at the first run (\"\" none)");
    r.field("speed", &Animation::speed).describe("Playback speed");
    r.op("play", &Animation::playOp)
        .describe("Plays the named clip from its start (or keeps it running)");
    r.op("stop", &Animation::stop).describe("Stops the clip playing");
}

}  // namespace sb
