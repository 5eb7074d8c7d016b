/*
 * Turns a city Plan into the text of one scene file. The constructor works out which roads exist;
 * write() then calls one builder per part of the city, and emit() prints the collected objects as
 * JSON. The builders share state: blocks() records walkable blocks, tower spots and van spots,
 * which walkers() and enemies() read later, so it must run before them. All random choices draw
 * from a single seeded sequence, so adding, removing or reordering a draw changes everything built
 * after it. Neither the sequence nor the recorded spots are reset, so each Writer is meant for a
 * single write().
 */
#include "CityWriter.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace city {

namespace {

// Three decimals are plenty for metres and colours, and keep the file small.
double rd(double v) {
    // Scaling by 1000, rounding and scaling back keeps three decimals: 1.23456 becomes 1234.56,
    // then 1235, then 1.235. It also hides float noise, so 0.15f, which widens to 0.1500000059...,
    // is written as 0.15.
    const double r = std::round(v * 1000.0) / 1000.0;
    // A small negative such as -0.0004 rounds to minus zero, which still compares equal to 0 and
    // is swapped for a plain 0.0 here.
    return r == 0 ? 0.0 : r;  // no "-0"
}

J vec(float x, float y, float z) {
    return J::array({rd(x), rd(y), rd(z)});
}
J vec(const V3& v) {
    return vec(v[0], v[1], v[2]);
}
J rgba(const Color& c, float a = 1) {
    return J::array({rd(c[0]), rd(c[1]), rd(c[2]), rd(a)});
}
J rgb(const Color& c) {
    return J::array({rd(c[0]), rd(c[1]), rd(c[2])});
}

// The position counts from the parent once the object is put in a "children" list. Blocks rely on
// this: the block carries its city position and its parts carry offsets from the block's centre.
J object(const std::string& name, V3 pos = {0, 0, 0}) {
    J o;
    o["name"] = name;
    o["position"] = vec(pos);
    return o;
}

// Without an emission colour the key is left out altogether, so a null pointer means "not set"
// rather than black.
J meshRenderer(const char* mesh, const Color& color, const Color* emission = nullptr) {
    J m;
    m["color"] = rgba(color);
    if (emission) m["emission"] = rgb(*emission);
    return J{{"type", "MeshRenderer"}, {"mesh", mesh}, {"materials", J::array({m})}};
}

// A box of primitives: a scaled cube, solid or not.
J box(const std::string& name, V3 centre, V3 size, const Color& color, bool solid,
      const char* tag = nullptr) {
    // The position is the middle of the box and the scale its full size, so the top lies at centre
    // plus half the height. The land, centred at y = -1 and 2 m high, has its top at y = 0, the
    // street level everything else is measured from.
    J o = object(name, centre);
    if (tag) o["tag"] = tag;
    o["scale"] = vec(size);
    o["components"] = J::array({meshRenderer("cube", color)});
    if (solid) o["components"].push_back(J{{"type", "BoxCollider"}});
    return o;
}

// The yaw is in degrees about the vertical axis, and a yaw of 0 writes no rotation. Callers add
// names, scales and overrides to the returned object afterwards.
J instance(const std::string& prefab, V3 pos, float yaw = 0) {
    J o;
    o["prefab"] = "prefabs/" + prefab + ".json";
    o["position"] = vec(pos);
    if (yaw != 0) o["rotation"] = vec(0, yaw, 0);
    return o;
}

const Color kPavement{0.6f, 0.6f, 0.58f};
const Color kAsphalt{0.2f, 0.2f, 0.215f};
const Color kGround{0.24f, 0.24f, 0.25f};
const Color kGrass{0.3f, 0.52f, 0.24f};
const Color kPath{0.72f, 0.64f, 0.5f};
const Color kConcrete{0.55f, 0.54f, 0.5f};
const Color kLine{0.92f, 0.92f, 0.9f};
const Color kYellow{0.92f, 0.74f, 0.18f};
const Color kWater{0.12f, 0.3f, 0.45f};
const Color kWall{0.42f, 0.46f, 0.38f};
const Color kWindowGlow{0.95f, 0.78f, 0.42f};
const Color kDarkGlass{0.16f, 0.2f, 0.26f};

constexpr float kKerb = 0.15f;       // pavement height
// ground(), harbour() and water() each work out the map's outer edges from this value; their
// formulas must stay the same or the quay and the water no longer meet the land.
constexpr float kOutskirts = 40.0f;  // green belt beyond the outer roads
constexpr float kQuayDepth = 22.0f;  // from the harbour pavement to the water
// The land slab reaches from y = 0 down to -2, so the water surface meets its side 1.2 m below
// street level and no gap shows under the quay.
constexpr float kWaterLevel = -1.2f;

// Writes one object per line, children indented below their parent: diffable and readable.
void emit(std::ostringstream& out, const J& o, int depth) {
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    // A copy, because the children are taken out of it below so that dump() prints just the
    // object's own fields on its line.
    J head = o;
    J children;
    // The children are copied before the erase, which would leave the iterator dangling. An object
    // with an empty children list is printed without that key.
    if (auto it = head.find("children"); it != head.end()) {
        children = *it;
        head.erase("children");
    }
    std::string text = head.dump();
    if (children.is_array() && !children.empty()) {
        text.pop_back();  // the closing brace
        // The object is left open for its children: {"name":"Roads"} turns into {"name":"Roads",
        // "children": [ and the "]}" after the loop puts the removed brace back. The comma is
        // dropped when no other field comes before it.
        out << pad << text << (head.empty() ? "" : ", ") << "\"children\": [\n";
        for (size_t i = 0; i < children.size(); ++i) {
            // The recursive call ends without a newline, so the separating comma can follow the
            // child directly; the last child gets none, as JSON demands.
            emit(out, children[i], depth + 1);
            out << (i + 1 < children.size() ? ",\n" : "\n");
        }
        out << pad << "]}";
    } else {
        out << pad << text;
    }
}

}  // namespace

