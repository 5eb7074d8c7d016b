#include "player/BikeflyContrloler.h"

#include "platform/core/Reflection.h"

SB_REFLECT(BikeflyContrloler, sb::Behaviour) {
    r.staticField("bike_trans_check", &BikeflyContrloler::bike_trans_check);
    r.staticField("bike_trans_up_check", &BikeflyContrloler::bike_trans_up_check);
}

BikeflyContrloler::BikeflyContrloler() : FlightController(*find("BikeflyContrloler")) {}
