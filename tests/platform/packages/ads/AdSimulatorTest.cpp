// The simulated ad networks: answers after each placement's delay, full-screen overlays the
// player closes, rewarded videos earned only when watched to the end, banners, and the setup
// file.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/packages/ads/AdOverlay.h"
#include "platform/packages/ads/AdSimulator.h"
#include "platform/packages/ads/BannerAd.h"
#include "platform/packages/ads/InterstitialAd.h"
#include "platform/packages/ads/RewardedVideoAd.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "support/TestWorld.h"

namespace {

using namespace sb;

// Follows simulated ads from load to close: the simulator answers a load after the delay set for
// the placement id, a shown ad puts up an AdOverlay, and taps, rewards and closing come back as
// the ad's callbacks. The fixture keeps one world with 0.1 s frames, an owner object the ads are
// registered to, and a single event list that ads built by make() append to, so tests can compare
// order as well as content. An ad has to be registered before load(), and tests step at least a
// frame between an action and the callback they expect from it.
struct Ads : ::testing::Test {
    // Members are built in this order: owner and sim refer into tw, so tw has to stay first.
    test::TestWorld tw{0.1f};
    SceneObject& owner = tw.object("ads");
    AdSimulator& sim = AdSimulator::of(tw.world());
    std::vector<std::string> events;

    void SetUp() override {
        // The values are, in order: whether the placement fills, seconds until the answer, the
        // error text, seconds of video, and which reward reports are made.
        sim.configure("fills-fast", {true, 0.3f, "", 5.0f, RewardReport::Both});
        sim.configure("fails-slow", {false, 1.0f, "No fill", 5.0f, RewardReport::Both});
    }

    // Builds an ad whose callbacks write to events under its id. They capture this, so the ad must
    // not outlive the fixture; a test may replace single callbacks afterwards.
    template <class Ad>
    std::unique_ptr<Ad> make(const std::string& id) {
        auto ad = std::make_unique<Ad>(id);
        ad->registerForImpressions(owner);
        ad->onLoaded = [this, id] { events.push_back(id + " loaded"); };
        ad->onError = [this, id](const std::string& e) { events.push_back(id + " failed: " + e); };
        ad->onImpression = [this, id] { events.push_back(id + " impression"); };
        ad->onClicked = [this, id] { events.push_back(id + " clicked"); };
        ad->onClosed = [this, id] { events.push_back(id + " closed"); };
        return ad;
    }
    // Gives the last overlay in the simulator's list, or null when there is none. Ask again after
    // stepping frames instead of keeping the pointer, since a closed overlay goes away.
    AdOverlay* overlay() {
        auto all = sim.overlays();
        return all.empty() ? nullptr : all.back();
    }
};

TEST_F(Ads, EachPlacementAnswersAfterItsOwnDelay) {
    auto good = make<InterstitialAd>("fills-fast");
    auto bad = make<InterstitialAd>("fails-slow");
    // Both loads start in the same frame, so only the delays of 0.3 s and 1.0 s decide which
    // answer comes first.
    good->load();
    bad->load();
    tw.frames(2);  // 0.2 s
    EXPECT_TRUE(events.empty());
    tw.frames(2);  // 0.4 s
    EXPECT_EQ(events, (std::vector<std::string>{"fills-fast loaded"}));
    EXPECT_TRUE(good->isLoaded());
    tw.frames(6);  // 1.0 s
    EXPECT_EQ(events.back(), "fails-slow failed: No fill");
    EXPECT_EQ(bad->state(), FullScreenAd::State::Failed);
    EXPECT_EQ(sim.loadsStarted("fills-fast"), 1);
    // A load that fails is counted just like one that fills.
    EXPECT_EQ(sim.loadsStarted("fails-slow"), 1);
}

TEST_F(Ads, AnswersArriveWhileTheGameIsPaused) {
    // With a time scale of 0 game time stands still, yet the 0.3 s delay runs out within four
    // frames, so the delay must be counted in unscaled time.
    tw->setTimeScale(0);
    auto ad = make<InterstitialAd>("fills-fast");
    ad->load();
    tw.frames(4);
    EXPECT_TRUE(ad->isLoaded());
}

TEST_F(Ads, UnknownPlacementsTakeTheDefault) {
    sim.setDefault({false, 0.0f, "Network error", 1.0f, RewardReport::None});
    auto ad = make<InterstitialAd>("anything");
    ad->load();
    // The delay is 0, and one frame is enough to bring the answer.
    tw.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"anything failed: Network error"}));
}