// A seed of 0 is replaced by 1 because xorshift maps zero to zero and every draw would then be 0.
Writer::Writer(const Plan& plan, bool withRig)
    : plan_(plan), withRig_(withRig), state_(plan.seed ? plan.seed : 1) {
    // Two-block parks drop the road between their blocks.
    for (const auto& p : plan_.parkBlocks) {
        for (const auto& q : plan_.parkBlocks) {
            // The road between two blocks side by side runs along the eastern block's western
            // edge. For parks at (2,1) and (3,1) that is the link from node (3,1) to node (3,2).
            // Parks that touch along Z keep the road between them.
            if (q[1] == p[1] && q[0] == p[0] + 1) {
                const int a = nodeIndex(q[0], p[1]), b = nodeIndex(q[0], p[1] + 1);
                // Stored with the smaller index first, the same order linkDropped() uses for its
                // lookup, so the direction in which a road is asked for does not matter.
                dropped_.insert({std::min(a, b), std::max(a, b)});
            }
        }
    }
    // There is one more line of nodes than of blocks each way, hence the <=. Each node links just
    // to the next column and the next row, so no road is listed twice: 2 x 1 blocks have 6 nodes
    // and 7 roads. The smaller index comes first in each pair, which roads() depends on.
    for (int r = 0; r <= plan_.rows; ++r) {
        for (int c = 0; c <= plan_.cols; ++c) {
            if (c < plan_.cols && !linkDropped(nodeIndex(c, r), nodeIndex(c + 1, r)))
                links_.emplace_back(nodeIndex(c, r), nodeIndex(c + 1, r));
            if (r < plan_.rows && !linkDropped(nodeIndex(c, r), nodeIndex(c, r + 1)))
                links_.emplace_back(nodeIndex(c, r), nodeIndex(c, r + 1));
        }
    }
}

float Writer::rnd() {
    // xorshift32: the same sequence with every compiler and library.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Keeps the top 24 bits, as many as a float holds exactly, so the result lies in [0, 1) and
    // cannot round up to 1.
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
}

// Gives 0 to n - 1: with n = 5 a draw of 0.79 makes 3.95, cut to 3. n must be at least 1, since 0
// would return -1, and callers use the result as an array index.
int Writer::rndInt(int n) {
    return std::min(n - 1, static_cast<int>(rnd() * static_cast<float>(n)));
}

// The grid is centred on the origin. With 4 columns 50 m apart, column 0 lies at x = -100 and
// column 4 at x = 100. Rows grow towards +Z, and the harbour lies beyond the last row.
V3 Writer::node(int col, int row) const {
    const float x0 = -plan_.cols * plan_.pitch / 2;
    const float z0 = -plan_.rows * plan_.pitch / 2;
    return {x0 + col * plan_.pitch, 0, z0 + row * plan_.pitch};
}

// Block (col, row) has node (col, row) at its corner with the smallest x and z, so the centre is
// half a pitch further along both axes.
V3 Writer::blockCentre(int col, int row) const {
    const V3 a = node(col, row);
    return {a[0] + plan_.pitch / 2, 0, a[2] + plan_.pitch / 2};
}

bool Writer::isPark(int col, int row) const {
    return std::find(plan_.parkBlocks.begin(), plan_.parkBlocks.end(),
                     std::array<int, 2>{col, row}) != plan_.parkBlocks.end();
}
bool Writer::isParking(int col, int row) const {
    return std::find(plan_.parkingBlocks.begin(), plan_.parkingBlocks.end(),
                     std::array<int, 2>{col, row}) != plan_.parkingBlocks.end();
}
bool Writer::isPlaza(int col, int row) const {
    return std::find(plan_.plazaBlocks.begin(), plan_.plazaBlocks.end(),
                     std::array<int, 2>{col, row}) != plan_.plazaBlocks.end();
}
bool Writer::linkDropped(int a, int b) const {
    return dropped_.count({std::min(a, b), std::max(a, b)}) > 0;
}

J Writer::lighting() const {
    const Look& l = plan_.look;
    J sun = object("Sun");
    sun["rotation"] = vec(l.sunEuler);
    sun["components"] = J::array({J{{"type", "Light"},
                                    {"color", rgb(l.sunColor)},
                                    {"intensity", rd(l.sunIntensity)},
                                    {"ambientColor", rgb(l.ambient)}}});
    J env = object("Environment");
    env["components"] = J::array({J{{"type", "Environment"},
                                    {"skyTopColor", rgb(l.skyTop)},
                                    {"skyHorizonColor", rgb(l.skyHorizon)},
                                    {"groundColor", rgb(l.skyGround)},
                                    {"fog", true},
                                    {"fogColor", rgb(l.fogColor)},
                                    {"fogStart", rd(l.fogStart)},
                                    {"fogEnd", rd(l.fogEnd)}}});
    // Two separate objects in an array; write() unpacks them into the top level of the scene
    // rather than nesting them.
    return J::array({sun, env});
}

// The player's rig at the start, on the harbour access road facing the city; or, before the
// rig exists, a camera over the same spot.
J Writer::viewer() const {
    const V3 n = node(plan_.startCol, plan_.rows);
    // Beyond the last road's kerb and pavement, 12 m out on the quay: with an 8 m road and a 3 m
    // pavement that is 4 + 3 + 12 = 19 m past the road's centre line. The 2 m added to x below is
    // the middle of a 4 m lane, and a yaw of 180 looks towards -Z, where the city is.
    const float z = n[2] + plan_.roadWidth / 2 + plan_.sidewalk + 12;
    if (withRig_) {
        J rig = instance("gameplay/LevelRig", {n[0] + 2, 0, z}, 180);
        return rig;
    }
    J cam = object("Main Camera", {n[0] + 2, 9, z + 14});
    cam["tag"] = "MainCamera";
    cam["rotation"] = vec(14, 180, 0);
    cam["components"] = J::array({J{{"type", "Camera"}, {"fieldOfView", 60}, {"farClip", 600}},
                                  J{{"type", "AudioListener"}}});
    return cam;
}

