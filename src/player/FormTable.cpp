#include "player/FormTable.h"

#include "platform/core/World.h"

namespace {

// The car form has three names: a scene uses one of them for the object in slot 1.
FormRow carForm(std::string name) {
    return FormRow{
        .name = std::move(name),
        .slot = 1,
        .kind = FormKind::Car,
        .fromRobot = {.camera = {CameraOn::CarCamera, 9.7f, 3.9f}},
        .fromVehicle = {.camera = {CameraOn::CarCamera, 13.0f, 4.0f}},
        .takeOff = {CameraOn::CarCamera, 27.0f, 6.0f},
        .landing = {CameraOn::CarCamera, 5.8f, 2.46f},
        .flight = "Carflycontroler",
        .icon = "sprites/icon_car.png",
    };
}

std::vector<FormRow> gameRows() {
    const FormCamera bikeCamera{CameraOn::Form, 22.0f, 8.0f};
    return {
        {
            .name = "robot",
            .slot = 0,
            .kind = FormKind::Robot,
            // Turning back, the robot stands up a little above where the vehicle was, so it
            // does not start inside the ground the vehicle sat on.
            .fromVehicle = {.camera = {CameraOn::RobotCamera, 41.12f, 7.0f},
                            .rise = 2.0f,
                            .stickSpeed = 10.0f},
            .flight = "Roboflycontroler",
            .icon = "sprites/icon_robot.png",
        },
        carForm("car"),
        carForm("truck"),
        carForm("leopard"),
        {
            .name = "bike",
            .slot = 2,
            .kind = FormKind::Bike,
            .fromRobot = {.camera = bikeCamera},
            .fromVehicle = {.camera = bikeCamera},
            .takeOff = bikeCamera,
            .landing = bikeCamera,
            .flight = "BikeflyContrloler",
            .icon = "sprites/icon_bike.png",
        },
        {
            .name = "helicopter",
            .slot = 3,
            .kind = FormKind::Flying,
            // Out of the robot the stick keeps the speed it had; out of a vehicle it gets the
            // helicopter's own.
            .fromRobot = {.camera = {CameraOn::Form, 38.23f, 7.28f}, .rise = 24.0f},
            .fromVehicle = {.camera = {CameraOn::Form, 41.12f, 8.0f},
                            .rise = 24.0f,
                            .stickSpeed = 30.0f},
            .flight = "Helicoptercontroler",
            .icon = "sprites/icon_helicopter.png",
        },
        {
            .name = "plane",
            .slot = 4,
            .kind = FormKind::Flying,
            .fromRobot = {.camera = {CameraOn::Form, 15.0f, 5.0f}, .rise = 34.0f},
            .fromVehicle = {.camera = {CameraOn::Form, 15.0f, 5.0f},
                            .rise = 34.0f,
                            .stickSpeed = 50.0f},
            .flight = "PlaneControler",
            .icon = "sprites/icon_plane.png",
        },
    };
}

// Holds the table a world plays when it is not the game's own.
struct FormTableChoice : sb::WorldSystem {
    explicit FormTableChoice(FormTable t) : table(std::move(t)) {}
    FormTable table;
};

}  // namespace

const FormTable& FormTable::game() {
    static const FormTable table(gameRows());
    return table;
}

const FormTable& FormTable::of(const sb::World& world) {
    const FormTableChoice* choice = world.system<FormTableChoice>();
    return choice ? choice->table : game();
}

void FormTable::use(sb::World& world, FormTable table) {
    if (FormTableChoice* choice = world.system<FormTableChoice>()) {
        choice->table = std::move(table);
        return;
    }
    world.addSystem<FormTableChoice>(std::move(table));
}

const FormRow* FormTable::find(std::string_view name) const {
    for (const FormRow& row : rows_)
        if (row.name == name) return &row;
    return nullptr;
}
