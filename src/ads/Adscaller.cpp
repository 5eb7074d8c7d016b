/*
 * Turns the screens' placement calls into numbered interstitial requests on the ad manager, and
 * answers the manager when it in turn asks for an "admob" ad. A placement call goes to
 * show_AD_Inster_NOW, which may come back here through one of the showOrRequest methods. Each of
 * those shows a loaded ad or starts a load and returns false, so the manager moves on to its next
 * network. A closed ad is replaced by a fresh load, which keeps its slot ready for the next
 * request.
 */
#include "ads/Adscaller.h"

#include <exception>

#include "ads/AdIDs.h"
#include "ads/MainAdsManagerController.h"
#include "ads/SmartBannerHandler.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/packages/ads/InterstitialAd.h"
#include "platform/packages/ads/RewardedVideoAd.h"

SB_REFLECT(Adscaller, sb::Behaviour) {
    r.staticField("instance", &Adscaller::instance)
        .describe("The run's Adscaller (the \"admob\" handler and placement entry points)");
    r.field("pausecount", &Adscaller::pausecount)
        .describe(
            "Position in the pause placement's rotation through orders 0, 1, 2 (kept for the run)");
    // setLoaded has an empty body, so a write to either of these two properties changes nothing.
    r.property("interstitialLoaded", &Adscaller::interstitialLoaded, &Adscaller::setLoaded)
        .describe("The \"admob\" interstitial is loaded; read only");
    r.property("videoLoaded", &Adscaller::videoLoaded, &Adscaller::setLoaded)
        .describe("The \"admob\" rewarded video is loaded; read only");
    r.op("on_pause_AD", &Adscaller::on_pause_AD)
        .describe(
            "The pause placement: requests an interstitial of the next order in its rotation");
    r.op("on_fail_sucess_commercial_AD", &Adscaller::on_fail_sucess_commercial_AD)
        .describe("The success and failure placement: requests an interstitial");
    r.op("on_levelselection", &Adscaller::on_levelselection)
        .describe("The level-selection and main-menu placement: requests an interstitial");
    r.op("on_exit_AD", &Adscaller::on_exit_AD)
        .describe("The exit prompt's placement: requests an interstitial");
    r.op("show_smartbanner", &Adscaller::show_smartbanner).describe("Puts the banner up");
    r.op("hide_smartbanner", &Adscaller::hide_smartbanner).describe("Takes the banner down");
}

namespace {
MainAdsManagerController* manager() {
    return MainAdsManagerController::instance.get();
}
}  // namespace

Adscaller::Adscaller() = default;
Adscaller::~Adscaller() {
    // Done in the destructor body, before the members go: the installed pointer refers to
    // placements_, which is a member of this object.
    InterstitialPlacements::uninstall(&placements_);
}

void Adscaller::onCreate() {
    // The first one created stays the instance; a later one returns here and installs no
    // placements.
    if (instance) return;
    instance.reset(this);
    // The dialog panels' pause and end-of-level placements come here.
    InterstitialPlacements::install(&placements_);
}

void Adscaller::onDestroy() {
    InterstitialPlacements::uninstall(&placements_);
    // Only the registered object clears the reference, so destroying a second one leaves the first
    // in place.
    if (instance.get() == this) instance.reset();
}

// The counter moves on with each request, whether or not an ad appeared, since show_AD_Inster_NOW
// reports nothing back. Starting from 0, four calls request orders 0, 1, 2 and 0. When the switch,
// the platform or a lacking manager stops the call, the rotation stays where it was.
void Adscaller::on_pause_AD() {
    if (AdIDs::checkFull_Pause || !MainAdsManagerController::adsActive()) return;
    MainAdsManagerController* m = manager();
    if (!m) return;
    switch (pausecount) {
        case 0:
            m->show_AD_Inster_NOW(0);
            pausecount = 1;
            break;
        case 1:
            m->show_AD_Inster_NOW(1);
            pausecount = 2;
            break;
        case 2:
            m->show_AD_Inster_NOW(2);
            pausecount = 0;
            break;
        // pausecount is public and can be set from outside; with a value other than 0, 1 or 2
        // nothing is requested and the counter stays as it is.
        default:
            break;
    }
}

// Uses the fixed order 1 and leaves the pause rotation alone.
void Adscaller::on_fail_sucess_commercial_AD() {
    if (AdIDs::checkFull_SuccessFail || !MainAdsManagerController::adsActive()) return;
    if (MainAdsManagerController* m = manager()) m->show_AD_Inster_NOW(1);
}