TEST_F(Ads, AShownInterstitialIsAnOverlayUntilThePlayerClosesIt) {
    auto ad = make<InterstitialAd>("fills-fast");
    EXPECT_FALSE(ad->show()) << "nothing to show before it loaded";
    ad->load();
    tw.frames(4);
    ASSERT_TRUE(ad->show());
    EXPECT_FALSE(ad->show()) << "an ad is shown once";
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->placementId, "fills-fast");
    EXPECT_EQ(overlay()->object().scene(), &tw->keptScene()) << "it stays over scene loads";
    tw.frame();
    EXPECT_EQ(events.back(), "fills-fast impression");

    // The player taps the ad, then its close button.
    Button* body = overlay()->object().transform().find("Body")->object().component<Button>();
    // The buttons are looked up by child name, so renaming Body or Close in the overlay breaks
    // this test.
    Button* close = overlay()->object().transform().find("Close")->object().component<Button>();
    ASSERT_TRUE(UiSystem::of(tw.world()).click(*body));
    tw.frame();
    EXPECT_EQ(events.back(), "fills-fast clicked");
    ASSERT_TRUE(UiSystem::of(tw.world()).click(*close));
    tw.frame();
    EXPECT_EQ(events.back(), "fills-fast closed");
    // The closed event is checked first, and the overlay's removal only after one more frame.
    tw.frame();
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(ad->state(), FullScreenAd::State::Closed);
    EXPECT_EQ(sim.adsShown("fills-fast"), 1);
}

TEST_F(Ads, ARewardedVideoReportsWhatItsPlacementSaysOnlyWhenWatchedToTheEnd) {
    struct Case {
        RewardReport report;
        bool closeEarly;
        std::vector<std::string> expected;
    };
    // Each row holds the reports the placement makes, whether the player closes early, and the
    // reward callbacks expected, in order: validated comes before completed.
    const Case cases[] = {
        {RewardReport::Both, false, {"validated", "completed"}},
        {RewardReport::Validated, false, {"validated"}},
        {RewardReport::Completed, false, {"completed"}},
        {RewardReport::None, false, {}},
        {RewardReport::Both, true, {}},
    };
    for (const Case& c : cases) {
        // The rows share one id, so this replaces the setup of the row before and has to come
        // before the load.
        sim.configure("video", {true, 0.0f, "", 2.0f, c.report});
        auto ad = make<RewardedVideoAd>("video");
        std::vector<std::string> reward;
        ad->onRewardValidated = [&] { reward.push_back("validated"); };
        ad->onCompleted = [&] { reward.push_back("completed"); };
        ad->load();
        tw.frame();
        ASSERT_TRUE(ad->show());
        tw.frames(10);  // 1 s of 2
        EXPECT_TRUE(reward.empty());
        if (c.closeEarly) overlay()->Close();
        // Brings the total to 2.2 s, past the end of the 2 s video. The row closed early waits
        // just as long, which shows that no reward arrives late.
        tw.frames(12);
        EXPECT_EQ(reward, c.expected);
        if (!c.closeEarly) {
            ASSERT_NE(overlay(), nullptr) << "the player still closes it";
            // This holds for the None row too: the video counts as watched to the end although
            // neither reward callback came.
            EXPECT_TRUE(overlay()->earnedReward);
            overlay()->Close();
        }
        tw.frame();
        EXPECT_EQ(events.back(), "video closed");
        EXPECT_EQ(overlay(), nullptr);
    }
}

TEST_F(Ads, DisposedAdsFallSilent) {
    auto pending = make<InterstitialAd>("fills-fast");
    pending->load();
    // Disposed while its answer is still due, so the "loaded" event must not come.
    pending->dispose();
    auto shown = make<InterstitialAd>("fills-fast");
    shown->load();
    tw.frames(4);
    // Drops the "loaded" event of the second ad, so whatever is in the list later came after
    // show() and dispose().
    events.clear();
    ASSERT_TRUE(shown->show());
    shown->dispose();
    tw.frames(5);
    EXPECT_TRUE(events.empty()) << events.front();
    EXPECT_EQ(overlay(), nullptr) << "disposing a shown ad takes its overlay down";
    pending->load();
    EXPECT_FALSE(pending->show());
    // The two counted loads are the first ones of pending and shown; the load after dispose() adds
    // nothing.
    EXPECT_EQ(sim.loadsStarted("fills-fast"), 2) << "a disposed ad loads no more";
}

TEST_F(Ads, ANewLoadDropsTheAnswerOfTheOneBefore) {
    sim.configure("flaky", {true, 0.5f, "", 1.0f, RewardReport::Both});
    auto ad = make<InterstitialAd>("flaky");
    ad->load();
    tw.frames(3);
    // The first answer was due at 0.5 s. Loading again at 0.3 s moves it to 0.8 s: nothing has
    // come at 0.6 s, and exactly one event is there at 0.9 s.
    ad->load();
    tw.frames(3);  // the first load's time is over
    EXPECT_TRUE(events.empty());
    tw.frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"flaky loaded"}));
}

