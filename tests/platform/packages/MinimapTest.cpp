// The minimap: what it shows where, and how it turns with its target.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/packages/minimap/Minimap.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

struct MapScene {
    test::TestWorld tw;
    SceneObject& canvas = tw.object("Canvas");
    SceneObject& mapObj = tw.object("Map", &canvas);
    SceneObject& player = tw.object("robot");
    Minimap* map = nullptr;

    MapScene() {
        canvas.add<Canvas>();
        mapObj.add<UiRect>().place({1, 1}, {-110, -110}, {200, 200});
        map = &mapObj.add<Minimap>();
        map->worldRadius = 100;  // one reference pixel per unit
        map->setTarget(&player);
    }
    SceneObject& thing(const char* tag, Vec3 at, Vec3 scale = Vec3(1)) {
        SceneObject& o = tw.object(tag);
        o.setTag(tag);
        o.transform().setPosition(at);
        o.transform().setLocalScale(scale);
        return o;
    }
};

TEST(Minimap, CarsInsideTheRectangleAreDotsAndOthersAreHidden) {
    MapScene s;
    s.thing("TrafficCar", {50, 0, 0});
    s.thing("TrafficCar", {0, 0, -90});
    s.thing("TrafficCar", {0, 0, 150});  // beyond the edge
    s.tw.frame();
    EXPECT_EQ(s.map->visibleCars(), 2);
    bool inside = false;
    Vec2 p = s.map->mapPoint({50, 0, 0}, &inside);
    EXPECT_TRUE(inside);
    EXPECT_NEAR(p.x, 50, 1e-3f);
    EXPECT_NEAR(p.y, 0, 1e-3f);
    s.map->mapPoint({0, 0, 150}, &inside);
    EXPECT_FALSE(inside);
    // A destroyed car (made inactive) leaves the map.
    s.tw->findWithTag("TrafficCar")->setActive(false);
    s.tw.frame();
    EXPECT_EQ(s.map->visibleCars(), 1);
}

TEST(Minimap, TurnsWithTheTargetSoItsHeadingIsUp) {
    MapScene s;
    s.player.transform().setEulerAngles({0, 90, 0});  // facing east
    s.player.transform().setPosition({10, 0, 10});
    s.tw.frame();
    Vec2 ahead = s.map->mapPoint({60, 0, 10});
    EXPECT_NEAR(ahead.x, 0, 1e-3f);
    EXPECT_NEAR(ahead.y, 50, 1e-3f) << "east is up while facing east";
    EXPECT_NEAR(math::eulerAngles(s.map->arrow()->transform().localRotation()).z, 0, 1e-3f);

    s.map->rotateWithTarget = false;
    s.tw.frame();
    Vec2 east = s.map->mapPoint({60, 0, 10});
    EXPECT_NEAR(east.x, 50, 1e-3f) << "north up: east is to the right";
    EXPECT_NEAR(east.y, 0, 1e-3f);
    // The arrow turns clockwise to point east.
    float z = math::eulerAngles(s.map->arrow()->transform().localRotation()).z;
    EXPECT_NEAR(math::deltaAngle(z, -90), 0, 1e-3f);
}

TEST(Minimap, RoadsAndBuildingsShowTheirFootprint) {
    MapScene s;
    SceneObject& road = s.thing("Road", {0, 0, 30}, {4, 1, 60});
    s.thing("Building", {80, 0, 80}, {10, 20, 10});  // corner: reaches into the map
    s.thing("Building", {400, 0, 0}, {10, 20, 10});  // far away
    s.tw.frame();
    EXPECT_EQ(s.map->visibleShapes(), 2);
    // The road's picture: 4 x 60 reference pixels, 30 above the centre.
    SceneObject* pic = nullptr;
    for (SceneObject* c : s.mapObj.transform().find("map")->find("layer")->children()) {
        if (c->activeSelf() && c->transform().localPosition().y > 20 &&
            std::abs(c->transform().localPosition().x) < 1)
            pic = c;
    }
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->component<UiRect>()->size, Vec2(4, 60));
    EXPECT_EQ(pic->component<Image>()->color, s.map->roadColor);
    s.tw->destroy(road);
    s.tw.frames(2);
    EXPECT_EQ(s.map->visibleShapes(), 1);
}

