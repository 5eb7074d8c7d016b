#include "ads/onenableexit.h"

#include "ads/Adscaller.h"
#include "platform/core/Reflection.h"

SB_REFLECT(onenableexit, sb::Behaviour) {
    r.field("isInterstitial", &onenableexit::isInterstitial);
}

void onenableexit::onEnable() {
    if (!isInterstitial) return;
    if (Adscaller* a = Adscaller::instance.get()) a->on_exit_AD();
}
