#include "combat/ExplosionBuilding.h"

#include "combat/CombatLinks.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

using namespace sb;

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

void ExplosionBuilding::onStart() {
    cubesPivotDistance = cubeSize * static_cast<float>(cubesInRow) * 0.5f;
    cubesPivot = Vec3(cubesPivotDistance);
    explode();
}

void ExplosionBuilding::onTriggerEnter(Collider& other) {
    if (combatlinks::objectOf(other).name() == "Floor") explode();
}

void ExplosionBuilding::explode() {
    object().setActive(false);
    for (int x = 0; x < cubesInRow; ++x) {
        for (int y = 0; y < cubesInRow; ++y) {
            for (int z = 0; z < cubesInRow; ++z)
                createPiece(x, y, z);
        }
    }
    const Vec3 centre = transform().position();
    for (SceneObject* hit : combatlinks::overlapSphere(world(), centre, explosionRadius)) {
        if (hit && combatlinks::hasBody(*hit))
            combatlinks::addExplosionForce(*hit, explosionForce, centre, explosionRadius,
                                           explosionUpward);
    }
}

void ExplosionBuilding::createPiece(int x, int y, int z) {
    World& w = world();
    SceneObject& piece = w.createObject("Cube");
    piece.transform().setPosition(transform().position() +
                                  Vec3(cubeSize * static_cast<float>(x),
                                       cubeSize * static_cast<float>(y),
                                       cubeSize * static_cast<float>(z)) -
                                  cubesPivot);
    piece.transform().setLocalScale(Vec3(cubeSize));
    auto& renderer = piece.add<MeshRenderer>();
    renderer.mesh = PrimitiveMesh::Cube;
    // The blocks take the building's second material (its broken-inside look).
    if (const MeshRenderer* own = component<MeshRenderer>()) {
        if (const Material* inside = own->material(1)) renderer.materials = {*inside};
    }
    combatlinks::addBlockBody(piece, cubeSize);
}
