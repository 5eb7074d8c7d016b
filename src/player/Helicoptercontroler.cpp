#include "player/Helicoptercontroler.h"

#include "platform/core/Reflection.h"
#include "player/FlightStep.h"

SB_REFLECT(Helicoptercontroler, sb::Behaviour) {
    r.staticField("heli_trans_check", &Helicoptercontroler::heli_trans_check);
    r.staticField("heli_trans_up_check", &Helicoptercontroler::heli_trans_up_check);
}

// Flags left over from an earlier scene (they belong to the class) must not move a new form.
void Helicoptercontroler::onStart() {
    heli_trans_check = false;
    heli_trans_up_check = false;
}

void Helicoptercontroler::onFrame() {
    flightStep(*this, heli_trans_check, heli_trans_up_check, kForwardStep, kClimbStep);
}
