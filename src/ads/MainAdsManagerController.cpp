/*
 * Decides which network serves an ad request and pays out rewards. A request walks the configured
 * list of network keys for its order and asks each in turn through askInterstitial or askVideo,
 * stopping at the first that returns true. Networks with nothing ready usually start a load as
 * they decline, so a later request may succeed. Rewards come back the other way: the network
 * handlers call give_Reward, which runs the videocomplete listeners.
 */
#include "ads/MainAdsManagerController.h"

#include "ads/AdIDs.h"
#include "ads/Adscaller.h"
#include "ads/FBEventHandler.h"
#include "ads/NetcEventHandler.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

SB_REFLECT(MainAdsManagerController, sb::Behaviour) {
    r.staticField("instance", &MainAdsManagerController::instance).describe("The run's ad manager");
    r.classWide("videocomplete", &MainAdsManagerController::videocomplete);
    r.field("lastAdOrder", &MainAdsManagerController::lastAdOrder)
        .describe("The last interstitial request's order (-1 before any); read only");
    r.field("lastShownBy", &MainAdsManagerController::lastShownBy)
        .describe(
            "Key of the network that showed the last request's ad (\"\" when none did); read only");
    r.property("videocomplete", &MainAdsManagerController::videocompleteCount,
               &MainAdsManagerController::setVideocompleteCount)
        .describe("Listeners of a finished rewarded video; read only");
    r.op("show_AD_Inster_NOW", &MainAdsManagerController::show_AD_Inster_NOW)
        .describe(
            "Requests an interstitial of order N: the order's networks in turn until one shows");
    r.op("show_AD_Video", &MainAdsManagerController::show_AD_Video)
        .describe("Requests a rewarded video from the networks in turn");
    r.op("give_Reward", &MainAdsManagerController::give_Reward)
        .describe("Pays a finished rewarded video to its listeners");
    r.op("removeall_rewardevent", &MainAdsManagerController::removeall_rewardevent)
        .describe("Removes every listener of a finished rewarded video");
}

// The common gate for ads: both request methods here return at once on other platforms, and the
// network handlers ask it too.
bool MainAdsManagerController::adsActive() {
    return sb::Input::platform() == sb::Platform::Android;
}

void MainAdsManagerController::onCreate() {
    if (!instance) instance.reset(this);
}

void MainAdsManagerController::onDestroy() {
    if (instance.get() == this) instance.reset();
}

// If an order lists "admob" then "fb" and neither has an ad ready, both are asked to load and the
// house ad is tried last. If "fb" is ready, it shows, lastShownBy becomes "fb" and the walk stops.
void MainAdsManagerController::show_AD_Inster_NOW(int AdOrder) {
    if (!adsActive()) return;
    lastAdOrder = AdOrder;
    lastShownBy.clear();
    // The configured lists are finite, so the walk ends at the first missing position.
    for (int position = 0;; ++position) {
        const std::string key = AdIDs::orderName(AdOrder, position);
        // A missing position marks the end of the list, so an entry placed after a gap is not
        // reached.
        if (key == AdIDs::kNull) break;
        if (askInterstitial(key)) {
            lastShownBy = key;
            return;
        }
    }
    // Reached only when no listed network showed an ad; lastShownBy stays empty if the house ad is
    // not available either.
    if (showHouseAd()) lastShownBy = "myinster";
}

// Walks the video order's list in the same way but has no house ad to fall back on. lastAdOrder
// keeps the last interstitial's order, while lastShownBy is shared by both kinds of request.
void MainAdsManagerController::show_AD_Video() {
    if (!adsActive()) return;
    lastShownBy.clear();
    for (int position = 0;; ++position) {
        const std::string key = AdIDs::orderName(kVideoOrder, position);
        if (key == AdIDs::kNull) break;
        if (askVideo(key)) {
            lastShownBy = key;
            return;
        }
    }
}

// True means an ad was shown and ends the walk; false passes the request to the next key. A
// handler that does not exist counts as a refusal.
bool MainAdsManagerController::askInterstitial(const std::string& key) {
    if (key == "admob") {
        Adscaller* a = Adscaller::instance.get();
        return a && a->showOrRequestInterstitial();
    }
    if (key == "fb") {
        FBEventHandler* fb = FBEventHandler::instance.get();
        if (!fb) return false;
        if (fb->is_Available_Interest) {
            fb->ShowInterstitial();
            return true;
        }
        // Nothing is ready, so this request is declined, but the load it starts can serve a later
        // one.
        fb->LoadInterstitial();
        return false;
    }
    if (key == NetcEventHandler::kKey) {
        NetcEventHandler* n = NetcEventHandler::instance.get();
        return n && n->showOrRequestInterstitial();
    }
    if (key == "myinster") return showHouseAd();
    if (key == "adbrwinster") {
        Adscaller* a = Adscaller::instance.get();
        return a && a->showOrRequestRewardedInterstitial();
    }
    return false;  // "applovin", "irns" and anything else
}

// Same contract as askInterstitial. "myinster" is not handled here, so in a video list that key is
// passed over.
bool MainAdsManagerController::askVideo(const std::string& key) {
    if (key == "admob") {
        Adscaller* a = Adscaller::instance.get();
        return a && a->showOrRequestVideo();
    }
    if (key == "fb") {
        FBEventHandler* fb = FBEventHandler::instance.get();
        if (!fb) return false;
        if (fb->is_Available_RewardVideo) {
            fb->ShowRewardedVideo();
            return true;
        }
        fb->LoadRewardedVideo();
        return false;
    }
    if (key == NetcEventHandler::kKey) {
        NetcEventHandler* n = NetcEventHandler::instance.get();
        return n && n->showOrRequestVideo();
    }
    if (key == "adbrwinster") {
        Adscaller* a = Adscaller::instance.get();
        return a && a->showOrRequestRewardedInterstitial();
    }
    return false;
}

bool MainAdsManagerController::houseAdOnScreen() const {
    // Covers the time between the request and the end of loading, when the scene may not be listed
    // yet. Once loading is done the scene list alone decides, so unloading the scene allows a new
    // house ad.
    if (houseLoad_ && !houseLoad_->isDone()) return true;
    for (sb::Scene* s : world().scenes()) {
        if (s->name() == kHouseAdScene) return true;
    }
    return false;
}

bool MainAdsManagerController::showHouseAd() {
    // Until the configuration has been parsed, the house ad is refused.
    if (!AdIDs::is_ParsingDone || !AdIDs::houseAdEnabled()) return false;
    if (Adscaller* a = Adscaller::instance.get()) a->hide_smartbanner();
    // One house ad at a time: a second request while it is up counts as shown.
    if (houseAdOnScreen()) return true;
    // Loaded additively, so the current scene stays underneath. The handle is kept because
    // houseAdOnScreen needs it to recognise a load still under way.
    houseLoad_ =
        sb::SceneManager::of(world()).loadSceneAsync(kHouseAdScene, sb::LoadMode::Additive);
    // A load that has already failed counts as not shown; one still running counts as shown.
    return houseLoad_ && !houseLoad_->failed();
}

void MainAdsManagerController::give_Reward() {
    sb::log("Manager Controller Give Reward.");
    // A copy: a listener may remove itself (and every other) while the event runs.
    auto listeners = videocomplete.listeners;
    // Because the loop runs over the copy, a listener removed by an earlier one is still called
    // this time. Empty entries are skipped, and the others receive null for both arguments.
    for (auto& l : listeners) {
        if (l) l(nullptr, nullptr);
    }
}

void MainAdsManagerController::removeall_rewardevent() {
    videocomplete.removeAll();
}
