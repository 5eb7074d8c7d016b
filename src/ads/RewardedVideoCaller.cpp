#include "ads/RewardedVideoCaller.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "ads/MainAdsManagerController.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Text.h"

SB_REFLECT(RewardedVideoCaller, sb::Behaviour) {
    r.field("Rewardtext", &RewardedVideoCaller::Rewardtext).describe("Label of the reward amount");
    r.money("rewardamount", &RewardedVideoCaller::rewardamount)
        .describe("The reward amount shown; a watched video adds 500");
    r.op("showvideo", &RewardedVideoCaller::showvideo).describe("Asks for a rewarded video");
    r.op("increasetext",
         static_cast<void (RewardedVideoCaller::*)()>(&RewardedVideoCaller::increasetext))
        .describe("Adds 500 to the amount (the finished video's listener)");
}

void RewardedVideoCaller::showvideo() {
    MainAdsManagerController* m = MainAdsManagerController::instance.get();
    MainAdsManagerController::videocomplete.removeAll();
    // Held weakly: a video may end after this screen is gone, and then nobody is paid.
    sb::Ref<RewardedVideoCaller> self(this);
    MainAdsManagerController::videocomplete.add([self](sb::Object* sender, const void* data) {
        if (RewardedVideoCaller* c = self.get()) c->increasetext(sender, data);
    });
    if (m) m->show_AD_Video();
}

void RewardedVideoCaller::increasetext(sb::Object*, const void*) {
    // Saturates rather than wrapping round to a negative amount; an amount below 0 (which
    // neither content nor a script can set) counts as none.
    const int64_t earned = static_cast<int64_t>(std::max(rewardamount, 0)) + kReward;
    rewardamount = static_cast<int>(std::min<int64_t>(earned, std::numeric_limits<int>::max()));
    if (sb::Text* t = Rewardtext.get()) t->text = std::to_string(rewardamount);
    MainAdsManagerController::videocomplete.removeAll();
}
