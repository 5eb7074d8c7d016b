#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace sb {
class Camera;
class Prefab;
class SceneObject;
}  // namespace sb
class RoadGraph;
class TrafficDriver;

// Keeps the streets busy: when the level starts it fills the lanes of the road graph with
// `targetCount` cars, picked in turn from `carPrefabs`, and from then on tops the number of
// driving cars back up as cars are destroyed. A new car only appears where the main camera
// cannot see it (behind it, off the sides of the picture, or far away) and where no other car
// is close. Destroyed cars are left alone: they stay inactive where they were hit.
class TrafficSpawner : public sb::Behaviour {
  public:
    std::vector<sb::Asset<sb::Prefab>> carPrefabs;
    // Colours for the body panels (objects named "paint" in a car); empty keeps the model's.
    std::vector<sb::Vec4> paintColors;
    sb::Ref<RoadGraph> graph;  // unset: the scene's road graph
    int targetCount = 48;
    float checkInterval = 0.25f;      // seconds between top-ups
    float clearance = 14.0f;          // metres to the nearest car at a spawn point
    float minCameraDistance = 35.0f;  // never closer to the camera than this
    float farEnough = 160.0f;         // beyond this the camera cannot make a car out anyway
    // The mixer has few voices: only the nearest cars within earshot of the camera hum.
    int audibleEngines = 6;
    float engineRange = 45.0f;

    // Read by automation: cars made so far, and those driving now.
    int spawned = 0;
    int driving = 0;

    // Cars driving now (alive, placed, hull intact).
    int drivingCount() const;
    const std::vector<sb::Ref<TrafficDriver>>& cars() const { return cars_; }
    // One car on a free spot that passes `hidden` (the camera test unless told otherwise);
    // null when no spot was found in `attempts` tries or nothing can be spawned.
    TrafficDriver* spawnOne(bool hiddenOnly, int attempts = 24);
    // Whether the main camera could see a car standing at `p`.
    bool visibleFromCamera(const sb::Vec3& p) const;
    void topUp();
    // Switches the engine sounds on for the nearest cars within earshot, off for the rest.
    void updateEngines();

    void onStart() override;
    void onFrame() override;

  private:
    RoadGraph* roads() const;
    bool spotFree(const sb::Vec3& p) const;
    sb::Camera* camera() const;

    std::vector<sb::Ref<TrafficDriver>> cars_;
    float untilCheck_ = 0;
    mutable sb::Ref<sb::Camera> camera_;
    mutable double cameraFoundAt_ = -1;
    int nextModel_ = 0;
};
