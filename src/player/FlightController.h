#pragma once

#include <span>
#include <string_view>

#include "platform/core/Component.h"

// One flight controller class: its two class-wide flags and its steps. The flags belong to the
// class, not to an instance, so every form that carries the class flies on the same flags
// (the car form's three names share `Carflycontroler`'s).
struct FlightClass {
    std::string_view name;
    bool* forward;      // move forward each frame
    bool* climb;        // climb each frame
    float forwardStep;  // scene units per frame along the object's own Z
    float climbStep;    // scene units per frame along the object's own Y
};

// Moves its form each frame while its class's flags are set: forward along the object's own Z,
// then up along its own Y, by fixed steps per frame (not per second, so the speed follows the
// frame rate). The five classes differ only in their flags' names and their steps.
class FlightController : public sb::Behaviour {
  public:
    // Every flight controller class, and one by its class name (null for an unknown name).
    static std::span<const FlightClass> classes();
    static const FlightClass* find(std::string_view name);
    // Clears both flags of every class.
    static void clearAll();

    const FlightClass& flightClass() const { return class_; }

    void onStart() override;
    void onFrame() override;

  protected:
    explicit FlightController(const FlightClass& flight) : class_(flight) {}

  private:
    const FlightClass& class_;
};