J Writer::ground() const {
    const V3 sw = node(0, 0), ne = node(plan_.cols, plan_.rows);
    const float w = plan_.roadWidth;
    const float gx0 = sw[0] - w / 2 - kOutskirts, gx1 = ne[0] + w / 2 + kOutskirts;
    const float gz0 = sw[2] - w / 2 - kOutskirts;
    // The harbour side has no green belt: the land stops at the quay's edge, the same line that
    // harbour() and water() compute for themselves.
    const float gz1 = ne[2] + w / 2 + plan_.sidewalk + kQuayDepth;
    J g = object("Ground");
    J children = J::array();
    // Solid ground under the whole city; the harbour edge is where it ends.
    children.push_back(box("land", {(gx0 + gx1) / 2, -1, (gz0 + gz1) / 2},
                           {gx1 - gx0, 2, gz1 - gz0}, kGround, true));
    // The green belt round the three landward sides, a pavement along the outer roads, and
    // the embankment that closes the map.
    const float kerbW = sw[0] - w / 2, kerbE = ne[0] + w / 2, kerbS = sw[2] - w / 2;
    const float s = plan_.sidewalk;
    // Pavements and green strips stop at this line because harbour() lays its own pavement and
    // quay from here to the water.
    const float harbourKerb = ne[2] + w / 2;
    children.push_back(box("pavement west", {kerbW - s / 2, kKerb / 2, (kerbS + harbourKerb) / 2},
                           {s, kKerb, harbourKerb - kerbS}, kPavement, true));
    children.push_back(box("pavement east", {kerbE + s / 2, kKerb / 2, (kerbS + harbourKerb) / 2},
                           {s, kKerb, harbourKerb - kerbS}, kPavement, true));
    // Wider than the road grid by a pavement on each side, so it fills both southern corners that
    // the west and east pavements leave open.
    children.push_back(box("pavement south", {(kerbW + kerbE) / 2, kKerb / 2, kerbS - s / 2},
                           {kerbE - kerbW + 2 * s, kKerb, s}, kPavement, true));
    const float belt = kOutskirts - s;
    // The west and east strips run down to the southern edge of the map and own the corners, while
    // the south strip fits between them. With 40 m of outskirts and a 3 m pavement each strip is
    // 37 m wide and ends exactly at the pavement.
    children.push_back(box("green west", {gx0 + belt / 2, kKerb / 2, (gz0 + harbourKerb) / 2},
                           {belt, kKerb, harbourKerb - gz0}, kGrass, true));
    children.push_back(box("green east", {gx1 - belt / 2, kKerb / 2, (gz0 + harbourKerb) / 2},
                           {belt, kKerb, harbourKerb - gz0}, kGrass, true));
    children.push_back(box("green south", {(kerbW + kerbE) / 2, kKerb / 2, gz0 + belt / 2},
                           {kerbE - kerbW + 2 * s, kKerb, belt}, kGrass, true));
    children.push_back(
        box("embankment west", {gx0 + 1, 2, (gz0 + gz1) / 2}, {2, 4, gz1 - gz0}, kWall, true));
    children.push_back(
        box("embankment east", {gx1 - 1, 2, (gz0 + gz1) / 2}, {2, 4, gz1 - gz0}, kWall, true));
    children.push_back(
        box("embankment south", {(gx0 + gx1) / 2, 2, gz0 + 1}, {gx1 - gx0, 4, 2}, kWall, true));
    // Pines along the embankment.
    for (float x = gx0 + 10; x < gx1 - 8; x += 24)
        children.push_back(instance("city/pine", {x, kKerb, gz0 + 8}));
    // Starts 30 m in, clear of the southern row of pines planted 8 m from the edge.
    for (float z = gz0 + 30; z < harbourKerb - 8; z += 24) {
        children.push_back(instance("city/pine", {gx0 + 8, kKerb, z}));
        children.push_back(instance("city/pine", {gx1 - 8, kKerb, z}));
    }
    g["children"] = children;
    return g;
}

J Writer::roads() {
    J roads = object("Roads");
    J children = J::array();
    const float w = plan_.roadWidth, p = plan_.pitch;
    int k = 0;
    for (auto [a, b] : links_) {
        // Undoes the node numbering, which runs row by row with cols + 1 nodes in a row: with 4
        // columns, index 7 is column 2 of row 1.
        const int ca = a % (plan_.cols + 1), ra = a / (plan_.cols + 1);
        const int cb = b % (plan_.cols + 1), rb = b / (plan_.cols + 1);
        const V3 na = node(ca, ra), nb = node(cb, rb);
        const bool alongX = ra == rb;
        // A slab 0.01 m thick centred at 0.005 rests on the land. The centre line sits a little
        // higher, with its top at 0.017 against 0.01 for the asphalt, so the two surfaces do not
        // flicker into each other.
        const V3 mid{(na[0] + nb[0]) / 2, 0.005f, (na[2] + nb[2]) / 2};
        const std::string id = std::to_string(++k);
        // The asphalt, tagged for the minimap, reaching across the junctions at both ends.
        children.push_back(box("road " + id, mid,
                               alongX ? V3{p + w, 0.01f, w} : V3{w, 0.01f, p + w}, kAsphalt, false,
                               "Road"));
        // With a 50 m pitch and an 8 m road the line is 34 m long. It stops 8 m short of each
        // node, past the crossing whose middle lies 6 m from it.
        const float line = p - w - 8;
        children.push_back(box("centre line " + id, {mid[0], 0.012f, mid[2]},
                               alongX ? V3{line, 0.01f, 0.25f} : V3{0.25f, 0.01f, line}, kYellow,
                               false));
        // Zebra crossings just outside both junctions.
        const float off = w / 2 + 2;
        const float yaw = alongX ? 90.0f : 0.0f;
        // Node a has the lower coordinate, as the constructor lists each pair that way, so adding
        // the offset at a and subtracting it at b both lead into the road.
        if (alongX) {
            children.push_back(instance("city/crosswalk", {na[0] + off, 0, na[2]}, yaw));
            children.push_back(instance("city/crosswalk", {nb[0] - off, 0, nb[2]}, yaw));
        } else {
            children.push_back(instance("city/crosswalk", {na[0], 0, na[2] + off}, yaw));
            children.push_back(instance("city/crosswalk", {nb[0], 0, nb[2] - off}, yaw));
        }
    }
    roads["children"] = children;
    return roads;
}

