#include "combat/ExplosionBuilding.h"

#include "platform/core/Reflection.h"

SB_REFLECT(ExplosionBuilding, sb::Behaviour) {
    r.field("cubeSize", &ExplosionBuilding::cubeSize);
    r.field("cubesInRow", &ExplosionBuilding::cubesInRow);
    r.field("cubesPivotDistance", &ExplosionBuilding::cubesPivotDistance);
    r.field("cubesPivot", &ExplosionBuilding::cubesPivot);
    r.field("explosionForce", &ExplosionBuilding::explosionForce);
    r.field("explosionRadius", &ExplosionBuilding::explosionRadius);
    r.field("explosionUpward", &ExplosionBuilding::explosionUpward);
    r.op("explode", &ExplosionBuilding::explode);
}

void ExplosionBuilding::explode() {}
void ExplosionBuilding::createPiece(int, int, int) {}
void ExplosionBuilding::onStart() {}
void ExplosionBuilding::onTriggerEnter(sb::Collider&) {}
