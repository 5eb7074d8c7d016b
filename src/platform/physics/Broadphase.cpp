#include "platform/physics/Broadphase.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <LinearMath/btAabbUtil2.h>

namespace sb {

namespace {

bool finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// One query's ray as Bullet's walk tests it against a node's box.
struct Ray {
    btVector3 from;
    btVector3 inverse;
    unsigned int signs[3];
    btScalar lambdaMax;
    btVector3 aabbMin, aabbMax;  // the swept shape's box about its centre (none for a ray)

    // Bullet's test, on the same numbers: the box grown by the swept shape's, then the slabs.
    bool meets(const btDbvtVolume& v) const {
        const btVector3 bounds[2] = {v.Mins() - aabbMax, v.Maxs() - aabbMin};
        btScalar tmin = 1;
        return btRayAabb2(from, inverse, signs, bounds, tmin, 0, lambdaMax);
    }
};

// Bullet's walk hands each leaf it reaches to the callback.
struct ToCallback : btDbvt::ICollide {
    btBroadphaseRayCallback& callback;
    explicit ToCallback(btBroadphaseRayCallback& c) : callback(c) {}
    void Process(const btDbvtNode* leaf) override {
        callback.process(static_cast<btBroadphaseProxy*>(leaf->data));
    }
};

}  // namespace

// The resting tree's leaves in a grid over the ground plane (x and z): a leaf is listed in every
// cell its box covers, boxes too large for that in a list every query tests. A leaf's box is
// copied: Bullet writes it only when the leaf joins that tree, so the copy is the box the tree
// holds for as long as the leaf is there.
class Broadphase::RestingGrid {
  public:
    void invalidate() { built_ = false; }

    // Ready for queries, built from the tree first if need be; false while any resting box is
    // not finite (the tree's walk decides then).
    bool prepare(const btDbvt& tree) {
        if (!built_) rebuild(tree);
        return nonFinite_ == 0;
    }

    void add(btDbvtProxy* proxy) {
        if (!built_) return;
        if (++addedSinceBuild_ > std::max<size_t>(64, live_ / 2)) {
            // Many have come to rest since the grid was laid out (a collapse settling): lay it
            // out again over where things are now, at the next query.
            built_ = false;
            return;
        }
        insert(proxy, proxy->leaf->volume);
    }

    void remove(btDbvtProxy* proxy) {
        if (!built_) return;
        auto it = ids_.find(proxy);
        if (it == ids_.end()) return;
        const uint32_t id = it->second;
        ids_.erase(it);
        Entry& e = entries_[id];
        if (e.wide) {
            eraseItem(wide_, id);
        } else {
            for (int z = e.z0; z <= e.z1; ++z)
                for (int x = e.x0; x <= e.x1; ++x)
                    eraseItem(cells_[static_cast<size_t>(z) * width_ + x], id);
        }
        if (!e.finite) --nonFinite_;
        e.proxy = nullptr;
        free_.push_back(id);
        --live_;
    }

