#include "player/Carflycontroler.h"

#include "platform/core/Reflection.h"

SB_REFLECT(Carflycontroler, sb::Behaviour) {
    r.staticField("car_trans_check", &Carflycontroler::car_trans_check);
    r.staticField("car_trans_up_check", &Carflycontroler::car_trans_up_check);
}

Carflycontroler::Carflycontroler() : FlightController(*find("Carflycontroler")) {}
