/*
 * Rasterises sprites on the CPU. A picture is built from Shape closures (inside-tests) and Paint
 * closures (colour lookups), which keep copies of their arguments and do no work until fill
 * samples them. Both fill and text end in blend, which gathers premultiplied float RGBA in px_, so
 * later calls cover earlier ones. writePng converts that buffer to straight 8-bit colour without
 * changing it.
 */
#include "Painter.h"

#include <stb_image_write.h>
#include <stb_truetype.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace spritegen {
namespace {
constexpr int kSamples = 4;
constexpr float kPi = 3.14159265358979f;
}  // namespace

Color rgb(int hex, float alpha) {
    return {((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f,
            alpha};
}

Shape circle(float cx, float cy, float r) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Shape ring(float cx, float cy, float inner, float outer) {
    return [=](float x, float y) {
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d <= outer * outer && d >= inner * inner;
    };
}

Shape roundRect(float x0, float y0, float x1, float y1, float r) {
    return [=](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        // Measures to the nearest point of the rectangle shrunk by r, so only the corners are cut;
        // an r of 0 gives a plain rectangle. std::clamp needs its low bound not above its high
        // one, so r may be at most half the shorter side.
        const float cx = std::clamp(x, x0 + r, x1 - r);
        const float cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
}

Shape polygon(std::vector<P> pts) {
    return [pts = std::move(pts)](float x, float y) {
        bool inside = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const P& a = pts[i];
            const P& b = pts[j];
            // Toggles for each edge crossed to the right of the point. The one-sided y test leaves
            // out horizontal edges, so the division never sees zero.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside;
    };
}

Shape capsule(P a, P b, float r) {
    return [=](float x, float y) {
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float len2 = dx * dx + dy * dy;
        // t is the nearest position along the line, 0 at a and 1 at b; equal ends give t = 0, a
        // plain circle.
        float t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
        t = std::clamp(t, 0.0f, 1.0f);
        const float px = a.x + t * dx - x, py = a.y + t * dy - y;
        return px * px + py * py <= r * r;
    };
}

Shape sector(float cx, float cy, float r, float fromDeg, float toDeg) {
    return [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        if (dx * dx + dy * dy > r * r) return false;
        float a = std::atan2(dy, dx) * 180.0f / kPi;  // clockwise on screen, y down
        // atan2 gives -180 to 180, so a range may run past 180 only through this lift: for -60 to
        // 200, an angle of -170 becomes 190 and is inside, while -90 becomes 270 and is not.
        while (a < fromDeg)
            a += 360;
        return a <= toDeg;
    };
}

Shape unite(Shape a, Shape b) {
    return [=](float x, float y) { return a(x, y) || b(x, y); };
}
Shape subtract(Shape a, Shape b) {
    return [=](float x, float y) { return a(x, y) && !b(x, y); };
}
Shape intersect(Shape a, Shape b) {
    return [=](float x, float y) { return a(x, y) && b(x, y); };
}

Shape rotated(Shape s, float cx, float cy, float degrees) {
    // The sample point is turned backwards instead of the shape forwards, so positive degrees look
    // clockwise: at 90, a sample right of the centre reads the shape's top.
    const float c = std::cos(-degrees * kPi / 180), sn = std::sin(-degrees * kPi / 180);
    return [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        return s(cx + dx * c - dy * sn, cy + dx * sn + dy * c);
    };
}

Paint solid(Color c) {
    return [=](float, float) { return c; };
}

Paint vertical(float y0, Color top, float y1, Color bottom) {
    return [=](float, float y) {
        const float t = std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f);
        return Color{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                     top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
    };
}

Paint radial(float cx, float cy, float r, Color in, Color out) {
    return [=](float x, float y) {
        const float t = std::clamp(std::hypot(x - cx, y - cy) / r, 0.0f, 1.0f);
        return Color{in.r + (out.r - in.r) * t, in.g + (out.g - in.g) * t,
                     in.b + (out.b - in.b) * t, in.a + (out.a - in.a) * t};
    };
}

Painter::Painter(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.0f) {}

// Source-over on premultiplied colour: half-covered opaque white on an empty pixel stores 0.5 in
// all four channels. Nothing here checks bounds, so callers must pass x and y inside the canvas.
void Painter::blend(int x, int y, Color c, float coverage) {
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
}

void Painter::fill(const Shape& shape, const Paint& paint) {
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples lie 0.125, 0.375, 0.625 and 0.875 into the pixel on each axis, so
                    // coverage moves in steps of 1/16. The paint is asked just once, at the pixel
                    // centre.
                    if (shape(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples)) ++hits;
                }
            }
            if (hits) blend(x, y, paint(x + 0.5f, y + 0.5f), float(hits) / (kSamples * kSamples));
        }
    }
}

bool Painter::text(const std::string& fontFile, const std::string& s, float cx, float cy,
                   float height, Color c) {
    std::ifstream in(fontFile, std::ios::binary);
    if (!in) return false;
    // info keeps a pointer into this buffer, so the buffer must outlive the stbtt calls below.
    std::vector<unsigned char> font((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, font.data(), 0)) return false;
    const float scale = stbtt_ScaleForPixelHeight(&info, height);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    float width = 0;
    for (char ch : s) {
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&info, ch, &adv, &lsb);
        width += adv * scale;
    }
    float penX = cx - width / 2;
    // descent is negative, so this centres the ascent-to-descent box on cy: with 38 and -10 pixels
    // the baseline is cy + 14 and the box spans cy - 24 to cy + 24.
    const float baseline = cy + (ascent + descent) * scale / 2;
    for (char ch : s) {
        int w, h, xo, yo;
        unsigned char* bmp = stbtt_GetCodepointBitmap(&info, scale, scale, ch, &w, &h, &xo, &yo);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // penX stays fractional and is rounded per glyph, so rounding errors don't add up
                // along the line.
                const int px = static_cast<int>(std::lround(penX)) + xo + x;
                const int py = static_cast<int>(std::lround(baseline)) + yo + y;
                if (px >= 0 && py >= 0 && px < w_ && py < h_)
                    blend(px, py, c, bmp[y * w + x] / 255.0f);
            }
        }
        stbtt_FreeBitmap(bmp, nullptr);
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&info, ch, &adv, &lsb);
        penX += adv * scale;
    }
    return true;
}

bool Painter::writePng(const std::string& file) const {
    std::vector<unsigned char> out(px_.size());
    for (size_t i = 0; i < px_.size(); i += 4) {
        const float a = px_[i + 3];
        for (int k = 0; k < 3; ++k) {
            const float v = a > 0 ? px_[i + k] / a : 0.0f;  // back from premultiplied
            out[i + k] = static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        }
        out[i + 3] = static_cast<unsigned char>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
    }
    // The process id keeps parallel runs from writing into each other's temporary file.
    const std::string tmp = file + "." + std::to_string(getpid()) + ".tmp";
    if (!stbi_write_png(tmp.c_str(), w_, h_, 4, out.data(), w_ * 4)) return false;
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace spritegen
