#include "player/Roboflycontroler.h"

#include "platform/core/Reflection.h"

SB_REFLECT(Roboflycontroler, sb::Behaviour) {
    r.staticField("car_trans_check", &Roboflycontroler::car_trans_check);
    r.staticField("car_trans_up_check", &Roboflycontroler::car_trans_up_check);
}

Roboflycontroler::Roboflycontroler() : FlightController(*find("Roboflycontroler")) {}