J Writer::building(const std::string& name, float x, float z, float w, float d, float h,
                   float yaw) {
    // A height of exactly 30 is still a block and exactly 10 still a shop. The same limits choose
    // the glass parts further down and must change together with these.
    const char* prefab = h > 30   ? "city/building_tower"
                         : h > 10 ? "city/building_block"
                                  : "city/building_shop";
    const auto& facades = plan_.look.facades;
    // The look needs at least one facade colour, or the index would be out of range.
    Color c = facades[static_cast<size_t>(rndInt(static_cast<int>(facades.size())))];
    // One factor for all three channels makes the facade lighter or darker while keeping its hue,
    // apart from channels that reach the cap of 1: 0.95 x 1.08 = 1.026 is cut to 1.
    const float jitter = rnd(0.92f, 1.08f);
    for (float& v : c)
        v = std::min(1.0f, v * jitter);
    // The prefab is placed by its middle, so half the height lifts its foot onto the pavement: a
    // 20 m building is centred at y = 10.15.
    J b = instance(prefab, {x, kKerb + h / 2, z}, yaw);
    b["name"] = name;
    // Turned a quarter, the footprint's sides swap.
    const bool quarter = std::fmod(std::fabs(yaw), 180.0f) > 45;
    // w and d are measured along the city's X and Z, but the scale applies along the prefab's own
    // axes before it is turned. A footprint of 10 x 20 at yaw 90 is therefore scaled 20 x 10. 270
    // counts as a quarter turn too, since its remainder by 180 is 90.
    b["scale"] = quarter ? vec(d, h, w) : vec(w, h, d);
    J over;
    // The key "." addresses the prefab's root and "./name" a part below it, so the names used for
    // the glass must match those in the prefabs.
    over["."] = J{{"MeshRenderer", J{{"color", rgba(c)}}}};
    if (plan_.look.night) {
        // Some floors still at work.
        std::vector<std::string> glass;
        if (h > 30) {
            for (int i = 0; i < 5; ++i)
                glass.push_back("./band " + std::to_string(i));
        } else if (h > 10) {
            for (int i = 0; i < 4; ++i)
                glass.push_back("./windows " + std::to_string(i));
        } else {
            glass.push_back("./shop window");
        }
        for (const auto& g : glass) {
            // Each part is drawn separately, so about 55 in 100 are lit and a building may stay
            // wholly dark. These draws happen at night only, so one seed gives a different city by
            // day than by night.
            if (rnd() < 0.55f) {
                J m{{"color", rgba(kWindowGlow)}, {"emission", rgb(kWindowGlow)}};
                over[g] = J{{"MeshRenderer", J{{"materials", J::array({m})}}}};
            }
        }
    }
    b["overrides"] = over;
    ++buildings_;
    return b;
}

// Appends to the block's list in offsets from the block's centre. Lamps stand on the +Z and -Z
// sides of every block, but on the other two sides only where col + row is even. buildingBlock()
// asks for trees where the sum is odd, so a side has either trees or a lamp.
void Writer::streetFurniture(J& children, int col, int row, float half, bool trees) {
    const char* lamp = plan_.look.night ? "city/street_light_lit" : "city/street_light";
    const float e = half - 0.5f;
    children.push_back(instance(lamp, {0, kKerb, e}, 0));
    children.push_back(instance(lamp, {0, kKerb, -e}, 180));
    if ((col + row) % 2 == 0) {
        children.push_back(instance(lamp, {e, kKerb, 0}, 90));
        children.push_back(instance(lamp, {-e, kKerb, 0}, 270));
    }
    if (trees) {
        const float t = half - 0.9f;
        for (float s : {-11.0f, 11.0f}) {
            children.push_back(instance("city/tree_small", {t, kKerb, s}));
            children.push_back(instance("city/tree_small", {-t, kKerb, s}));
        }
    }
}

J Writer::buildingBlock(int col, int row) {
    const V3 c = blockCentre(col, row);
    const float half = slabHalf();
    J block = object("block " + std::to_string(col) + "," + std::to_string(row), c);
    J children = J::array();
    children.push_back(
        box("pavement", {0, kKerb / 2, 0}, {2 * half, kKerb, 2 * half}, kPavement, true));
    // Tall in the middle of the grid, low at its edges.
    const V3 mid = blockCentre(0, 0);
    // These are the centres of two opposite corner blocks, and their average is the middle of the
    // grid.
    const V3 far = blockCentre(plan_.cols - 1, plan_.rows - 1);
    const float cx = (mid[0] + far[0]) / 2, cz = (mid[2] + far[2]) / 2;
    const float maxDist = std::hypot(far[0] - cx, far[2] - cz);
    // Runs from 1 in the middle to 0 at the corner blocks. In a 5 x 5 grid with a 50 m pitch the
    // corners are 141 m out, so a block one column from the middle gets 1 - 50 / 141 = 0.65. The
    // inner max keeps a city of a single block, whose greatest distance is 0, from dividing by
    // zero.
    const float centrality =
        1.0f - std::min(1.0f, std::hypot(c[0] - cx, c[2] - cz) / std::max(1.0f, maxDist));

    const float lot = half - plan_.sidewalk;  // half the lot inside the pavement
    struct Rect {
        float x0, z0, x1, z1;
    };
    std::vector<Rect> rects;
    // Five equally likely ways to cut the lot: whole, halves either way, quarters, or one half
    // beside two quarters. Each set of rectangles covers the lot exactly; the gap is taken off
    // afterwards.
    switch (rndInt(5)) {
        case 0:
            rects = {{-lot, -lot, lot, lot}};
            break;
        case 1:
            rects = {{-lot, -lot, 0, lot}, {0, -lot, lot, lot}};
            break;
        case 2:
            rects = {{-lot, -lot, lot, 0}, {-lot, 0, lot, lot}};
            break;
        case 3:
            rects = {{-lot, -lot, 0, 0}, {0, -lot, lot, 0}, {-lot, 0, 0, lot}, {0, 0, lot, lot}};
            break;
        default:
            rects = {{-lot, -lot, 0, lot}, {0, -lot, lot, 0}, {0, 0, lot, lot}};
            break;
    }
    const float gap = 1.2f;
    int n = 0;
    for (const Rect& r : rects) {
        // The gap comes off every side, so neighbours stand 2.4 m apart. Half of a lot reaching 18
        // m from the centre gives a building 15.6 m wide.
        const float w = r.x1 - r.x0 - 2 * gap, d = r.z1 - r.z0 - 2 * gap;
        const float x = (r.x0 + r.x1) / 2, z = (r.z0 + r.z1) / 2;
        // Squaring the centrality makes heights fall off quickly away from the middle. With an
        // edge height of 10, a centre height of 60 and a centrality of 0.65 the base is 10 + 50 x
        // 0.42 = 31 m, and the random factor spreads it from about 17 to 40 m.
        float h =
            (plan_.edgeHeight + (plan_.centreHeight - plan_.edgeHeight) * centrality * centrality) *
            rnd(0.55f, 1.3f);
        if (rnd() < plan_.lowRiseShare) h = rnd(5, 9.5f);
        // Applies to the first formula: a low edge height times 0.55 could otherwise drop below
        // the smallest shop.
        h = std::max(h, 5.0f);
        // Shops face the nearer street.
        float yaw = 0;
        // Ties go to the Z sides: a building filling the whole lot faces +Z, and quarter lots,
        // equally far out both ways, face +Z or -Z.
        if (std::fabs(z) >= std::fabs(x))
            yaw = z >= 0 ? 0.0f : 180.0f;
        else
            yaw = x >= 0 ? 90.0f : 270.0f;
        children.push_back(building("building " + std::to_string(++n), x, z, w, d, h, yaw));
    }
    streetFurniture(children, col, row, half, (col + row) % 2 == 1);
    block["children"] = children;
    // Offers this block to walkers(). Parks and parking lots are not recorded, so no walking loop
    // is laid around them.
    walkBlocks_.push_back({col, row});
    return block;
}

