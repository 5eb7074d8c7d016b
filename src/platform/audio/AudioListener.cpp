/*
 * Registers a listener with the world's mixer while it is enabled; enabling may create the mixer,
 * but disabling never does.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioMixer.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace sb {

void AudioListener::onEnable() {
    AudioMixer::of(world()).addListener(*this);
}

void AudioListener::onDisable() {
    if (AudioMixer* m = world().system<AudioMixer>()) m->removeListener(*this);
}

SB_REFLECT(AudioListener, Behaviour) {}

}  // namespace sb
