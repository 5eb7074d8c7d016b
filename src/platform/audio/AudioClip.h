#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sb {

// A sound, decoded once into float samples (interleaved when stereo). Content refers to clips
// by path ("audio/click.wav"); they are WAV files that the build synthesises (tools/sounds).
// Loading needs no audio device.
class AudioClip {
  public:
    static constexpr size_t kMaxFileBytes = 64u << 20;
    static constexpr int kMinRate = 1000;
    static constexpr int kMaxRate = 384000;

    // WAV: integer PCM of 8, 16, 24 or 32 bits, or 32/64-bit float; mono or stereo; plain or
    // extensible headers. A data chunk cut short keeps the whole frames it has.
    static std::shared_ptr<AudioClip> decodeWav(std::span<const uint8_t> bytes, std::string& error);
    static std::shared_ptr<AudioClip> loadWav(const std::filesystem::path& file,
                                              std::string& error);
    // Null (with `error`) for a bad rate or channel count, or samples that do not fill whole
    // frames.
    static std::shared_ptr<AudioClip> fromSamples(int sampleRate, int channels,
                                                  std::vector<float> interleaved,
                                                  std::string& error);

    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    int64_t frames() const { return static_cast<int64_t>(samples_.size()) / channels_; }
    double length() const { return static_cast<double>(frames()) / rate_; }
    const std::vector<float>& samples() const { return samples_; }
    // One sample; mono clips give the same value on both channels. 0 out of range.
    float sample(int64_t frame, int channel) const;

  private:
    int rate_ = 44100;
    int channels_ = 1;
    std::vector<float> samples_;
};

}  // namespace sb
