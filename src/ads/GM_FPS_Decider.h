#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

// Measures the frame rate when it first runs and, by the band it falls in, keeps on only the
// banner networks that the configuration names for that band. The first measurement of the
// device is kept in "GM_FPS_D" and used from then on.
class GM_FPS_Decider : public sb::Behaviour {
  public:
    static constexpr int kBannerOrder = 4;
    static constexpr int kThresholdOrder = 5;
    static constexpr int kNoBand = -1;

    int count_wait = 10;     // samples
    float frequency = 1.0f;  // real-time seconds between samples
    // The outcome, for automation: the measured average and the band decided (kNoBand: none).
    int average_val = 0;
    int band = kNoBand;

    void onStart() override;

    // Frames counted over the real time they took, to the nearest whole frame per second.
    static int sample(long long frames, double seconds);
    // The band of `value`: below T0 none; below T1 0; T1..T2 1; T2..T3 2; T3..T4 3 (bounds
    // inclusive, the first match wins); above T4 4.
    static int bandOf(int value, const std::array<int, 5>& thresholds);
    // The five thresholds of order 5; nothing when one is missing or not a whole number.
    static std::optional<std::array<int, 5>> thresholds();
    // The banner networks the order-4 entry of a band names ("admob,netc"; "none" for no
    // banner); nothing when the configuration has no entry there.
    static std::optional<std::vector<std::string>> bannerNetworksFor(int band);

    // What follows a measurement: the stored value, the band, the banners.
    void decide(int average);

  private:
    sb::Sequence measure();
};
