#pragma once

#include "player/FlightController.h"

// Flies the robot (its flags are its own, though named as the car form's).
class Roboflycontroler : public FlightController {
  public:
    static inline bool car_trans_check = false;
    static inline bool car_trans_up_check = false;

    Roboflycontroler();
};
