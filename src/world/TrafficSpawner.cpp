/*
 * Keeps a wanted number of traffic cars on the roads. The streets are filled in one go at the
 * start; after that a countdown runs a round that forgets lost cars, adds new ones out of sight
 * and shares out the engine sounds. A new car gets a random spot on a random lane, which is
 * refused when another car is too near or, after the start, when the camera could see it.
 * Counting, spacing and sound all work from cars_, so a car that is not in it counts for none of
 * them.
 */
#include "world/TrafficSpawner.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/content/Prefab.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "world/RoadGraph.h"
#include "world/TrafficDriver.h"

using namespace sb;

SB_REFLECT(TrafficSpawner, sb::Behaviour) {
    r.required("carPrefabs", &TrafficSpawner::carPrefabs)
        .describe("The traffic cars, used in turn");
    r.field("paintColors", &TrafficSpawner::paintColors)
        .describe(
            "Colours for the cars' body panels (objects named \"paint\"); empty keeps the model's");
    r.field("graph", &TrafficSpawner::graph)
        .describe("The road graph to fill (unset: the scene's)");
    r.field("targetCount", &TrafficSpawner::targetCount).describe("Cars kept driving");
    r.field("checkInterval", &TrafficSpawner::checkInterval).describe("Seconds between top-ups");
    r.field("clearance", &TrafficSpawner::clearance)
        .describe("Metres to the nearest car a spawn point needs");
    r.field("minCameraDistance", &TrafficSpawner::minCameraDistance)
        .describe("A new car never appears closer to the camera than this, in metres");
    r.field("farEnough", &TrafficSpawner::farEnough)
        .describe(
            "Metres beyond which the camera cannot make a car out, so one may appear in view");
    r.field("spawned", &TrafficSpawner::spawned).describe("Cars made so far; read only");
    r.field("driving", &TrafficSpawner::driving)
        .describe("Cars driving now (alive, placed, hull intact); read only");
    r.field("audibleEngines", &TrafficSpawner::audibleEngines)
        .describe("How many of the nearest cars hum (the mixer has few voices)");
    r.field("engineRange", &TrafficSpawner::engineRange)
        .describe("Metres within which a car's engine can be heard");
    r.op("topUp", &TrafficSpawner::topUp)
        .describe("Adds cars until targetCount drive, where the camera cannot see them appear");
}

namespace {

// The picture the camera test assumes: the game's window shape, with a margin so a car does
// not pop up right at an edge.
const Vec2 kViewport{1280, 720};
constexpr float kMargin = 80;

// Matches the exact name and carries on below a match, so nested panels are painted too.
void paint(SceneObject& o, const Vec4& color) {
    if (o.name() == "paint") {
        if (auto* mr = o.component<MeshRenderer>()) mr->setColor(color);
    }
    for (SceneObject* c : o.transform().children())
        paint(*c, color);
}

}  // namespace

RoadGraph* TrafficSpawner::roads() const {
    if (RoadGraph* g = graph.get()) return g;
    // Finding it walks the scene: remember it.
    RoadGraph* g = RoadGraph::find(world());
    // The method is const but fills the field as a cache. When no graph was found the field stays
    // null and the next call searches again.
    const_cast<TrafficSpawner*>(this)->graph.reset(g);
    return g;
}

int TrafficSpawner::drivingCount() const {
    int n = 0;
    for (const auto& c : cars_) {
        if (const TrafficDriver* d = c.get(); d && d->driving()) ++n;
    }
    return n;
}

Camera* TrafficSpawner::camera() const {
    // Finding the main camera walks the scene: once a second is enough.
    const double now = world().time().unscaledTime;
    Camera* cam = camera_.get();
    // A missing or disabled camera is looked up at once, whatever the time; a negative
    // cameraFoundAt_ also forces the lookup.
    if (!cam || !cam->isActiveAndEnabled() || now - cameraFoundAt_ >= 1.0 || cameraFoundAt_ < 0) {
        camera_.reset(Camera::main(world()));
        cameraFoundAt_ = now;
        cam = camera_.get();
    }
    return cam;
}

// Walls are not considered: a spot behind a building counts as seen if it falls inside the
// picture. Without a camera nothing is seen, so every spot passes.
bool TrafficSpawner::visibleFromCamera(const Vec3& p) const {
    const Camera* cam = camera();
    if (!cam) return false;
    const Vec3 eye = cam->transform().position();
    const float dist = glm::length(p - eye);
    if (dist < minCameraDistance) return true;  // too close to appear unnoticed
    if (dist > std::min(farEnough, cam->farClip)) return false;
    // The car's middle; it is seen when that lands inside the (widened) picture.
    const Vec3 s = cam->worldToScreenPoint(p + Vec3(0, 1, 0), kViewport);
    // A point behind the camera can still project inside the picture, so depth is checked before
    // the edges.
    if (s.z <= 0) return false;
    // With the margin the picture runs from -80 to 1360 across and from -80 to 800 down.
    return s.x > -kMargin && s.x < kViewport.x + kMargin && s.y > -kMargin &&
           s.y < kViewport.y + kMargin;
}