void Adscaller::on_levelselection() {
    if (AdIDs::checkFull_LevelMain || !MainAdsManagerController::adsActive()) return;
    if (MainAdsManagerController* m = manager()) m->show_AD_Inster_NOW(0);
}

void Adscaller::on_exit_AD() {
    if (AdIDs::checkFull_Exit || !MainAdsManagerController::adsActive()) return;
    if (MainAdsManagerController* m = manager()) m->show_AD_Inster_NOW(2);
}

void Adscaller::show_smartbanner() {
    if (!MainAdsManagerController::adsActive()) return;
    SmartBannerHandler* b = SmartBannerHandler::instance.get();
    // Several screens ask for the banner as they open, so one that is already on is not requested
    // again.
    if (b && !b->isBannerOn()) b->RequestBanner();
}

void Adscaller::hide_smartbanner() {
    if (SmartBannerHandler* b = SmartBannerHandler::instance.get()) b->HideBanner();
}

bool Adscaller::interstitialLoaded() const {
    return interstitial_ && interstitial_->isLoaded();
}

bool Adscaller::videoLoaded() const {
    return video_ && video_->isLoaded();
}

// With nothing loaded, the first call starts a load and returns false; a call made once that load
// has finished shows the ad. The result is that of show(), so a showing that reports failure also
// sends the manager on to the next network.
bool Adscaller::showOrRequestInterstitial() {
    if (interstitial_ && interstitial_->isLoaded()) return interstitial_->show();
    requestInterstitial();
    return false;
}

bool Adscaller::showOrRequestVideo() {
    if (video_ && video_->isLoaded()) return video_->show();
    requestVideo(video_, AdIDs::Admob_VideoId, "rewarded video");
    return false;
}

// Serves the "adbrwinster" key for both interstitial and video requests, so the two kinds of
// request share this one slot.
bool Adscaller::showOrRequestRewardedInterstitial() {
    if (rewardedInterstitial_ && rewardedInterstitial_->isLoaded())
        return rewardedInterstitial_->show();
    requestVideo(rewardedInterstitial_, AdIDs::Admob_RewardedInterId, "rewarded interstitial");
    return false;
}

void Adscaller::requestInterstitial() {
    // A load still under way answers soon enough; asking again would only restart it.
    if (interstitial_ && interstitial_->state() == sb::FullScreenAd::State::Loading) return;
    // Emptied before the attempt: if creating or loading the new ad throws, the slot stays empty
    // and the next request starts afresh.
    interstitial_.reset();
    try {
        auto ad = std::make_unique<sb::InterstitialAd>(AdIDs::Admob_InterId);
        ad->registerForImpressions(object());
        ad->onError = [](const std::string& e) {
            sb::log("admob interstitial failed to load: " + e);
        };
        ad->onClosed = [this] {
            // Preload the next one; this object is done.
            interstitial_.reset();
            requestInterstitial();
        };
        ad->load();
        // Stored only after load() has returned; if load() throws, the local pointer frees the ad.
        interstitial_ = std::move(ad);
    } catch (const std::exception& e) {
        sb::log("admob interstitial: " + std::string(e.what()));
    }
}

// Does for a rewarded ad what requestInterstitial does for its own, with the slot passed in so
// that video_ and rewardedInterstitial_ share the code. The slot has to be a member of this
// object, because the close handler keeps its address long after this call returns.
void Adscaller::requestVideo(std::unique_ptr<sb::RewardedVideoAd>& slot, const std::string& id,
                             const char* what) {
    if (slot && slot->state() == sb::FullScreenAd::State::Loading) return;
    slot.reset();
    try {
        auto ad = std::make_unique<sb::RewardedVideoAd>(id);
        ad->registerForImpressions(object());
        const std::string name = what;
        ad->onError = [name](const std::string& e) {
            sb::log("admob " + name + " failed to load: " + e);
        };
        auto earned = [] {
            if (MainAdsManagerController* m = manager()) m->give_Reward();
        };
        ad->onRewardValidated = earned;
        ad->onCompleted = earned;
        std::unique_ptr<sb::RewardedVideoAd>* where = &slot;
        ad->onClosed = [this, where, id, what] {
            where->reset();
            requestVideo(*where, id, what);
        };
        ad->load();
        slot = std::move(ad);
    } catch (const std::exception& e) {
        sb::log("admob " + std::string(what) + ": " + e.what());
    }
}
