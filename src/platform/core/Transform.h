#pragma once

#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace sb {

class SceneObject;
class Transform;

// Hears of a transform's first change after each Transform::clearChanged(): the watch is
// appended to `changes` then, once, until whoever reads the list sets `listed` back. Whoever
// follows many transforms (the physics, each step) then visits only those that moved.
struct TransformWatch {
    std::vector<TransformWatch*>* changes = nullptr;
    Transform* transform = nullptr;  // the watched transform; null once it is gone
    bool listed = false;             // in `changes`
};

// Position, rotation and scale of a scene object relative to its parent, and the ordered
// children. World values are derived on demand and cached until something above changes.
class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return owner_; }

    // Hierarchy
    Transform* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    // Out of range gives null (and an assertion message in debug builds).
    Transform* child(int index) const;
    // Direct child by name; null if there is none.
    Transform* find(std::string_view name) const;
    // Reparent; with keepWorldPose the world pose is unchanged (detach keeps it too).
    void setParent(Transform* parent, bool keepWorldPose = true);
    void detach(bool keepWorldPose = true) { setParent(nullptr, keepWorldPose); }
    int siblingIndex() const;
    // Moves this object in front of its siblings: UI draws children in order, so it goes under
    // them. Nothing happens at the root of a scene.
    void setAsFirstSibling();
    bool isChildOf(const Transform& ancestor) const;  // self counts
    Transform& root();

    // Local pose
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return math::eulerAngles(localRotation_); }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(math::euler(e)); }
    // Both at once: what is below is told of the move once, not twice.
    void setLocalPositionAndRotation(const Vec3& p, const Quat& q);

    // World pose
    Vec3 position() const { return Vec3(localToWorld()[3]); }
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return math::eulerAngles(rotation()); }
    void setEulerAngles(const Vec3& e) { setRotation(math::euler(e)); }
    const Mat4& localToWorld() const {
        if (dirty_) updateWorld();
        return world_;
    }
    Mat4 worldToLocal() const;

    Vec3 forward() const { return rotation() * math::kForward; }
    Vec3 right() const { return rotation() * math::kRight; }
    Vec3 up() const { return rotation() * math::kUp; }

    // Moves along the object's own axes (Self) or the world axes (World).
    void translate(const Vec3& delta, Space space = Space::Self);
    // Euler degrees, applied about the object's own axes (Self) or the world axes.
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void lookAt(const Vec3& worldPoint, const Vec3& worldUp = math::kUp);

    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(const Vec3& d) const;

    // Set whenever code moves this transform or one above it; the physics clears it once it
    // has taken the new pose over (a teleport of the body).
    bool hasChanged() const { return changed_; }
    void clearChanged();
    // Counts the changes of this transform's world pose (its own moves and those above it), so
    // that a pose worked out from it can tell whether it still holds. Moves above that find it
    // already marked and not read since count once: reading the pose is what arms the count.
    uint32_t moveCount() const { return moves_; }
    // Counts the changes of this transform's own local pose, scale or parent, not those above
    // it: what hangs below a moving object keeps its place relative to it until one of these
    // counts changes on the way up.
    uint32_t ownMoveCount() const { return ownMoves_; }
    // Counts the changes of this transform's own local scale or parent.
    uint32_t scaleMoveCount() const { return scaleMoves_; }
    // One watch at most (the physics'); a transform that has changed already is listed at
    // once. Null stops watching.
    void setWatch(TransformWatch* watch);
    TransformWatch* watch() const { return watch_; }
    // The physics writes simulated poses back through this, without raising hasChanged.
    void setWorldPoseFromSimulation(const Vec3& p, const Quat& q);

    const std::vector<SceneObject*>& children() const { return children_; }

  private:
    friend class SceneObject;
    friend class World;
    void markDirty();
    void updateWorld() const;
    void updateRotation() const;
    void localPoseChanged();
    // A world point and rotation in the parent's space (there must be a parent).
    Vec3 parentPoint(const Vec3& p) const;
    Quat parentRotation(const Quat& q) const;

    void noteChange();

    SceneObject& owner_;
    Transform* parent_ = nullptr;
    TransformWatch* watch_ = nullptr;
    std::vector<SceneObject*> children_;  // owned by the SceneObject

    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};

    mutable Mat4 world_{1};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable bool dirty_ = true;
    // The world rotation is worked out apart from the matrix, when first asked for: most reads
    // of a moved object (map dots, target searches) want only where it is.
    mutable bool rotationDirty_ = true;
    // The local pose is exactly the identity (no offset, no turn, unit scale): the world pose
    // is the parent's as it stands. A car's body, chassis and hull are such links.
    bool localIdentity_ = true;
    // The world matrix is exactly the identity (every link up to the root adds nothing): what
    // hangs below it (the cars under the traffic's root) is placed by its local pose alone.
    mutable bool worldIdentity_ = true;
    bool changed_ = true;
    uint32_t moves_ = 0;
    uint32_t ownMoves_ = 0;
    uint32_t scaleMoves_ = 0;
    // This transform and every one below it are dirty and changed: moving it again has
    // nothing new to tell what is below (a car's parts moved every frame and read by nobody
    // are not walked every frame). Whatever clears a flag below clears this on the way up.
    mutable bool allBelowMarked_ = true;
    // Every child's allBelowMarked_ is set: moving this transform again need not look at its
    // children (a car's hull moved with the car each frame need not visit its eleven visible
    // parts while nothing reads them). Whatever clears a child's flag clears this.
    mutable bool childrenMarked_ = false;
};

}  // namespace sb
