/*
 * Keeps one interstitial and one rewarded video for the "fb" network and follows them through
 * loading, showing and closing. The ad objects' callbacks drive the state: they set the two
 * availability flags, which the ad manager reads to choose between showing and loading. The two ID
 * flags pick which interstitial placement the next load uses. Closing an ad disposes it and loads
 * its successor, so after the first load each kind renews itself.
 */
#include "ads/FBEventHandler.h"

#include <exception>

#include "ads/AdIDs.h"
#include "ads/MainAdsManagerController.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/packages/ads/InterstitialAd.h"
#include "platform/packages/ads/RewardedVideoAd.h"

SB_REFLECT(FBEventHandler, sb::Behaviour) {
    r.staticField("instance", &FBEventHandler::instance)
        .describe("The run's \"fb\" network handler");
    // setId has an empty body, so writing either of these two properties changes nothing.
    r.property("interstitialAd", &FBEventHandler::interstitialId, &FBEventHandler::setId)
        .describe("Placement ID of the current interstitial (\"\" when none); read only");
    r.property("rewardedVideoAd", &FBEventHandler::rewardedVideoId, &FBEventHandler::setId)
        .describe("Placement ID of the current rewarded video (\"\" when none); read only");
    r.field("is_Available_Interest", &FBEventHandler::is_Available_Interest)
        .describe("An interstitial is loaded and can be shown");
    r.field("is_Available_RewardVideo", &FBEventHandler::is_Available_RewardVideo)
        .describe("A rewarded video is loaded and can be shown");
    r.field("firstIDcheck", &FBEventHandler::firstIDcheck)
        .describe("The first placement ID failed: the next load tries the second");
    r.field("secondIDcheck", &FBEventHandler::secondIDcheck)
        .describe("The second placement ID failed: the next load tries the third");
    r.op("LoadInterstitial", &FBEventHandler::LoadInterstitial)
        .describe("Loads an interstitial from the placement ID in turn");
    r.op("ShowInterstitial", &FBEventHandler::ShowInterstitial)
        .describe("Shows the loaded interstitial, if any");
    r.op("LoadRewardedVideo", &FBEventHandler::LoadRewardedVideo)
        .describe("Loads a rewarded video");
    r.op("ShowRewardedVideo", &FBEventHandler::ShowRewardedVideo)
        .describe("Shows the loaded rewarded video, or loads one");
}

FBEventHandler::FBEventHandler() = default;
FBEventHandler::~FBEventHandler() = default;

void FBEventHandler::onCreate() {
    // The first handler created stays the instance; onDestroy clears the reference only if it
    // still points to the object being destroyed.
    if (!instance) instance.reset(this);
    world().keepAcrossLoads(object());
}

void FBEventHandler::onStart() {
    // Both flags are cleared before the load, so that a load finishing later is what sets them.
    is_Available_Interest = false;
    is_Available_RewardVideo = false;
    // Only the interstitial is fetched ahead of time; a rewarded video waits for the ad manager's
    // first request.
    if (MainAdsManagerController::adsActive()) LoadInterstitial();
}

void FBEventHandler::onDestroy() {
    disposeAll();
    sb::log("InterstitialAdTest was destroyed!");
    if (instance.get() == this) instance.reset();
}

// Each ad is told to dispose itself while the object still exists, and only then is the pointer
// released. Afterwards both pointers are null, which the close handlers check before they load
// again.
void FBEventHandler::disposeAll() {
    if (interstitialAd) interstitialAd->dispose();
    if (rewardedVideoAd) rewardedVideoAd->dispose();
    interstitialAd.reset();
    rewardedVideoAd.reset();
}

std::string FBEventHandler::interstitialId() const {
    return interstitialAd ? interstitialAd->placementId() : std::string();
}

std::string FBEventHandler::rewardedVideoId() const {
    return rewardedVideoAd ? rewardedVideoAd->placementId() : std::string();
}

