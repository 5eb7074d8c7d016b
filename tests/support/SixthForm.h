// A form the game does not have, as the tests that add one write it: the game's form table with
// one more row, and a flying "jet" whose numbers are its own, so that none can come from another
// form's row by accident.
#pragma once

#include <utility>
#include <vector>

#include "player/FormTable.h"

namespace sb::test {

inline FormTable withSixth(FormRow sixth) {
    std::vector<FormRow> rows(FormTable::game().rows().begin(), FormTable::game().rows().end());
    rows.push_back(std::move(sixth));
    return FormTable(std::move(rows));
}

inline FormRow jetRow() {
    return FormRow{
        .name = "jet",
        .slot = 5,
        .kind = FormKind::Flying,
        .fromRobot = {.camera = {CameraOn::Form, 19.5f, 6.5f}, .rise = 40.0f},
        .fromVehicle = {.camera = {CameraOn::Form, 23.0f, 9.0f},
                        .rise = 44.0f,
                        .stickSpeed = 70.0f},
        .flight = "PlaneControler",
        .icon = "sprites/icon_plane.png",
    };
}

}  // namespace sb::test
