#pragma once

#include <functional>
#include <string>

#include "platform/packages/ads/FullScreenAd.h"

namespace sb {

// A video the player chooses to watch for a reward. Watched to the end, the network reports
// it as validated by its server, as completed, or both (as set for the placement); closed
// before the end it reports neither.
class RewardedVideoAd : public FullScreenAd {
  public:
    explicit RewardedVideoAd(std::string placementId)
        : FullScreenAd(std::move(placementId), true) {}

    std::function<void()> onRewardValidated;
    std::function<void()> onCompleted;

  protected:
    void earned(RewardReport report) override;
};

}  // namespace sb
