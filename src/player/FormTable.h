#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sb {
class World;
}

// The player's forms, one row each: everything the transformation controller, the flight
// controllers, the HUD's form buttons, the test rigs and the bot need to know about a form
// beyond its scene object. A form is still named by its scene object (the HUD passes that name
// to `start_transformationto_Obj`); the row says which slot of `players` serves the name and
// how the form comes into play. The numbers are the game's tuning, not the scene's: a scene
// lays out the objects, the rows say where the camera settles and how high a flying form
// arrives.
//
// Adding a form of an existing kind is one more row (in the game's table, or in a test's own
// that a world is told to use) plus its scene object in `players` at the row's slot, carrying
// the row's flight controller.

// What the controller does with a form besides showing it: the kind decides which driving
// controls it gets and how it takes off and lands.
enum class FormKind {
    Robot,   // walks on the stick; every vehicle turns back into it
    Car,     // drives on the car controls (`playercanvas`[0]) with its car physics controller
    Bike,    // drives on the motorbike controls (`playercanvas`[1]) and the motorbike camera
    Flying,  // arrives in the air on the stick; locked in the first world
};

// The object the follow camera settles on.
enum class CameraOn {
    Unchanged,    // leave the follow camera as it is
    Form,         // the form's own object (`players`[slot])
    CarCamera,    // `HourseCamPosition`, the car form's camera point
    RobotCamera,  // `playercams`[0], the robot's camera point after turning back
};

struct FormCamera {
    CameraOn on = CameraOn::Unchanged;
    float distance = 0;
    float height = 0;
};

// How the form comes into play at the end of a transformation.
struct FormArrival {
    FormCamera camera;
    float rise = 0;  // above where the old form stood
    // The stick's vertical speed on arrival; none keeps the speed the stick has.
    std::optional<float> stickSpeed;
};

struct FormRow {
    std::string name;  // the scene object's name, as the HUD requests it
    int slot = 0;      // index in `players`
    FormKind kind = FormKind::Robot;
    // Out of the robot (`starttransformation`); the robot's own row leaves it unused.
    FormArrival fromRobot;
    // Out of another vehicle (`starttransformation2`).
    FormArrival fromVehicle;
    // Where the follow camera goes on take-off and on landing.
    FormCamera takeOff;
    FormCamera landing;
    std::string flight;  // the flight controller class on the form's object
    std::string icon;    // the sprite of its HUD button
};

class FormTable {
  public:
    explicit FormTable(std::vector<FormRow> rows) : rows_(std::move(rows)) {}

    // The game's forms.
    static const FormTable& game();
    // The forms `world` plays: the game's own, unless use() gave it others.
    static const FormTable& of(const sb::World& world);
    // Makes `world` play `table` from now on (a test's own forms).
    static void use(sb::World& world, FormTable table);

    // The row of a form name; null for a name that is no form.
    const FormRow* find(std::string_view name) const;
    std::span<const FormRow> rows() const { return rows_; }

  private:
    std::vector<FormRow> rows_;
};