// A kiosk the player's shots can blow up, 3 m on a side, standing on the ground at (x, z) of
// its block.
J Writer::kiosk(float x, float z, float yaw) {
    constexpr float kSide = 3.0f;
    J k = instance("city/kiosk", {x, kKerb + kSide / 2, z}, yaw);
    // The counter runs on through the whole city, so no two kiosks share a name.
    k["name"] = "kiosk " + std::to_string(++kiosks_);
    k["scale"] = vec(kSide, kSide, kSide);
    return k;
}

J Writer::parkBlock(int col, int row, int span) {
    V3 c = blockCentre(col, row);
    // A double park is centred on the dropped road: with a 50 m pitch the centre moves 25 m east
    // and the half width along X grows by the same 25 m. With a span of 1 both terms vanish.
    c[0] += (span - 1) * plan_.pitch / 2;
    const float hx = slabHalf() + (span - 1) * plan_.pitch / 2, hz = slabHalf();
    J park = object("park", c);
    J children = J::array();
    children.push_back(
        box("pavement", {0, kKerb / 2, 0}, {2 * hx, kKerb, 2 * hz}, kPavement, true));
    const float s = plan_.sidewalk;
    // Lawn and paths start at y = 0 inside the pavement slab and differ only in their tops:
    // pavement 0.15, lawn 0.16, paths 0.17. Each therefore shows above the one before it.
    children.push_back(
        box("lawn", {0, 0.08f, 0}, {2 * (hx - s), 0.16f, 2 * (hz - s)}, kGrass, false));
    children.push_back(box("path x", {0, 0.085f, 0}, {2 * (hx - s), 0.17f, 3}, kPath, false));
    children.push_back(box("path z", {0, 0.085f, 0}, {3, 0.17f, 2 * (hz - s)}, kPath, false));
    children.push_back(instance("city/fountain", {0, 0.17f, 0}));
    for (float x : {-9.0f, 9.0f}) {
        children.push_back(instance("city/bench", {x, 0.17f, 2.6f}, 180));
        children.push_back(instance("city/bench", {x, 0.17f, -2.6f}, 0));
    }
    // Kiosks by the paths, and a rocket tower on the lawn for the later worlds.
    const float kx = std::min(hx - s - 4, 14.0f), kz = 7.0f;
    // Spots that trees must avoid, as offsets from the park's centre. The first two hold the
    // kiosks, the next two mirror them and stay open, and the last is the tower's.
    const std::array<std::array<float, 2>, 5> clear{
        {{-kx, kz}, {kx, -kz}, {-kx, -kz}, {kx, kz}, {8.0f, 12.0f}}};
    children.push_back(kiosk(-kx, kz, 180));
    children.push_back(kiosk(kx, -kz, 0));
    // Stored as a city position, not an offset, because enemies() places the tower outside this
    // park's object.
    towerSpots_.push_back({c[0] + clear[4][0], kKerb, c[2] + clear[4][1]});
    // Trees scattered over the lawn, clear of the paths, the fountain, the kiosks and the tower.
    int placed = 0;
    // Random points are tried until 14 trees per block stand. The limit of 400 tries ends the loop
    // in a park too small to hold them, which then simply gets fewer.
    for (int tries = 0; tries < 400 && placed < 14 * span; ++tries) {
        const float x = rnd(-(hx - s - 2), hx - s - 2), z = rnd(-(hz - s - 2), hz - s - 2);
        // The paths are 3 m wide, so 3.5 m from their middle leaves 2 m between a trunk and the
        // path's edge.
        if (std::fabs(x) < 3.5f || std::fabs(z) < 3.5f || std::hypot(x, z) < 8) continue;
        bool onSpot = false;
        for (const auto& spot : clear)
            onSpot = onSpot || std::hypot(x - spot[0], z - spot[1]) < 4;
        if (onSpot) continue;
        const char* kind = rnd() < 0.4f ? "city/pine" : "city/tree";
        children.push_back(instance(kind, {x, 0.16f, z}));
        ++placed;
    }
    const char* lamp = plan_.look.night ? "city/street_light_lit" : "city/street_light";
    children.push_back(instance(lamp, {0, kKerb, hz - 0.5f}, 0));
    children.push_back(instance(lamp, {0, kKerb, -(hz - 0.5f)}, 180));
    park["children"] = children;
    return park;
}

