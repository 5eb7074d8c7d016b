/*
 * Turns a world and a picture size into the view, instance batches and sprite runs of one frame.
 * build drives it: walk collects renderers when the world's stamp changes, setUpView derives the
 * matrices and culling planes, and place then sorts each mesh renderer into a numbered bucket,
 * which needs those planes ready. Only buckets marked dirty are refilled, but once one is, the
 * flat instance and batch lists are put together again from all of them. Sprites skip the buckets
 * and are gathered and sorted afresh on each build that has a camera.
 */
#include "platform/render/RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Environment.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/SpriteRenderer.h"

namespace sb {
namespace {

// glm stores columns first, so m[column][row]: a row has to be picked out of all four columns.
Vec4 row(const Mat4& m, int i) {
    return {m[0][i], m[1][i], m[2][i], m[3][i]};
}

}  // namespace

void RenderQueue::build(const World& world, int width, int height) {
    rebuilt_ = Rebuilt{};
    // The lists filled here hold plain pointers into the world, good only while the stamp stands.
    // The address is compared as well because another world may carry the same stamp.
    if (&world != walkedWorld_ || world.activationStamp() != walkedStamp_) {
        drawn_.clear();
        environments_.clear();
        lights_.clear();
        for (Scene* s : world.scenes()) {
            for (SceneObject* root : s->roots())
                walk(*root);
        }
        walkedWorld_ = &world;
        walkedStamp_ = world.activationStamp();
        // Fresh entries have no memory of their old buckets, so nothing would mark those dirty.
        // Clearing this makes viewMoved true below, which dirties every bucket.
        valid_ = false;
        rebuilt_.walked = true;
    }

    sprites_.clear();
    spriteVertices_.clear();
    spriteRuns_.clear();
    culled_ = 0;
    // Kept before setUpView overwrites them, for the comparison below.
    const bool wasOrthographic = orthographic_;
    const float wasPixelsPerUnit = pixelsPerUnit_;
    setUpView(Camera::main(world), width, height);
    if (!view_.hasCamera) {
        instances_.clear();
        batches_.clear();
        // The bucket lists keep their old contents here; the next build with a camera refills them
        // all because this is false.
        valid_ = false;
        return;
    }
    // Culling, the coarse cut and the back-to-front order all hang on the camera.
    // So does which instances the fog reaches.
    const bool viewMoved = !valid_ || view_.viewProjection != lastView_.viewProjection ||
                           view_.cameraPosition != lastView_.cameraPosition ||
                           orthographic_ != wasOrthographic || pixelsPerUnit_ != wasPixelsPerUnit ||
                           view_.fog != lastView_.fog || view_.fogStart != lastView_.fogStart;
    lastView_ = view_;

    // A moved view dirties every bucket; otherwise the loop below marks them one by one.
    dirty_.fill(viewMoved);
    bool anyDirty = viewMoved;
    for (Drawn& d : drawn_) {
        if (d.sprite) {
            collectSprite(*d.sprite);
            continue;
        }
        // Read before place overwrites it. A renderer going from bucket 8 to 12 dirties both: 8
        // must lose its instance and 12 must gain it. One that stays culled has -1 on both sides
        // and dirties nothing.
        const int was = d.bucket;
        bool changed = false;
        const int now = place(d, viewMoved, changed);
        if (d.culled) ++culled_;
        if (!changed && now == was) continue;
        if (was >= 0) dirty_[static_cast<size_t>(was)] = true;
        if (now >= 0) dirty_[static_cast<size_t>(now)] = true;
        anyDirty = anyDirty || was >= 0 || now >= 0;
    }
    valid_ = true;
    emitSprites();
    // The instances and batches of the last build stand as they are. Sprites were cleared above,
    // so they had to be emitted before this return.
    if (!anyDirty) return;

    std::array<bool, kBuckets> had{};
    for (int i = 0; i < kBuckets; ++i) {
        if (!dirty_[i]) continue;
        // Noted before clearing, so that a bucket which has just become empty still counts as
        // rebuilt.
        had[i] = !opaque_[i].empty() || !opaqueFogged_[i].empty() || !blended_[i].empty();
        opaque_[i].clear();
        opaqueFogged_[i].clear();
        blended_[i].clear();
    }
    // Refills in walk order, which the stable sort below keeps for blended instances at equal
    // distance.
    for (const Drawn& d : drawn_) {
        if (d.bucket < 0 || !dirty_[static_cast<size_t>(d.bucket)]) continue;
        InstanceData data{d.rows[0], d.rows[1], d.rows[2], d.material.color,
                          Vec4(d.material.emission, 0)};
        if (d.material.transparent()) {
            blended_[d.bucket].push_back(
                {glm::length(d.centre - view_.cameraPosition), d.fogged, data});
        } else {
            (d.fogged ? opaqueFogged_ : opaque_)[d.bucket].push_back(data);
        }
    }

    // Counted where there was or is something to draw.
    for (int i = 0; i < kBuckets; ++i) {
        if (dirty_[i] &&
            (had[i] || !opaque_[i].empty() || !opaqueFogged_[i].empty() || !blended_[i].empty()))
            ++rebuilt_.batches;
    }

    instances_.clear();
    batches_.clear();
    // Expects the instances to be appended already, since it finds the first one by counting back
    // from the end.
    auto emit = [&](int bucket, bool blended, bool fogged, size_t count) {
        DrawBatch b;
        // Undoes the bucket number made in place: 13 gives mesh 13 / 8 = 1, detail 13 / 4 % 2 = 1
        // and, from its lowest bit, mirrored.
        b.mesh = static_cast<PrimitiveMesh>(bucket / (4 * kMeshDetailLevels));
        b.detail = static_cast<uint8_t>(bucket / 4 % kMeshDetailLevels);
        b.blended = blended;
        b.mirrored = (bucket & 1) != 0;
        b.fogged = fogged;
        b.first = static_cast<uint32_t>(instances_.size() - count);
        b.count = static_cast<uint32_t>(count);
        batches_.push_back(b);
    };
    // Opaque batches of all buckets come before the first blended one.
    for (int i = 0; i < kBuckets; ++i) {
        for (const bool fogged : {false, true}) {
            const auto& list = (fogged ? opaqueFogged_ : opaque_)[i];
            if (list.empty()) continue;
            instances_.insert(instances_.end(), list.begin(), list.end());
            emit(i, false, fogged, list.size());
        }
    }
    for (int i = 0; i < kBuckets; ++i) {
        auto& list = blended_[i];
        if (list.empty()) continue;
        // A list kept from the last frame is still in order: neither it nor the camera moved.
        if (dirty_[i]) {
            std::stable_sort(list.begin(), list.end(), [](const Blended& a, const Blended& b) {
                return a.distance > b.distance;
            });
        }
        // The order is what the picture hangs on: a change between in and out of the fog's
        // reach starts another call rather than another order.
        size_t run = 0;
        for (size_t k = 0; k < list.size(); ++k) {
            instances_.push_back(list[k].data);
            // Closes a run at the end of the list or where the next flag differs: flags no, no,
            // yes emit 2 instances at k = 1 and 1 at k = 2.
            if (k + 1 == list.size() || list[k + 1].fogged != list[k].fogged) {
                emit(i, true, list[k].fogged, k + 1 - run);
                run = k + 1;
            }
        }
    }
}

// An inactive or destroyed object cuts off its whole subtree. Disabled components are still
// recorded, because their enabled flag is tested on each build and switching it then needs no new
// walk.
void RenderQueue::walk(const SceneObject& object) {
    if (!object.activeInTree() || object.isDestroyed()) return;
    for (const auto& c : object.allComponents()) {
        Component* comp = c.get();
        if (auto* sprite = dynamic_cast<const SpriteRenderer*>(comp)) {
            drawn_.push_back(Drawn{.sprite = sprite});
        } else if (auto* mesh = dynamic_cast<const MeshRenderer*>(comp)) {
            drawn_.push_back(Drawn{.mesh = mesh, .transform = &object.transform()});
        } else if (auto* env = dynamic_cast<const Environment*>(comp)) {
            environments_.push_back(env);
        } else if (auto* light = dynamic_cast<const Light*>(comp)) {
            lights_.push_back(light);
        }
    }
    for (SceneObject* child : object.transform().children())
        walk(*child);
}

int RenderQueue::place(Drawn& d, bool viewMoved, bool& changed) {
    const MeshRenderer& r = *d.mesh;
    const auto meshIndex = static_cast<int>(r.mesh);
    // The range test guards the mesh lookup and the bucket index. Such a renderer is not counted
    // as culled, and reports a change only if it was placed or culled before.
    if (r.isDestroyed() || !r.enabled() || r.materials.empty() || meshIndex < 0 ||
        meshIndex >= kPrimitiveMeshCount) {
        changed = d.bucket >= 0 || d.culled;
        d.culled = false;
        d.bucket = -1;
        return -1;
    }
    const Transform& t = *d.transform;
    bool moved = false;
    // The mesh is part of the test because the radius depends on it, even when the transform
    // stands still.
    if (!d.posed || d.moves != t.moveCount() || d.posedMesh != r.mesh) {
        const Mat4& model = t.localToWorld();
        // Read after the pose: reading it is what arms the count for the next move.
        d.moves = t.moveCount();
        d.posed = true;
        d.posedMesh = r.mesh;
        Vec3 x(model[0]), y(model[1]), z(model[2]);
        d.centre = Vec3(model[3]);
        // The signed volume of the three axes: 0 for a flattened object, negative for a mirrored
        // one. A scale of (-1, 2, 3) gives -6.
        d.det = glm::dot(x, glm::cross(y, z));
        // The longest axis sizes the sphere, so a scale of (1, 2, 3) triples the mesh's radius.
        float scale = std::max({glm::length(x), glm::length(y), glm::length(z)});
        d.radius = primitiveMeshData(r.mesh).boundingRadius * scale;
        d.rows[0] = row(model, 0);
        d.rows[1] = row(model, 1);
        d.rows[2] = row(model, 2);
        moved = true;
        ++rebuilt_.posed;
    }
    const Material& mat = r.materials.front();
    // Compared by value against the stored copy, so a material edited in place is noticed. Only
    // the first material is drawn.
    const bool surface = !(mat == d.material);
    if (surface) d.material = mat;
    // Nothing about it or the camera changed since it was last placed.
    const bool placed = d.bucket >= 0 || d.culled;
    if (placed && !moved && !surface && !viewMoved) return d.bucket;
    changed = true;

    // The finite tests are needed beside inView, whose comparison is false for NaN and would let a
    // broken pose through as visible.
    bool visible = std::isfinite(d.det) && d.det != 0.0f && math::isFinite(d.centre) &&
                   inView(d.centre, d.radius);
    if (!visible) {
        d.culled = true;
        d.bucket = -1;
        return -1;
    }
    d.culled = false;
    const float distance = glm::length(d.centre - view_.cameraPosition);
    d.fogged = inFog(distance, d.radius);
    int detail = 0;
    if (hasCoarseDetail(r.mesh)) {
        // At 500 pixels per unit, a radius of 0.5 covers 25 pixels at distance 10 and stays fine;
        // at distance 20 it covers 12.5 and turns coarse. The floor on distance avoids dividing by
        // zero.
        float pixels = orthographic_ ? d.radius * pixelsPerUnit_
                                     : d.radius * pixelsPerUnit_ / std::max(distance, 1e-3f);
        if (pixels < kCoarseBelowPixels) detail = 1;
    }
    // Four buckets to each mesh and detail: mesh 1, detail 1, opaque and mirrored gives (1 * 2 +
    // 1) * 4 + 0 + 1 = 13. build decodes this, so both must change together.
    d.bucket = (meshIndex * kMeshDetailLevels + detail) * 4 + (mat.transparent() ? 2 : 0) +
               (d.det < 0 ? 1 : 0);
    return d.bucket;
}

bool RenderQueue::inView(const Vec3& centre, float radius) const {
    for (const Vec4& p : planes_) {
        // The planes have unit normals, so this is a distance in world units. A sphere is out only
        // when wholly behind one plane; one near a corner of the view may be kept though unseen.
        if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    }
    return true;
}

bool RenderQueue::inFog(float distance, float radius) const {
    if (!view_.fog) return false;
    // The shader measures from points interpolated across a triangle, which may stray a hair
    // outside the bounding sphere; a sliver of margin keeps those in the fog's reach. Written
    // so that anything not a number (a far or broken pose, a fog start of NaN) counts as in it.
    const float margin = 0.01f + 1e-4f * std::abs(view_.fogStart);
    // With the fog starting at 50 the margin is 0.015: radius 0.5 at distance 49 reaches 49.515
    // and is short of it, at 49.5 it reaches 50.015 and is in.
    return !(distance + radius + margin <= view_.fogStart);
}

void RenderQueue::collectSprite(const SpriteRenderer& s) {
    const Sprite* sprite = s.sprite.get();
    if (!sprite || s.isDestroyed() || !s.enabled()) return;
    std::array<Vec3, 4> corners = s.worldCorners();
    // Corners 0 and 2 are opposite, as the triangles in emitSprites also assume.
    Vec3 centre = (corners[0] + corners[2]) * 0.5f;
    float radius = std::max(glm::length(corners[0] - centre), glm::length(corners[1] - centre));
    // Negated so that a NaN radius is dropped along with a zero one.
    if (!(radius > 0) || !math::isFinite(centre) || !std::isfinite(radius) ||
        !inView(centre, radius)) {
        ++culled_;
        return;
    }
    // The sequence is the sprite's place in walk order. The image is kept by address, and the
    // sprite runs go on pointing to it after the build.
    sprites_.push_back({s.sortingOrder, glm::length(centre - view_.cameraPosition),
                        static_cast<uint32_t>(sprites_.size()), &sprite->image(), corners, s.color,
                        s.flipX, s.flipY});
}

void RenderQueue::emitSprites() {
    std::sort(sprites_.begin(), sprites_.end(), [](const PendingSprite& a, const PendingSprite& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.distance != b.distance) return a.distance > b.distance;
        // Settles the remaining ties, since std::sort is not stable and equal sprites could
        // otherwise swap places between frames.
        return a.sequence < b.sequence;
    });
    for (const PendingSprite& s : sprites_) {
        // Flipping swaps the two ends: flipX makes u0 1 and u1 0. The bottom takes v = 1 when not
        // flipped, as v runs down.
        float u0 = s.flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
        float vBottom = s.flipY ? 0.0f : 1.0f, vTop = 1.0f - vBottom;
        const Vec2 uv[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
        auto first = static_cast<uint32_t>(spriteVertices_.size());
        for (int i : {0, 1, 2, 0, 2, 3})
            spriteVertices_.push_back({s.corners[i], uv[i], s.color});
        // Only the last run is looked at, to keep the drawing order: pictures A, B, A make three
        // runs.
        if (!spriteRuns_.empty() && spriteRuns_.back().image == s.image) {
            spriteRuns_.back().vertexCount += 6;
        } else {
            spriteRuns_.push_back({s.image, first, 6});
        }
    }
}

void RenderQueue::setUpView(const Camera* camera, int width, int height) {
    view_ = FrameView{};
    view_.width = width;
    view_.height = height;
    // Leaves hasCamera false and the planes and pixel scale at their old values; build returns
    // before using them.
    if (!camera || width <= 0 || height <= 0) return;
    view_.hasCamera = true;

    float aspect = static_cast<float>(width) / static_cast<float>(height);
    view_.view = camera->viewMatrix();
    view_.projection = camera->projectionMatrix(aspect);
    view_.viewProjection = view_.projection * view_.view;
    const Transform& t = camera->transform();
    view_.cameraPosition = t.position();
    // The clamp keeps the half angle below 90 degrees, where the tangent would blow up. With 0 for
    // an orthographic camera, each point of the sky looks straight forward.
    float tanY =
        camera->orthographic
            ? 0.0f
            : std::tan(math::clamp(camera->fieldOfView, 0.01f, 179.0f) * 0.5f * math::kDeg2Rad);
    view_.skyBasis = glm::mat3(t.right() * tanY * aspect, t.up() * tanY, t.forward());
    orthographic_ = camera->orthographic;
    float halfHeight = static_cast<float>(height) * 0.5f;
    float extent = orthographic_ ? std::abs(camera->orthographicSize) : tanY;
    // Half the picture's pixels over half its extent: 1000 pixels high at orthographic size 5
    // gives 100 per unit. A zero or non-finite extent gives 0, which puts round meshes in the
    // coarse cut.
    pixelsPerUnit_ = extent > 1e-6f && std::isfinite(extent) ? halfHeight / extent : 0.0f;

    Vec3 clear(camera->clearColor);
    // Without an enabled environment all three stay equal, so the sky is flat and needs no pass.
    view_.skyTop = view_.skyHorizon = view_.skyGround = clear;
    auto firstEnabled = [](const auto& list) {
        for (const auto* c : list) {
            if (c->enabled()) return c;
        }
        // The cast gives the null the same pointer type as c; the lambda's deduced return type
        // needs both to agree.
        return static_cast<std::remove_cvref_t<decltype(list.front())>>(nullptr);
    };
    if (const Environment* env = firstEnabled(environments_)) {
        view_.skyTop = env->skyTopColor;
        view_.skyHorizon = env->skyHorizonColor;
        view_.skyGround = env->groundColor;
        view_.fog = env->fog;
        view_.fogColor = env->fogColor;
        view_.fogStart = env->fogStart;
        view_.fogEnd = env->fogEnd;
    }
    if (const Light* light = firstEnabled(lights_)) {
        view_.lit = true;
        view_.lightDirection = math::normalizeOrZero(light->direction());
        view_.lightColor = light->color * light->intensity;
        view_.ambient = light->ambientColor;
    }

    // Clip-space planes (left, right, bottom, top, near, far), pointing inwards.
    const Mat4& m = view_.viewProjection;
    Vec4 r0 = row(m, 0), r1 = row(m, 1), r2 = row(m, 2), r3 = row(m, 3);
    // A point is inside when -w <= x <= w in clip space, and likewise for y and z. So x + w >= 0
    // is row 3 plus row 0 times the point, and w - x >= 0 is their difference.
    planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vec4& p : planes_) {
        float len = glm::length(Vec3(p));
        // A plane without a normal becomes one at distance 1 from everything, which culls nothing
        // and avoids a division by zero.
        p = len > 0 ? p / len : Vec4(0, 0, 0, 1);
    }
}

}  // namespace sb
