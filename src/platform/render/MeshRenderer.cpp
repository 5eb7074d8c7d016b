/*
 * Registers the renderer's fields for reflection and gives range-checked access to its materials.
 * The "color" property has no storage of its own: it reads and writes the first material through
 * color and setColor.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Assert.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace sb {

SB_REFLECT(MeshRenderer, Behaviour) {
    r.field("mesh", &MeshRenderer::mesh)
        .describe("The built-in mesh: Cube, Sphere, Cylinder, Capsule, Plane or Quad");
    r.field("materials", &MeshRenderer::materials)
        .describe(
            "Surfaces: {\"color\": [r, g, b, a], \"emission\": [r, g, b]}; the first is drawn");
    r.property("color", &MeshRenderer::color, &MeshRenderer::setColor)
        .describe("Colour of the first material");
}

Material* MeshRenderer::material(int index) {
    // The const overload holds the range check; casting const away again is sound because this
    // object is not const here.
    return const_cast<Material*>(std::as_const(*this).material(index));
}

const Material* MeshRenderer::material(int index) const {
    if (index < 0 || index >= materialCount()) {
        SB_ASSERT(false, "material index " + std::to_string(index) + " out of range on " +
                             object().name());
        return nullptr;
    }
    return &materials[static_cast<size_t>(index)];
}

Vec4 MeshRenderer::color() const {
    // Without materials this is zero in all four parts, alpha included; reading does not add a
    // material as setColor does.
    return materials.empty() ? Vec4(0) : materials.front().color;
}

void MeshRenderer::setColor(Vec4 color) {
    if (materials.empty()) materials.emplace_back();
    materials.front().color = color;
}

}  // namespace sb
