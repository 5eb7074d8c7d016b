#include "platform/physics/ShapeCache.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "platform/physics/BulletConvert.h"

namespace sb {

namespace {
// Bullet keeps a box's margin inside its extents; on small boxes the default margin would
// eat the whole box, so it shrinks with the box.
constexpr float kDefaultMargin = 0.04f;

std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& key) {
    switch (key.kind) {
        case ShapeKind::Box: {
            auto box = std::make_unique<btBoxShape>(bt::vec(key.dims));
            float smallest = std::min({key.dims.x, key.dims.y, key.dims.z});
            box->setMargin(std::min(kDefaultMargin, smallest * 0.25f));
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

ShapeCache::ShapeCache() = default;
ShapeCache::~ShapeCache() = default;

btCollisionShape* ShapeCache::acquire(const ShapeKey& key) {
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
