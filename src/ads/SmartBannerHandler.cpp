/*
 * Keeps one banner object per network name and reuses it: RequestBanner creates and shows, while
 * HideBanner and keepOnly hide without removing, so showing again needs no new object. Whether a
 * banner is on is asked of the banners themselves, not stored in a flag. RequestBanner has to run
 * after AdIDs is filled, since a new banner is not made for an empty ID.
 */
#include "ads/SmartBannerHandler.h"

#include <algorithm>
#include <exception>

#include "ads/AdIDs.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/packages/ads/BannerAd.h"

SB_REFLECT(SmartBannerHandler, sb::Behaviour) {
    r.staticField("instance", &SmartBannerHandler::instance).describe("The run's banner handler");
    r.field("bannerNetworks", &SmartBannerHandler::bannerNetworks)
        .describe(
            "The networks whose banners show (\"admob\", \"fb\", \"netc\"), narrowed by the "
            "frame-rate band");
    r.property("bannerOn", &SmartBannerHandler::bannerOn, &SmartBannerHandler::setBannerOn)
        .describe("A banner is up; read only");
    r.op("RequestBanner", &SmartBannerHandler::RequestBanner)
        .describe("Puts up the banners of the listed networks (each once loaded)");
    r.op("HideBanner", &SmartBannerHandler::HideBanner).describe("Takes the banners down");
}

SmartBannerHandler::SmartBannerHandler() = default;
SmartBannerHandler::~SmartBannerHandler() = default;

void SmartBannerHandler::onCreate() {
    if (!instance) instance.reset(this);
}

void SmartBannerHandler::onDestroy() {
    banners_.clear();
    if (instance.get() == this) instance.reset();
}

// An unknown network name gives an empty ID, which RequestBanner treats like a network that is not
// configured.
std::string SmartBannerHandler::placementFor(const std::string& network) {
    if (network == "admob") return AdIDs::Admob_BannerId;
    if (network == "fb") return AdIDs::FB_BannerId;
    if (network == "netc") return AdIDs::Netc_BannerId;
    return {};
}

void SmartBannerHandler::RequestBanner() {
    for (const std::string& network : bannerNetworks) {
        // This adds an empty slot for a network seen for the first time, and it stays empty
        // without an ID; hence the null checks in the other loops.
        auto& slot = banners_[network];
        const std::string id = placementFor(network);
        if (slot && slot->placementId() != id) slot.reset();  // the configuration changed
        if (!slot) {
            if (id.empty()) continue;
            try {
                slot = std::make_unique<sb::BannerAd>(id);
                slot->registerForImpressions(object());
                // The name is captured by copy because the callback can run after this loop has
                // ended.
                slot->onError = [network](const std::string& e) {
                    sb::log(network + " banner failed to load: " + e);
                };
            } catch (const std::exception& e) {
                sb::log(network + " banner: " + e.what());
                continue;
            }
        }
        slot->show();
    }
}

void SmartBannerHandler::HideBanner() {
    for (auto& [network, banner] : banners_) {
        if (banner) banner->hide();
    }
}

bool SmartBannerHandler::isBannerOn() const {
    return std::any_of(banners_.begin(), banners_.end(),
                       [](const auto& b) { return b.second && b.second->isWanted(); });
}

void SmartBannerHandler::keepOnly(const std::vector<std::string>& networks) {
    // Networks new to the list do not appear yet; their banners wait for the next RequestBanner.
    bannerNetworks = networks;
    for (auto& [network, banner] : banners_) {
        if (banner && std::find(networks.begin(), networks.end(), network) == networks.end())
            banner->hide();
    }
}

// Uses find so that a lookup adds no slot. The handler keeps ownership of the returned banner.
sb::BannerAd* SmartBannerHandler::banner(const std::string& network) const {
    auto it = banners_.find(network);
    return it == banners_.end() ? nullptr : it->second.get();
}