// The roads and buildings are laid out once; a building switched off leaves the map and comes
// back where it stands when switched on, while the map has turned and moved with its target.
TEST(Minimap, BuildingsSwitchedOffAndOnLeaveTheMapAndComeBack) {
    MapScene s;
    SceneObject& near = s.thing("Building", {0, 0, 40}, {10, 10, 10});
    s.thing("Building", {-40, 0, 0}, {10, 10, 10});
    s.tw.frame();
    EXPECT_EQ(s.map->visibleShapes(), 2);
    near.setActive(false);
    s.tw.frame();
    EXPECT_EQ(s.map->visibleShapes(), 1);
    s.player.transform().setEulerAngles({0, 90, 0});  // facing east
    s.player.transform().setPosition({10, 0, 0});
    s.tw.frame();
    near.setActive(true);
    s.tw.frame();
    EXPECT_EQ(s.map->visibleShapes(), 2);
    // Where its picture lies on screen: 40 units north of the origin is to the left of a
    // target facing east, 10 units west of it is behind it (down).
    UiDrawList list;
    buildUiDrawList(s.tw.world(), 800, 480, list);
    Vec2 lo(1e9f), hi(-1e9f);
    for (const UiVertex& v : list.vertices) {
        if (v.color != s.map->buildingColor) continue;
        if (v.position.x > 670) continue;  // the other building lies below the centre
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    // The map's centre on screen is (690, 110), y down; one reference pixel per unit.
    EXPECT_NEAR((lo.x + hi.x) / 2, 690 - 40, 0.5f);
    EXPECT_NEAR((lo.y + hi.y) / 2, 110 + 10, 0.5f);
    EXPECT_NEAR(hi.x - lo.x, 10, 0.5f);
}

TEST(Minimap, WithoutATargetItCentresOnTheOriginAndHidesTheArrow) {
    MapScene s;
    s.map->setTarget(nullptr);
    s.thing("TrafficCar", {20, 0, 0});
    s.tw.frame();
    EXPECT_EQ(s.map->visibleCars(), 1);
    EXPECT_FALSE(s.map->arrow()->activeSelf());
}

TEST(Minimap, ShapesReachingPastTheEdgeAreCutOffThereAsTheMapTurns) {
    MapScene s;
    s.thing("Road", {0, 0, 0}, {6, 1, 1000});       // a long road through the centre
    s.thing("Building", {95, 0, 0}, {40, 10, 40});  // straddles the right edge
    s.player.transform().setEulerAngles({0, 30, 0});
    s.tw.frame();
    ASSERT_EQ(s.map->visibleShapes(), 2);

    UiDrawList list;
    buildUiDrawList(s.tw.world(), 800, 480, list);
    // The map's rectangle on screen: 200 x 200 about (690, 110).
    int shapes = 0, stray = 0;
    for (const UiVertex& v : list.vertices) {
        if (v.color != s.map->roadColor && v.color != s.map->buildingColor) continue;
        ++shapes;
        const Vec2 p = v.position;
        if (p.x < 590 - 1e-2f || p.x > 790 + 1e-2f || p.y < 10 - 1e-2f || p.y > 210 + 1e-2f)
            ++stray;
    }
    EXPECT_GT(shapes, 0);
    EXPECT_EQ(stray, 0);
    bool arrow = false;
    for (const UiVertex& v : list.vertices)
        arrow = arrow || v.color == s.map->arrowColor;
    EXPECT_TRUE(arrow) << "the arrow in the middle is still drawn";
}

// A city of roads and buildings of every size while the target drives a long turning way
// through it and jumps across and off it: each frame shows exactly the footprints that reach
// into the rectangle, the ones that came back into reach included.
TEST(Minimap, ShowsExactlyTheShapesReachingIntoTheRectangleAllAlongAWay) {
    MapScene s;
    struct Shape {
        Vec3 at;
        float reach;
    };
    std::vector<Shape> shapes;
    for (int i = -12; i <= 12; ++i) {
        for (int j = -12; j <= 12; ++j) {
            const Vec3 at(i * 37.0f + (j % 3) * 5.0f, 0, j * 41.0f);
            const Vec3 size(3.0f + static_cast<float>((i * 7 + j * 3) & 15) * 4.0f, 10,
                            2.0f + static_cast<float>((i * 5 + j * 11) & 7) * 9.0f);
            s.thing((i + j) % 4 == 0 ? "Road" : "Building", at, size);
            // One reference pixel per unit: the footprint's half diagonal in pixels.
            shapes.push_back({at, 0.5f * std::sqrt(size.x * size.x + size.z * size.z)});
        }
    }
    Vec3 at(0);
    float heading = 0;
    for (int f = 0; f < 240; ++f) {
        SCOPED_TRACE(f);
        heading += f < 120 ? 2.5f : -4.0f;
        at += math::euler(Vec3(0, heading, 0)) * Vec3(0, 0, 9);
        // Jumps across the city, off it and back onto it: what was shown before a jump goes.
        if (f == 100) at = Vec3(300, 0, -200);
        if (f == 180) at = Vec3(2000, 0, 0);
        if (f == 181) at = Vec3(-100, 0, 50);
        s.player.transform().setPositionAndRotation(at, math::euler(Vec3(0, heading, 0)));
        s.tw.frame();
        int want = 0;
        for (const Shape& sh : shapes) {
            const Vec2 p = s.map->mapPoint(sh.at);
            want += std::fabs(p.x) <= 100 + sh.reach && std::fabs(p.y) <= 100 + sh.reach;
        }
        EXPECT_EQ(s.map->visibleShapes(), want);
        int active = 0;
        for (SceneObject* c : s.mapObj.transform().find("map")->find("layer")->children())
            active += c->activeSelf();
        EXPECT_EQ(active, want);
    }
}

}  // namespace
}  // namespace sb
