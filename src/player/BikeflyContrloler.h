/*
 * Declares the motorbike's flight flags, static so that the constexpr flight class table can point
 * at them.
 */
#pragma once

#include "player/FlightController.h"

// Flies the motorbike.
class BikeflyContrloler : public FlightController {
  public:
    static inline bool bike_trans_check = false;
    static inline bool bike_trans_up_check = false;

    BikeflyContrloler();
};
