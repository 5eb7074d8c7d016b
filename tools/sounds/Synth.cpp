/*
 * Fills, filters, mixes and saves mono float buffers timed at kRate. Noise and the filters carry
 * state between calls, so samples must be fed in time order. Mixing adds without a limit, so sums
 * may pass 1 until normalize scales them; writeWav clamps what is still outside.
 */
#include "Synth.h"

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace soundgen {

// The shifts map zero to itself, hence the constructor's replacement of a zero seed. Dividing by
// 2^31 brings the state to 0..2, and subtracting 1 centres it.
float Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
}

float LowPass::step(float x, float cutoff) {
    const float c = std::clamp(cutoff, 1.0f, kRate * 0.45f);
    // The share of the gap to the input closed in one sample: about 0.12 at 900 Hz.
    const float a = 1.0f - std::exp(-2.0f * kPi * c / kRate);
    y_ += a * (x - y_);
    return y_;
}

float HighPass::step(float x, float cutoff) {
    return x - low_.step(x, cutoff);
}

Samples silence(double seconds) {
    return Samples(static_cast<size_t>(std::max(0.0, seconds) * kRate), 0.0f);
}

int at(double seconds) {
    return static_cast<int>(seconds * kRate);
}

void mixInto(Samples& dst, const Samples& src, int start, float gain) {
    for (size_t i = 0; i < src.size(); ++i) {
        const size_t j = static_cast<size_t>(start) + i;
        if (start < 0 || j >= dst.size()) break;
        dst[j] += src[i] * gain;
    }
}

void mixLoop(Samples& dst, const Samples& src, int start, float gain) {
    if (dst.empty()) return;
    const size_t n = dst.size();
    // The remainder keeps the sign of start, so n is added and it is taken again: with n = 10, -3
    // becomes 7.
    size_t j = static_cast<size_t>(((start % static_cast<long>(n)) + static_cast<long>(n)) %
                                   static_cast<long>(n));
    for (float x : src) {
        dst[j] += x * gain;
        if (++j == n) j = 0;
    }
}

Samples halfRate(const Samples& s) {
    // A three-tap average around each kept sample, wrapping: enough of a filter for beds
    // whose content lies far below the new limit, and seamless for loops.
    Samples out(s.size() / 2);
    const size_t n = s.size();
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t c = 2 * i;
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero when c
        // is 0.
        out[i] = 0.25f * s[(c + n - 1) % n] + 0.5f * s[c] + 0.25f * s[(c + 1) % n];
    }
    return out;
}

Samples foldLoop(const Samples& s, size_t fade) {
    if (fade == 0 || s.size() <= 2 * fade) return s;
    // The cut tail directly follows the last kept sample, so starting the loop with that tail and
    // fading over to the real start hides the join.
    Samples out(s.begin(), s.end() - static_cast<long>(fade));
    for (size_t i = 0; i < fade; ++i) {
        const double a = 0.5 * kPi * (static_cast<double>(i) + 0.5) / static_cast<double>(fade);
        out[i] = static_cast<float>(s[i] * std::sin(a) + s[out.size() + i] * std::cos(a));
    }
    return out;
}

void normalize(Samples& s, float peak) {
    float m = 0;
    for (float x : s)
        m = std::max(m, std::fabs(x));
    // Silence has no peak to divide by and stays as it is.
    if (m <= 0) return;
    for (float& x : s)
        x *= peak / m;
}

float decay(double t, double tau, double attack) {
    if (t < 0) return 0;
    const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    return static_cast<float>(rise * std::exp(-t / tau));
}

bool writeWav(const std::string& file, const Samples& s, int rate) {
    // The process id keeps two runs writing the same sound from sharing a temporary file.
    const std::string tmp = file + "." + std::to_string(getpid()) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) {
        unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    const uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of format chunk, 8 of data
    // header, then the samples.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (float x : s) {
        const long v = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
        u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    const bool ok = std::fclose(f) == 0;
    if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace soundgen
