#pragma once

#include <string>

#include "platform/packages/ads/FullScreenAd.h"

namespace sb {

// A full-screen ad shown between screens: load, show once, the player closes it.
class InterstitialAd : public FullScreenAd {
  public:
    explicit InterstitialAd(std::string placementId)
        : FullScreenAd(std::move(placementId), false) {}
};

}  // namespace sb
