#pragma once

#include <cmath>

#include "platform/math/Math.h"

namespace sb {

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine2 translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 rotationScale(float radians, Vec2 s) {
        const float cs = std::cos(radians), sn = std::sin(radians);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, 0, 0};
    }

    Vec2 apply(Vec2 p) const { return Vec2(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty); }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    bool operator==(const Affine2&) const = default;
    float determinant() const { return a * d - b * c; }
    // Length that one unit becomes, on average over the two axes.
    float uniformScale() const { return std::sqrt(std::fabs(determinant())); }
    // False (and `out` untouched) for a map that flattens the plane.
    bool inverse(Affine2& out) const {
        const float det = determinant();
        if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return false;
        const float inv = 1.0f / det;
        out = {
            d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
        return true;
    }
};

}  // namespace sb
