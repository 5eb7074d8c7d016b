#include "world/AutoPlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/PlayerHealth.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/packages/joystick/VirtualJoystick.h"
#include "platform/packages/vehicles/CarController.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "player/RoboTransformControler_QVD1.h"
#include "world/RoadGraph.h"

using namespace sb;

SB_REFLECT(AutoPlay, Behaviour) {
    r.field("thinkInterval", &AutoPlay::thinkInterval);
    r.field("screenPause", &AutoPlay::screenPause);
    r.field("fireRange", &AutoPlay::fireRange);
    r.field("fireCone", &AutoPlay::fireCone);
    r.field("distanceTravelled", &AutoPlay::distanceTravelled);
    r.field("levelsWon", &AutoPlay::levelsWon);
    r.field("levelsLost", &AutoPlay::levelsLost);
    r.field("buttonsPressed", &AutoPlay::buttonsPressed);
}

namespace {

// The way through the screens, most urgent first: a dialog over the level before the level's
// own controls, and each screen's way forward. The first of these that a finger could press
// now is the one pressed.
constexpr const char* kWayForward[] = {
    "Btn_Next",           // success: the next level
    "Btn_Resume",         // a pause the bot did not ask for
    "Btn_Restart",        // failure or time up: try again
    "PlayGame",           // the direction panel
    "GameResume",         // help dialogs
    "cross",              //
    "StartMission",       // the briefing
    "On_AgreeButton",     // consent on the start screen
    "Play",               // main menu
    "onNoButtonPressed",  // a purchase question it did not mean to ask
    "OnNext",             // robot selection
    "SelectMission",      // world selection: the first open world
    "SelectLevel",        // level selection: the first open level
    "OnBtnLevel1",
};

bool argMatches(const Value& v, std::string_view arg) {
    if (arg.empty()) return true;
    if (const std::string* s = v.as<std::string>()) return *s == arg;
    double d;
    if (v.toNumber(d)) return std::to_string(static_cast<long long>(d)) == arg;
    return false;
}

bool boundTo(const OpBinding& b, std::string_view op, std::string_view arg) {
    return b.op == op && argMatches(b.arg, arg);
}

// Heading error toward a point, degrees: positive when it lies to the right.
float bearing(const SceneObject& from, const Vec3& to) {
    const Vec3 local =
        glm::inverse(from.transform().rotation()) * (to - from.transform().position());
    return glm::degrees(std::atan2(local.x, local.z));
}

int nearestNode(const RoadGraph& roads, const Vec3& p) {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 0; i < roads.nodeCount(); ++i) {
        const Vec3 d = roads.nodes[static_cast<size_t>(i)] - p;
        const float distance = d.x * d.x + d.z * d.z;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// The first junction to make for on the shortest way (in junctions) from `from` to `to`;
// `to` itself when they are neighbours or the same.
int nextJunction(const RoadGraph& roads, int from, int to) {
    if (from < 0 || to < 0 || from == to) return to;
    std::vector<int> previous(static_cast<size_t>(roads.nodeCount()), -1);
    std::vector<int> queue{from};
    previous[static_cast<size_t>(from)] = from;
    for (size_t i = 0; i < queue.size(); ++i) {
        const int n = queue[i];
        if (n == to) break;
        for (int m : roads.neighbours(n)) {
            if (previous[static_cast<size_t>(m)] >= 0) continue;
            previous[static_cast<size_t>(m)] = n;
            queue.push_back(m);
        }
    }
    if (previous[static_cast<size_t>(to)] < 0) return to;  // not connected: head straight on
    int step = to;
    while (previous[static_cast<size_t>(step)] != from)
        step = previous[static_cast<size_t>(step)];
    return step;
}

}  // namespace

Button* AutoPlay::findButton(World& world, std::string_view op, std::string_view arg) {
    UiSystem& ui = UiSystem::of(world);
    for (Button* b : world.findComponents<Button>()) {
        if (!boundTo(b->onClick, op, arg) && !boundTo(b->onDown, op, arg)) continue;
        if (ui.reachable(world, *b)) return b;
    }
    return nullptr;
}

bool AutoPlay::clickOnce(std::string_view op, std::string_view arg) {
    Button* b = findButton(world(), op, arg);
    if (!b || !UiSystem::of(world()).click(*b)) return false;
    ++buttonsPressed;
    return true;
}

void AutoPlay::hold(std::string_view op, bool want) {
    auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.op == op; });
    UiSystem& ui = UiSystem::of(world());
    if (want) {
        if (it != held_.end() && it->button && it->button->isPressed()) return;
        if (it != held_.end()) held_.erase(it);
        if (Button* b = findButton(world(), op); b && ui.press(*b)) {
            held_.push_back({std::string(op), Ref<Button>(b)});
            ++buttonsPressed;
        }
        return;
    }
    if (it == held_.end()) return;
    if (it->button) ui.release(*it->button);
    held_.erase(it);
}

