#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/PrimitiveMesh.h"

namespace sb {

// Draws a built-in mesh at its object's pose. A primitive has one surface, drawn with the
// first material; the others travel with the renderer for code that hands them on (the
// blocks of a broken building take the second). No materials draws nothing.
class MeshRenderer : public Behaviour {
  public:
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    std::vector<Material> materials{Material{}};

    int materialCount() const { return static_cast<int>(materials.size()); }
    // The material at `index`; null when there is none there.
    Material* material(int index);
    const Material* material(int index) const;
    // The first material's colour; setting it on a renderer without materials adds one.
    Vec4 color() const;
    void setColor(Vec4 color);
};

}  // namespace sb
