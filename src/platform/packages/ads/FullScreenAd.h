#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/packages/ads/AdPlacementSetup.h"

namespace sb {

class AdSimulator;

// What interstitial and rewarded-video ad objects share: made for one placement ID,
// registered with the scene object that owns them, loaded, shown once as a full-screen overlay
// and disposed. Callbacks run on the main thread at the start of a frame, or from the
// overlay's buttons. An ad object may be destroyed from inside one of its own callbacks.
class FullScreenAd {
  public:
    enum class State { Created, Loading, Loaded, Failed, Showing, Closed, Disposed };

    virtual ~FullScreenAd();
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    const std::string& placementId() const { return placementId_; }
    State state() const { return state_; }
    bool isLoaded() const { return state_ == State::Loaded; }
    bool isDisposed() const { return state_ == State::Disposed; }

    // Ties the ad to its owner's world; the ad goes quiet when the owner is destroyed.
    void registerForImpressions(SceneObject& owner);
    // Starts loading (again). Throws std::logic_error when the ad is not registered; does
    // nothing once disposed. A load that is still running is dropped for the new one.
    void load();
    // Shows the loaded ad; false (and nothing happens) unless it is loaded.
    bool show();
    // Drops pending answers and any overlay on screen; later calls do nothing.
    void dispose();

    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onError;
    std::function<void()> onImpression;
    std::function<void()> onClicked;
    std::function<void()> onClosed;

  protected:
    // Throws std::invalid_argument for an empty placement ID, as the networks' SDKs do.
    FullScreenAd(std::string placementId, bool rewarded);
    // A rewarded video watched to the end.
    virtual void earned(RewardReport) {}
    // Copies a callback before running it: the callback may destroy this ad.
    template <class... A>
    static void fire(const std::function<void(A...)>& cb, A... args) {
        auto copy = cb;
        if (copy) copy(args...);
    }

  private:
    struct Core {
        FullScreenAd* owner;
    };
    AdSimulator* simulator() const;
    void answerLoad(bool fills, const std::string& error);
    void closedByPlayer();
    void clickedByPlayer();

    std::string placementId_;
    bool rewarded_;
    State state_ = State::Created;
    Ref<SceneObject> owner_;
    bool registered_ = false;
    std::shared_ptr<Core> core_;
    std::shared_ptr<char> loadToken_;  // the load whose answer is awaited
    Ref<SceneObject> overlay_;
};

}  // namespace sb
