#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sb {
class InterstitialAd;
class RewardedVideoAd;
}  // namespace sb

// The third network's handler (key "netc"). It keeps one interstitial and one rewarded video
// loaded: both are requested when it first runs on Android, again after each closing, and
// again when asked for while nothing is loaded or loading. A video watched to the end pays
// through the ad manager.
class NetcEventHandler : public sb::Behaviour {
  public:
    static constexpr const char* kKey = "netc";
    static inline sb::Ref<NetcEventHandler> instance;

    bool interstitialAvailable() const;
    bool videoAvailable() const;
    void setAvailable(bool) {}

    NetcEventHandler();
    ~NetcEventHandler() override;

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

    // Shows what is available (true), or asks for one for next time (false).
    bool showOrRequestInterstitial();
    bool showOrRequestVideo();
    void LoadInterstitial();
    void LoadRewardedVideo();

  private:
    std::unique_ptr<sb::InterstitialAd> interstitial_;
    std::unique_ptr<sb::RewardedVideoAd> video_;
};
