#include "player/PlaneControler.h"

#include "platform/core/Reflection.h"
#include "player/FlightStep.h"

SB_REFLECT(PlaneControler, sb::Behaviour) {
    r.staticField("plane_trans_check", &PlaneControler::plane_trans_check);
    r.staticField("plane_trans_up_check", &PlaneControler::plane_trans_up_check);
}

// Flags left over from an earlier scene (they belong to the class) must not move a new form.
void PlaneControler::onStart() {
    plane_trans_check = false;
    plane_trans_up_check = false;
}

void PlaneControler::onFrame() {
    flightStep(*this, plane_trans_check, plane_trans_up_check, kForwardStep, kClimbStep);
}
