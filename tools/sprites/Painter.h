#pragma once

#include <functional>
#include <string>
#include <vector>

// A small vector painter for the game's sprites: shapes are inside-tests over pixel
// coordinates (origin top-left, +y down), filled with 4 x 4 samples per pixel for smooth
// edges, and blended over what is there.
namespace spritegen {

struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
};
Color rgb(int hex, float alpha = 1.0f);

struct P {
    float x = 0, y = 0;
};

using Shape = std::function<bool(float x, float y)>;
using Paint = std::function<Color(float x, float y)>;

// Shapes
Shape circle(float cx, float cy, float r);
Shape ring(float cx, float cy, float inner, float outer);
Shape roundRect(float x0, float y0, float x1, float y1, float radius);
Shape polygon(std::vector<P> points);  // even-odd rule
Shape capsule(P a, P b, float r);      // a thick line with round ends
Shape sector(float cx, float cy, float r, float fromDeg, float toDeg);  // 0 = right, clockwise
Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
Shape rotated(Shape s, float cx, float cy, float degrees);

// Paints
Paint solid(Color c);
Paint vertical(float y0, Color top, float y1, Color bottom);
Paint radial(float cx, float cy, float r, Color inner, Color outer);

class Painter {
  public:
    Painter(int width, int height);
    int width() const { return w_; }
    int height() const { return h_; }

    void fill(const Shape& shape, const Paint& paint);
    void fill(const Shape& shape, Color c) { fill(shape, solid(c)); }
    // Text in a TrueType font, centred on (cx, baseline-ish cy) with the given pixel height.
    bool text(const std::string& fontFile, const std::string& text, float cx, float cy,
              float height, Color c);

    // Writes a PNG next to `file` and renames it into place, so a reader never sees half a
    // file even when several builds write the same content at once.
    bool writePng(const std::string& file) const;

  private:
    void blend(int x, int y, Color c, float coverage);

    int w_, h_;
    std::vector<float> px_;  // premultiplied RGBA
};

}  // namespace spritegen
