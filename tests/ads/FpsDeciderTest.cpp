// Frame-rate banding: the bands of a table of measurements and thresholds, the measurement
// itself in real time, the stored first measurement, and the banners each band keeps on.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "AdRig.h"
#include "ads/AdIDs.h"
#include "ads/GM_FPS_Decider.h"
#include "platform/packages/ads/BannerAd.h"
#include "platform/store/Prefs.h"

namespace {

// The bounds are not alike: band 0 includes its lower threshold but not its upper one, band 1
// includes both, and the higher bands start just above theirs. So 25 and 35 are both band 1, and
// 36 is band 2.
TEST(FrameRateBands, MeasurementsFallInTheBandOfTheirThresholds) {
    struct Case {
        int value;
        std::array<int, 5> t;
        int band;
    };
    const std::array<int, 5> t{15, 25, 35, 45, 55};
    // With thresholds out of order, 20 fits band 0 (10 up to 30) and stops there, while 35 misses
    // band 1, whose range from 30 to 20 is empty, and lands in band 2, above 20 and up to 40.
    const Case cases[] = {
        {0, t, -1},
        {14, t, -1},
        {15, t, 0},
        {24, t, 0},
        {25, t, 1},
        {35, t, 1},
        {36, t, 2},
        {45, t, 2},
        {46, t, 3},
        {55, t, 3},
        {56, t, 4},
        {300, t, 4},
        // Thresholds out of order: the first match wins.
        {20, {10, 30, 20, 40, 50}, 0},
        {35, {10, 30, 20, 40, 50}, 2},
        {30, {30, 30, 30, 30, 30}, 1},
        {31, {30, 30, 30, 30, 30}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GM_FPS_Decider::bandOf(c.value, c.t), c.band) << c.value;
}

// A window slightly longer than a second is divided out: 59 / 1.01 is about 58.4, giving 58, and
// 61 / 1.01 is about 60.4, giving 60.
TEST(FrameRateBands, ASampleIsFramesOverRealTimeRounded) {
    EXPECT_EQ(GM_FPS_Decider::sample(30, 1.0), 30);
    EXPECT_EQ(GM_FPS_Decider::sample(59, 1.01), 58);
    EXPECT_EQ(GM_FPS_Decider::sample(61, 1.01), 60);
    EXPECT_EQ(GM_FPS_Decider::sample(10, 0.0), 0) << "no time, no rate";
    EXPECT_EQ(GM_FPS_Decider::sample(0, 1.0), 0);
}

// Order 5 carries the five thresholds as its names. Order 4 lists the banners to keep, with the
// band as the position, so band 1 keeps netc alone.
std::string bandOrders() {
    std::string s;
    const int t[5] = {15, 25, 35, 45, 55};
    for (int i = 0; i < 5; ++i)
        s += order(5, i, std::to_string(t[i]));
    s += order(4, 0, "none") + order(4, 1, "netc") + order(4, 2, "admob") +
         order(4, 3, "admob,netc") + order(4, 4, "admob,netc");
    return s;
}

struct Measured {
    // Both banners up; the decider runs from the first frame that runFor steps.
    Measured(int stored, int count = 10, float frequency = 1.0f) : rig(bandOrders()) {
        // Has to follow the rig, whose constructor installs an empty store, and precede the
        // decider's first frame. A `stored` of 0 means no earlier measurement.
        if (stored != 0) sb::Prefs::SetInt("GM_FPS_D", stored);
        rig.start();
        rig.banner->bannerNetworks = {"admob", "netc"};
        rig.caller->show_smartbanner();
        decider = &rig.layer->add<GM_FPS_Decider>();
        decider->count_wait = count;
        decider->frequency = frequency;
    }
    void runFor(double seconds, float frameTime) {
        // The added half keeps a quotient just below a whole number from losing a step: 2 s at
        // 1/60 s is 120 frames.
        for (int i = 0; i < static_cast<int>(seconds / frameTime + 0.5); ++i)
            rig.tw->frame(frameTime);
    }
    bool showing(const char* network) {
        sb::BannerAd* b = rig.banner->banner(network);
        return b && b->isShowing();
    }
    AdRig rig;
    GM_FPS_Decider* decider = nullptr;
};

TEST(FrameRateBands, TheFirstMeasurementIsStoredAndDecidesTheBanners) {
    struct Case {
        int fps;
        int band;
        bool admob, netc;
    };
    const Case cases[] = {{30, 1, false, true}, {40, 2, true, false}, {60, 4, true, true}};
    for (const Case& c : cases) {
        // Three samples of 0.5 s take about 1.5 s, so the 2 s run covers them.
        Measured m(0, 3, 0.5f);
        m.runFor(2.0, 1.0f / static_cast<float>(c.fps));
        EXPECT_EQ(m.decider->average_val, c.fps);
        EXPECT_TRUE(m.rig.tw.logged("average_val" + std::to_string(c.fps)));
        EXPECT_EQ(sb::Prefs::GetInt("GM_FPS_D"), c.fps);
        EXPECT_EQ(m.decider->band, c.band);
        m.rig.tw.frame();
        EXPECT_EQ(m.showing("admob"), c.admob) << c.fps;
        EXPECT_EQ(m.showing("netc"), c.netc) << c.fps;
    }
}

TEST(FrameRateBands, AStoredValueReplacesTheMeasurementUnlessItIsBelowTheFirstThreshold) {
    {
        Measured m(30, 2);
        m.runFor(3.0, 1.0f / 60);
        EXPECT_EQ(m.decider->average_val, 60);
        EXPECT_EQ(m.decider->band, 1) << "the stored 30, not the measured 60";
        EXPECT_EQ(sb::Prefs::GetInt("GM_FPS_D"), 30);
    }
    {
        // The measured 10 lies under the first threshold of 15, which ends the decision before the
        // stored 60 can count, so both banners stay up.
        Measured m(60, 2);
        m.runFor(3.0, 1.0f / 10);
        EXPECT_EQ(m.decider->average_val, 10);
        EXPECT_EQ(m.decider->band, GM_FPS_Decider::kNoBand) << "nothing further";
        EXPECT_TRUE(m.showing("admob"));
        EXPECT_TRUE(m.showing("netc"));
    }
}

TEST(FrameRateBands, NoSamplesOrNoThresholdsDecideNothing) {
    {
        Measured m(0, 0);
        m.runFor(15.0, 1.0f / 30);
        EXPECT_FALSE(m.rig.tw.logged("average_val0"));
        EXPECT_EQ(sb::Prefs::GetInt("GM_FPS_D"), 0);
    }
    {
        Measured m(0, 1);
        // bandOrders() puts the first threshold at the front of the list, and the decider has not
        // had a frame yet, so it meets an incomplete table: the average is still taken, but no
        // band follows.
        AdIDs::AdOrders.erase(AdIDs::AdOrders.begin());  // T0 is gone
        m.runFor(2.0, 1.0f / 30);
        EXPECT_EQ(m.decider->average_val, 30);
        EXPECT_EQ(m.decider->band, GM_FPS_Decider::kNoBand);
        EXPECT_TRUE(m.showing("admob"));
    }
}

}  // namespace
