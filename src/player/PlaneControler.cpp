/*
 * Exposes the plane's two motion flags and ties the controller to its flight class.
 */
#include "player/PlaneControler.h"

#include "platform/core/Reflection.h"

SB_REFLECT(PlaneControler, sb::Behaviour) {
    r.staticField("plane_trans_check", &PlaneControler::plane_trans_check)
        .describe("While true the plane flies forward on its own each frame (fly mode)");
    r.staticField("plane_trans_up_check", &PlaneControler::plane_trans_up_check)
        .describe("While true the plane climbs each frame (the take-off)");
}

// The lookup result is dereferenced, so a flight class must exist under this name.
PlaneControler::PlaneControler() : FlightController(*find("PlaneControler")) {}
