#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

class btCollisionObject;

namespace sb {

// Bullet's two-tree broadphase with two changes that leave every answer as it was.
//
// Proxies of `deferredGroup` join without looking for what they overlap: a hundred blocks made
// side by side would each walk all the others made before them. Such a body is dynamic and
// moves in its first step, and a moved proxy looks for its overlaps then, once.
//
// Rays and sweeps find the resting proxies (Bullet's second tree: what has not moved for a
// while, nearly all of a city) in a grid of their boxes instead of walking that tree: a walk
// goes down some fifty nodes for a short ray, each a cache miss and a slab test whose branches
// go either way at random. The callback still gets exactly the leaves Bullet's walk gives it
// (those whose box the ray meets, by Bullet's own test on the same numbers), in Bullet's order:
// the moving tree's first, walked as Bullet walks it, then the resting ones in the order that
// tree's walk would reach them.
//
// It also keeps, side by side, the boxes of the proxies outside `untrackedGroups` (the bodies,
// not the scenery), as large as the boxes its trees test or larger: a question about bodies
// alone need not walk the trees. Its slot in that list is kept in each collision object's
// second user index.
class Broadphase : public btDbvtBroadphase {
  public:
    struct TrackedBox {
        float min[3], max[3];
        const btCollisionObject* object;
    };

    Broadphase(int deferredGroup, int untrackedGroups);
    ~Broadphase() override;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                   int shapeType, void* userPtr, int group, int mask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void resetPool(btDispatcher* dispatcher) override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                 btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;

    // Diagnostics: queries answered from the grid, and those that walked both trees instead
    // (a ray or box that is not finite, or resting boxes that are not).
    int64_t indexedQueries() const { return indexed_; }
    int64_t walkedQueries() const { return walked_; }

    // The collision objects of the tracked proxies whose box overlaps `lo`-`hi`, appended in
    // no particular order; false (and the list unfinished) when some box is not finite.
    bool trackedOverlapping(const btVector3& lo, const btVector3& hi,
                            std::vector<const btCollisionObject*>& out);

  private:
    class RestingGrid;
    struct Path {
        size_t begin, end;  // in paths_
        btDbvtProxy* proxy;
    };
    void sortInWalkOrder(std::vector<btDbvtProxy*>& proxies);

    void track(btDbvtProxy& proxy);

    int deferredGroup_;
    int untrackedGroups_;
    std::vector<TrackedBox> tracked_;
    // The finite tracked boxes by their least x, sorted again at the next query after a box
    // changed (an insertion sort: from one step to the next the order hardly changes); the
    // others apart. `widest_` is the largest extent in x among the sorted ones.
    std::vector<uint32_t> byX_;
    bool someNotFinite_ = false;
    float widest_ = 0;
    bool byXStale_ = true;
    bool byXRebuild_ = true;
    std::unique_ptr<RestingGrid> resting_;
    std::vector<btDbvtProxy*> migrating_;
    std::vector<btDbvtProxy*> found_;
    std::vector<uint8_t> paths_;
    std::vector<Path> order_;
    btAlignedObjectArray<const btDbvtNode*> stack_;
    int64_t indexed_ = 0;
    int64_t walked_ = 0;
};

}  // namespace sb
