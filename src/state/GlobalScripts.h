#pragma once

#include <cstdint>

// The process-wide game state that carries the player's choice from the selection screens
// into play. Static fields only, never instantiated; both start at zero when the process
// starts and keep their values across scene loads.
class GlobalScripts {
  public:
    GlobalScripts() = delete;

    // The level being played, counted from 0 over all worlds; LevelTable says which world
    // it belongs to and what it asks.
    static inline int32_t CurrLevelIndex = 0;
    // The chosen world, counted from 0.
    static inline int32_t CurrMissionIndex = 0;
};
