/*
 * Turns WAV bytes into interleaved float samples and refuses what the mixer could not play.
 * loadWav reads a file and hands its bytes to decodeWav, which walks the chunks, checks the header
 * and converts each sample with decodeSample. The result goes through fromSamples, which fills in
 * the clip's fields after its own checks. A failure returns null and leaves the reason in `error`.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Assets.h"
#include "platform/core/FileBytes.h"

namespace sb {
namespace {

// WAV numbers are little-endian. Building them byte by byte works at odd addresses and on any host
// byte order.
uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;

// Relies on decodeWav having checked the format and width: float that is not 32 bits is read as
// 64, and PCM that is not 8, 16 or 24 bits is read as 32. memcpy is used because the bytes may not
// be aligned for a float or double.
float decodeSample(const uint8_t* p, uint16_t format, int bits) {
    if (format == kFloat) {
        if (bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        double d;
        std::memcpy(&d, p, 8);
        return static_cast<float>(d);
    }
    switch (bits) {
        case 8:
            // Unlike the wider widths, 8-bit PCM is unsigned with silence at 128, so 0 gives -1.0
            // and 192 gives 0.5.
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<int16_t>(u16(p)) / 32768.0f;
        case 24: {
            int32_t v = int32_t(p[0]) | int32_t(p[1]) << 8 | int32_t(p[2]) << 16;
            // Carries the sign of bit 23 into the full int: 0xFFFFFF is 16777215, less 16777216
            // gives -1.
            if (v & 0x800000) v -= 0x1000000;
            return v / 8388608.0f;
        }
        default:
            return static_cast<float>(static_cast<int32_t>(u32(p)) / 2147483648.0);
    }
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::fromSamples(int sampleRate, int channels,
                                                  std::vector<float> interleaved,
                                                  std::string& error) {
    if (sampleRate < kMinRate || sampleRate > kMaxRate) {
        error = "sample rate " + std::to_string(sampleRate) + " is out of range";
        return nullptr;
    }
    if (channels != 1 && channels != 2) {
        error = std::to_string(channels) + " channels: only mono and stereo are played";
        return nullptr;
    }
    // The channel check above has to come first, since it rules out a zero divisor here.
    if (interleaved.size() % static_cast<size_t>(channels) != 0) {
        error = "samples do not fill whole frames";
        return nullptr;
    }
    auto c = std::make_shared<AudioClip>();
    c->rate_ = sampleRate;
    c->channels_ = channels;
    c->samples_ = std::move(interleaved);
    // Non-finite samples would poison the whole mix; they become silence.
    for (float& s : c->samples_) {
        if (!std::isfinite(s)) s = 0;
    }
    return c;
}

std::shared_ptr<AudioClip> AudioClip::decodeWav(std::span<const uint8_t> b, std::string& error) {
    if (b.size() > kMaxFileBytes) {
        error = "sound file too large";
        return nullptr;
    }
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return nullptr;
    }
    bool haveFormat = false;
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataBytes = 0;
    size_t at = 12;
    // A chunk header takes eight bytes; testing for them here also keeps the subtraction for
    // `available` from wrapping below zero.
    while (at + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + at;
        const size_t declared = u32(chunk + 4);
        const size_t body = at + 8;
        const size_t available = b.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (declared < 16 || declared > available) {
                error = "WAV format chunk is malformed";
                return nullptr;
            }
            const uint8_t* f = b.data() + body;
            format = u16(f);
            channels = u16(f + 2);
            rate = u32(f + 4);
            blockAlign = u16(f + 12);
            bits = u16(f + 14);
            if (format == kExtensible) {
                // The sub-format lies at offset 24 of the chunk body, so the 16 bytes required
                // above would not cover the read.
                if (declared < 40) {
                    error = "WAV extensible format chunk is too short";
                    return nullptr;
                }
                format = u16(f + 24);  // the sub-format GUID starts with the format code
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = b.data() + body;
            dataBytes = std::min(declared, available);  // cut short: keep what is there
            // The walk ends at the first data chunk, so the format chunk must come before it.
            break;
        }
        if (declared > available) break;
        // With `at` 12 and a declared size of 5, the body starts at 20 and the next chunk at 26,
        // not 25.
        at = body + declared + (declared & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) {
        error = "WAV file has no format chunk";
        return nullptr;
    }
    if (!data) {
        error = "WAV file has no data chunk";
        return nullptr;
    }
    const bool pcmOk = format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floatOk = format == kFloat && (bits == 32 || bits == 64);
    if (!pcmOk && !floatOk) {
        error = "WAV sample format " + std::to_string(format) + "/" + std::to_string(bits) +
                " bits is not supported";
        return nullptr;
    }
    if (channels != 1 && channels != 2) {
        error = std::to_string(channels) + " channels: only mono and stereo are played";
        return nullptr;
    }
    // Stereo at 16 bits needs 2 * 2 = 4. As channels and bits are already checked, a match also
    // means blockAlign is not zero for the division below.
    if (blockAlign != channels * (bits / 8)) {
        error = "WAV block size does not match its channels and bits";
        return nullptr;
    }
    if (rate < kMinRate || rate > kMaxRate) {
        error = "sample rate " + std::to_string(rate) + " is out of range";
        return nullptr;
    }
    // Rounds down, so a partial last frame is dropped: 10 bytes at 4 per frame give 2 frames. An
    // empty data chunk gives a clip of no frames.
    const size_t frames = dataBytes / blockAlign;
    const size_t bytesPerSample = bits / 8;
    std::vector<float> samples(frames * channels);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = decodeSample(data + i * bytesPerSample, format, bits);
    return fromSamples(static_cast<int>(rate), channels, std::move(samples), error);
}

std::shared_ptr<AudioClip> AudioClip::loadWav(const std::filesystem::path& file,
                                              std::string& error) {
    FileBytes read = FileBytes::read(file, kMaxFileBytes);
    if (!read) {
        error = read.fault == FileBytes::Fault::TooLarge
                    ? file.filename().string() + ": sound file too large"
                    : read.error;
        return nullptr;
    }
    auto clip = decodeWav(read.bytes, error);
    // decodeWav knows only bytes, so the file name is put in front of its message here.
    if (!clip) error = file.filename().string() + ": " + error;
    return clip;
}

float AudioClip::sample(int64_t frame, int channel) const {
    // Channel 1 is accepted for mono clips too; the next step maps it to channel 0.
    if (frame < 0 || frame >= frames() || channel < 0 || channel > 1) return 0.0f;
    const int c = channels_ == 1 ? 0 : channel;
    return samples_[static_cast<size_t>(frame * channels_ + c)];
}

SB_ASSET_LOADER(AudioClip, [](const std::filesystem::path& f, std::string& err) {
    return AudioClip::loadWav(f, err);
});

}  // namespace sb
