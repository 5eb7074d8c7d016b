#include "platform/render/GlShaders.h"

#include <string>

// Written in the subset that both GLSL 3.30 core and GLSL ES 3.00 accept: explicit attribute
// and output locations, `texture`, `flat` as the only interpolation qualifier, no uniform
// blocks.
namespace sb::shaders {

// The mesh program comes in variants, chosen by the defines meshDefines() puts in front: lit or
// not, fogged or not, and whether a triangle's light and colour can be worked out once for the
// whole triangle (flat faces, or no light at all). Without them, lit and fog are read from the
// uniforms uLit and uFog and every pixel is lit on its own. A software driver runs a branch on a
// uniform both ways at every pixel, and interpolates every varying there.
#define SB_MESH_SWITCHES              \
    "#ifndef MESH_LIT\n"              \
    "uniform float uLit;\n"           \
    "uniform float uFog;\n"           \
    "#define MESH_LIT (uLit > 0.5)\n" \
    "#define MESH_FOG (uFog > 0.5)\n" \
    "#define MESH_FACE_LIGHT 0\n"     \
    "#endif\n"

const char* const kMeshVertex = SB_MESH_SWITCHES R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iRow0;
layout(location = 3) in vec4 iRow1;
layout(location = 4) in vec4 iRow2;
layout(location = 5) in vec4 iColor;
layout(location = 6) in vec4 iEmission;
uniform mat4 uViewProjection;
out vec3 vWorld;
#if MESH_FACE_LIGHT
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
// The same at all three corners (one normal a face, one colour an instance).
flat out vec4 vColor;
#else
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
#endif
void main() {
    vec4 p = vec4(aPosition, 1.0);
    vWorld = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    // Normals go through the inverse transpose, which is the cofactor matrix up to a
    // positive factor; a mirrored instance flips it back outwards.
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    mat3 cofactor = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
    float side = dot(c0, cross(c1, c2)) < 0.0 ? -1.0 : 1.0;
    vec3 normal = cofactor * aNormal * side;
#if MESH_FACE_LIGHT
    vec3 light = vec3(1.0);
    if (MESH_LIT) {
        vec3 n = normalize(normal);
        light = uAmbient + uLightColor * max(dot(n, -uLightDirection), 0.0);
    }
    vColor = vec4(iColor.rgb * light + iEmission.rgb, iColor.a);
#else
    vNormal = normal;
    vColor = iColor;
    vEmission = iEmission.rgb;
#endif
    gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
)";

const char* const kMeshFragment = SB_MESH_SWITCHES R"(
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
in vec3 vWorld;
#if MESH_FACE_LIGHT
flat in vec4 vColor;
#else
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
#endif
layout(location = 0) out vec4 fragColor;
void main() {
#if MESH_FACE_LIGHT
    vec3 color = vColor.rgb;
#else
    vec3 light = vec3(1.0);
    if (MESH_LIT) {
        vec3 n = normalize(vNormal);
        light = uAmbient + uLightColor * max(dot(n, -uLightDirection), 0.0);
    }
    vec3 color = vColor.rgb * light + vEmission;
#endif
    // Fog follows the distance, which no triangle can carry from its corners: per pixel.
    if (MESH_FOG) {
        float d = distance(vWorld, uCameraPosition);
        float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.0001), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    fragColor = vec4(color, vColor.a);
}
)";

#undef SB_MESH_SWITCHES

std::string meshDefines(bool lit, bool fog, bool faceLight) {
    std::string d;
    d += lit ? "#define MESH_LIT true\n" : "#define MESH_LIT false\n";
    d += fog ? "#define MESH_FOG true\n" : "#define MESH_FOG false\n";
    d += faceLight || !lit ? "#define MESH_FACE_LIGHT 1\n" : "#define MESH_FACE_LIGHT 0\n";
    return d;
}

// Rectangles on the far plane, given in window pixels: what the opaque meshes surely leave
// of the picture (see SkyCover). Drawn after the opaque meshes with the depth test, so only
// what they left uncovered is shaded. Each pixel's view direction follows from its position
// alone (it is linear across the screen), so the colour does not depend on which rectangle
// holds it, and only its height is normalised; the zenith's curve, the height to the power
// 0.6, is two Newton steps on y^5 = h^3 from a guess read off the float's bits: pow costs a
// software driver a logarithm and an exponential at every sky pixel, three times as much as
// the rest of the shader, and the steps land within 1e-4 of it.
const char* const kSkyVertex = R"(
layout(location = 0) in vec2 aPixel;
uniform vec2 uViewport;
void main() {
    gl_Position = vec4(aPixel / uViewport * 2.0 - 1.0, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
uniform mat3 uSkyFromPixel;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 direction = uSkyFromPixel * vec3(gl_FragCoord.xy, 1.0);
    float h = direction.y * inversesqrt(dot(direction, direction));
    float up = max(h, 1e-6);
    float y = intBitsToFloat(int(0.6 * float(floatBitsToInt(up) - 0x3f800000)) + 0x3f800000);
    float cube = up * up * up;
    y = 0.8 * y + 0.2 * cube / ((y * y) * (y * y));
    y = 0.8 * y + 0.2 * cube / ((y * y) * (y * y));
    vec3 color = h >= 0.0 ? mix(uSkyHorizon, uSkyTop, y)
                          : mix(uSkyHorizon, uSkyGround, min(-h * 6.0, 1.0));
    fragColor = vec4(color, 1.0);
}
)";

const char* const kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0,
                       0.0, 1.0);
}
)";

// With FLAT, for what is drawn without a picture: its colour alone, the same as the white
// texel times it, without a texture fetch a pixel.
const char* const kUiFragment = R"(
uniform sampler2D uImage;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
#ifdef FLAT
    fragColor = vColor;
#else
    fragColor = texture(uImage, vUv) * vColor;
#endif
}
)";

}  // namespace sb::shaders