J Writer::parkingBlock(int col, int row) {
    const V3 c = blockCentre(col, row);
    const float half = slabHalf();
    J lot = object("parking " + std::to_string(col) + "," + std::to_string(row), c);
    J children = J::array();
    children.push_back(
        box("pavement", {0, kKerb / 2, 0}, {2 * half, kKerb, 2 * half}, kPavement, true));
    const float in = half - plan_.sidewalk;
    children.push_back(
        box("asphalt", {0, 0.08f, 0}, {2 * in, 0.16f, 2 * in}, {0.28f, 0.28f, 0.3f}, false));
    static const char* kParked[] = {"traffic/sedan", "traffic/hatchback", "traffic/taxi",
                                    "traffic/van"};
    int k = 0;
    for (float z : {-9.0f, 9.0f}) {
        // One bay every 4 m: with 18 m of asphalt either side of the middle the cars stand at x =
        // -15, -11 and so on to 13, eight to a row. The line goes 2 m to the side, halfway to the
        // next car, and is drawn before the draw below, so a free bay is marked as well.
        for (float x = -in + 3; x < in - 2; x += 4.0f) {
            children.push_back(
                box("bay line", {x - 2, 0.165f, z}, {0.12f, 0.01f, 5.5f}, kLine, false));
            if (rnd() < 0.25f) continue;  // a free bay
            // Nose to the aisle in the middle; parked cars do not drive or hum.
            J car = instance(kParked[rndInt(4)], {x, 0.16f, z}, z > 0 ? 180.0f : 0.0f);
            car["name"] = "parked car " + std::to_string(++k);
            car["overrides"] = J{{".", J{{"TrafficDriver", J{{"enabled", false}}},
                                         {"AudioSource", J{{"playOnStart", false}}}}}};
            children.push_back(car);
        }
    }
    streetFurniture(children, col, row, half, false);
    // A rocket tower between the northern bays and the pavement.
    towerSpots_.push_back({c[0], kKerb, c[2] + in - 3});
    // An armed van in the aisle between the bays.
    vanSpots_.push_back({c[0] + in / 2, 0.16f, c[2]});
    lot["children"] = children;
    return lot;
}

J Writer::plazaBlock(int col, int row) {
    const V3 c = blockCentre(col, row);
    const float half = slabHalf();
    J plaza = object("plaza", c);
    J children = J::array();
    children.push_back(
        box("pavement", {0, kKerb / 2, 0}, {2 * half, kKerb, 2 * half}, {0.7f, 0.66f, 0.6f}, true));
    children.push_back(box("plinth", {0, kKerb + 1, 0}, {4, 2, 4}, {0.6f, 0.58f, 0.55f}, true));
    // The plinth's top is at 2.15, and the capsule's centre stands 2.2 above it, matching its
    // scale along Y, so the statue rests on the plinth.
    J statue = object("statue", {0, kKerb + 2 + 2.2f, 0});
    statue["scale"] = vec(1.2f, 2.2f, 1.2f);
    statue["components"] = J::array({meshRenderer("capsule", {0.35f, 0.45f, 0.38f})});
    children.push_back(statue);
    for (float x : {-12.0f, 0.0f, 12.0f}) {
        for (float z : {-12.0f, 12.0f})
            children.push_back(instance("city/tree", {x, kKerb, z}));
    }
    children.push_back(instance("city/bench", {-6, kKerb, 6}, 180));
    children.push_back(instance("city/bench", {6, kKerb, -6}, 0));
    // Kiosks on the square, clear of the trees, the benches and the statue.
    children.push_back(kiosk(-6, -6, 0));
    children.push_back(kiosk(6, 6, 180));
    children.push_back(kiosk(-13, 0, 90));
    children.push_back(kiosk(13, 0, -90));
    streetFurniture(children, col, row, half, false);
    plaza["children"] = children;
    walkBlocks_.push_back({col, row});
    return plaza;
}

J Writer::blocks() {
    J blocks = object("Blocks");
    J children = J::array();
    // Row by row, west to east. This order fixes both the random draws and the sequence in which
    // blocks are recorded for the walkers. A block named in several lists of the plan becomes a
    // park first, then parking, then a plaza.
    for (int r = 0; r < plan_.rows; ++r) {
        for (int c = 0; c < plan_.cols; ++c) {
            if (isPark(c, r)) {
                // Any park with another to its west is skipped here, so a run of parks along X may
                // be at most two blocks long.
                if (c > 0 && isPark(c - 1, r)) continue;  // drawn with its western half
                children.push_back(parkBlock(c, r, c + 1 < plan_.cols && isPark(c + 1, r) ? 2 : 1));
            } else if (isParking(c, r)) {
                children.push_back(parkingBlock(c, r));
            } else if (isPlaza(c, r)) {
                children.push_back(plazaBlock(c, r));
            } else {
                children.push_back(buildingBlock(c, r));
            }
        }
    }
    blocks["children"] = children;
    return blocks;
}

J Writer::harbour() {
    const V3 sw = node(0, 0), ne = node(plan_.cols, plan_.rows);
    const float w = plan_.roadWidth, s = plan_.sidewalk;
    const float gx0 = sw[0] - w / 2 - kOutskirts, gx1 = ne[0] + w / 2 + kOutskirts;
    const float kerb = ne[2] + w / 2;
    // With a 3 m pavement and the 22 m quay the water begins 25 m beyond the kerb.
    const float edge = kerb + s + kQuayDepth;
    const V3 start = node(plan_.startCol, plan_.rows);
    const float ax0 = start[0] - w / 2, ax1 = start[0] + w / 2;  // the access road
    J h = object("Harbour");
    J children = J::array();
    // Pavement and quay on either side of the access road, which runs down to the water.
    for (auto [x0, x1] : {std::pair{gx0, ax0}, std::pair{ax1, gx1}}) {
        children.push_back(box("harbour pavement", {(x0 + x1) / 2, kKerb / 2, kerb + s / 2},
                               {x1 - x0, kKerb, s}, kPavement, true));
        children.push_back(box("quay", {(x0 + x1) / 2, kKerb / 2, kerb + s + kQuayDepth / 2},
                               {x1 - x0, kKerb, kQuayDepth}, kConcrete, true));
    }
    children.push_back(box("access road", {start[0], 0.005f, (kerb + edge) / 2},
                           {w, 0.01f, edge - kerb}, kAsphalt, false, "Road"));
    // A solid lip 0.4 m high along the whole waterfront, also across the end of the access road.
    children.push_back(box("quay edge", {(gx0 + gx1) / 2, 0.2f, edge - 0.3f},
                           {gx1 - gx0, 0.4f, 0.6f}, {0.75f, 0.72f, 0.3f}, true));
    for (float x = gx0 + 6; x < gx1 - 4; x += 12) {
        if (x > ax0 - 2 && x < ax1 + 2) continue;
        children.push_back(instance("city/bollard", {x, 0.4f, edge - 1.3f}));
    }
    // Container stacks on the quay, away from the access road.
    static const Color kBoxes[] = {{0.75f, 0.25f, 0.18f}, {0.15f, 0.4f, 0.7f},
                                   {0.85f, 0.6f, 0.15f},  {0.2f, 0.55f, 0.3f},
                                   {0.55f, 0.55f, 0.58f}, {0.5f, 0.2f, 0.45f}};
    const float zc = kerb + s + 9;
    for (float x = gx0 + 24; x < gx1 - 20; x += 7) {
        // Keeps 30 m on either side of the access road free, which is where viewer() places the
        // player.
        if (x > ax0 - 30 && x < ax1 + 30) continue;
        // The pattern repeats every 70 m, stacks for 45 m and then a gap of 25 m. Offsets 24, 31,
        // 38 and 45 get a stack, 52, 59 and 66 do not, and 73 starts the next yard.
        if (std::fmod(std::fabs(x - gx0), 70.0f) > 45) continue;  // gaps between the yards
        const int stack = 1 + rndInt(3);
        for (int level = 0; level < stack; ++level) {
            // Containers are 2.6 m high and placed by their middle, so the levels sit at y = 1.45,
            // 4.05 and 6.65, each resting on the one below.
            J box = instance("city/container", {x, kKerb + 1.3f + level * 2.6f, zc});
            box["scale"] = vec(2.4f, 2.6f, 6.0f);
            box["overrides"] = J{{".", J{{"MeshRenderer", J{{"color", rgba(kBoxes[rndInt(6)])}}}}}};
            children.push_back(box);
        }
    }
    // The crane goes 60 m east of the access road, or 60 m west if that would bring it within 20 m
    // of the map's eastern edge.
    const float craneX = start[0] + 60 < gx1 - 20 ? start[0] + 60 : start[0] - 60;
    children.push_back(instance("city/crane", {craneX, kKerb, edge - 6}));
    children.push_back(instance("city/boat", {craneX - 4, kWaterLevel, edge + 7}, 90));
    h["children"] = children;
    return h;
}

