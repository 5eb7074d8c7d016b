#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

namespace sb {
class Image;
}

// A loading panel that closes itself: each time it is shown its bar starts empty and fills,
// and a countdown in real time (so it runs on while the game is held) hides the panel after
// 4 s. The panel named "MainLoading" is the one whose scene goes on behind it; it stays up and
// only its bar stops.
class loadingscreen1 : public sb::Behaviour {
  public:
    static constexpr float kWaitTime = 10.0f;
    static constexpr float kCountdownFrom = 10.0f;
    static constexpr float kCountdownTo = 2.0f;
    static constexpr float kTickSeconds = 0.5f;  // real time per countdown step
    static constexpr const char* kStaysOpen = "MainLoading";

    sb::Ref<sb::Image> loadingBar;
    float currCountdownValue = 0;
    bool coolingDown = false;
    float waitTime = kWaitTime;

    // The countdown sequence; the panel starts it itself when it is shown.
    sb::Sequence StartCountdown();
    // StartCountdown for content and automation: restarts the countdown from the top.
    void restartCountdown();

    void onEnable() override;
    void onFrame() override;
};
