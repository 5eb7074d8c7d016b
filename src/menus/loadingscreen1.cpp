#include "menus/loadingscreen1.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"

SB_REFLECT(loadingscreen1, sb::Behaviour) {
    r.field("loadingBar", &loadingscreen1::loadingBar)
        .describe("The panel's bar, filled while it shows");
    r.field("currCountdownValue", &loadingscreen1::currCountdownValue)
        .describe("Seconds left before the panel hides (real time)");
    r.field("coolingDown", &loadingscreen1::coolingDown).describe("The countdown is running");
    r.field("waitTime", &loadingscreen1::waitTime)
        .describe("Seconds the panel shows before it hides itself");
    r.op("StartCountdown", &loadingscreen1::restartCountdown)
        .describe("Restarts the countdown from the top");
}

void loadingscreen1::onEnable() {
    waitTime = kWaitTime;
    restartCountdown();
    coolingDown = true;
    if (sb::Image* bar = loadingBar.get()) bar->setFillAmount(0);
}

void loadingscreen1::onFrame() {
    if (!coolingDown) return;
    // Twice the speed of the wait time: the bar would be full after 5 s, but the countdown
    // stops it at four fifths.
    if (sb::Image* bar = loadingBar.get(); bar && waitTime > 0)
        bar->setFillAmount(bar->fillAmount() + (2.0f / waitTime) * world().time().deltaTime);
}

void loadingscreen1::restartCountdown() {
    // A panel shown again while its last countdown still runs starts over, with one countdown.
    stopAllSequences();
    startSequence(StartCountdown());
}

sb::Sequence loadingscreen1::StartCountdown() {
    currCountdownValue = kCountdownFrom;
    while (currCountdownValue > kCountdownTo) {
        co_await sb::realSeconds(kTickSeconds);
        currCountdownValue -= 1;
    }
    if (object().name() != kStaysOpen) object().setActive(false);
    coolingDown = false;
}
