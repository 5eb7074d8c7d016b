#pragma once

#include <functional>
#include <memory>
#include <string>

namespace sb {

// The SDL audio output: float stereo, pulled by SDL's audio thread through `fill`.
class AudioDevice {
  public:
    using Fill = std::function<void(float* out, int frames)>;

    ~AudioDevice();
    // Null (with `error`) when SDL has no usable output.
    static std::unique_ptr<AudioDevice> open(int wantedRate, Fill fill, std::string& error);

    int rate() const { return rate_; }

  private:
    AudioDevice() = default;
    static void callback(void* self, unsigned char* stream, int len);

    Fill fill_;
    unsigned int id_ = 0;
    int rate_ = 0;
    bool initialisedAudio_ = false;
};

}  // namespace sb
