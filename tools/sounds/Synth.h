#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Building blocks for the game's synthesised sounds: deterministic noise, oscillators,
// envelopes, simple filters, and the WAV writer.
namespace soundgen {

inline constexpr int kRate = 44100;
inline constexpr float kPi = 3.14159265358979f;

using Samples = std::vector<float>;

// The same sequence on every machine and every run (xorshift).
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    float next();  // -1..1

  private:
    uint32_t state_;
};

// One-pole filters; cutoffs in Hz, may change per sample.
class LowPass {
  public:
    float step(float x, float cutoff);

  private:
    float y_ = 0;
};

class HighPass {
  public:
    float step(float x, float cutoff);

  private:
    LowPass low_;
};

Samples silence(double seconds);
int at(double seconds);  // sample index
// Adds `src` into `dst` from sample `start` on, growing nothing: what does not fit is dropped.
void mixInto(Samples& dst, const Samples& src, int start, float gain = 1.0f);
// The same, for a loop: what runs past the end comes in again at the start, so a note still
// ringing when the loop ends is heard over its first beats and the join makes no click.
void mixLoop(Samples& dst, const Samples& src, int start, float gain = 1.0f);
// Half the sample rate (music and ambience beds keep the audio small); a loop stays a loop.
Samples halfRate(const Samples& s);
// Makes a loop of `s` by fading its last `fade` samples into its first ones (equal power), so
// noise that has no period of its own joins without a seam. The result is `fade` shorter.
Samples foldLoop(const Samples& s, size_t fade);
// Scales so the loudest sample is `peak`.
void normalize(Samples& s, float peak = 0.9f);
// exp(-t / tau) after an attack of `attack` seconds.
float decay(double t, double tau, double attack = 0.002);

// 16-bit mono PCM at `rate`, written next to the file and renamed into place.
bool writeWav(const std::string& file, const Samples& s, int rate = kRate);

}  // namespace soundgen
