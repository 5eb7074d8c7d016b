/*
 * Keeps one Bullet shape per distinct key and counts its users. The first acquire of a key builds
 * the shape, later ones share it, and the last release destroys it. Callers hold raw pointers, so
 * each acquire needs one release with an equal key, made once nothing uses the shape.
 */
#include "platform/physics/ShapeCache.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "platform/physics/BulletConvert.h"

namespace sb {

namespace {
constexpr float kDefaultMargin = 0.04f;

std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& key) {
    switch (key.kind) {
        case ShapeKind::Box: {
            auto box = std::make_unique<btBoxShape>(bt::vec(key.dims));
            box->setMargin(ShapeCache::boxMargin(key.dims));
            return box;
        }
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(key.dims.x);
        case ShapeKind::Capsule:
            if (key.axis == 0) return std::make_unique<btCapsuleShapeX>(key.dims.x, key.dims.y);
            if (key.axis == 2) return std::make_unique<btCapsuleShapeZ>(key.dims.x, key.dims.y);
            return std::make_unique<btCapsuleShape>(key.dims.x, key.dims.y);
    }
    return nullptr;
}
}  // namespace

// A quarter of the thinnest half extent, capped at the default: 0.1 gives 0.025, while 0.16 and
// above give 0.04.
float ShapeCache::boxMargin(const Vec3& halfExtents) {
    return std::min(kDefaultMargin,
                    std::min({halfExtents.x, halfExtents.y, halfExtents.z}) * 0.25f);
}

ShapeCache::ShapeCache() = default;
ShapeCache::~ShapeCache() = default;

btCollisionShape* ShapeCache::acquire(const ShapeKey& key) {
    // An unknown key gets an empty entry here, with no shape and zero refs.
    Entry& e = shapes_[key];
    if (!e.shape) e.shape = makeShape(key);
    ++e.refs;
    return e.shape.get();
}

void ShapeCache::release(const ShapeKey& key) {
    auto it = shapes_.find(key);
    if (it == shapes_.end()) return;
    if (--it->second.refs <= 0) shapes_.erase(it);
}

}  // namespace sb
