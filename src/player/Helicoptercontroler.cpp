/*
 * Registers the helicopter's static flight flags for reflection and selects its table entry, from
 * which the base class takes flags and steps.
 */
#include "player/Helicoptercontroler.h"

#include "platform/core/Reflection.h"

SB_REFLECT(Helicoptercontroler, sb::Behaviour) {
    r.staticField("heli_trans_check", &Helicoptercontroler::heli_trans_check)
        .describe("While true the helicopter flies forward on its own each frame (fly mode)");
    r.staticField("heli_trans_up_check", &Helicoptercontroler::heli_trans_up_check)
        .describe("While true the helicopter climbs each frame (the take-off)");
}

// Renaming the entry in the table means changing this string too, since an unknown name yields
// null.
Helicoptercontroler::Helicoptercontroler() : FlightController(*find("Helicoptercontroler")) {}
