#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sb {
class Text;
}

// The watch-video button's screen: a watched rewarded video adds 500 to the amount shown.
// The amount lives in this component and its label only.
class RewardedVideoCaller : public sb::Behaviour {
  public:
    static constexpr int kReward = 500;

    sb::Ref<sb::Text> Rewardtext;
    int rewardamount = 0;

    void showvideo();
    void increasetext(sb::Object* sender, const void* eventData);
    // The same, bound for automation.
    void increasetext() { increasetext(nullptr, nullptr); }
};
