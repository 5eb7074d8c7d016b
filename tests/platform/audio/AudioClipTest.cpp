/*
 * Checks that WAV bytes become an AudioClip with the right samples, or are refused with a reason.
 * WavBuilder assembles small files whose header fields can be spoiled one at a time, and most
 * tests pass its bytes through decode() and look at the clip or the error text. Damage at the end
 * of the sample data is tolerated, while a header that makes no sense is not. The remaining tests
 * make clips straight from float samples and load them by path through Assets, whose content root
 * is shared state and has to be put back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "WavTestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Assets.h"

namespace sb {
namespace {

using test::WavBuilder;

// The error text is handed out on success as well, so a caller can print it in an assertion either
// way.
std::shared_ptr<AudioClip> decode(const WavBuilder& w, std::string* errorOut = nullptr) {
    std::string error;
    auto clip = AudioClip::decodeWav(w.bytes(), error);
    if (errorOut) *errorOut = error;
    return clip;
}

// Each case stores 0.5, -1 and 0 in its own encoding, so one set of checks serves them all.
// Whole-number formats are scaled by half their range: 16384 / 32768 is 0.5 and -32768 / 32768 is
// -1.
TEST(WavDecoding, EverySampleFormatReadsAsTheSameValues) {
    struct Case {
        const char* what;
        WavBuilder wav;
    };
    std::vector<Case> cases;
    {
        WavBuilder w;
        w.bits = 16;
        w.pcm16({16384, -32768, 0});
        cases.push_back({"16-bit", w});
    }
    {
        WavBuilder w;
        w.bits = 8;
        // 8-bit samples are unsigned with silence at 128: (192 - 128) / 128 is 0.5, and 0 becomes
        // -1.
        w.data = {192, 0, 128};
        cases.push_back({"8-bit (unsigned)", w});
    }
    {
        WavBuilder w;
        w.bits = 24;
        // Three bytes per sample, lowest first: 0x400000 is half of 0x800000, and 0x800000 itself
        // is the most negative value, -1.
        w.data = {0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0, 0, 0};
        cases.push_back({"24-bit", w});
    }
    {
        WavBuilder w;
        w.bits = 32;
        for (uint32_t v : {0x40000000u, 0x80000000u, 0u})
            WavBuilder::put32(w.data, v);
        cases.push_back({"32-bit", w});
    }
    {
        WavBuilder w;
        w.format = 3;
        w.bits = 32;
        w.float32({0.5f, -1.0f, 0.0f});
        cases.push_back({"float", w});
    }
    {
        WavBuilder w;
        w.format = 3;
        w.bits = 64;
        for (double d : {0.5, -1.0, 0.0}) {
            uint64_t u;
            std::memcpy(&u, &d, 8);
            // The low half goes first, as WAV data is little-endian.
            WavBuilder::put32(w.data, static_cast<uint32_t>(u));
            WavBuilder::put32(w.data, static_cast<uint32_t>(u >> 32));
        }
        cases.push_back({"double", w});
    }
    {
        WavBuilder w;
        // 0xFFFE marks the extensible header, where the actual encoding is given by the
        // sub-format; 1 is plain PCM.
        w.format = 0xFFFE;
        w.subFormat = 1;
        w.pcm16({16384, -32768, 0});
        cases.push_back({"extensible 16-bit", w});
    }
    for (const Case& c : cases) {
        std::string error;
        auto clip = decode(c.wav, &error);
        ASSERT_TRUE(clip) << c.what << ": " << error;
        EXPECT_EQ(clip->sampleRate(), 8000) << c.what;
        EXPECT_EQ(clip->channels(), 1) << c.what;
        ASSERT_EQ(clip->frames(), 3) << c.what;
        EXPECT_NEAR(clip->sample(0, 0), 0.5f, 1e-6) << c.what;
        EXPECT_NEAR(clip->sample(1, 0), -1.0f, 1e-6) << c.what;
        EXPECT_NEAR(clip->sample(2, 0), 0.0f, 1e-6) << c.what;
    }
}

// Samples are interleaved, so the four values make the frames (100, -100) and (200, -200), and
// frame 1 of channel 1 is -200. A decoder that forgot the padding byte after the 3-byte chunk
// would look for the data chunk one byte too early.
TEST(WavDecoding, StereoFramesAndOddChunksBeforeTheData) {
    WavBuilder w;
    w.channels = 2;
    w.extraChunkBeforeData = {'a', 'b', 'c'};  // odd size: padded
    w.pcm16({100, -100, 200, -200});
    std::string error;
    auto clip = decode(w, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frames(), 2);
    EXPECT_NEAR(clip->sample(1, 1), -200 / 32768.0f, 1e-7);
    EXPECT_DOUBLE_EQ(clip->length(), 2.0 / 8000);
    EXPECT_EQ(clip->sample(2, 0), 0.0f) << "out of range reads silence";
    EXPECT_EQ(clip->sample(0, 2), 0.0f);
    EXPECT_EQ(clip->sample(-1, 0), 0.0f);
}

// Four samples on two channels are two whole frames. The stray byte is dropped, and the size in
// the header is limited to the bytes that are there.
TEST(WavDecoding, DataCutShortKeepsItsWholeFrames) {
    WavBuilder w;
    w.channels = 2;
    w.pcm16({1, 2, 3, 4});
    w.data.push_back(9);    // half a sample
    w.dataSizeDelta = 100;  // claims more than there is
    std::string error;
    auto clip = decode(w, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frames(), 2);
}

TEST(WavDecoding, BrokenFilesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        // Changes one thing in a builder that would otherwise give a valid file, so the refusal
        // can only come from that change.
        std::function<void(WavBuilder&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"no format chunk", [](WavBuilder& w) { w.writeFormat = false; }, "no format chunk"},
        {"no data chunk", [](WavBuilder& w) { w.writeData = false; }, "no data chunk"},
        {"three channels", [](WavBuilder& w) { w.channels = 3; }, "channels"},
        {"no channels", [](WavBuilder& w) { w.channels = 0; }, "channels"},
        {"12-bit samples", [](WavBuilder& w) { w.bits = 12; }, "not supported"},
        {"a compressed format", [](WavBuilder& w) { w.format = 2; }, "not supported"},
        {"16-bit float", [](WavBuilder& w) { w.format = 3; }, "not supported"},
        {"block size mismatch", [](WavBuilder& w) { w.blockAlignDelta = 1; }, "block size"},
        {"rate of zero", [](WavBuilder& w) { w.rate = 0; }, "sample rate"},
        {"absurd rate", [](WavBuilder& w) { w.rate = 5000000; }, "sample rate"},
        {"extensible with float inside 16 bits",
         [](WavBuilder& w) {
             // Float samples come in 32 or 64 bits, so a float sub-format with 16-bit samples has
             // to be refused just as in the plain header.
             w.format = 0xFFFE;
             w.subFormat = 3;
         },
         "not supported"},
    };
    for (const Case& c : cases) {
        WavBuilder w;
        w.pcm16({1, 2});
        c.spoil(w);
        std::string error;
        EXPECT_FALSE(decode(w, &error)) << c.what;
        // Only a part of the message is compared, which leaves its wording free as long as it
        // names the right cause.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(AudioClip::decodeWav({}, error));
    const std::vector<uint8_t> junk(64, 'x');
    EXPECT_FALSE(AudioClip::decodeWav(junk, error));
    EXPECT_EQ(error, "not a WAV file");
    // A format chunk that claims to run past the end of the file.
    std::vector<uint8_t> b = WavBuilder().bytes();
    // The format chunk's size starts at byte 16, after "RIFF", the file size, "WAVE" and "fmt ",
    // with its low byte first. These two bytes make it at least 65535, far more than the file
    // holds.
    b[16] = 0xFF;
    b[17] = 0xFF;
    EXPECT_FALSE(AudioClip::decodeWav(b, error));
}

TEST(WavDecoding, EveryPrefixOfAGoodFileFailsCleanlyOrDecodes) {
    WavBuilder w;
    w.channels = 2;
    w.extraChunkBeforeData = {1, 2, 3, 4, 5};
    w.pcm16({1, 2, 3, 4, 5, 6, 7, 8});
    const std::vector<uint8_t> full = w.bytes();
    // Runs from the empty input to the complete file, so the cut falls once at every position,
    // including inside chunk headers. A cut within the samples may still decode, but never to more
    // than the 4 frames that 8 stereo samples make.
    for (size_t n = 0; n <= full.size(); ++n) {
        std::string error;
        auto clip = AudioClip::decodeWav(std::span(full.data(), n), error);
        if (clip) {
            EXPECT_LE(clip->frames(), 4);
        } else {
            EXPECT_FALSE(error.empty()) << n;
        }
    }
}

TEST(AudioClipSamples, FromSamplesChecksItsInputAndSilencesNonFiniteSamples) {
    std::string error;
    // Three samples cannot be split into stereo frames; the next two calls fail on the sample rate
    // and the number of channels.
    EXPECT_FALSE(AudioClip::fromSamples(44100, 2, {0.1f, 0.2f, 0.3f}, error));
    EXPECT_FALSE(AudioClip::fromSamples(10, 1, {0.1f}, error));
    EXPECT_FALSE(AudioClip::fromSamples(44100, 6, {}, error));
    auto c = AudioClip::fromSamples(44100, 1, {NAN, INFINITY, 0.5f}, error);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->sample(0, 0), 0.0f);
    EXPECT_EQ(c->sample(1, 0), 0.0f);
    EXPECT_EQ(c->sample(2, 1), 0.5f) << "mono reads the same on both channels";
}

TEST(AudioClipAssets, LoadsThroughTheContentFolder) {
    const auto dir = std::filesystem::temp_directory_path() / "sb_clip_assets";
    std::filesystem::create_directories(dir / "audio");
    WavBuilder w;
    w.pcm16({1000, 2000});
    const auto bytes = w.bytes();
    // The stream is a temporary, so the file is written out and closed at the end of the
    // statement, before the load below reads it.
    std::ofstream(dir / "audio" / "beep.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    std::ofstream(dir / "audio" / "bad.wav") << "RIFF....WAVEnothing";
    const auto before = Assets::contentRoot();
    Assets::setContentRoot(dir);
    std::string error;
    auto clip = Assets::load<AudioClip>("audio/beep.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frames(), 2);
    EXPECT_FALSE(Assets::load<AudioClip>("audio/bad.wav", error));
    // The error must name the file, as the decoder itself sees only bytes.
    EXPECT_NE(error.find("bad.wav"), std::string::npos) << error;
    // The root is put back before the folder it points to is deleted.
    Assets::setContentRoot(before);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sb