TEST_F(Ads, AnAdMayBeDestroyedFromItsOwnCallbacks) {
    auto ad = make<InterstitialAd>("fills-fast");
    // Resetting the pointer destroys the ad, and with it this callback, while the callback is
    // still running. Whoever calls onLoaded must therefore not touch the ad after the call
    // returns.
    ad->onLoaded = [&] { ad.reset(); };
    ad->load();
    tw.frames(4);
    EXPECT_EQ(ad, nullptr);

    auto shown = make<RewardedVideoAd>("video-now");
    sim.configure("video-now", {true, 0.0f, "", 0.0f, RewardReport::Both});
    int completed = 0;
    // Destroying the ad in the first report does not hold back the second, so what onCompleted
    // captures has to outlive the ad; completed is a local of the test for that reason.
    shown->onRewardValidated = [&] { shown.reset(); };
    shown->onCompleted = [&] { ++completed; };
    shown->load();
    tw.frame();
    ASSERT_TRUE(shown->show());
    tw.frames(3);
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(completed, 1) << "the second report was already on its way";
    EXPECT_EQ(overlay(), nullptr);
}

TEST_F(Ads, MisuseIsAnExceptionNotACrash) {
    EXPECT_THROW(InterstitialAd(""), std::invalid_argument);
    EXPECT_THROW(BannerAd(""), std::invalid_argument);
    // This ad was not registered to an owner, which load() answers with a logic_error.
    InterstitialAd unregistered("fills-fast");
    EXPECT_THROW(unregistered.load(), std::logic_error);
    // An ad whose owner is gone stays quiet.
    auto ad = make<InterstitialAd>("fills-fast");
    tw->destroy(owner);
    tw.frame();
    // The ad was registered while its owner lived, so load() does not throw here; it just brings
    // no event.
    ad->load();
    tw.frames(5);
    EXPECT_TRUE(events.empty());
}

TEST_F(Ads, ABannerGoesUpOnceLoadedAndComesDownOnHide) {
    sim.configure("banner", {true, 0.5f, "", 0, RewardReport::None});
    BannerAd banner("banner");
    banner.registerForImpressions(owner);
    banner.show();
    tw.frames(3);
    EXPECT_FALSE(banner.isShowing());
    // Calling show() before the banner is loaded starts the load and remembers the wish: wanted,
    // but not yet showing at 0.3 of 0.5 s.
    EXPECT_TRUE(banner.isWanted());
    tw.frames(3);
    ASSERT_TRUE(banner.isShowing());
    EXPECT_EQ(banner.strip()->scene(), &tw->keptScene());
    banner.hide();
    tw.frame();
    EXPECT_FALSE(banner.isShowing());
    EXPECT_EQ(tw->find("AdBanner"), nullptr);
    banner.show();
    EXPECT_TRUE(banner.isShowing()) << "a loaded banner goes straight back up";
    // Hiding takes the strip down but keeps the loaded ad, so showing again needs no second load.
    EXPECT_EQ(sim.loadsStarted("banner"), 1);

    sim.configure("no-banner", {false, 0.0f, "No fill", 0, RewardReport::None});
    BannerAd none("no-banner");
    none.registerForImpressions(owner);
    std::string error;
    none.onError = [&](const std::string& e) { error = e; };
    none.show();
    tw.frame();
    EXPECT_FALSE(none.isShowing());
    EXPECT_EQ(error, "No fill");
}

TEST(AdSimulatorSetups, ReadFromADocumentAllOrNothing) {
    test::TestWorld tw;
    AdSimulator& sim = AdSimulator::of(tw.world());
    std::string error;
    ASSERT_TRUE(sim.loadSetups(nlohmann::json::parse(R"({
        "default": {"loadSeconds": 2},
        "placements": {"a": {"fills": false, "error": "Timeout"},
                       "b": {"videoSeconds": 3, "reward": "completed"}}})"),
                               error))
        << error;
    EXPECT_FALSE(sim.setupFor("a").fills);
    EXPECT_EQ(sim.setupFor("a").error, "Timeout");
    EXPECT_FLOAT_EQ(sim.setupFor("a").loadSeconds, 2.0f) << "left out: the default's";
    EXPECT_EQ(sim.setupFor("b").reward, RewardReport::Completed);
    EXPECT_FLOAT_EQ(sim.setupFor("zzz").loadSeconds, 2.0f);

    // In order: a root that is not an object, an unknown top-level key, a negative time, an
    // unknown reward word, an unknown placement key and a value of the wrong type.
    const char* bad[] = {
        R"([])",
        R"({"placements": {"a": {"fills": true}}, "extra": {}})",
        R"({"placements": {"a": {"loadSeconds": -1}}})",
        R"({"placements": {"a": {"reward": "twice"}}})",
        R"({"placements": {"a": {"colour": "red"}}})",
        R"({"default": {"fills": "yes"}})",
    };
    for (const char* doc : bad) {
        // Emptied first, so that text found afterwards must come from this document.
        error.clear();
        EXPECT_FALSE(sim.loadSetups(nlohmann::json::parse(doc), error)) << doc;
        EXPECT_FALSE(error.empty());
        // The second document sets fills to true for "a" before its unknown key is refused. That
        // fills stays false shows that no part of a refused document is applied.
        EXPECT_FALSE(sim.setupFor("a").fills) << "unchanged after " << doc;
        EXPECT_FLOAT_EQ(sim.setupFor("zzz").loadSeconds, 2.0f);
    }
}

}  // namespace
