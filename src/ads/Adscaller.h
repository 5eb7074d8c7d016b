#pragma once

#include <memory>
#include <string>

#include "ads/AdscallerPlacements.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sb {
class InterstitialAd;
class RewardedVideoAd;
}  // namespace sb

// The "admob" network's handler, and the placement entry points the screens' triggers call:
// pause (rotating through orders 0, 1, 2), success and failure, level selection and the main
// menu, exit; and the banner. Each entry point acts only on Android and only while its
// placement's switch is off.
class Adscaller : public sb::Behaviour {
  public:
    static inline sb::Ref<Adscaller> instance;

    int pausecount = 0;  // position in the pause rotation, kept for the whole run

    Adscaller();
    ~Adscaller() override;
    void onCreate() override;
    void onDestroy() override;

    void on_pause_AD();
    void on_fail_sucess_commercial_AD();
    void on_levelselection();
    void on_exit_AD();
    void show_smartbanner();
    void hide_smartbanner();

    // The network's answers to the ad manager: show what is loaded (true), or request one for
    // next time (false).
    bool showOrRequestInterstitial();
    bool showOrRequestVideo();
    bool showOrRequestRewardedInterstitial();

    // Whether each ad is loaded, for automation.
    bool interstitialLoaded() const;
    bool videoLoaded() const;
    void setLoaded(bool) {}

  private:
    void requestInterstitial();
    void requestVideo(std::unique_ptr<sb::RewardedVideoAd>& slot, const std::string& id,
                      const char* what);

    AdscallerPlacements placements_{*this};
    std::unique_ptr<sb::InterstitialAd> interstitial_;
    std::unique_ptr<sb::RewardedVideoAd> video_;
    std::unique_ptr<sb::RewardedVideoAd> rewardedInterstitial_;
};
