#pragma once

#include <string>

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
// The defines that pick a variant of the mesh program (given to GlProgram::build). With
// `faceLight` a triangle's light and colour are worked out at its corners: exact for meshes
// whose faces are flat (one normal at all three corners), and for any mesh when unlit.
std::string meshDefines(bool lit, bool fog, bool faceLight);
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kSpriteVertex;  // with kUiFragment
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace sb::shaders
