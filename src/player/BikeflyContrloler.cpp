/*
 * Registers the motorbike's two static flight flags for reflection and binds the class to its
 * entry in the flight class table.
 */
#include "player/BikeflyContrloler.h"

#include "platform/core/Reflection.h"

SB_REFLECT(BikeflyContrloler, sb::Behaviour) {
    r.staticField("bike_trans_check", &BikeflyContrloler::bike_trans_check)
        .describe("While true the motorbike moves forward on its own each frame (fly mode)");
    r.staticField("bike_trans_up_check", &BikeflyContrloler::bike_trans_up_check)
        .describe("While true the motorbike climbs each frame (the take-off)");
}

// The name must match a table entry exactly, because the pointer from find is dereferenced
// unchecked.
BikeflyContrloler::BikeflyContrloler() : FlightController(*find("BikeflyContrloler")) {}
