#include "platform/packages/ads/RewardedVideoAd.h"

namespace sb {

void RewardedVideoAd::earned(RewardReport report) {
    // Copied first: the first callback may dispose of this ad.
    auto validated = onRewardValidated;
    auto completed = onCompleted;
    if (report == RewardReport::Both || report == RewardReport::Validated) {
        if (validated) validated();
    }
    if (report == RewardReport::Both || report == RewardReport::Completed) {
        if (completed) completed();
    }
}

}  // namespace sb
