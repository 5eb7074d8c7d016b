#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sb {
class InterstitialAd;
class RewardedVideoAd;
}  // namespace sb

// The "fb" network's handler. Interstitials are preloaded and, when a load fails, retried on
// the second and then the third placement ID; after a success the next load starts again from
// the first. Rewarded videos load only when first asked for, and are reloaded after each
// closing. A rewarded video earned (validated by the ad server, or completed) is paid through
// the ad manager.
class FBEventHandler : public sb::Behaviour {
  public:
    static inline sb::Ref<FBEventHandler> instance;

    std::unique_ptr<sb::InterstitialAd> interstitialAd;
    std::unique_ptr<sb::RewardedVideoAd> rewardedVideoAd;
    bool is_Available_Interest = false;
    bool is_Available_RewardVideo = false;
    bool firstIDcheck = false;
    bool secondIDcheck = false;

    FBEventHandler();
    ~FBEventHandler() override;

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

    void LoadInterstitial();
    void ShowInterstitial();
    void LoadRewardedVideo();
    void ShowRewardedVideo();

    // The placement IDs of the current ad objects ("" when there is none), for automation.
    std::string interstitialId() const;
    std::string rewardedVideoId() const;
    void setId(std::string) {}

  private:
    void interstitialFailed(const std::string& error);
    void interstitialClosed();
    void rewardedVideoClosed();
    void disposeAll();
};
