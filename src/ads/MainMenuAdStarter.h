#pragma once

#include "platform/content/Prefab.h"
#include "platform/core/Component.h"

// The main menu's ad starter: the first time in a run it makes the configuration reader's
// object (which reads the configuration and makes the ad layer). At its first run it sets the
// time scale to 1 and puts the banner up; on every later visit in the run it also requests
// the main-menu interstitial.
class MainMenuAdStarter : public sb::Behaviour {
  public:
    static inline bool onetime = true;

    sb::Asset<sb::Prefab> xml_Readerobj;

    void onCreate() override;
    void onStart() override;
};
