#pragma once

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

namespace sb {
class Collider;
}  // namespace sb

// Blows its object apart into a cube of small physical blocks and pushes everything nearby
// away: when it first runs, and again whenever it touches an object named "Floor".
class ExplosionBuilding : public sb::Behaviour {
  public:
    float cubeSize = 0.2f;  // edge length and mass of a block
    int cubesInRow = 5;     // blocks per edge
    float cubesPivotDistance = 0.0f;
    sb::Vec3 cubesPivot{0.0f};
    float explosionForce = 50.0f;
    float explosionRadius = 4.0f;
    float explosionUpward = 0.4f;

    void explode();
    void createPiece(int x, int y, int z);

    void onStart() override;
    void onTriggerEnter(sb::Collider& other) override;
};