// The water beyond the quay: whoever falls in fails the mission, and so does whoever falls
// through the map anywhere else.
J Writer::water() const {
    const V3 sw = node(0, 0), ne = node(plan_.cols, plan_.rows);
    const float w = plan_.roadWidth;
    const float gx0 = sw[0] - w / 2 - kOutskirts, gx1 = ne[0] + w / 2 + kOutskirts;
    const float edge = ne[2] + w / 2 + plan_.sidewalk + kQuayDepth;
    // Reaches 300 m past the land on each side, so the ends of the water stay far from the quay.
    const float width = gx1 - gx0 + 600, depth = 500;
    J water = object("Water", {(gx0 + gx1) / 2, kWaterLevel, edge + depth / 2});
    water["tag"] = "Water";
    // The plane mesh is 10 units across, hence the division. The trigger is a separate object
    // because its box takes its size in metres straight from the scale.
    water["scale"] = vec(width / 10, 1, depth / 10);
    water["components"] = J::array({meshRenderer("plane", kWater)});
    // Centred at y = -3.7 and 4 m high, its top is at -1.7, half a metre under the surface, so
    // touching the water is not enough: the player has to sink in.
    J fall = object("Water trigger", {(gx0 + gx1) / 2, kWaterLevel - 2.5f, edge + depth / 2});
    fall["scale"] = vec(width, 4, depth);
    fall["components"] = J::array(
        {J{{"type", "BoxCollider"}, {"isTrigger", true}}, J{{"type", "MissionFail_QVD1"}}});
    // A slab between y = -45 and -35 and 4 km on a side, far below the land's underside at -2, so
    // nothing standing on the map touches it.
    J below = object("Below the map", {(gx0 + gx1) / 2, -40, 0});
    below["scale"] = vec(4000, 10, 4000);
    below["components"] = J::array(
        {J{{"type", "BoxCollider"}, {"isTrigger", true}}, J{{"type", "MissionFail_QVD1"}}});
    return J::array({water, fall, below});
}

J Writer::traffic() const {
    J t = object("Traffic");
    J nodes = J::array();
    // Must go row by row: a node's place in this list is the number the links refer to.
    for (int r = 0; r <= plan_.rows; ++r) {
        for (int c = 0; c <= plan_.cols; ++c)
            nodes.push_back(vec(node(c, r)));
    }
    J links = J::array();
    // The graph takes a flat list in which every two numbers form one road. Dropped roads are
    // already missing from links_, so cars never drive through a double park.
    for (auto [a, b] : links_) {
        links.push_back(a);
        links.push_back(b);
    }
    // The lane offset is the middle of a 4 m lane and is fixed, while the half width follows the
    // plan. A plan with another road width needs the offset adjusted too.
    J graph{{"type", "RoadGraph"},   {"nodes", nodes},
            {"links", links},        {"laneOffset", 2},
            {"junctionRadius", 6.5}, {"roadHalfWidth", rd(plan_.roadWidth / 2)}};
    J paints = J::array();
    for (const Color& c : std::vector<Color>{{0.75f, 0.1f, 0.1f},
                                             {0.15f, 0.35f, 0.8f},
                                             {0.9f, 0.9f, 0.88f},
                                             {0.1f, 0.1f, 0.12f},
                                             {0.55f, 0.56f, 0.6f},
                                             {0.2f, 0.5f, 0.3f},
                                             {0.85f, 0.45f, 0.1f},
                                             {0.45f, 0.2f, 0.5f}})
        paints.push_back(rgba(c));
    // Sedan and hatchback appear twice among the seven entries, which gives them a larger share of
    // the traffic than the other models.
    J spawner{
        {"type", "TrafficSpawner"},
        {"carPrefabs", J::array({"prefabs/traffic/sedan.json", "prefabs/traffic/hatchback.json",
                                 "prefabs/traffic/taxi.json", "prefabs/traffic/sedan.json",
                                 "prefabs/traffic/van.json", "prefabs/traffic/hatchback.json",
                                 "prefabs/traffic/truck.json"})},
        {"paintColors", paints},
        {"targetCount", plan_.trafficCars}};
    t["components"] = J::array({graph, spawner});
    return t;
}

