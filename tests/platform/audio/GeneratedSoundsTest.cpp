/*
 * Loads the generated sounds through the asset loader and checks their length, peak level, loop
 * seams and total size on disk. The fixture swaps the process-wide content roots for the test ones
 * and puts the previous root back after each test. The tests judge samples in memory through
 * load() and peak(), except for the size check, which walks the audio folders directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Assets.h"
#include "support/TestWorld.h"

// The sounds the build synthesises (tools/sounds) are in the content folder and load as clips.
namespace sb {
namespace {

class GeneratedSounds : public ::testing::Test {
  protected:
    // Read while the fixture is being built, before SetUp() replaces the roots.
    std::filesystem::path before = Assets::contentRoot();
    void SetUp() override { Assets::setContentRoots(test::contentRoots()); }
    void TearDown() override { Assets::setContentRoot(before); }

    std::shared_ptr<AudioClip> load(const std::string& name) {
        std::string error;
        auto c = Assets::load<AudioClip>("audio/" + name + ".wav", error);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed load is
        // recorded here and null is returned; callers must test for it before using the clip.
        EXPECT_TRUE(c) << name << ": " << error;
        return c;
    }
    static float peak(const AudioClip& c) {
        // Magnitudes are compared, so a negative peak counts as well. A clip without samples gives
        // 0.
        float m = 0;
        for (float s : c.samples())
            m = std::max(m, std::fabs(s));
        return m;
    }
};

TEST_F(GeneratedSounds, EverySoundIsThereAudibleAndOfAFittingLength) {
    const struct {
        const char* name;
        double minSeconds, maxSeconds;
    } sounds[] = {
        {"click", 0.01, 0.1},
        {"gun", 0.05, 0.5},
        {"rocket", 0.5, 2.0},
        {"explosion", 1.0, 3.0},
        {"footsteps", 0.3, 1.2},
        {"transformation", 0.8, 2.5},
        {"engine_loop", 0.5, 2.0},
        {"success", 0.8, 2.5},
        {"failure", 0.8, 2.5},
        {"reload", 0.2, 1.0},
        {"music_menu", 4.0, 16.0},
        {"music_play", 4.0, 16.0},
        {"ambience_traffic", 2.0, 10.0},
    };
    for (const auto& s : sounds) {
        auto clip = load(s.name);
        if (!clip) continue;
        EXPECT_GE(clip->length(), s.minSeconds) << s.name;
        EXPECT_LE(clip->length(), s.maxSeconds) << s.name;
        EXPECT_NEAR(peak(*clip), 0.9f, 0.01f) << s.name << " is normalised";
    }
}

TEST_F(GeneratedSounds, LoopingSoundsHaveNoSeam) {
    for (const char* name : {"engine_loop", "music_menu", "music_play", "ambience_traffic"}) {
        auto loop = load(name);
        if (!loop) continue;
        // Neighbouring samples are compared below; with two interleaved channels they would belong
        // to different sides.
        EXPECT_EQ(loop->channels(), 1) << name;
        // The step from the last sample back to the first is no bigger than most steps inside
        // it: a click would stand far out of them.
        const auto& s = loop->samples();
        std::vector<float> steps;
        for (size_t i = 1; i < s.size(); ++i)
            steps.push_back(std::fabs(s[i] - s[i - 1]));
        std::sort(steps.begin(), steps.end());
        // The 99th percentile of the sorted steps: 1000 samples give 999 steps and index 989,
        // leaving nine larger ones. A few sharp attacks inside the sound therefore don't loosen
        // the limit as the maximum would.
        EXPECT_LE(std::fabs(s.front() - s.back()), steps[steps.size() * 99 / 100]) << name;
    }

    // Footsteps are held to a different rule: both ends lie near zero, so starting, ending or
    // repeating the clip makes a step below 0.02.
    auto steps = load("footsteps");
    ASSERT_TRUE(steps);
    EXPECT_LT(std::fabs(steps->samples().front()), 0.01f);
    EXPECT_LT(std::fabs(steps->samples().back()), 0.01f);
}

TEST_F(GeneratedSounds, AllTheAudioTogetherStaysSmall) {
    // What the game loads: a name found in an earlier root hides a stale copy in a later one.
    uintmax_t bytes = 0;
    std::set<std::filesystem::path> seen;
    for (const auto& root : test::contentRoots()) {
        std::error_code ec;
        // A root without an audio folder sets ec and is skipped. insert().second is true only for
        // a name not met before, so a file present in two roots counts once, with the size from
        // the earlier root.
        for (auto it = std::filesystem::directory_iterator(root / "audio", ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
            if (it->path().extension() == ".wav" && seen.insert(it->path().filename()).second)
                bytes += it->file_size();
    }
    EXPECT_GT(bytes, 0u);
    EXPECT_LE(bytes, 3u << 20) << "the game's audio should stay within about 3 MB";
}

}  // namespace
}  // namespace sb
