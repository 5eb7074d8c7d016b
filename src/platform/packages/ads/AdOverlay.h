#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sb {

class Text;
class World;

// A shown full-screen ad: a picture over the whole screen, above every other canvas, with a
// close button in its top-right corner. A rewarded video counts down its playing time in real
// time (it plays on while the game is paused) and is earned once it has played to the end;
// closing it earlier forfeits the reward. Kept across scene loads until closed.
//
// Automation closes it with `call AdOverlay.Close` or `click /AdOverlay/Close`.
class AdOverlay : public Behaviour {
  public:
    struct Hooks {
        std::function<void()> closed;
        std::function<void()> clicked;
        std::function<void()> earned;
    };
    static constexpr int kSortingOrder = 1000;

    // Builds the overlay as a root object of the kept scene and shows it.
    static AdOverlay& open(World& world, const std::string& placementId, bool rewarded,
                           float videoSeconds, Hooks hooks);

    std::string placementId;
    bool rewarded = false;
    float remaining = 0;  // seconds of video still to play
    bool earnedReward = false;
    Ref<Text> label;

    void Close();  // the close button
    void Click();  // a press on the ad itself
    void onFrame() override;

  private:
    void refreshLabel();
    Hooks hooks_;
    bool closed_ = false;
};

}  // namespace sb
