#pragma once

#include <cstdint>

// The process-wide game state that carries the player's choice from the selection screens
// into play. Static fields only, never instantiated; both start at zero when the process
// starts and keep their values across scene loads.
class GlobalScripts {
  public:
    GlobalScripts() = delete;

    // The level being played, 0-19; its world is CurrLevelIndex / 5 + 1.
    static inline int32_t CurrLevelIndex = 0;
    // The chosen world, 0-3.
    static inline int32_t CurrMissionIndex = 0;
};
