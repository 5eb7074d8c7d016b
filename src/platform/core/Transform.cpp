#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Assert.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace sb {

namespace {

// Translation, rotation and scale as one matrix: the rotation's columns scaled in place, the
// translation as the last column (what the three products give, without the three products).
Mat4 trs(const Vec3& p, const Quat& q, const Vec3& s) {
    const glm::mat3 r = glm::mat3_cast(q);
    return Mat4(Vec4(r[0] * s.x, 0), Vec4(r[1] * s.y, 0), Vec4(r[2] * s.z, 0), Vec4(p, 1));
}

// a * b for two matrices whose last row is (0, 0, 0, 1), as every world matrix here is: the
// sums in the order the full product takes them, without the terms that add nothing.
Mat4 composeAffine(const Mat4& a, const Mat4& b) {
    const Vec3 a0(a[0]), a1(a[1]), a2(a[2]), a3(a[3]);
    Mat4 m;
    for (int j = 0; j < 3; ++j)
        m[j] = Vec4(a0 * b[j][0] + a1 * b[j][1] + a2 * b[j][2], 0);
    m[3] = Vec4(a0 * b[3][0] + a1 * b[3][1] + a2 * b[3][2] + a3, 1);
    return m;
}

}  // namespace

Transform::~Transform() {
    if (watch_) watch_->transform = nullptr;
}

void Transform::setWatch(TransformWatch* watch) {
    watch_ = watch;
    if (!watch) return;
    watch->transform = this;
    if (changed_) noteChange();
}

void Transform::noteChange() {
    if (watch_->listed) return;
    watch_->listed = true;
    watch_->changes->push_back(watch_);
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) {
        SB_ASSERT(false, "child index out of range on " + owner_.name());
        return nullptr;
    }
    return &children_[static_cast<size_t>(index)]->transform();
}

Transform* Transform::find(std::string_view name) const {
    for (SceneObject* c : children_) {
        if (c->name() == name) return &c->transform();
    }
    return nullptr;
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
    owner_.reparent(parent ? &parent->object() : nullptr, keepWorldPose);
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), &owner_) - sib.begin());
}

void Transform::setAsFirstSibling() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    auto it = std::find(sib.begin(), sib.end(), &owner_);
    if (it == sib.begin() || it == sib.end()) return;
    std::rotate(sib.begin(), it, it + 1);
    owner_.world().structureChanged();
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

void Transform::markDirty() {
    if (!changed_) {
        changed_ = true;
        if (watch_) noteChange();
    }
    dirty_ = true;
    rotationDirty_ = true;
    ++moves_;
    if (!childrenMarked_) {
        for (SceneObject* c : children_) {
            Transform& t = c->transform();
            if (!t.allBelowMarked_) t.markDirty();
        }
        childrenMarked_ = true;
    }
    allBelowMarked_ = true;
}

void Transform::clearChanged() {
    changed_ = false;
    for (Transform* t = this; t && t->allBelowMarked_; t = t->parent_) {
        t->allBelowMarked_ = false;
        if (t->parent_) t->parent_->childrenMarked_ = false;
    }
}

void Transform::localPoseChanged() {
    localIdentity_ =
        localPosition_ == Vec3(0) && localRotation_ == Quat(1, 0, 0, 0) && localScale_ == Vec3(1);
    ++ownMoves_;
    markDirty();
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    localPoseChanged();
}

void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    localPoseChanged();
}

void Transform::setLocalPositionAndRotation(const Vec3& p, const Quat& q) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    localPoseChanged();
}

void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    ++scaleMoves_;
    localPoseChanged();
}

void Transform::updateWorld() const {
    if (!dirty_) return;
    if (parent_) {
        const Transform& p = *parent_;
        p.updateWorld();
        // A link that adds nothing (a car's body over its root) takes its parent's matrix as
        // it is, and one below a parent that adds nothing its own: multiplying by the identity
        // would give the same numbers.
        if (localIdentity_)
            world_ = p.world_;
        else if (p.worldIdentity_)
            world_ = trs(localPosition_, localRotation_, localScale_);
        else
            world_ = composeAffine(p.world_, trs(localPosition_, localRotation_, localScale_));
        worldIdentity_ = localIdentity_ && p.worldIdentity_;
    } else {
        world_ = trs(localPosition_, localRotation_, localScale_);
        worldIdentity_ = localIdentity_;
    }
    dirty_ = false;
    allBelowMarked_ = false;
    if (parent_) parent_->childrenMarked_ = false;
}

void Transform::updateRotation() const {
    if (!rotationDirty_) return;
    // The matrix first: what clears this flag must have cleared the marks the matrix's update
    // clears, or a later move would not find its way down to it.
    updateWorld();
    worldRotation_ =
        parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
    rotationDirty_ = false;
}

