#pragma once

// The rocket launcher on a form's "rocketnozzle" as the fire button reaches it: the controller's
// onfire fires it. Rocketbombing (the combat module, which builds on the player) answers, so the
// player needs nothing of combat.
class NozzleLauncher {
  public:
    virtual void onfirerocket() = 0;

  protected:
    ~NozzleLauncher() = default;
};
