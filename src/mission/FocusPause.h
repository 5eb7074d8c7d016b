#pragma once

#include "platform/core/Component.h"

// A player who turns to another window (or whose phone sends the game to the background)
// comes back to a paused game: while the window is not in front during play, this presses
// the pause of the mission timer on its own object, the way the pause button would. A level
// that is held already (the briefing, the pause dialog, an end dialog) is left as it is, so
// nothing here ever resumes or restarts play. The sound is silenced meanwhile by the
// platform, in every scene.
class FocusPause : public sb::Behaviour {
  public:
    void onFrame() override;
};
