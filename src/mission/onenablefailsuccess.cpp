#include "mission/onenablefailsuccess.h"

#include "platform/core/Reflection.h"

SB_REFLECT(onenablefailsuccess, sb::Behaviour) {
    r.field("isInterstitial", &onenablefailsuccess::isInterstitial);
}

void onenablefailsuccess::onEnable() {
    requestInterstitial();
}

void onenablefailsuccess::requestInterstitial() {}
