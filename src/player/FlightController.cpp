#include "player/FlightController.h"

#include <array>

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "player/BikeflyContrloler.h"
#include "player/Carflycontroler.h"
#include "player/Helicoptercontroler.h"
#include "player/PlaneControler.h"
#include "player/Roboflycontroler.h"

namespace {

// The robot barely creeps forward: it rises almost straight up.
constexpr std::array<FlightClass, 5> kClasses = {{
    {"Roboflycontroler", &Roboflycontroler::car_trans_check, &Roboflycontroler::car_trans_up_check,
     0.001f, 0.2f},
    {"Carflycontroler", &Carflycontroler::car_trans_check, &Carflycontroler::car_trans_up_check,
     0.8f, 0.2f},
    {"BikeflyContrloler", &BikeflyContrloler::bike_trans_check,
     &BikeflyContrloler::bike_trans_up_check, 0.7f, 0.3f},
    {"Helicoptercontroler", &Helicoptercontroler::heli_trans_check,
     &Helicoptercontroler::heli_trans_up_check, 0.7f, 0.2f},
    {"PlaneControler", &PlaneControler::plane_trans_check, &PlaneControler::plane_trans_up_check,
     1.0f, 0.2f},
}};

}  // namespace

std::span<const FlightClass> FlightController::classes() {
    return kClasses;
}

const FlightClass* FlightController::find(std::string_view name) {
    for (const FlightClass& c : kClasses)
        if (c.name == name) return &c;
    return nullptr;
}

void FlightController::clearAll() {
    for (const FlightClass& c : kClasses)
        *c.forward = *c.climb = false;
}

// Flags left over from an earlier scene (they belong to the class) must not move a new form.
void FlightController::onStart() {
    *class_.forward = false;
    *class_.climb = false;
}

// A paused frame (no scaled time passes) moves nothing: the steps are per frame, so without
// this a form would go on flying under the pause and end dialogs.
void FlightController::onFrame() {
    if (world().time().deltaTime <= 0.0f) return;
    sb::Transform& t = transform();
    if (*class_.forward) t.translate(sb::Vec3(0.0f, 0.0f, class_.forwardStep), sb::Space::Self);
    if (*class_.climb) t.translate(sb::Vec3(0.0f, class_.climbStep, 0.0f), sb::Space::Self);
}
