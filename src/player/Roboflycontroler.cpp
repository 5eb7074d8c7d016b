/*
 * Registers two flight flags for reflection and has the constructor pass its base class the entry
 * that find looks up by name. The flags are static, so all instances share them.
 */
#include "player/Roboflycontroler.h"

#include "platform/core/Reflection.h"

SB_REFLECT(Roboflycontroler, sb::Behaviour) {
    r.staticField("car_trans_check", &Roboflycontroler::car_trans_check)
        .describe(
            "While true the robot flies forward on its own each frame (fly mode; the flag keeps "
            "the car's name)");
    r.staticField("car_trans_up_check", &Roboflycontroler::car_trans_up_check)
        .describe("While true the robot climbs each frame (the take-off)");
}

Roboflycontroler::Roboflycontroler() : FlightController(*find("Roboflycontroler")) {}