void AutoPlay::releaseAll() {
    UiSystem& ui = UiSystem::of(world());
    for (Held& h : held_)
        if (h.button) ui.release(*h.button);
    held_.clear();
    for (VirtualJoystick* stick : world().findComponents<VirtualJoystick>())
        if (stick->playerStick && stick->held()) stick->release();
}

void AutoPlay::onDisable() {
    releaseAll();
}

bool AutoPlay::inLevel() const {
    RoboTransformControler_QVD1* c = RoboTransformControler_QVD1::instance.get();
    return c && c->isActiveAndEnabled() && c->current_obj && world().time().timeScale > 0;
}

void AutoPlay::onFrame() {
    const double now = world().time().unscaledTime;
    if (now < nextThink_) return;
    nextThink_ = now + thinkInterval;
    navigateScreens();
    if (inLevel()) {
        playLevel();
    } else if (!held_.empty()) {
        releaseAll();
    }
}

void AutoPlay::navigateScreens() {
    const double now = world().time().unscaledTime;
    for (const char* op : kWayForward) {
        if (!findButton(world(), op)) continue;
        // The same way forward stays offered until it is taken: look at the screen first,
        // as a player would, then press once and give the screen time to answer.
        const std::string key = world().activeScene() ? world().activeScene()->name() + op : op;
        if (key != screenKey_) {
            screenKey_ = key;
            screenSince_ = now;
        }
        if (now - screenSince_ < screenPause) return;
        releaseAll();
        if (clickOnce(op)) {
            std::string_view o = op;
            if (o == "Btn_Next") ++levelsWon;
            if (o == "Btn_Restart") ++levelsLost;
            sb::log("autoplay: " + std::string(op));
        }
        screenSince_ = now;
        return;
    }
    screenKey_.clear();
}

SceneObject* AutoPlay::nearestTarget(const Vec3& from) const {
    SceneObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (SceneObject* car : world().findAllWithTag("TrafficCar")) {
        if (!car->activeInTree()) continue;
        const float d = glm::distance(car->transform().position(), from);
        if (d < bestDistance) {
            bestDistance = d;
            best = car;
        }
    }
    return best;
}

void AutoPlay::playLevel() {
    RoboTransformControler_QVD1& controls = *RoboTransformControler_QVD1::instance;
    SceneObject& form = *controls.current_obj;
    const double now = world().time().unscaledTime;
    const Vec3 position = form.transform().position();
    if (havePosition_) {
        const float moved = glm::distance(position, lastPosition_);
        if (moved < 20.0f) distanceTravelled += moved;  // more is a form swap, not travel
    }
    lastPosition_ = position;
    havePosition_ = true;

    // A car drives faster than the robot walks: turn into whichever car form the level has.
    if (form.name() == "robot") {
        for (const char* car : {"car", "truck", "leopard"})
            if (clickOnce("start_transformationto_Obj", car)) return;
    }

    auto healths = world().findComponents<PlayerHealth>();
    if (PlayerHealth* health = healths.empty() ? nullptr : healths.front()) {
        const int h = static_cast<int>(health->currentHealth);
        if (lastHealth_ >= 0 && h < lastHealth_) {
            swerveUntil_ = now + 1.5;
            swerveSide_ = -swerveSide_;
        }
        lastHealth_ = h;
    }

    SceneObject* target = nearestTarget(position);
    drive(form, target, target ? waypointTo(position, target->transform().position()) : position);
    fireAt(form, target);
}

