#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace sb {

// Clip playback by name for clip-based characters: play("run") starts that clip from its
// start (or keeps it running if it is already the one playing), applying it to the object's
// parts each frame. A name that is not among the clips is ignored with a log line.
class Animation : public Behaviour {
  public:
    std::vector<Asset<AnimationClip>> clips;
    std::string playAutomatically;  // clip started on first run ("" none)
    float speed = 1.0f;

    void addClip(std::shared_ptr<AnimationClip> clip);
    bool play(const std::string& name);
    void playOp(const std::string& name);  // play() for bound operations, which have no result
    void stop();
    bool isPlaying() const { return current_ != nullptr; }
    bool isPlaying(const std::string& name) const;
    const std::string& currentClip() const;
    float time() const { return time_; }

    void onStart() override;
    void onFrame() override;

  private:
    const AnimationClip* find(const std::string& name) const;

    std::vector<std::shared_ptr<AnimationClip>> extra_;
    const AnimationClip* current_ = nullptr;
    float time_ = 0;
};

}  // namespace sb
