#pragma once

#include <string>

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace sb {
class Text;
class AudioSource;
class AudioClip;
}  // namespace sb

// The few platform and game-state services the player code drives, gathered here so each
// call site stays one line. Every function accepts a missing target and then does nothing.
namespace playerlinks {

// The level being played, counted from 0 (see LevelTable).
int levelIndex();

void setText(const sb::Ref<sb::Text>& label, const std::string& text);
std::string text(const sb::Ref<sb::Text>& label);

// A one-shot that does not cut off the ones still playing.
void playOneShot(const sb::Ref<sb::AudioSource>& source, const sb::Asset<sb::AudioClip>& clip);
// The footstep loop: clip set, looping, playing at volume 0.1; and its stop with the clip
// cleared.
void startLoop(const sb::Ref<sb::AudioSource>& source, const sb::Asset<sb::AudioClip>& clip);
void stopLoop(const sb::Ref<sb::AudioSource>& source);

// The object's own rigid body, if it has one.
bool hasBody(const sb::SceneObject& object);
void setBodyGravity(sb::SceneObject& object, bool on);
void setBodyKinematic(sb::SceneObject& object, bool on);

}  // namespace playerlinks