    // Appends the resting proxies whose box the ray meets, in no particular order. `lo`-`hi`
    // bounds everything the ray can meet.
    void query(const Ray& ray, const btVector3& lo, const btVector3& hi,
               std::vector<btDbvtProxy*>& out) {
        if (++stamp_ == 0) {
            for (Entry& e : entries_)
                e.stamp = 0;
            stamp_ = 1;
        }
        const int x0 = cellX(lo.x()), x1 = cellX(hi.x());
        const int z0 = cellZ(lo.z()), z1 = cellZ(hi.z());
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                for (const Item& item : cells_[static_cast<size_t>(z) * width_ + x])
                    test(item, ray, lo, hi, out);
            }
        }
        for (const Item& item : wide_)
            test(item, ray, lo, hi, out);
    }

  private:
    // A cell's copy of a box, next to the others of the cell, for the first look.
    struct Item {
        float min[3], max[3];
        uint32_t id;
    };
    struct Entry {
        btDbvtVolume volume;
        btDbvtProxy* proxy = nullptr;
        uint32_t stamp = 0;
        int x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        bool wide = false;
        bool finite = true;
    };

    // Boxes covering more cells than this are tested by every query instead.
    static constexpr int kMaxCellsPerBox = 64;

    // A box the ray meets overlaps the bounds of all the ray can meet: a few comparisons on
    // the cell's copy turn away nearly all before Bullet's test. A box listed in several cells
    // is tested once.
    void test(const Item& item, const Ray& ray, const btVector3& lo, const btVector3& hi,
              std::vector<btDbvtProxy*>& out) {
        // Or'ed as numbers on purpose: six comparisons and one branch, not six branches.
        const int apart = int(item.min[0] > hi.x()) | int(item.min[1] > hi.y()) |
                          int(item.min[2] > hi.z()) | int(item.max[0] < lo.x()) |
                          int(item.max[1] < lo.y()) | int(item.max[2] < lo.z());
        if (apart != 0) return;
        Entry& e = entries_[item.id];
        if (e.stamp == stamp_) return;
        e.stamp = stamp_;
        if (ray.meets(e.volume)) out.push_back(e.proxy);
    }

    static void eraseItem(std::vector<Item>& list, uint32_t id) {
        for (Item& item : list) {
            if (item.id != id) continue;
            item = list.back();
            list.pop_back();
            return;
        }
    }

    int cell(float v, float origin, int count) const {
        const float f = (v - origin) * inverseCell_;
        if (!(f > 0)) return 0;  // below the grid, or NaN
        if (f >= static_cast<float>(count)) return count - 1;
        return static_cast<int>(f);
    }
    int cellX(float x) const { return cell(x, originX_, width_); }
    int cellZ(float z) const { return cell(z, originZ_, height_); }

    void insert(btDbvtProxy* proxy, const btDbvtVolume& volume) {
        uint32_t id;
        if (!free_.empty()) {
            id = free_.back();
            free_.pop_back();
        } else {
            id = static_cast<uint32_t>(entries_.size());
            entries_.emplace_back();
        }
        Entry& e = entries_[id];
        e.volume = volume;
        e.proxy = proxy;
        e.stamp = 0;
        e.finite = finite(volume.Mins()) && finite(volume.Maxs());
        if (!e.finite) ++nonFinite_;
        // A margin well beyond rounding: which cells a box is listed in only needs to be
        // generous, the test on the box itself is exact.
        const btVector3& mi = volume.Mins();
        const btVector3& mx = volume.Maxs();
        e.x0 = cellX(mi.x() - margin(mi.x()));
        e.x1 = cellX(mx.x() + margin(mx.x()));
        e.z0 = cellZ(mi.z() - margin(mi.z()));
        e.z1 = cellZ(mx.z() + margin(mx.z()));
        e.wide = !e.finite || (e.x1 - e.x0 + 1) * (e.z1 - e.z0 + 1) > kMaxCellsPerBox;
        const Item item{{mi.x(), mi.y(), mi.z()}, {mx.x(), mx.y(), mx.z()}, id};
        if (e.wide) {
            wide_.push_back(item);
        } else {
            for (int z = e.z0; z <= e.z1; ++z)
                for (int x = e.x0; x <= e.x1; ++x)
                    cells_[static_cast<size_t>(z) * width_ + x].push_back(item);
        }
        ids_[proxy] = id;
        ++live_;
    }

    void rebuild(const btDbvt& tree) {
        entries_.clear();
        free_.clear();
        ids_.clear();
        wide_.clear();
        cells_.clear();
        live_ = 0;
        nonFinite_ = 0;
        addedSinceBuild_ = 0;
        stamp_ = 0;
        leaves_.clear();
        if (tree.m_root) {
            std::vector<const btDbvtNode*> stack{tree.m_root};
            while (!stack.empty()) {
                const btDbvtNode* n = stack.back();
                stack.pop_back();
                if (n->isleaf()) {
                    leaves_.push_back(n);
                } else {
                    stack.push_back(n->childs[0]);
                    stack.push_back(n->childs[1]);
                }
            }
        }
        // Cells about the size of a typical box, over where most boxes are: a few far out (a
        // ground under everything, a lone prop far away) land in the edge cells, which rays
        // seldom reach.
        std::vector<float> sizes, xs, zs;
        for (const btDbvtNode* n : leaves_) {
            const btVector3& mi = n->volume.Mins();
            const btVector3& mx = n->volume.Maxs();
            if (!finite(mi) || !finite(mx)) continue;
            sizes.push_back(std::max(mx.x() - mi.x(), mx.z() - mi.z()));
            xs.push_back(mi.x());
            xs.push_back(mx.x());
            zs.push_back(mi.z());
            zs.push_back(mx.z());
        }
        const auto rank = [](std::vector<float>& v, float at) {
            if (v.empty()) return 0.0f;
            const size_t i =
                std::min(v.size() - 1, static_cast<size_t>(at * static_cast<float>(v.size())));
            std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
            return v[i];
        };
        const float minX = rank(xs, 0.01f), maxX = rank(xs, 0.99f);
        const float minZ = rank(zs, 0.01f), maxZ = rank(zs, 0.99f);
        const float spanX = std::max(maxX - minX, 1.0f), spanZ = std::max(maxZ - minZ, 1.0f);
        constexpr int kMaxSide = 256;
        const float size = std::max({rank(sizes, 0.5f), 1.0f, spanX / kMaxSide, spanZ / kMaxSide});
        inverseCell_ = 1.0f / size;
        originX_ = minX;
        originZ_ = minZ;
        width_ = std::clamp(static_cast<int>(spanX * inverseCell_) + 1, 1, kMaxSide + 1);
        height_ = std::clamp(static_cast<int>(spanZ * inverseCell_) + 1, 1, kMaxSide + 1);
        cells_.assign(static_cast<size_t>(width_) * height_, {});
        entries_.reserve(leaves_.size());
        for (const btDbvtNode* n : leaves_)
            insert(static_cast<btDbvtProxy*>(n->data), n->volume);
        built_ = true;
    }

    static float margin(float v) { return 1e-2f + std::abs(v) * 1e-4f; }

    bool built_ = false;
    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    std::unordered_map<const btDbvtProxy*, uint32_t> ids_;
    std::vector<std::vector<Item>> cells_;
    std::vector<Item> wide_;
    std::vector<const btDbvtNode*> leaves_;
    size_t live_ = 0;
    size_t addedSinceBuild_ = 0;
    int nonFinite_ = 0;
    uint32_t stamp_ = 0;
    float originX_ = 0, originZ_ = 0, inverseCell_ = 1;
    int width_ = 1, height_ = 1;
};