void FBEventHandler::LoadInterstitial() {
    // The SDK throws for an unusable placement ID (one the configuration left out); that must
    // cost an ad, never the game.
    try {
        if (interstitialAd) interstitialAd->dispose();
        interstitialAd.reset();
        // With both flags false this is the first ID, with only firstIDcheck set the second, and
        // with both set the third. secondIDcheck has no effect while firstIDcheck is false.
        const std::string& id = !firstIDcheck    ? AdIDs::FB_InterId
                                : !secondIDcheck ? AdIDs::FB_2InterId
                                                 : AdIDs::FB_3InterId;
        auto ad = std::make_unique<sb::InterstitialAd>(id);
        ad->registerForImpressions(object());
        ad->onLoaded = [this] {
            sb::log("Interstitial ad fb loaded.");
            is_Available_Interest = true;
            // Clearing both flags sends the next load back to the first ID, even if this ad came
            // from the second or third.
            firstIDcheck = false;
            secondIDcheck = false;
        };
        ad->onError = [this](const std::string& error) { interstitialFailed(error); };
        ad->onImpression = [] { sb::log("Interstitial ad fb logged impression."); };
        ad->onClicked = [] { sb::log("Interstitial ad fb clicked."); };
        ad->onClosed = [this] { interstitialClosed(); };
        // Stored before load(), so a callback that arrives during the load already finds the
        // member set. If load() throws, the object stays here and the next LoadInterstitial
        // disposes it.
        interstitialAd = std::move(ad);
        interstitialAd->load();
    } catch (const std::exception& e) {
        sb::log("ex-" + std::string(e.what()));
    }
}

// Moves to the next placement ID and loads at once. From a fresh start, the first failure sets
// firstIDcheck and tries the second ID, the next sets secondIDcheck and tries the third, and
// another matches neither branch, which ends the chain. Only this path advances the flags; an
// exception in LoadInterstitial is logged and leaves them as they were.
void FBEventHandler::interstitialFailed(const std::string& error) {
    sb::log("Interstitial ad fb failed to load with error: " + error);
    is_Available_Interest = false;
    if (!firstIDcheck) {
        firstIDcheck = true;
        LoadInterstitial();
    } else if (!secondIDcheck) {
        secondIDcheck = true;
        LoadInterstitial();
    }
    // Three failures in a row: rest until the ad manager asks again (on the third ID).
}

// Does nothing unless a load has succeeded since the last showing. The flag is dropped here and
// not at closing, so one loaded interstitial is offered to the ad manager once.
void FBEventHandler::ShowInterstitial() {
    if (!is_Available_Interest || !interstitialAd) return;
    interstitialAd->show();
    is_Available_Interest = false;
}

void FBEventHandler::interstitialClosed() {
    sb::log("Interstitial ad did close.");
    // After disposeAll there is no ad, so a late close event does not start a new load.
    if (interstitialAd) {
        interstitialAd->dispose();
        LoadInterstitial();
    }
}

// Works with a single placement ID and has no retry chain: a failed load only clears the flag, and
// another attempt waits until the video is requested again.
void FBEventHandler::LoadRewardedVideo() {
    try {
        if (rewardedVideoAd) rewardedVideoAd->dispose();
        rewardedVideoAd.reset();
        auto ad = std::make_unique<sb::RewardedVideoAd>(AdIDs::FB_VideoId);
        ad->registerForImpressions(object());
        ad->onLoaded = [this] {
            sb::log("RewardedVideo ad loaded.");
            is_Available_RewardVideo = true;
        };
        ad->onError = [this](const std::string& error) {
            sb::log("RewardedVideo ad failed to load with error: " + error);
            is_Available_RewardVideo = false;
        };
        ad->onImpression = [] { sb::log("RewardedVideo ad logged impression."); };
        ad->onClicked = [] { sb::log("RewardedVideo ad clicked."); };
        ad->onRewardValidated = [] {
            sb::log("Rewarded video ad validated by server");
            // The manager is looked up when the event fires, because it may have gone since the
            // video was loaded.
            if (MainAdsManagerController* m = MainAdsManagerController::instance.get())
                m->give_Reward();
        };
        ad->onCompleted = [] {
            sb::log("Rewarded video ad Completed by server");
            if (MainAdsManagerController* m = MainAdsManagerController::instance.get())
                m->give_Reward();
        };
        ad->onClosed = [this] { rewardedVideoClosed(); };
        rewardedVideoAd = std::move(ad);
        rewardedVideoAd->load();
    } catch (const std::exception& e) {
        sb::log("ex-" + std::string(e.what()));
    }
}

void FBEventHandler::ShowRewardedVideo() {
    // Stays available until the video is closed.
    if (is_Available_RewardVideo && rewardedVideoAd) rewardedVideoAd->show();
}

void FBEventHandler::rewardedVideoClosed() {
    sb::log("Rewarded video ad did close.");
    if (rewardedVideoAd) {
        rewardedVideoAd->dispose();
        // Cleared here because ShowRewardedVideo leaves it set. It has to come before the reload,
        // or it could wipe out the true that the new ad's onLoaded sets.
        is_Available_RewardVideo = false;
        LoadRewardedVideo();
    }
}
