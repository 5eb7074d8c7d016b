#pragma once

namespace sb::shaders {

// Attribute slots shared by the mesh program and the vertex arrays that feed it.
enum MeshAttribute : unsigned {
    kPosition = 0,
    kNormal = 1,
    kRow0 = 2,  // rows of the instance's 3x4 local-to-world matrix
    kRow1 = 3,
    kRow2 = 4,
    kColor = 5,
    kEmission = 6,
};
enum UiAttribute : unsigned { kUiPosition = 0, kUiUv = 1, kUiColor = 2 };

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kSpriteVertex;  // with kUiFragment
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace sb::shaders