Broadphase::Broadphase(int deferredGroup, int untrackedGroups)
    : deferredGroup_(deferredGroup),
      untrackedGroups_(untrackedGroups),
      resting_(std::make_unique<RestingGrid>()) {}

void Broadphase::track(btDbvtProxy& proxy) {
    auto* o = static_cast<btCollisionObject*>(proxy.m_clientObject);
    if (!o) return;
    const int slot = o->getUserIndex2();
    if (slot < 0 || static_cast<size_t>(slot) >= tracked_.size() || tracked_[slot].object != o)
        return;
    // The leaf's box as the moving tree holds it (grown beyond the proxy's own box); should it
    // go to the resting tree it shrinks to the proxy's box, within this one.
    const btVector3& mi = proxy.leaf->volume.Mins();
    const btVector3& mx = proxy.leaf->volume.Maxs();
    tracked_[slot] = {{mi.x(), mi.y(), mi.z()}, {mx.x(), mx.y(), mx.z()}, o};
    byXStale_ = true;
}

bool Broadphase::trackedOverlapping(const btVector3& lo, const btVector3& hi,
                                    std::vector<const btCollisionObject*>& out) {
    const auto finiteBox = [](const TrackedBox& b) {
        return std::isfinite(b.min[0] + b.min[1] + b.min[2] + b.max[0] + b.max[1] + b.max[2]);
    };
    if (byXStale_) {
        if (!byXRebuild_) {
            for (uint32_t i : byX_) {
                if (!finiteBox(tracked_[i])) byXRebuild_ = true;
            }
        }
        if (byXRebuild_) {
            byX_.clear();
            someNotFinite_ = false;
            for (uint32_t i = 0; i < tracked_.size(); ++i) {
                if (finiteBox(tracked_[i]))
                    byX_.push_back(i);
                else
                    someNotFinite_ = true;
            }
            byXRebuild_ = someNotFinite_;  // looked at again until all are finite
        }
        for (size_t i = 1; i < byX_.size(); ++i) {
            const uint32_t v = byX_[i];
            const float key = tracked_[v].min[0];
            size_t j = i;
            for (; j > 0 && tracked_[byX_[j - 1]].min[0] > key; --j)
                byX_[j] = byX_[j - 1];
            byX_[j] = v;
        }
        widest_ = 0;
        for (uint32_t i : byX_)
            widest_ = std::max(widest_, tracked_[i].max[0] - tracked_[i].min[0]);
        byXStale_ = false;
    }
    if (someNotFinite_) return false;
    // A box overlapping in x starts at most the widest extent before lo.x, and before hi.x.
    const float from = lo.x() - widest_;
    auto it = std::lower_bound(byX_.begin(), byX_.end(), from,
                               [&](uint32_t i, float x) { return tracked_[i].min[0] < x; });
    for (; it != byX_.end(); ++it) {
        const TrackedBox& b = tracked_[*it];
        if (b.min[0] > hi.x()) break;
        // Or'ed as numbers on purpose: five comparisons and one branch.
        const int apart = int(b.max[0] < lo.x()) | int(b.min[1] > hi.y()) | int(b.min[2] > hi.z()) |
                          int(b.max[1] < lo.y()) | int(b.max[2] < lo.z());
        if (apart == 0) out.push_back(b.object);
    }
    return true;
}

