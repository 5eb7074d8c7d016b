#include "player/Roboflycontroler.h"

#include "platform/core/Reflection.h"
#include "player/FlightStep.h"

SB_REFLECT(Roboflycontroler, sb::Behaviour) {
    r.staticField("car_trans_check", &Roboflycontroler::car_trans_check);
    r.staticField("car_trans_up_check", &Roboflycontroler::car_trans_up_check);
}

// Flags left over from an earlier scene (they belong to the class) must not move a new form.
void Roboflycontroler::onStart() {
    car_trans_check = false;
    car_trans_up_check = false;
}

void Roboflycontroler::onFrame() {
    flightStep(*this, car_trans_check, car_trans_up_check, kForwardStep, kClimbStep);
}
