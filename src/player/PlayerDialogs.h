#pragma once

// The end dialogs and the HUD as the transformation controller sees them on the main camera:
// the success dialog once the car target is reached, and the HUD hidden and shown again around
// a transformation. GameDialogs_QVD1 (the mission module, which builds on the player) answers,
// so the player needs nothing of the mission module.
class PlayerDialogs {
  public:
    virtual void Dia_Success() = 0;
    virtual void ClearUI() = 0;
    virtual void ShowUI() = 0;

  protected:
    ~PlayerDialogs() = default;
};
