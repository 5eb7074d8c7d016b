/*
 * Holds a table that maps each sprite name to a canvas size and a drawing function. drawSprite
 * looks a name up, makes an empty Painter of that size, runs the function on it and returns the
 * finished picture; spriteNames lists the same table's keys. Within a drawing function the order
 * of fills matters, because each one is blended over those before it. Coordinates are pixels of
 * the entry's own canvas, except in the shared helpers, which scale with its width.
 */
#include "SpriteBook.h"

#include <cmath>
#include <functional>
#include <map>

namespace spritegen {
namespace {

// An absolute path: the coin, the compass and both logos take their lettering from this font on
// the machine that runs the tool.
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kPi = 3.14159265358979f;

const Color kWhite = rgb(0xFFFFFF);
const Color kInk = rgb(0x1B2430);    // dark outlines
const Color kSteel = rgb(0x8C9BAA);  // metal
const Color kSteelDark = rgb(0x56626F);
const Color kAccent = rgb(0xF2A516);  // the game's orange-gold
const Color kRed = rgb(0xE0413A);
const Color kGreen = rgb(0x4CC25A);
const Color kSky = rgb(0x3C8DDB);

// A white icon on a clear ground: tinted in the UI by the image colour.
using Draw = std::function<void(Painter&)>;

// Draws the arrow pointing up, then turns it clockwise about the middle. Sizes are fractions of
// the width and the pivot is s / 2 on both axes, so the canvas should be square. Head and stem
// overlap between 0.45 and 0.52 of the height and are united into one fill, which leaves no seam.
void arrow(Painter& p, float degrees) {
    const float s = static_cast<float>(p.width());
    Shape head = polygon({{s * 0.5f, s * 0.14f}, {s * 0.86f, s * 0.52f}, {s * 0.14f, s * 0.52f}});
    Shape stem = roundRect(s * 0.38f, s * 0.45f, s * 0.62f, s * 0.86f, s * 0.05f);
    p.fill(rotated(unite(head, stem), s / 2, s / 2, degrees), kWhite);
}

// The rocket is laid out upright with its nose at the top, and every part goes through r, which
// turns it 45 degrees so that it flies to the upper right. Fins come first so the body covers
// their inner edges; the nose then covers the body's rounded top.
void rocketShape(Painter& p, Color body, Color fins) {
    const float s = static_cast<float>(p.width());
    auto r = [&](Shape sh) { return rotated(sh, s / 2, s / 2, 45); };
    p.fill(r(polygon({{s * 0.40f, s * 0.70f}, {s * 0.28f, s * 0.86f}, {s * 0.40f, s * 0.82f}})),
           fins);
    p.fill(r(polygon({{s * 0.60f, s * 0.70f}, {s * 0.72f, s * 0.86f}, {s * 0.60f, s * 0.82f}})),
           fins);
    p.fill(r(roundRect(s * 0.40f, s * 0.28f, s * 0.60f, s * 0.82f, s * 0.06f)), body);
    p.fill(r(polygon({{s * 0.40f, s * 0.30f}, {s * 0.5f, s * 0.10f}, {s * 0.60f, s * 0.30f}})),
           kRed);
    p.fill(r(polygon({{s * 0.44f, s * 0.83f}, {s * 0.5f, s * 0.97f}, {s * 0.56f, s * 0.83f}})),
           kAccent);
}

void crosshair(Painter& p, Color c, bool closed) {
    const float s = static_cast<float>(p.width()), m = s / 2;
    p.fill(ring(m, m, s * 0.30f, s * 0.36f), c);
    // The gap is the distance from the centre to the inner end of a tick. On a 128 pixel canvas it
    // is 12.8 when closed and 25.6 when open, so the closed form reaches further in and also gets
    // the centre dot below.
    const float gap = closed ? 0.10f : 0.20f;
    for (int i = 0; i < 4; ++i) {
        Shape tick = roundRect(m - s * 0.03f, s * 0.04f, m + s * 0.03f, m - s * gap, s * 0.02f);
        p.fill(rotated(tick, m, m, 90.0f * i), c);
    }
    if (closed) p.fill(circle(m, m, s * 0.05f), c);
}

// Built on the first call and kept for the whole run, so references and iterators into it stay
// valid. Each entry reads name, {width, height}, drawing function. Being a std::map, it is sorted
// by name whatever the order below, and a repeated name would leave just one entry.
const std::map<std::string, std::pair<std::pair<int, int>, Draw>>& book() {
    static const std::map<std::string, std::pair<std::pair<int, int>, Draw>> b = {
        // --- Plain pieces for panels, bars and buttons (white: tinted by the UI) ---
        {"white", {{8, 8}, [](Painter& p) { p.fill(roundRect(0, 0, 8, 8, 0), kWhite); }}},
        {"button",
         {{256, 96},
          [](Painter& p) {
              p.fill(roundRect(2, 2, 254, 94, 24), rgb(0xC8CDD3));
              // The face is inset 4 pixels at the top and sides but 8 at the bottom, which leaves
              // a thicker grey lip there and makes the button look raised.
              p.fill(roundRect(6, 6, 250, 86, 20), vertical(6, kWhite, 86, rgb(0xE4E8EC)));
          }}},
        {"button_round",
         {{128, 128},
          [](Painter& p) {
              p.fill(circle(64, 64, 62), rgb(0xC8CDD3));
              // The smaller circle sits 2 pixels higher than the rim, giving 4 pixels of edge
              // above and 8 below. The gradient's centre is up and to the left, as if lit from
              // there.
              p.fill(circle(64, 62, 56), radial(52, 46, 70, kWhite, rgb(0xDDE2E7)));
          }}},
        {"panel",
         {{256, 256},
          [](Painter& p) {
              p.fill(roundRect(0, 0, 256, 256, 28), kInk.withAlpha(0.92f));
              // Cutting the inner rectangle from the outer one leaves a frame 6 pixels wide, set 4
              // pixels in from the panel's edge.
              p.fill(subtract(roundRect(4, 4, 252, 252, 24), roundRect(10, 10, 246, 246, 20)),
                     kAccent);
          }}},
        {"bar_back",
         {{256, 32},
          [](Painter& p) { p.fill(roundRect(0, 0, 256, 32, 16), kInk.withAlpha(0.85f)); }}},
        {"bar_fill",
         {{256, 32},
          [](Painter& p) {
              // Same canvas size as bar_back, inset by 3 pixels with the radius cut from 16 to 13,
              // so the two images line up when stacked and the dark edge keeps an even width.
              p.fill(roundRect(3, 3, 253, 29, 13), vertical(3, rgb(0xFFFFFF), 29, rgb(0xD0D6DC)));
          }}},
        {"health_back",
         {{256, 32},
          [](Painter& p) {
              p.fill(roundRect(0, 0, 256, 32, 16), kInk.withAlpha(0.85f));
              // The empty groove has the same rectangle and radius as the fill in health_fill, so
              // a full bar hides it exactly.
              p.fill(roundRect(3, 3, 253, 29, 13), rgb(0x5A1C1C));
          }}},
        {"health_fill",
         {{256, 32},
          [](Painter& p) {
              p.fill(roundRect(3, 3, 253, 29, 13), vertical(3, rgb(0x8BEA7F), 29, kGreen));
              p.fill(roundRect(10, 6, 246, 11, 3), kWhite.withAlpha(0.35f));
          }}},
        {"radial_ring", {{256, 256}, [](Painter& p) { p.fill(ring(128, 128, 96, 124), kWhite); }}},
        {"background",
         {{512, 256},
          [](Painter& p) {
              p.fill(roundRect(0, 0, 512, 256, 0), vertical(0, rgb(0x18324F), 256, rgb(0x4E8FC7)));
              for (int i = 0; i < 9; ++i) {  // a skyline
                  // The remainder gives uneven heights that are the same on every run: 50, 87,
                  // 124, 71 and so on, always below 140. Buildings are 44 wide with gaps of 12,
                  // and the last one ends at x = 500, inside the 512 canvas.
                  const float x = 8.0f + i * 56.0f, h = 50.0f + float((i * 37) % 90);
                  p.fill(roundRect(x, 256 - h, x + 44, 256, 2), rgb(0x0F1F33, 0.85f));
              }
          }}},

        // --- Arrows, lock, joystick ---
        {"arrow_up", {{128, 128}, [](Painter& p) { arrow(p, 0); }}},
        {"arrow_right", {{128, 128}, [](Painter& p) { arrow(p, 90); }}},
        {"arrow_down", {{128, 128}, [](Painter& p) { arrow(p, 180); }}},
        {"arrow_left", {{128, 128}, [](Painter& p) { arrow(p, 270); }}},
        {"lock",
         {{128, 128},
          [](Painter& p) {
              // The radii are half the widths (30 of 60, 18 of 36), so the top of the shackle is a
              // true half circle 12 pixels thick. Its lower end runs down to y = 80 and is hidden
              // by the body, which starts at 56 and must be drawn afterwards.
              p.fill(subtract(roundRect(34, 14, 94, 80, 30), roundRect(46, 26, 82, 80, 18)),
                     kSteel);
              p.fill(roundRect(22, 56, 106, 118, 12), vertical(56, rgb(0xF7C04A), 118, kAccent));
              p.fill(circle(64, 80, 9), kInk);
              p.fill(roundRect(60, 82, 68, 102, 3), kInk);
          }}},
        {"joystick_base",
         {{256, 256},
          [](Painter& p) {
              // Opacity rises from 0.15 in the middle to 0.45 at the rim, so the game stays
              // visible through the centre.
              p.fill(circle(128, 128, 126),
                     radial(128, 128, 126, kInk.withAlpha(0.15f), kInk.withAlpha(0.45f)));
              p.fill(ring(128, 128, 116, 126), kWhite.withAlpha(0.7f));
              for (int i = 0; i < 4; ++i) {
                  Shape tip = polygon({{128, 18}, {142, 36}, {114, 36}});
                  // One tip is defined at the top and repeated at quarter turns about the canvas
                  // centre.
                  p.fill(rotated(tip, 128, 128, 90.0f * i), kWhite.withAlpha(0.6f));
              }
          }}},
        {"joystick_knob",
         {{128, 128},
          [](Painter& p) {
              p.fill(circle(64, 64, 62), kInk.withAlpha(0.5f));
              p.fill(circle(64, 62, 56), radial(50, 44, 80, kWhite, rgb(0xAEB7C1)));
          }}},

        // --- Weapons (coloured pictures for the weapon button) ---
        {"weapon_rocket", {{128, 128}, [](Painter& p) { rocketShape(p, kSteel, kRed); }}},
        {"weapon_missile",
         {{128, 128},
          [](Painter& p) {
              rocketShape(p, rgb(0xD9DEE3), kSky);
              crosshair(p, kRed.withAlpha(0.8f), false);
          }}},
        {"weapon_minigun",
         {{128, 128},
          [](Painter& p) {
              // Three barrels, 8 pixels high and 14 apart. The housing and the muzzle plate are
              // drawn later so that they cover the barrels' ends.
              for (int i = 0; i < 3; ++i)
                  p.fill(roundRect(20, 42.0f + i * 14, 112, 50.0f + i * 14, 4), kSteel);
              p.fill(roundRect(14, 36, 44, 86, 6), kSteelDark);
              p.fill(roundRect(24, 84, 40, 110, 4), kSteelDark);
              p.fill(roundRect(106, 38, 116, 90, 3), kInk);
          }}},
        {"weapon_cannon",
         {{128, 128},
          [](Painter& p) {
              // A negative angle turns anticlockwise, which lifts the right-hand end, the muzzle.
              // The barrel comes first so that the disc below hides its rear end.
              p.fill(rotated(roundRect(50, 40, 122, 62, 8), 64, 64, -20), kSteelDark);
              p.fill(circle(46, 78, 30), kSteel);
              p.fill(circle(46, 78, 12), kInk);
              p.fill(roundRect(10, 100, 86, 112, 5), kSteelDark);
          }}},

        // --- HUD and dialog icons (white) ---
        {"icon_fire", {{128, 128}, [](Painter& p) { crosshair(p, kWhite, true); }}},
        {"icon_pause",
         {{128, 128},
          [](Painter& p) {
              p.fill(roundRect(32, 24, 56, 104, 6), kWhite);
              p.fill(roundRect(72, 24, 96, 104, 6), kWhite);
          }}},
        {"icon_play",
         {{128, 128},
          [](Painter& p) {
              p.fill(polygon({{38, 22}, {106, 64}, {38, 106}}), kWhite);
          }}},
        {"icon_next",
         {{128, 128},
          [](Painter& p) {
              // The triangles overlap between x = 62 and 70; both are opaque white, so they merge
              // without a visible join.
              p.fill(polygon({{22, 26}, {70, 64}, {22, 102}}), kWhite);
              p.fill(polygon({{62, 26}, {110, 64}, {62, 102}}), kWhite);
          }}},
        {"icon_home",
         {{128, 128},
          [](Painter& p) {
              p.fill(polygon({{64, 14}, {118, 62}, {10, 62}}), kWhite);
              // The door is cut out rather than painted, so whatever lies behind the icon shows
              // through it.
              p.fill(subtract(roundRect(26, 56, 102, 114, 4), roundRect(54, 78, 74, 114, 3)),
                     kWhite);
          }}},
        {"icon_restart",
         {{128, 128},
          [](Painter& p) {
              // The two sectors join into -60 to 240 degrees, leaving a 60 degree gap centred on
              // the top of the ring. Their radius of 60 exceeds the ring's 46, so they limit only
              // the angle. The arrowhead drawn next sits on the end at -60 degrees.
              p.fill(intersect(ring(64, 66, 30, 46),
                               unite(sector(64, 66, 60, -60, 200), sector(64, 66, 60, 200, 240))),
                     kWhite);
              p.fill(polygon({{82, 10}, {112, 34}, {76, 48}}), kWhite);
          }}},
        {"icon_close",
         {{128, 128},
          [](Painter& p) {
              p.fill(capsule({30, 30}, {98, 98}, 11), kWhite);
              p.fill(capsule({98, 30}, {30, 98}, 11), kWhite);
          }}},
        {"icon_check",
         {{128, 128},
          [](Painter& p) {
              // Both strokes share the point (52, 96), where their round ends form a smooth
              // corner.
              p.fill(capsule({22, 66}, {52, 96}, 11), kWhite);
              p.fill(capsule({52, 96}, {106, 32}, 11), kWhite);
          }}},
        {"icon_camera",
         {{128, 128},
          [](Painter& p) {
              // The hole has radius 24 and the lens drawn into it 15, which leaves a clear ring 9
              // pixels wide.
              p.fill(subtract(roundRect(14, 36, 114, 104, 12), circle(64, 70, 24)), kWhite);
              p.fill(circle(64, 70, 15), kWhite);
              p.fill(roundRect(42, 24, 86, 40, 5), kWhite);
          }}},

        // --- Forms: the transformation buttons (white) ---
        {"icon_robot",
         {{128, 128},
          [](Painter& p) {
              // The eyes are holes in the head, so they stay clear under any tint.
              p.fill(subtract(roundRect(36, 14, 92, 54, 10),
                              unite(circle(52, 34, 7), circle(76, 34, 7))),
                     kWhite);
              p.fill(roundRect(30, 60, 98, 96, 8), kWhite);
              p.fill(roundRect(12, 62, 26, 94, 6), kWhite);
              p.fill(roundRect(102, 62, 116, 94, 6), kWhite);
              p.fill(roundRect(38, 100, 56, 120, 5), kWhite);
              p.fill(roundRect(72, 100, 90, 120, 5), kWhite);
          }}},
        {"icon_car",
         {{128, 128},
          [](Painter& p) {
              p.fill(polygon({{10, 84},
                              {18, 60},
                              {40, 56},
                              {54, 36},
                              {90, 36},
                              {106, 56},
                              {118, 62},
                              {118, 84}}),
                     kWhite);
              // A dark disc under a smaller white one leaves a 5 pixel tyre, which separates the
              // wheel from the white body.
              p.fill(circle(36, 88, 15), kInk);
              p.fill(circle(36, 88, 10), kWhite);
              p.fill(circle(94, 88, 15), kInk);
              p.fill(circle(94, 88, 10), kWhite);
          }}},
        {"icon_bike",
         {{128, 128},
          [](Painter& p) {
              // The frame's strokes start and end at the wheel centres, (30, 84) and (98, 84), so
              // moving a wheel means moving those ends too.
              p.fill(ring(30, 84, 14, 22), kWhite);
              p.fill(ring(98, 84, 14, 22), kWhite);
              p.fill(capsule({30, 84}, {58, 56}, 6), kWhite);
              p.fill(capsule({58, 56}, {98, 84}, 6), kWhite);
              p.fill(capsule({58, 56}, {86, 40}, 6), kWhite);
              p.fill(capsule({86, 40}, {98, 84}, 5), kWhite);
              p.fill(roundRect(48, 46, 76, 56, 4), kWhite);
          }}},
        {"icon_helicopter",
         {{128, 128},
          [](Painter& p) {
              p.fill(roundRect(10, 22, 118, 30, 4), kWhite);
              p.fill(roundRect(60, 28, 68, 42, 2), kWhite);
              p.fill(subtract(roundRect(28, 40, 86, 84, 22), roundRect(60, 48, 80, 64, 6)), kWhite);
              p.fill(capsule({80, 58}, {118, 52}, 6), kWhite);
              p.fill(roundRect(110, 40, 118, 62, 3), kWhite);
              p.fill(roundRect(28, 96, 88, 102, 3), kWhite);
              // The struts begin inside the cabin and end inside the skid, so no gaps show at the
              // joints.
              p.fill(capsule({42, 82}, {38, 98}, 3), kWhite);
              p.fill(capsule({74, 82}, {78, 98}, 3), kWhite);
          }}},
        {"icon_plane",
         {{128, 128},
          [](Painter& p) {
              p.fill(capsule({64, 10}, {64, 112}, 9), kWhite);
              p.fill(polygon({{64, 44}, {120, 74}, {120, 84}, {64, 68}, {8, 84}, {8, 74}}), kWhite);
              p.fill(polygon({{64, 96}, {90, 112}, {90, 118}, {64, 112}, {38, 118}, {38, 112}}),
                     kWhite);
          }}},
        {"icon_takeoff",
         {{128, 128},
          [](Painter& p) {
              arrow(p, 0);
              // The arrow's tail ends near y = 110, so this ground line at 112 stays just clear of
              // it. icon_land mirrors this, with the tail near 18 and the line ending at 16.
              p.fill(roundRect(14, 112, 114, 122, 4), kWhite);
          }}},
        {"icon_land",
         {{128, 128},
          [](Painter& p) {
              arrow(p, 180);
              p.fill(roundRect(14, 6, 114, 16, 4), kWhite);
          }}},

        // --- Lock-on markers, money, stars ---
        {"crosshair_lockon", {{128, 128}, [](Painter& p) { crosshair(p, rgb(0xFFD24A), false); }}},
        {"crosshair_locked", {{128, 128}, [](Painter& p) { crosshair(p, kRed, true); }}},
        // Four ticks pointing at the spot a shot landed, white (tinted red for a kill), with a
        // dark edge so it reads over sky and fire alike.
        {"hit_marker",
         {{128, 128},
          [](Painter& p) {
              for (int i = 0; i < 4; ++i) {
                  Shape edge = roundRect(58, 8, 70, 46, 5);
                  Shape tick = roundRect(60, 10, 68, 44, 4);
                  // The edge is 2 pixels larger than the tick on every side and must go down
                  // first. Starting at 45 degrees puts the four ticks on the diagonals.
                  p.fill(rotated(edge, 64, 64, 45.0f + 90.0f * i), kInk.withAlpha(0.7f));
                  p.fill(rotated(tick, 64, 64, 45.0f + 90.0f * i), kWhite);
              }
          }}},
        {"coin",
         {{128, 128},
          [](Painter& p) {
              p.fill(circle(64, 64, 60), rgb(0xC98A0B));
              p.fill(circle(64, 62, 52), radial(50, 46, 70, rgb(0xFFE27A), kAccent));
              // Centred on (64, 62) like the face above, not on the canvas middle.
              p.text(kBold, "$", 64, 62, 70, rgb(0xA86F00));
          }}},
        {"star",
         {{128, 128},
          [](Painter& p) {
              std::vector<P> pts;
              for (int i = 0; i < 10; ++i) {
                  // Ten corners, 36 degrees apart, alternate between radius 60 and 24, starting
                  // straight up because y grows downwards: corner 0 is (64, 8) and corner 5 is the
                  // inner one at (64, 92). The centre is at 68, not 64, because the lower points
                  // only reach about y = 116.
                  const float a = -kPi / 2 + i * kPi / 5, r = i % 2 ? 24.0f : 60.0f;
                  pts.push_back({64 + r * std::cos(a), 68 + r * std::sin(a)});
              }
              p.fill(polygon(pts), vertical(8, rgb(0xFFE27A), 120, kAccent));
          }}},

        // --- Motorbike dashboard, minimap ---
        {"tachometer",
         {{256, 256},
          [](Painter& p) {
              p.fill(circle(128, 128, 126), kInk.withAlpha(0.85f));
              p.fill(ring(128, 128, 112, 120), kWhite.withAlpha(0.8f));
              for (int i = 0; i <= 10; ++i) {
                  Shape tick = roundRect(125, 14, 131, 36, 2);
                  // Eleven ticks span 270 degrees, from -135 at the lower left over the top to 135
                  // at the lower right. Ticks 8 to 10, at 81, 108 and 135 degrees, are red.
                  p.fill(rotated(tick, 128, 128, -135.0f + i * 27.0f), i >= 8 ? kRed : kWhite);
              }
          }}},
        {"needle",
         {{32, 128},
          [](Painter& p) {
              p.fill(polygon({{16, 0}, {22, 112}, {10, 112}}), kRed);
              // The hub is centred on (16, 112), near the bottom and not at the canvas middle, and
              // covers the needle's base.
              p.fill(circle(16, 112, 12), kInk);
          }}},
        {"map_player",
         {{64, 64},
          [](Painter& p) {
              // The fourth corner, (32, 44), lies above the two tails and notches the base, so the
              // marker's direction is easy to read.
              p.fill(polygon({{32, 4}, {58, 58}, {32, 44}, {6, 58}}), kAccent);
          }}},
        {"compass",
         {{256, 256},
          [](Painter& p) {
              p.fill(ring(128, 128, 104, 120), kWhite.withAlpha(0.8f));
              // The pointer reaches from y = 4 to 30 and so crosses the ring's band, 8 to 24 at
              // the top. It comes after the ring in order to cover it.
              p.fill(polygon({{128, 4}, {142, 30}, {114, 30}}), kRed);
              p.text(kBold, "N", 128, 52, 36, kWhite);
          }}},

        // --- Title pictures of the start screen ---
        {"logo_studio",
         {{512, 256},
          [](Painter& p) {
              p.fill(roundRect(0, 0, 512, 256, 0), rgb(0x0E141B));
              p.fill(ring(256, 104, 44, 64), kAccent);
              for (int i = 0; i < 8; ++i)
                  p.fill(rotated(roundRect(248, 30, 264, 50, 3), 256, 104, 45.0f * i), kAccent);
              p.text(kBold, "SHIFTBOT GAMES", 256, 206, 40, kWhite);
          }}},
        {"logo_game",
         {{512, 256},
          [](Painter& p) {
              p.fill(roundRect(0, 0, 512, 256, 0), vertical(0, rgb(0x102A44), 256, rgb(0x05101C)));
              // The lightning bolt is half transparent and goes before the title so that the
              // letters stay on top.
              p.fill(
                  polygon({{300, 30}, {236, 132}, {272, 132}, {222, 226}, {318, 110}, {280, 110}}),
                  kAccent.withAlpha(0.55f));
              p.text(kBold, "SHIFTBOT", 256, 128, 92, kWhite);
          }}},
    };
    return b;
}

}  // namespace

// Names come out in the map's sorted order, not in the order they are written in the table.
std::vector<std::string> spriteNames() {
    std::vector<std::string> names;
    for (const auto& [name, entry] : book())
        names.push_back(name);
    return names;
}

// An unknown name gives nullopt, with nothing drawn. Otherwise each call starts from a fresh,
// fully transparent canvas, so calls don't affect one another.
std::optional<Painter> drawSprite(const std::string& name) {
    auto it = book().find(name);
    if (it == book().end()) return std::nullopt;
    Painter p(it->second.first.first, it->second.first.second);
    it->second.second(p);
    return p;
}

}  // namespace spritegen
