#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sb {
class BannerAd;
}

// The banner handler: a banner strip from each network in `bannerNetworks` ("admob", "fb",
// "netc") that has a banner placement ID. The frame-rate banding narrows the list.
class SmartBannerHandler : public sb::Behaviour {
  public:
    static inline sb::Ref<SmartBannerHandler> instance;

    std::vector<std::string> bannerNetworks{"admob"};

    SmartBannerHandler();
    ~SmartBannerHandler() override;

    void onCreate() override;
    void onDestroy() override;

    // Puts up the banners of the listed networks (each once loaded).
    void RequestBanner();
    void HideBanner();
    // A banner is up, or asked for and loading.
    bool isBannerOn() const;
    bool bannerOn() const { return isBannerOn(); }
    void setBannerOn(bool) {}
    // Only these networks' banners stay on; the others come down.
    void keepOnly(const std::vector<std::string>& networks);
    // The banner of one network, if it was made (tests, automation).
    sb::BannerAd* banner(const std::string& network) const;

  private:
    static std::string placementFor(const std::string& network);
    std::map<std::string, std::unique_ptr<sb::BannerAd>> banners_;
};
