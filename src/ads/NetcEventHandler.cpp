/*
 * Holds at most one interstitial and one rewarded video, each in its own slot. Starting, closing
 * an ad and a show request that finds nothing ready all lead to the same two load methods, which
 * replace the slot's ad. A show request never waits for a load: it returns false at once, so the
 * ad manager can ask another network.
 */
#include "ads/NetcEventHandler.h"

#include <exception>

#include "ads/AdIDs.h"
#include "ads/MainAdsManagerController.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/packages/ads/InterstitialAd.h"
#include "platform/packages/ads/RewardedVideoAd.h"

SB_REFLECT(NetcEventHandler, sb::Behaviour) {
    r.staticField("instance", &NetcEventHandler::instance)
        .describe("The run's \"netc\" network handler");
    r.property("interstitialAvailable", &NetcEventHandler::interstitialAvailable,
               &NetcEventHandler::setAvailable)
        .describe("A \"netc\" interstitial is loaded; read only");
    r.property("videoAvailable", &NetcEventHandler::videoAvailable, &NetcEventHandler::setAvailable)
        .describe("A \"netc\" rewarded video is loaded; read only");
    r.op("LoadInterstitial", &NetcEventHandler::LoadInterstitial)
        .describe("Loads an interstitial unless one is loaded or loading");
    r.op("LoadRewardedVideo", &NetcEventHandler::LoadRewardedVideo)
        .describe("Loads a rewarded video unless one is loaded or loading");
}

namespace {
// An empty slot counts as not loading, so a request that finds one starts a load.
bool loading(const sb::FullScreenAd* ad) {
    return ad && ad->state() == sb::FullScreenAd::State::Loading;
}
}  // namespace

NetcEventHandler::NetcEventHandler() = default;
NetcEventHandler::~NetcEventHandler() = default;

void NetcEventHandler::onCreate() {
    // The first handler keeps the role; onDestroy clears the reference only for the handler it
    // names.
    if (!instance) instance.reset(this);
}

void NetcEventHandler::onStart() {
    if (!MainAdsManagerController::adsActive()) return;
    LoadInterstitial();
    LoadRewardedVideo();
}

void NetcEventHandler::onDestroy() {
    interstitial_.reset();
    video_.reset();
    if (instance.get() == this) instance.reset();
}

bool NetcEventHandler::interstitialAvailable() const {
    return interstitial_ && interstitial_->isLoaded();
}

bool NetcEventHandler::videoAvailable() const {
    return video_ && video_->isLoaded();
}

bool NetcEventHandler::showOrRequestInterstitial() {
    // The result of show() is passed on, so a loaded ad that does not show gives false and starts
    // no load here.
    if (interstitialAvailable()) return interstitial_->show();
    // Loading again while a load is under way would drop that ad and start over.
    if (!loading(interstitial_.get())) LoadInterstitial();
    return false;
}

bool NetcEventHandler::showOrRequestVideo() {
    if (videoAvailable()) return video_->show();
    if (!loading(video_.get())) LoadRewardedVideo();
    return false;
}

void NetcEventHandler::LoadInterstitial() {
    // The slot is filled only after load() returns, so an exception leaves it empty and the next
    // request tries again.
    interstitial_.reset();
    try {
        auto ad = std::make_unique<sb::InterstitialAd>(AdIDs::Netc_InterId);
        ad->registerForImpressions(object());
        ad->onError = [](const std::string& e) {
            sb::log("netc interstitial failed to load: " + e);
        };
        ad->onClosed = [this] { LoadInterstitial(); };
        ad->load();
        interstitial_ = std::move(ad);
    } catch (const std::exception& e) {
        sb::log("netc interstitial: " + std::string(e.what()));
    }
}

void NetcEventHandler::LoadRewardedVideo() {
    video_.reset();
    try {
        auto ad = std::make_unique<sb::RewardedVideoAd>(AdIDs::Netc_VideoId);
        ad->registerForImpressions(object());
        ad->onError = [](const std::string& e) { sb::log("netc video failed to load: " + e); };
        // A finished video is the completion report.
        auto finished = [] {
            // The manager is looked up when the video completes, not when it loads; if none exists
            // by then, no reward is given.
            if (MainAdsManagerController* m = MainAdsManagerController::instance.get())
                m->give_Reward();
        };
        ad->onCompleted = finished;
        ad->onClosed = [this] { LoadRewardedVideo(); };
        ad->load();
        video_ = std::move(ad);
    } catch (const std::exception& e) {
        sb::log("netc video: " + std::string(e.what()));
    }
}
