/*
 * Declares the helicopter's flight flags, shared by its instances and cleared when one of them
 * starts.
 */
#pragma once

#include "player/FlightController.h"

// Flies the helicopter.
class Helicoptercontroler : public FlightController {
  public:
    static inline bool heli_trans_check = false;
    static inline bool heli_trans_up_check = false;

    Helicoptercontroler();
};