J Writer::walkers() {
    J group = object("Walkways");
    J paths = J::array();
    J people = J::array();
    static const char* kPeople[] = {"city/pedestrian", "city/pedestrian_b", "city/pedestrian_c",
                                    "city/pedestrian_d"};
    const float ring = slabHalf() - 2.0f;  // the inner half of the pavement
    // Never more loops than recorded blocks, so no block gets two. With no blocks there are no
    // loops, and the remainder by the list's size below is never taken.
    const int loops = std::min(plan_.pedestrianLoops, static_cast<int>(walkBlocks_.size()));
    // Spread the loops over the city rather than bunching them in the first rows.
    const int stride = std::max(1, static_cast<int>(walkBlocks_.size()) / std::max(1, loops));
    int person = 0;
    for (int k = 0; k < loops; ++k) {
        const auto [col, row] = walkBlocks_[static_cast<size_t>((k * stride) % walkBlocks_.size())];
        const V3 c = blockCentre(col, row);
        const std::string name = "loop " + std::to_string(k + 1);
        std::vector<V3> corners = {
            {-ring, kKerb, -ring}, {-ring, kKerb, ring}, {ring, kKerb, ring}, {ring, kKerb, -ring}};
        // Every second loop runs the other way round, so the passers-by do not all circle in one
        // direction.
        if (k % 2 == 1) std::reverse(corners.begin(), corners.end());
        // Adds a closed loop of four waypoints, beginning at the given corner: a first of 2 lists
        // corners 2, 3, 0 and 1. The path's own height is 0 because the corners already carry the
        // pavement's.
        auto addPath = [&](const std::string& pathName, int first) {
            J path = object(pathName, {c[0], 0, c[2]});
            J points = J::array();
            for (int i = 0; i < 4; ++i)
                points.push_back(object("waypoint " + std::to_string(i + 1),
                                        corners[static_cast<size_t>((first + i) % 4)]));
            path["children"] = points;
            paths.push_back(path);
        };
        // Every third loop is walked by the game's own path walker, which always sets off
        // towards its first waypoint: each of its walkers gets the loop starting at its corner.
        const bool charter = k % 3 == 2;
        // An ordinary loop needs one path, shared by both its walkers, who differ only in the
        // waypoint they head for first.
        if (!charter) addPath(name, 0);
        // The two walkers set off half a loop apart. Adding 3 steps back one corner without going
        // negative: start 0 begins at corner 3, start 2 at corner 1.
        for (int start : {0, 2}) {
            // Each starts at the corner before the one it walks to.
            const V3& from = corners[static_cast<size_t>((start + 3) % 4)];
            J walker = instance(kPeople[person % 4], {c[0] + from[0], kKerb, c[2] + from[2]});
            walker["name"] = "passer-by " + std::to_string(++person);
            const float speed = rd(rnd(1.1f, 1.7f));
            if (charter) {
                // The scene finds paths by name, so "/Walkways/paths/" here must match the names
                // given to the two group objects, and the " a" and " b" endings keep the two
                // copies of the loop apart.
                const std::string own = name + (start == 0 ? " a" : " b");
                addPath(own, start);
                walker["components"] = J::array({J{{"type", "CharterScript"},
                                                   {"pathsGiven", "/Walkways/paths/" + own},
                                                   {"speed", speed},
                                                   {"frontoffSets", vec(0, 1.0f, 0.3f)}}});
            } else {
                walker["components"] = J::array({J{{"type", "PedestrianWalker"},
                                                   {"path", "/Walkways/paths/" + name},
                                                   {"speed", speed},
                                                   {"startIndex", start}}});
            }
            people.push_back(walker);
        }
    }
    J pathGroup = object("paths");
    pathGroup["children"] = paths;
    J peopleGroup = object("people");
    peopleGroup["children"] = people;
    group["children"] = J::array({pathGroup, peopleGroup});
    return group;
}

// The rocket towers, kept inactive in the file: the gate switches them on for the levels of
// worlds 2 to 4 (levels 5-19) when the level starts, so world 1 is played without enemies.
J Writer::enemies() const {
    J root = object("Enemies");
    J children = J::array();
    J refs = J::array();
    // The names serve twice, on the object and in the gate's list, and must agree: a tower missing
    // from that list would never be switched on.
    for (size_t i = 0; i < towerSpots_.size(); ++i) {
        const std::string name = "rocket tower " + std::to_string(i + 1);
        J t = instance("gameplay/RocketTower", towerSpots_[i]);
        t["name"] = name;
        t["active"] = false;
        children.push_back(t);
        refs.push_back("./" + name);
    }
    // Armed vans: parked, with a rocket turret on the roof; the player's rockets wreck them as
    // they wreck any car, turret and all.
    for (size_t i = 0; i < vanSpots_.size(); ++i) {
        const std::string name = "armed van " + std::to_string(i + 1);
        J v = instance("traffic/van", vanSpots_[i], 90);
        v["name"] = name;
        v["active"] = false;
        // As with the parked cars, the driver is off so that the van stays in its aisle, and the
        // engine loop does not start by itself.
        v["overrides"] = J{{".", J{{"TrafficDriver", J{{"enabled", false}}},
                                   {"AudioSource", J{{"playOnStart", false}}}}}};
        v["children"] = J::array({instance("gameplay/VanTurret", {0, 3.0f, 0})});
        children.push_back(v);
        refs.push_back("./" + name);
    }
    root["components"] =
        J::array({J{{"type", "LevelGate"}, {"minLevel", 5}, {"maxLevel", 19}, {"objects", refs}}});
    root["children"] = children;
    return root;
}

std::string Writer::write() {
    J objects = J::array();
    // The player's rig first: lookups by tag ("MainCamera", "controls") and of the main camera
    // walk the scene in file order and stop at the first match.
    objects.push_back(viewer());
    for (const J& o : lighting())
        objects.push_back(o);
    objects.push_back(ground());
    objects.push_back(roads());
    // Has to come before walkers() and enemies(), which would otherwise find their lists empty and
    // write no people, towers or vans.
    objects.push_back(blocks());
    objects.push_back(harbour());
    for (const J& o : water())
        objects.push_back(o);
    objects.push_back(traffic());
    objects.push_back(walkers());
    objects.push_back(enemies());

    std::ostringstream out;
    // The description is stored under the key "//", as JSON has no comments. Passing it through
    // dump() adds the quotes and escapes any special characters in it.
    out << "{\"//\": " << J(plan_.description).dump() << ",\n\"objects\": [\n";
    for (size_t i = 0; i < objects.size(); ++i) {
        emit(out, objects[i], 0);
        out << (i + 1 < objects.size() ? ",\n" : "\n");
    }
    out << "]}\n";
    return out.str();
}

}  // namespace city
