/*
 * Thin wrappers that resolve a reference or component at each call, act on it if it is there and
 * keep nothing between calls.
 */
#include "player/PlayerLinks.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Text.h"
#include "state/GlobalScripts.h"

namespace playerlinks {

int levelIndex() {
    return GlobalScripts::CurrLevelIndex;
}
void setText(const sb::Ref<sb::Text>& label, const std::string& text) {
    if (sb::Text* t = label.get()) t->text = text;
}
std::string text(const sb::Ref<sb::Text>& label) {
    const sb::Text* t = label.get();
    // A missing label reads the same as an empty one.
    return t ? t->text : std::string();
}
void playOneShot(const sb::Ref<sb::AudioSource>& source, const sb::Asset<sb::AudioClip>& clip) {
    if (sb::AudioSource* s = source.get()) s->playOneShot(clip);
}

void startLoop(const sb::Ref<sb::AudioSource>& source, const sb::Asset<sb::AudioClip>& clip) {
    sb::AudioSource* s = source.get();
    if (!s) return;
    // The clip has to be in place before play, which starts whatever clip the source holds.
    s->clip = clip;
    s->loop = true;
    s->play();
    s->volume = 0.1f;
}

void stopLoop(const sb::Ref<sb::AudioSource>& source) {
    sb::AudioSource* s = source.get();
    if (!s) return;
    s->clip = {};
    s->stop();
}
bool hasBody(const sb::SceneObject& object) {
    // Lets callers ask first, since the two setters below give no sign when there is no body.
    return object.component<sb::RigidBody>() != nullptr;
}
void setBodyGravity(sb::SceneObject& object, bool on) {
    if (auto* body = object.component<sb::RigidBody>()) body->setUseGravity(on);
}
void setBodyKinematic(sb::SceneObject& object, bool on) {
    if (auto* body = object.component<sb::RigidBody>()) body->setKinematic(on);
}

}  // namespace playerlinks