// Compares squared ground distances, so height plays no part; a car exactly at the clearance does
// not block the spot. Switched-off cars do not count.
bool TrafficSpawner::spotFree(const Vec3& p) const {
    const float c2 = clearance * clearance;
    for (const auto& ref : cars_) {
        const TrafficDriver* d = ref.get();
        if (!d || !d->object().activeInTree()) continue;
        const Vec3 q = d->transform().position();
        const Vec3 dv(q.x - p.x, 0, q.z - p.z);
        if (glm::dot(dv, dv) < c2) return false;
    }
    return true;
}

// Each attempt draws a fresh lane and spot, and a refused one costs just that attempt. A prefab
// that cannot be made or has no driver ends the call at once. Null means no car was added.
TrafficDriver* TrafficSpawner::spawnOne(bool hiddenOnly, int attempts) {
    RoadGraph* g = roads();
    if (!g || carPrefabs.empty() || g->nodeCount() == 0) return nullptr;
    Random& rnd = world().random();
    for (int i = 0; i < attempts; ++i) {
        const int a = rnd.range(0, g->nodeCount());
        const auto& next = g->neighbours(a);
        if (next.empty()) continue;
        const int b = next[static_cast<size_t>(rnd.range(0, static_cast<int>(next.size())))];
        Vec3 s, e;
        if (!g->lane(a, b, s, e)) continue;
        const float len = glm::length(e - s);
        const float along = rnd.range(0.0f, len);
        // A lane of zero length would divide by zero, so its start is used instead.
        const Vec3 p = s + (len > 0 ? (e - s) / len : Vec3(0)) * along;
        if (!spotFree(p)) continue;
        if (hiddenOnly && visibleFromCamera(p)) continue;

        const auto& prefab = carPrefabs[static_cast<size_t>(nextModel_ % carPrefabs.size())];
        // Moves on before the car is made, so a failing prefab does not hold up the others on
        // later calls. Refused spots do not use up a turn.
        ++nextModel_;
        SceneObject* car = instantiate(world(), prefab, p, math::identity(), &transform());
        if (!car) return nullptr;
        auto* driver = car->component<TrafficDriver>();
        if (!driver) {
            log("TrafficSpawner: " + prefab.path + " has no TrafficDriver");
            world().destroy(*car);
            return nullptr;
        }
        if (!paintColors.empty())
            paint(*car, paintColors[static_cast<size_t>(
                            rnd.range(0, static_cast<int>(paintColors.size())))]);
        // The car was made without a heading; this turns it along the lane and gives it its graph,
        // which also keeps the driver's onStart from choosing a lane itself.
        driver->place(*g, a, b, along);
        cars_.emplace_back(driver);
        ++spawned;
        return driver;
    }
    return nullptr;
}

void TrafficSpawner::topUp() {
    // Forget the cars that are gone for good; wrecked ones stay in the scene on their own.
    std::erase_if(cars_, [](const Ref<TrafficDriver>& r) {
        const TrafficDriver* d = r.get();
        return !d || d->wrecked() || !d->object().activeInTree();
    });
    // With a target of 20 and 8 driving, 12 are missing: 8 can come this round and the rest wait
    // for the next. A surplus gives a negative number and no car is removed.
    int missing = targetCount - drivingCount();
    // A few a round: spots out of sight are plentiful, and a burst would cost one frame dear.
    for (int n = 0; missing > 0 && n < 8; ++n, --missing) {
        // A failed call has already used its attempts or met a lasting obstacle, so the round ends
        // here.
        if (!spawnOne(true)) break;
    }
    driving = drivingCount();
    updateEngines();
}

void TrafficSpawner::updateEngines() {
    const Camera* cam = camera();
    std::vector<std::pair<float, TrafficDriver*>> near;
    for (const auto& ref : cars_) {
        TrafficDriver* d = ref.get();
        if (!d) continue;
        // Cars that are not driving, or all of them without a camera, keep an infinite distance:
        // they sort last but stay in the list so that their engines get switched off.
        float dist = std::numeric_limits<float>::infinity();
        if (cam && d->driving())
            dist = glm::length(d->transform().position() - cam->transform().position());
        near.emplace_back(dist, d);
    }
    std::sort(near.begin(), near.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // With 3 audible engines and a range of 40, cars at 10, 25 and 60 metres leave two humming.
    // Repeating this every round is harmless, as the driver ignores an unchanged setting.
    for (size_t i = 0; i < near.size(); ++i)
        near[i].second->setEngineAudible(static_cast<int>(i) < audibleEngines &&
                                         near[i].first <= engineRange);
}

void TrafficSpawner::onStart() {
    // The level opens with the streets already full, seen or not.
    for (int i = 0; i < targetCount * 4 && drivingCount() < targetCount; ++i)
        spawnOne(false, 1);
    driving = drivingCount();
    updateEngines();
    untilCheck_ = checkInterval;
}

void TrafficSpawner::onFrame() {
    untilCheck_ -= world().time().deltaTime;
    if (untilCheck_ > 0) return;
    // Starts a full interval again instead of carrying over the excess, so a long frame causes one
    // round, not several.
    untilCheck_ = checkInterval;
    topUp();
}
