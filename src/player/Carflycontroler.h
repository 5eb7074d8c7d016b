/*
 * Declares the car form's flight flags, which the inherited onStart clears and onFrame reads
 * through pointers.
 */
#pragma once

#include "player/FlightController.h"

// Flies the car form.
class Carflycontroler : public FlightController {
  public:
    static inline bool car_trans_check = false;
    static inline bool car_trans_up_check = false;

    Carflycontroler();
};
