#pragma once

// The gameplay scene's combat side built in code: the "controls" object with the player
// controller, the weapon controller and the car-destruction routine (with an explosion and a
// three-part wreck), the main camera with the dialogs, and prefabs made from JSON in code.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "combat/RocketColisionChecker_QVD1.h"
#include "combat/WeaponController_QVD1.h"
#include "mission/GameDialogs_QVD1.h"
#include "platform/audio/AudioClip.h"
#include "platform/content/Prefab.h"
#include "platform/core/World.h"
#include "player/RoboTransformControler_QVD1.h"
#include "support/TestWorld.h"

// A prefab built from a JSON object entry, without a file.
sb::Asset<sb::Prefab> prefabFrom(const std::string& name, nlohmann::json entry);

// A short clip of silence, for checking what plays.
sb::Asset<sb::AudioClip> clipNamed(const std::string& name, double seconds = 0.5);
// Sounds playing at a point in the world (not on a source).
int soundsAtPoints(sb::World& world);

// Every object of the running scenes with this name, active or not, in load order.
std::vector<sb::SceneObject*> objectsNamed(sb::World& world, const std::string& name);

struct CombatRig {
    explicit CombatRig(float frameTime = 1.0f / 60.0f);

    sb::test::TestWorld tw;
    sb::World& world() { return tw.world(); }

    sb::SceneObject* mainCamera = nullptr;
    GameDialogs_QVD1* dialogs = nullptr;
    sb::SceneObject* failedPanel = nullptr;

    sb::SceneObject* controls = nullptr;
    RoboTransformControler_QVD1* player = nullptr;
    WeaponController_QVD1* weapons = nullptr;
    RocketColisionChecker_QVD1* checker = nullptr;

    // The wreck template: root "wreck" with "door", "wheel" (with "rim") and an inactive
    // "spare", so four parts fly.
    static constexpr int kActiveWreckParts = 4;

    // A traffic car: tagged "TrafficCar", with a box collider.
    sb::SceneObject& trafficCar(const std::string& name, const sb::Vec3& position);
};
