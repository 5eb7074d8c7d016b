#pragma once

#include "mission/InterstitialPlacements.h"

class Adscaller;

// How the dialog panels reach Adscaller: its pause counter and the two placements' switches.
// Adscaller installs one while it exists.
class AdscallerPlacements : public InterstitialPlacements {
  public:
    explicit AdscallerPlacements(Adscaller& owner) : owner_(owner) {}

    bool checkFull_Pause() const override;
    bool checkFull_SuccessFail() const override;
    int pausecount() const override;
    void setPausecount(int count) override;
    void show_AD_Inster_NOW(int kind) override;

  private:
    Adscaller& owner_;
};
