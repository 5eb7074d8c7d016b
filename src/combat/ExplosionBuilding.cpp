/*
 * Replaces an object with a cube-shaped stack of physical blocks and pushes whatever lies within
 * reach. onStart works out the stack's offset and explodes at once, while touching an object named
 * "Floor" or calling the operation runs explode again. createPiece places every block using
 * cubesPivot, so the offset has to be worked out before the first explosion.
 */
#include "combat/ExplosionBuilding.h"

#include "combat/CombatLinks.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

using namespace sb;

SB_REFLECT(ExplosionBuilding, sb::Behaviour) {
    r.field("cubeSize", &ExplosionBuilding::cubeSize)
        .describe("Edge length (and mass) of one block the object breaks into");
    r.field("cubesInRow", &ExplosionBuilding::cubesInRow)
        .describe("Blocks along each edge of the cube of blocks");
    r.field("cubesPivotDistance", &ExplosionBuilding::cubesPivotDistance)
        .describe("Half the cube's edge, worked out at the first run; read only");
    r.field("cubesPivot", &ExplosionBuilding::cubesPivot)
        .describe(
            "Offset that centres the cube of blocks on the object, worked out at the first run");
    r.field("explosionForce", &ExplosionBuilding::explosionForce)
        .describe("Push of the blast on everything nearby");
    r.field("explosionRadius", &ExplosionBuilding::explosionRadius)
        .describe("Reach of the blast, in metres");
    r.field("explosionUpward", &ExplosionBuilding::explosionUpward)
        .describe("How much the blast lifts what it pushes");
    r.op("explode", &ExplosionBuilding::explode)
        .describe("Breaks the object into blocks and blasts them apart now");
}

void ExplosionBuilding::onStart() {
    // Half the edge of the whole stack: blocks of 0.5 with 4 in a row make an edge of 2 and a
    // distance of 1. It is computed only here, so later changes to cubeSize or cubesInRow leave
    // the offset as it was.
    cubesPivotDistance = cubeSize * static_cast<float>(cubesInRow) * 0.5f;
    cubesPivot = Vec3(cubesPivotDistance);
    explode();
}

void ExplosionBuilding::onTriggerEnter(Collider& other) {
    if (combatlinks::objectOf(other).name() == "Floor") explode();
}

void ExplosionBuilding::explode() {
    // Switched off first, so the building no longer fills the space where its blocks appear. It is
    // not destroyed, because the code below still reads its transform and materials.
    object().setActive(false);
    // The number of blocks grows with the cube of cubesInRow: 5 gives 125 objects, each with a
    // body, and 10 gives 1000. With 0 or less no block is made, but the blast still runs.
    for (int x = 0; x < cubesInRow; ++x) {
        for (int y = 0; y < cubesInRow; ++y) {
            for (int z = 0; z < cubesInRow; ++z)
                createPiece(x, y, z);
        }
    }
    const Vec3 centre = transform().position();
    // The search comes after the blocks are created so that they can be pushed along with
    // everything else in reach.
    for (SceneObject* hit : combatlinks::overlapSphere(world(), centre, explosionRadius)) {
        // Pushes the object's own rigid body; an object without one is left alone.
        if (hit)
            combatlinks::addExplosionForce(*hit, explosionForce, centre, explosionRadius,
                                           explosionUpward);
    }
}

void ExplosionBuilding::createPiece(int x, int y, int z) {
    World& w = world();
    SceneObject& piece = w.createObject("Cube");
    // The grid follows the world axes, as the building's rotation is not applied. With cubeSize 1
    // and 3 in a row the pivot is 1.5, so the offsets along each axis are -1.5, -0.5 and 0.5.
    piece.transform().setPosition(transform().position() +
                                  Vec3(cubeSize * static_cast<float>(x),
                                       cubeSize * static_cast<float>(y),
                                       cubeSize * static_cast<float>(z)) -
                                  cubesPivot);
    // Scales the unit cube to the block's edge, which is also the spacing of the grid, so
    // neighbours touch without overlapping. The unit box collider added below takes its size from
    // this scale too.
    piece.transform().setLocalScale(Vec3(cubeSize));
    auto& renderer = piece.add<MeshRenderer>();
    renderer.mesh = PrimitiveMesh::Cube;
    // The blocks take the building's second material (its broken-inside look).
    if (const MeshRenderer* own = component<MeshRenderer>()) {
        // Index 1 is the second material. A building without one leaves the block's renderer with
        // its initial materials.
        if (const Material* inside = own->material(1)) renderer.materials = {*inside};
    }
    // The edge length doubles as the mass, so a block of 0.5 weighs 0.5; changing cubeSize
    // therefore also changes how strongly the blast throws the blocks.
    combatlinks::addBlockBody(piece, cubeSize);
}