Vec3 AutoPlay::waypointTo(const Vec3& from, const Vec3& to) const {
    // Close by, straight at it; further off, along the roads, junction by junction.
    const RoadGraph* roads = RoadGraph::find(world());
    if (!roads || roads->nodeCount() == 0 || glm::distance(from, to) < 35.0f) return to;
    const int here = nearestNode(*roads, from);
    const int there = nearestNode(*roads, to);
    int next = nextJunction(*roads, here, there);
    // Already at the junction: make for the one after it.
    if (next == here && glm::distance(from, roads->nodes[static_cast<size_t>(here)]) < 8.0f)
        return to;
    if (next == here) return roads->nodes[static_cast<size_t>(here)];
    const Vec3 hereNode = roads->nodes[static_cast<size_t>(here)];
    if (glm::distance(from, hereNode) > 10.0f) {
        // Between junctions: carry on to whichever end of this road leads on.
        const Vec3 nextNode = roads->nodes[static_cast<size_t>(next)];
        if (glm::distance(from, nextNode) < glm::distance(hereNode, nextNode)) return nextNode;
        return hereNode;
    }
    return roads->nodes[static_cast<size_t>(next)];
}

void AutoPlay::drive(SceneObject& form, SceneObject* target, const Vec3& waypoint) {
    const double now = world().time().unscaledTime;
    const bool pedals = findButton(world(), "pressThrottle") != nullptr ||
                        std::any_of(held_.begin(), held_.end(),
                                    [](const Held& h) { return h.op == "pressThrottle"; });
    float turn = target ? bearing(form, waypoint) : 0.0f;
    if (now < swerveUntil_) turn = 60.0f * swerveSide_;

    if (!pedals) {
        // On foot or in the air: a finger on the player's stick toward the target.
        for (VirtualJoystick* stick : world().findComponents<VirtualJoystick>()) {
            if (!stick->playerStick) continue;
            if (!target) {
                stick->release();
                continue;
            }
            const float r = glm::radians(std::clamp(turn, -90.0f, 90.0f));
            stick->hold(Vec2(std::sin(r), std::cos(r)));
        }
        return;
    }

    // Stuck against something while driving: back out with the wheels turned the other way.
    // Net headway over a few seconds tells, not the distance summed up: a car pushing
    // against a wall shakes back and forth without getting anywhere.
    const bool reversing = now < reverseUntil_;
    if (!reversing) {
        static constexpr double kStuckSeconds = 2.5;
        static constexpr float kHeadway = 3.0f;  // metres a driving car covers in that time
        const Vec3 here = form.transform().position();
        if (stuckSince_ < 0 || glm::distance(here, stuckAnchor_) > kHeadway) {
            stuckAnchor_ = here;
            stuckSince_ = now;
        } else if (now - stuckSince_ > kStuckSeconds) {
            reverseUntil_ = now + 1.5;
            stuckSince_ = -1;
            swerveSide_ = turn >= 0 ? -1.0f : 1.0f;
        }
    }
    // Off the throttle into a sharp turn at speed, as a driver would.
    const CarController* car = form.componentBelow<CarController>();
    const float speed = car ? car->speedKmh() : 0.0f;
    const bool slowDown = std::fabs(turn) > 50.0f && speed > 35.0f;
    hold("pressThrottle", !reversing && !slowDown && target != nullptr);
    hold("pressBrake", reversing || (slowDown && speed > 50.0f));
    const float steer = reversing ? -swerveSide_ * 60.0f : turn;
    hold("pressRight", steer > 8.0f);
    hold("pressLeft", steer < -8.0f);
}

void AutoPlay::fireAt(SceneObject& form, SceneObject* target) {
    const double now = world().time().unscaledTime;
    bool ahead = false;
    if (target) {
        const Vec3 to = target->transform().position();
        ahead = glm::distance(form.transform().position(), to) < fireRange &&
                std::fabs(bearing(form, to)) < fireCone;
    }
    hold("onfireweapon", ahead);
    if (ahead && now >= nextShot_ && clickOnce("onfire")) nextShot_ = now + 0.5;
}
