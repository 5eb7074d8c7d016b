#include "player/BikeflyContrloler.h"

#include "platform/core/Reflection.h"
#include "player/FlightStep.h"

SB_REFLECT(BikeflyContrloler, sb::Behaviour) {
    r.staticField("bike_trans_check", &BikeflyContrloler::bike_trans_check);
    r.staticField("bike_trans_up_check", &BikeflyContrloler::bike_trans_up_check);
}

// Flags left over from an earlier scene (they belong to the class) must not move a new form.
void BikeflyContrloler::onStart() {
    bike_trans_check = false;
    bike_trans_up_check = false;
}

void BikeflyContrloler::onFrame() {
    flightStep(*this, bike_trans_check, bike_trans_up_check, kForwardStep, kClimbStep);
}