namespace {

// The inverse of a world matrix's 3x3 part, when it has one: a scale of zero somewhere up the
// chain flattens an axis and leaves none (the general inverse comes out inf/NaN).
bool exactInverse(const glm::mat3& m, glm::mat3& inv) {
    inv = glm::inverse(m);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if (!std::isfinite(inv[c][r])) return false;
    return true;
}

// Without an inverse each axis is taken back on its own and a flattened one gives 0, so that
// asking where a point lies in a flattened object stays finite.
glm::mat3 axisInverse(const glm::mat3& m) {
    glm::mat3 inv(0.0f);
    for (int a = 0; a < 3; ++a) {
        const float len2 = glm::dot(m[a], m[a]);
        if (len2 > 0 && std::isfinite(len2)) {
            const Vec3 row = m[a] / len2;
            for (int c = 0; c < 3; ++c)
                inv[c][a] = row[c];
        }
    }
    return inv;
}

// The inverse of an affine matrix from that of its 3x3 part: the translation taken back through
// it (a quarter of the work of a general 4x4 inverse).
Mat4 affineInverse(const glm::mat3& inv, const Mat4& m) {
    return Mat4(Vec4(inv[0], 0), Vec4(inv[1], 0), Vec4(inv[2], 0), Vec4(-(inv * Vec3(m[3])), 1));
}

}  // namespace

Mat4 Transform::worldToLocal() const {
    const Mat4& m = localToWorld();
    if (worldIdentity_) return m;
    glm::mat3 inv;
    if (!exactInverse(glm::mat3(m), inv)) inv = axisInverse(glm::mat3(m));
    return affineInverse(inv, m);
}

Quat Transform::rotation() const {
    updateRotation();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    const Mat4& m = localToWorld();
    return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

Vec3 Transform::parentPoint(const Vec3& p) const {
    const Transform& pt = *parent_;
    const Mat4& m = pt.localToWorld();
    if (pt.worldIdentity_) return p;
    glm::mat3 inv;
    if (exactInverse(glm::mat3(m), inv)) return Vec3(affineInverse(inv, m) * Vec4(p, 1));
    // Below a flattened parent only some world points can be reached: the local position moves
    // as far as it can towards `p` and keeps what it had along the flattened axes.
    const Vec3 now = Vec3(m * Vec4(localPosition_, 1));
    return localPosition_ + axisInverse(glm::mat3(m)) * (p - now);
}

Quat Transform::parentRotation(const Quat& q) const {
    const Transform& pt = *parent_;
    (void)pt.localToWorld();
    return pt.worldIdentity_ ? q : glm::inverse(pt.rotation()) * q;
}

void Transform::setPosition(const Vec3& p) {
    setLocalPosition(parent_ ? parentPoint(p) : p);
}

void Transform::setRotation(const Quat& q) {
    setLocalRotation(parent_ ? parentRotation(q) : q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    if (parent_) {
        setLocalPositionAndRotation(parentPoint(p), parentRotation(q));
    } else {
        setLocalPositionAndRotation(p, q);
    }
}

void Transform::setWorldPoseFromSimulation(const Vec3& p, const Quat& q) {
    bool was = changed_;
    setPositionAndRotation(p, q);
    if (!was) clearChanged();
}

void Transform::translate(const Vec3& delta, Space space) {
    if (space == Space::Self) {
        setPosition(position() + rotation() * delta);
    } else {
        setPosition(position() + delta);
    }
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
    Quat r = math::euler(eulerDegrees);
    if (space == Space::Self) {
        setLocalRotation(localRotation_ * r);
    } else {
        setRotation(r * rotation());
    }
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
    Quat r = math::angleAxis(degrees, axis);
    if (space == Space::Self) {
        setLocalRotation(localRotation_ * r);
    } else {
        setRotation(r * rotation());
    }
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat r = math::angleAxis(degrees, axis);
    Vec3 p = point + r * (position() - point);
    setPosition(p);
    setRotation(r * rotation());
}

void Transform::lookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    Vec3 dir = worldPoint - position();
    if (glm::length(dir) < 1e-6f) return;
    setRotation(math::lookRotation(dir, worldUp));
}

Vec3 Transform::transformPoint(const Vec3& p) const {
    return Vec3(localToWorld() * Vec4(p, 1));
}

Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
    return Vec3(worldToLocal() * Vec4(p, 1));
}

Vec3 Transform::inverseTransformDirection(const Vec3& d) const {
    return glm::inverse(rotation()) * d;
}

}  // namespace sb
