#include "platform/audio/AudioDevice.h"

#include <SDL.h>

namespace sb {

std::unique_ptr<AudioDevice> AudioDevice::open(int wantedRate, Fill fill, std::string& error) {
    std::unique_ptr<AudioDevice> d(new AudioDevice());
    d->fill_ = std::move(fill);
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return nullptr;
        }
        d->initialisedAudio_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = wantedRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // about 21 ms at 48 kHz: short enough for clicks to feel immediate
    want.callback = &AudioDevice::callback;
    want.userdata = d.get();
    SDL_AudioSpec have{};
    d->id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (d->id_ == 0) {
        error = SDL_GetError();
        return nullptr;  // the destructor undoes the subsystem start
    }
    d->rate_ = have.freq;
    SDL_PauseAudioDevice(d->id_, 0);
    return d;
}

AudioDevice::~AudioDevice() {
    // Closing waits for a callback in progress, so the mixer outlives every call into it.
    if (id_ != 0) SDL_CloseAudioDevice(id_);
    if (initialisedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::callback(void* self, unsigned char* stream, int len) {
    auto* d = static_cast<AudioDevice*>(self);
    d->fill_(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

}  // namespace sb
