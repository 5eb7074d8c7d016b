#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/math/Math.h"

class btCollisionShape;

namespace sb {

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

// The size of one collision shape in world units, after the object's scale: half extents
// of a box, the radius of a sphere, radius and straight length of a capsule along `axis`.
struct ShapeKey {
    ShapeKind kind = ShapeKind::Box;
    uint8_t axis = 1;  // capsules: 0 X, 1 Y, 2 Z
    Vec3 dims{0};

    friend bool operator<(const ShapeKey& a, const ShapeKey& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        if (a.axis != b.axis) return a.axis < b.axis;
        if (a.dims.x != b.dims.x) return a.dims.x < b.dims.x;
        if (a.dims.y != b.dims.y) return a.dims.y < b.dims.y;
        return a.dims.z < b.dims.z;
    }
};

// Bullet shapes are immutable once in use and can be shared by any number of bodies, so
// equal colliders (the blocks of an explosion) use one shape. Reference counted per key.
class ShapeCache {
  public:
    ShapeCache();
    ~ShapeCache();
    ShapeCache(const ShapeCache&) = delete;
    ShapeCache& operator=(const ShapeCache&) = delete;

    btCollisionShape* acquire(const ShapeKey& key);
    void release(const ShapeKey& key);
    int size() const { return static_cast<int>(shapes_.size()); }

    // Bullet keeps a box's margin inside its extents; on small boxes the default margin would
    // eat the whole box, so it shrinks with the box.
    static float boxMargin(const Vec3& halfExtents);

  private:
    struct Entry {
        std::unique_ptr<btCollisionShape> shape;
        int refs = 0;
    };
    std::map<ShapeKey, Entry> shapes_;
};

}  // namespace sb
