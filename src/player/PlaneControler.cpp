#include "player/PlaneControler.h"

#include "platform/core/Reflection.h"

SB_REFLECT(PlaneControler, sb::Behaviour) {
    r.staticField("plane_trans_check", &PlaneControler::plane_trans_check);
    r.staticField("plane_trans_up_check", &PlaneControler::plane_trans_up_check);
}

PlaneControler::PlaneControler() : FlightController(*find("PlaneControler")) {}
