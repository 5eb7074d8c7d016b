/*
 * Makes the car form's static flight flags reachable through reflection and picks the table entry
 * that supplies its steps.
 */
#include "player/Carflycontroler.h"

#include "platform/core/Reflection.h"

SB_REFLECT(Carflycontroler, sb::Behaviour) {
    r.staticField("car_trans_check", &Carflycontroler::car_trans_check)
        .describe("While true the car form moves forward on its own each frame (fly mode)");
    r.staticField("car_trans_up_check", &Carflycontroler::car_trans_up_check)
        .describe("While true the car form climbs each frame (the take-off)");
}

// The base keeps a reference to the entry, which stays valid because the table has static storage.
Carflycontroler::Carflycontroler() : FlightController(*find("Carflycontroler")) {}
