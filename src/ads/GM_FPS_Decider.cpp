/*
 * Samples the frame rate over real time, averages it and turns the result into a band that selects
 * which banner networks stay on. onStart starts the measuring sequence, which ends in decide; that
 * compares the average with the value in the preferences and reads thresholds and network names
 * from the ad configuration.
 */
#include "ads/GM_FPS_Decider.h"

#include <charconv>
#include <cmath>

#include "ads/AdIDs.h"
#include "ads/SmartBannerHandler.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/store/Prefs.h"
#include "state/PrefsKeys.h"

SB_REFLECT(GM_FPS_Decider, sb::Behaviour) {
    r.field("count_wait", &GM_FPS_Decider::count_wait).describe("Frame-rate samples taken");
    r.field("frequency", &GM_FPS_Decider::frequency).describe("Real-time seconds between samples");
    r.field("average_val", &GM_FPS_Decider::average_val)
        .describe("The measured average frame rate; read only");
    r.field("band", &GM_FPS_Decider::band)
        .describe("The frame-rate band decided (-1 until decided); read only");
}

void GM_FPS_Decider::onStart() {
    // No samples means no average (and no division by zero).
    if (count_wait <= 0) return;
    startSequence(measure());
}

int GM_FPS_Decider::sample(long long frames, double seconds) {
    // Written as a negated comparison so that NaN is refused along with zero and negative times.
    if (!(seconds > 0) || frames <= 0) return 0;
    const double rate = std::round(static_cast<double>(frames) / seconds);
    // Capped before the cast, since a tiny time span could give a rate too large for int.
    return rate > 1e6 ? 1000000 : static_cast<int>(rate);
}

sb::Sequence GM_FPS_Decider::measure() {
    long long sum = 0;
    for (int i = 0; i < count_wait; ++i) {
        // Frame count and clock are read on both sides of the wait, so a wait that overruns still
        // gives a true rate: 63 frames in 1.05 seconds count as 60.
        const sb::Time& t = world().time();
        const long long startFrame = t.frameCount;
        const double startTime = t.realTime;
        co_await sb::realSeconds(frequency);
        const sb::Time& now = world().time();
        sum += sample(now.frameCount - startFrame, now.realTime - startTime);
    }
    // Integer division drops the fraction: a sum of 595 over 10 samples gives 59.
    decide(static_cast<int>(sum / count_wait));
}

// With thresholds 20, 30, 40, 50 and 60, a value of 19 has no band, 29 is band 0, both 30 and 40
// are band 1, 41 is band 2 and 61 is band 4.
int GM_FPS_Decider::bandOf(int value, const std::array<int, 5>& t) {
    if (value < t[0]) return kNoBand;
    if (value < t[1]) return 0;
    if (value <= t[2]) return 1;
    if (value <= t[3]) return 2;
    if (value <= t[4]) return 3;
    return 4;
}

std::optional<std::array<int, 5>> GM_FPS_Decider::thresholds() {
    std::array<int, 5> out{};
    for (int i = 0; i < 5; ++i) {
        const std::string text = AdIDs::orderName(kThresholdOrder, i);
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, out[static_cast<size_t>(i)]);
        // The whole text must be a number, so "30fps" is refused, and one bad entry voids all
        // five.
        if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    }
    return out;
}

std::optional<std::vector<std::string>> GM_FPS_Decider::bannerNetworksFor(int b) {
    const std::string entry = AdIDs::orderName(kBannerOrder, b);
    if (entry == AdIDs::kNull) return std::nullopt;
    std::vector<std::string> out;
    std::string word;
    // The added comma closes the last word. "admob,netc" gives two names; "none" gives an empty
    // list, which still reaches keepOnly, unlike a missing entry.
    for (char c : entry + ",") {
        if (c == ',' || c == ';' || c == '|' || c == ' ') {
            if (!word.empty() && word != "none") out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

void GM_FPS_Decider::decide(int average) {
    average_val = average;
    sb::log("average_val" + std::to_string(average));
    const auto t = thresholds();
    int value = average;
    const int stored = sb::Prefs::GetInt(PrefsKeys::GM_FPS_D);
    if (stored == 0) {
        sb::Prefs::SetInt(PrefsKeys::GM_FPS_D, average);
    } else {
        // A later run uses the stored value, but only if today's average reaches the lowest
        // threshold. With 55 stored and a lowest threshold of 20, an average of 35 is judged as
        // 55, while 10 ends here with no band set.
        if (t && average < (*t)[0]) return;
        value = stored;
    }
    if (!t) return;  // no bands configured
    band = bandOf(value, *t);
    if (band == kNoBand) return;
    const auto networks = bannerNetworksFor(band);
    if (!networks) return;
    if (SmartBannerHandler* b = SmartBannerHandler::instance.get()) b->keepOnly(*networks);
}
