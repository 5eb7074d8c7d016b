#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/ui/UiDrawList.h"

namespace sb {

class Camera;
class Environment;
class Light;
class MeshRenderer;
class SceneObject;
class SpriteRenderer;
class Transform;
class World;

// One drawn copy of a mesh: the object's local-to-world matrix as three rows of an affine
// 3x4 matrix, then its surface. This is the layout of the GPU's per-instance buffer.
struct InstanceData {
    Vec4 row0, row1, row2;
    Vec4 color;
    Vec4 emission;  // rgb; w unused
};
static_assert(sizeof(InstanceData) == 80);

// A run of instances drawn with one call: same mesh, same blending, same handedness, and
// all of them in reach of the fog or all short of it.
struct DrawBatch {
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    uint8_t detail = 0;     // which cut of the mesh (see primitiveMeshData)
    bool blended = false;   // colours with alpha below 1: drawn after the opaque ones
    bool mirrored = false;  // a negative scale turns the triangles' winding around
    // Some point of some instance may lie as far as the fog starts. The others are drawn
    // without it: every pixel of theirs would take none of the fog colour.
    bool fogged = false;
    uint32_t first = 0;  // into RenderQueue::instances()
    uint32_t count = 0;
};

// A corner of a world-space sprite's quad.
struct SpriteVertex {
    Vec3 position;
    Vec2 uv;  // v down, as the picture's rows
    Vec4 color;
};

// Sprites that follow each other in drawing order and share a picture: one draw call.
struct SpriteRun {
    const UiImageData* image = nullptr;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;  // six a sprite
};

// What the camera sees apart from the meshes: its matrices, the sky, the fog and the light.
struct FrameView {
    bool hasCamera = false;
    int width = 0, height = 0;
    Mat4 view{1}, projection{1}, viewProjection{1};
    Vec3 cameraPosition{0};
    // Turns a viewport point (ndc x, ndc y, 1) into a world direction, for the sky.
    glm::mat3 skyBasis{1};
    Vec3 skyTop{0}, skyHorizon{0}, skyGround{0};
    bool fog = false;
    Vec3 fogColor{0};
    float fogStart = 0, fogEnd = 1;
    bool lit = false;
    Vec3 lightDirection{0, -1, 0};  // the way the light travels
    Vec3 lightColor{1};             // colour times intensity
    Vec3 ambient{0};

    // A flat sky is just the clear colour; a gradient costs a full-screen pass.
    bool skyIsFlat() const { return skyTop == skyHorizon && skyGround == skyHorizon; }
};

// Gathers, once per frame, everything the main camera will draw: mesh renderers of active
// objects grouped into instanced batches (one per mesh, detail, blending and handedness,
// whatever their colours), with instances outside the view left out. Round meshes smaller
// than kCoarseBelowPixels (radius on screen) take the coarse cut. Under fog, the instances
// that lie wholly nearer than the fog starts are drawn without it, in batches of their own
// (opaque: before those in reach of the fog; blended: wherever their back-to-front place is,
// so a run of those gets a call of its own). Blended instances are sorted back to front inside
// their batch. World-space sprites are drawn in order of their sortingOrder, then back to
// front.
//
// Built from what changed: the scene is walked for its renderers only when objects came,
// went, were shown, hidden or moved to another parent (the world's activation stamp); a
// renderer's pose is worked out again only when its transform moved; and a batch's instance
// list is rebuilt only when one of its renderers moved, came, went, changed surface or
// mesh, or the camera moved. A still city under a still camera costs a check per renderer.
class RenderQueue {
  public:
    static constexpr float kCoarseBelowPixels = 20.0f;

    void build(const World& world, int width, int height);

    // What the last build did again, for benchmarks and tests.
    struct Rebuilt {
        bool walked = false;  // the scene was walked for its renderers
        int posed = 0;        // renderers whose pose was worked out again
        int batches = 0;      // batches whose instance list was rebuilt
    };
    const Rebuilt& rebuilt() const { return rebuilt_; }

    const FrameView& view() const { return view_; }
    const std::vector<InstanceData>& instances() const { return instances_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }
    const std::vector<SpriteVertex>& spriteVertices() const { return spriteVertices_; }
    const std::vector<SpriteRun>& spriteRuns() const { return spriteRuns_; }
    int culled() const { return culled_; }

  private:
    static constexpr int kBuckets = kPrimitiveMeshCount * kMeshDetailLevels * 4;
    struct Blended {
        float distance;
        bool fogged;
        InstanceData data;
    };
    void setUpView(const Camera* camera, int width, int height);
    struct PendingSprite {
        int order;
        float distance;
        uint32_t sequence;
        const UiImageData* image;
        std::array<Vec3, 4> corners;
        Vec4 color;
        bool flipX, flipY;
    };
    // A renderer the last walk found, with what its pose gave while `moves` holds.
    struct Drawn {
        const MeshRenderer* mesh = nullptr;  // one of the two
        const SpriteRenderer* sprite = nullptr;
        const Transform* transform = nullptr;
        bool posed = false;
        uint32_t moves = 0;
        PrimitiveMesh posedMesh = PrimitiveMesh::Cube;
        Vec4 rows[3];
        Vec3 centre{0};
        float radius = 0;
        float det = 0;
        Material material;
        int bucket = -1;  // where it went last frame; -1 for nowhere
        bool culled = false;
        bool fogged = false;  // as DrawBatch::fogged, for this instance alone
    };
    void walk(const SceneObject& object);
    // Its bucket this frame (-1: not drawn), and whether it changed since the last.
    int place(Drawn& d, bool viewMoved, bool& changed);
    void collectSprite(const SpriteRenderer& sprite);
    bool inView(const Vec3& centre, float radius) const;
    bool inFog(float distance, float radius) const;
    void emitSprites();

    FrameView view_;
    std::array<Vec4, 6> planes_{};
    // Screen pixels per world unit of radius: at unit distance (perspective) or anywhere
    // (orthographic).
    float pixelsPerUnit_ = 0;
    bool orthographic_ = false;
    // Short of the fog, and in its reach.
    std::array<std::vector<InstanceData>, kBuckets> opaque_, opaqueFogged_;
    std::array<std::vector<Blended>, kBuckets> blended_;
    std::vector<Drawn> drawn_;
    // In walk order: the first enabled one of each is the one that counts.
    std::vector<const Environment*> environments_;
    std::vector<const Light*> lights_;
    const World* walkedWorld_ = nullptr;
    uint64_t walkedStamp_ = 0;
    bool valid_ = false;  // instances_ and batches_ hold the last frame's
    FrameView lastView_;
    std::array<bool, kBuckets> dirty_{};
    Rebuilt rebuilt_;
    std::vector<InstanceData> instances_;
    std::vector<DrawBatch> batches_;
    std::vector<PendingSprite> sprites_;
    std::vector<SpriteVertex> spriteVertices_;
    std::vector<SpriteRun> spriteRuns_;
    int culled_ = 0;
};

}  // namespace sb
