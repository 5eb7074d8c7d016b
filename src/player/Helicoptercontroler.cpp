#include "player/Helicoptercontroler.h"

#include "platform/core/Reflection.h"

SB_REFLECT(Helicoptercontroler, sb::Behaviour) {
    r.staticField("heli_trans_check", &Helicoptercontroler::heli_trans_check);
    r.staticField("heli_trans_up_check", &Helicoptercontroler::heli_trans_up_check);
}

Helicoptercontroler::Helicoptercontroler() : FlightController(*find("Helicoptercontroler")) {}
