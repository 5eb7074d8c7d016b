#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/SceneLoadOperation.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

// The ad manager: for each request it asks the networks that the configuration lists for
// that order, in the listed order, until one shows an ad; and it fans a finished rewarded
// video out to the listeners of `videocomplete`. Ads are shown on Android only: on any
// other platform every request does nothing.
class MainAdsManagerController : public sb::Behaviour {
  public:
    static constexpr int kVideoOrder = 3;
    static constexpr const char* kHouseAdScene = "FullScrenInstertitial";

    // The reward event: listeners take (sender, event data) and are invoked with neither.
    using RewardListener = std::function<void(sb::Object* sender, const void* eventData)>;
    struct RewardEvent {
        void add(RewardListener listener) { listeners.push_back(std::move(listener)); }
        void removeAll() { listeners.clear(); }
        size_t count() const { return listeners.size(); }
        std::vector<RewardListener> listeners;
    };

    static inline sb::Ref<MainAdsManagerController> instance;
    static inline RewardEvent videocomplete;

    // The last interstitial request's order (-1: none yet) and the key of the network that
    // showed something for the last request ("" when nothing was shown), for automation.
    int lastAdOrder = -1;
    std::string lastShownBy;

    // Whether ads act at all: the running platform is Android (real or simulated).
    static bool adsActive();

    void onCreate() override;
    void onDestroy() override;

    void show_AD_Inster_NOW(int AdOrder);
    void show_AD_Video();
    void give_Reward();
    void removeall_rewardevent();

    // The house full-screen ad: hides the banner and loads its scene on top of the current
    // one. False when the configuration is not parsed or the house ad is off.
    bool showHouseAd();

    // Automation sees how many listeners the reward event has; writing it changes nothing.
    int videocompleteCount() const { return static_cast<int>(videocomplete.count()); }
    void setVideocompleteCount(int) {}

  private:
    bool askInterstitial(const std::string& key);
    bool askVideo(const std::string& key);
    bool houseAdOnScreen() const;

    std::shared_ptr<sb::SceneLoadOperation> houseLoad_;
};
