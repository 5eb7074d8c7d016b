/*
 * Holds the plane's forward and climb flags as statics, shared by all instances.
 */
#pragma once

#include "player/FlightController.h"

// Flies the plane.
class PlaneControler : public FlightController {
  public:
    static inline bool plane_trans_check = false;
    static inline bool plane_trans_up_check = false;

    PlaneControler();
};