Broadphase::~Broadphase() = default;

btBroadphaseProxy* Broadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                           int shapeType, void* userPtr, int group, int mask,
                                           btDispatcher* dispatcher) {
    // A new proxy joins the moving tree: nothing for the grid.
    const bool deferred = m_deferedcollide;
    if (group == deferredGroup_) m_deferedcollide = true;
    btBroadphaseProxy* proxy = btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr,
                                                             group, mask, dispatcher);
    m_deferedcollide = deferred;
    if ((group & untrackedGroups_) == 0 && userPtr) {
        // The client of a collision world's proxy is its collision object.
        auto* o = static_cast<btCollisionObject*>(userPtr);
        o->setUserIndex2(static_cast<int>(tracked_.size()));
        tracked_.push_back({{0, 0, 0}, {0, 0, 0}, o});
        byXRebuild_ = true;
        track(*static_cast<btDbvtProxy*>(proxy));
    }
    return proxy;
}

void Broadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto* p = static_cast<btDbvtProxy*>(proxy);
    auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
    const int slot = o ? o->getUserIndex2() : -1;
    if (slot >= 0 && static_cast<size_t>(slot) < tracked_.size() && tracked_[slot].object == o) {
        tracked_[slot] = tracked_.back();
        const_cast<btCollisionObject*>(tracked_[slot].object)->setUserIndex2(slot);
        tracked_.pop_back();
        o->setUserIndex2(-1);
        byXStale_ = byXRebuild_ = true;
    }
    if (p->stage == STAGECOUNT) resting_->remove(p);
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                         const btVector3& aabbMax, btDispatcher* dispatcher) {
    auto* p = static_cast<btDbvtProxy*>(proxy);
    const bool resting = p->stage == STAGECOUNT;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    track(*p);
    // Moved: it leaves the resting tree for the moving one.
    if (resting && p->stage != STAGECOUNT) resting_->remove(p);
}

void Broadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // Bullet moves the proxies of the stage it turns to into the resting tree, those that have
    // not moved since that stage last came round.
    migrating_.clear();
    for (btDbvtProxy* p = m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]; p; p = p->links[1])
        migrating_.push_back(p);
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    for (btDbvtProxy* p : migrating_) {
        if (p->stage == STAGECOUNT) resting_->add(p);
    }
    migrating_.clear();
}

void Broadphase::resetPool(btDispatcher* dispatcher) {
    btDbvtBroadphase::resetPool(dispatcher);
    resting_->invalidate();
}

void Broadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                         btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                         const btVector3& aabbMax) {
    const Ray ray{rayFrom,
                  rayCallback.m_rayDirectionInverse,
                  {rayCallback.m_signs[0], rayCallback.m_signs[1], rayCallback.m_signs[2]},
                  rayCallback.m_lambda_max,
                  aabbMin,
                  aabbMax};
    if (!finite(rayFrom) || !finite(rayTo) || !finite(ray.inverse) ||
        !std::isfinite(ray.lambdaMax) || !finite(aabbMin) || !finite(aabbMax) ||
        !resting_->prepare(m_sets[1])) {
        ++walked_;
        btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
        return;
    }
    ++indexed_;
    ToCallback toCallback(rayCallback);
    m_sets[0].rayTestInternal(m_sets[0].m_root, rayFrom, rayTo, ray.inverse, rayCallback.m_signs,
                              ray.lambdaMax, aabbMin, aabbMax, stack_, toCallback);

    // Everything the ray can meet lies between its ends (the end its direction and length
    // give, and the one asked for), grown by the swept box and a margin well beyond rounding.
    btVector3 direction;
    for (int i = 0; i < 3; ++i) {
        const btScalar inv = ray.inverse[i];
        direction[i] = std::abs(inv) >= BT_LARGE_FLOAT ? btScalar(0) : btScalar(1) / inv;
    }
    const btVector3 end = rayFrom + direction * std::max(ray.lambdaMax, btScalar(0));
    btVector3 lo = rayFrom, hi = rayFrom;
    lo.setMin(rayTo);
    lo.setMin(end);
    hi.setMax(rayTo);
    hi.setMax(end);
    lo += aabbMin;
    hi += aabbMax;
    const auto largest = [](const btVector3& v) {
        return std::max({std::abs(v.x()), std::abs(v.y()), std::abs(v.z())});
    };
    const btScalar slack = 1e-2f + 1e-4f * (largest(lo) + largest(hi) + ray.lambdaMax);
    lo -= btVector3(slack, slack, slack);
    hi += btVector3(slack, slack, slack);

    found_.clear();
    resting_->query(ray, lo, hi, found_);
    if (found_.size() > 1) sortInWalkOrder(found_);
    for (btDbvtProxy* p : found_)
        rayCallback.process(p);
}

void Broadphase::sortInWalkOrder(std::vector<btDbvtProxy*>& proxies) {
    // Bullet's walk goes depth first and takes a node's second child before its first: of two
    // leaves, the one below the second child of the node where their ways from the root part.
    paths_.clear();
    order_.clear();
    for (size_t i = 0; i < proxies.size(); ++i) {
        const size_t start = paths_.size();
        for (const btDbvtNode* n = proxies[i]->leaf; n->parent; n = n->parent)
            paths_.push_back(n->parent->childs[1] == n ? 0 : 1);
        std::reverse(paths_.begin() + static_cast<std::ptrdiff_t>(start), paths_.end());
        order_.push_back({start, paths_.size(), proxies[i]});
    }
    std::sort(order_.begin(), order_.end(), [&](const Path& a, const Path& b) {
        return std::lexicographical_compare(paths_.begin() + static_cast<std::ptrdiff_t>(a.begin),
                                            paths_.begin() + static_cast<std::ptrdiff_t>(a.end),
                                            paths_.begin() + static_cast<std::ptrdiff_t>(b.begin),
                                            paths_.begin() + static_cast<std::ptrdiff_t>(b.end));
    });
    for (size_t i = 0; i < order_.size(); ++i)
        proxies[i] = order_[i].proxy;
}

}  // namespace sb
