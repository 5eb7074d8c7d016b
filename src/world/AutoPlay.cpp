#include "world/AutoPlay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "combat/DamageManagerPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/packages/joystick/VirtualJoystick.h"
#include "platform/packages/vehicles/CarController.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "player/FormTable.h"
#include "state/PlayerState.h"
#include "world/RoadGraph.h"

using namespace sb;

SB_REFLECT(AutoPlay, Behaviour) {
    r.field("thinkInterval", &AutoPlay::thinkInterval)
        .describe("Seconds of real time between the bot's decisions");
    r.field("screenPause", &AutoPlay::screenPause)
        .describe("Seconds the bot looks at a screen before pressing on");
    r.field("fireRange", &AutoPlay::fireRange)
        .describe("Metres: a traffic car nearer than this and ahead is worth a shot");
    r.field("fireCone", &AutoPlay::fireCone)
        .describe("Degrees either side of the heading that count as ahead");
    r.field("distanceTravelled", &AutoPlay::distanceTravelled)
        .describe("Metres the player's form moved, on the ground or in the air; for reports");
    r.field("levelsWon", &AutoPlay::levelsWon).describe("Levels the bot has won in this run");
    r.field("levelsLost", &AutoPlay::levelsLost).describe("Levels the bot has lost in this run");
    r.field("buttonsPressed", &AutoPlay::buttonsPressed)
        .describe("On-screen buttons the bot has pressed in this run");
    r.field("target", &AutoPlay::target).describe("The traffic car the bot is after");
    r.field("waypoint", &AutoPlay::waypoint)
        .describe("Where the bot is heading on its way to the target");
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

// Nearer than this the bot heads straight for the car, wherever the roads go.
constexpr float kStraightAt = 12.0f;
// Degrees off its heading the bot steers while it dodges fire.
constexpr float kSwerveAngle = 60.0f;

}  // namespace

// The shortest ways along the roads from where the form is, junction by junction. Traffic
// only drives on roads, so keeping to them reaches every car without nosing into the gaps
// between buildings, where a car scrapes along walls at walking pace.
class AutoPlay::RoadRoutes {
  public:
    RoadRoutes(const RoadGraph& roads, const SceneObject& form)
        : roads_(roads),
          position_(form.transform().position()),
          forward_(form.transform().rotation() * Vec3(0, 0, 1)),
          from_(roads.nearestRoad(position_)) {
        const size_t n = static_cast<size_t>(roads.nodeCount());
        length_.assign(n, std::numeric_limits<float>::infinity());
        previous_.assign(n, -1);
        if (from_.a < 0) return;
        length_[static_cast<size_t>(from_.a)] = legLength(node(from_.a));
        length_[static_cast<size_t>(from_.b)] = legLength(node(from_.b));
        // Dijkstra over a few dozen junctions: a plain scan for the nearest open node will do.
        std::vector<bool> done(n, false);
        for (;;) {
            int best = -1;
            for (size_t i = 0; i < n; ++i)
                if (!done[i] && std::isfinite(length_[i]) &&
                    (best < 0 || length_[i] < length_[static_cast<size_t>(best)]))
                    best = static_cast<int>(i);
            if (best < 0) break;
            done[static_cast<size_t>(best)] = true;
            for (int m : roads.neighbours(best)) {
                const float via =
                    length_[static_cast<size_t>(best)] + glm::distance(node(best), node(m));
                if (via < length_[static_cast<size_t>(m)]) {
                    length_[static_cast<size_t>(m)] = via;
                    previous_[static_cast<size_t>(m)] = best;
                }
            }
        }
    }

    bool offRoad() const { return from_.distance > roads_.roadHalfWidth + 1.5f; }
    // Where to get back onto the road.
    Vec3 backOnRoad() const { return from_.point; }

    // Metres to drive along the roads to `to`, turning round counted as a detour.
    float length(const Vec3& to) const { return plan(roads_.nearestRoad(to)).length; }

    // Where to head for now on the way to `to`.
    Vec3 waypoint(const Vec3& to) const {
        const Plan p = plan(roads_.nearestRoad(to));
        if (p.last < 0) return to;
        // The junctions of the way in order, from the first one to make for.
        std::vector<int> way{p.last};
        while (previous_[static_cast<size_t>(way.back())] >= 0)
            way.push_back(previous_[static_cast<size_t>(way.back())]);
        std::reverse(way.begin(), way.end());
        // Inside the first junction already: on to the next one, or the road the car is on.
        if (glm::distance(flat(position_), node(way.front())) < kInJunction)
            return way.size() > 1 ? node(way[1]) : to;
        return node(way.front());
    }

  private:
    static constexpr float kTurnRound = 30.0f;  // metres a U-turn costs in time
    static constexpr float kInJunction = 7.0f;

    struct Plan {
        float length = std::numeric_limits<float>::infinity();
        int last = -1;  // the junction the way ends at before the target's road; -1: straight
    };

    static Vec3 flat(const Vec3& v) { return Vec3(v.x, 0, v.z); }
    Vec3 node(int i) const { return flat(roads_.nodes[static_cast<size_t>(i)]); }

    // From the form straight to `p` on its own road: a point behind means turning round.
    float legLength(const Vec3& p) const {
        const Vec3 d = p - flat(position_);
        const float length = glm::length(d);
        const bool behind = length > 3.0f && glm::dot(flat(forward_), d) < 0;
        return length + (behind ? kTurnRound : 0.0f);
    }

    Plan plan(const RoadGraph::Spot& to) const {
        Plan best;
        if (from_.a < 0 || to.a < 0) return best;
        const bool sameRoad =
            (to.a == from_.a && to.b == from_.b) || (to.a == from_.b && to.b == from_.a);
        if (sameRoad) best.length = legLength(to.point);
        for (int end : {to.a, to.b}) {
            const float via =
                length_[static_cast<size_t>(end)] + glm::distance(node(end), to.point);
            if (via < best.length) best = {via, end};
        }
        best.length += to.distance;
        return best;
    }

    const RoadGraph& roads_;
    Vec3 position_;
    Vec3 forward_;
    RoadGraph::Spot from_;
    std::vector<float> length_;  // metres along the roads to each junction
    std::vector<int> previous_;  // the junction before on that way; -1: straight from the form
};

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
    const PlayerState* player = PlayerState::get();
    return player && player->running() && player->currentForm() && world().time().timeScale > 0;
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

SceneObject* AutoPlay::nearestTarget(const SceneObject& form, const RoadRoutes* routes) {
    const Vec3 from = form.transform().position();
    auto cost = [&](const SceneObject& car) {
        const Vec3 at = car.transform().position();
        return routes ? routes->length(at) : glm::distance(at, from);
    };
    SceneObject* best = nullptr;
    float bestCost = std::numeric_limits<float>::max();
    for (SceneObject* car : world().findAllWithTag("TrafficCar")) {
        if (!car->activeInTree()) continue;
        const float c = cost(*car);
        if (c < bestCost) {
            bestCost = c;
            best = car;
        }
    }
    // Keep after the car it is chasing unless another is clearly nearer: two cars about as
    // near would otherwise have it turn back and forth between them.
    SceneObject* current = target.get();
    if (best && current && current != best && current->activeInTree() &&
        cost(*current) < bestCost * 1.3f + 10.0f)
        best = current;
    target = Ref<SceneObject>(best);
    return best;
}

void AutoPlay::playLevel() {
    // inLevel() has seen the player and its form this frame.
    SceneObject& form = *PlayerState::get()->currentForm();
    const Vec3 position = form.transform().position();
    if (havePosition_) {
        const float moved = glm::distance(position, lastPosition_);
        if (moved < 20.0f) distanceTravelled += moved;  // more is a form swap, not travel
    }
    lastPosition_ = position;
    havePosition_ = true;

    // A car drives faster than the robot walks: turn into whichever car form the level has.
    const FormTable& forms = FormTable::of(world());
    if (const FormRow* row = forms.find(form.name()); row && row->kind == FormKind::Robot) {
        for (const FormRow& car : forms.rows())
            if (car.kind == FormKind::Car && clickOnce("start_transformationto_Obj", car.name))
                return;
    }

    const RoadGraph* roads = RoadGraph::find(world());
    if (roads && roads->linkCount() == 0) roads = nullptr;

    // Each form keeps its own hit points: a drop in the current form's means it was hit.
    if (DamageManagerPlayer* health = form.componentBelow<DamageManagerPlayer>()) {
        if (health == healthOf_.get() && health->hp < lastHealth_) swerve(form, roads);
        healthOf_ = Ref<DamageManagerPlayer>(health);
        lastHealth_ = health->hp;
    }

    std::optional<RoadRoutes> routes;
    if (roads) routes.emplace(*roads, form);
    SceneObject* car = nearestTarget(form, routes ? &*routes : nullptr);
    waypoint = position;
    if (car) {
        const Vec3 at = car->transform().position();
        if (!routes || glm::distance(at, position) < kStraightAt)
            waypoint = at;
        else if (routes->offRoad())
            waypoint = routes->backOnRoad();
        else
            waypoint = routes->waypoint(at);
    }
    drive(form, car, waypoint);
    fireAt(form, car);
}

void AutoPlay::swerve(const SceneObject& form, const RoadGraph* roads) {
    // Away from the last side, unless that would leave the road: a swerve off the kerb ends
    // among walls or crates, which costs far more than the hits it dodges.
    const Transform& t = form.transform();
    auto staysOnRoad = [&](float side) {
        if (!roads) return true;
        const float r = glm::radians(kSwerveAngle * side);
        const Vec3 heading = t.rotation() * Vec3(std::sin(r), 0, std::cos(r));
        return roads->onRoad(t.position() + heading * 8.0f);
    };
    for (float side : {-swerveSide_, swerveSide_}) {
        if (!staysOnRoad(side)) continue;
        swerveSide_ = side;
        swerveUntil_ = world().time().unscaledTime + 1.5;
        return;
    }
}

void AutoPlay::drive(SceneObject& form, SceneObject* target, const Vec3& headFor) {
    const double now = world().time().unscaledTime;
    const bool pedals = findButton(world(), "pressThrottle") != nullptr ||
                        std::any_of(held_.begin(), held_.end(),
                                    [](const Held& h) { return h.op == "pressThrottle"; });
    float turn = target ? bearing(form, headFor) : 0.0f;
    if (now < swerveUntil_) turn = kSwerveAngle * swerveSide_;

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

    // Stuck against something: get out the other way, backing out of a dead end or, when it
    // was backing into something, pulling forward. Net headway over a few seconds tells, not
    // the distance summed up: a car pushing against a wall shakes back and forth without
    // getting anywhere.
    const bool escaping = now < escapeUntil_;
    if (!escaping) {
        static constexpr double kStuckSeconds = 2.5;
        static constexpr float kHeadway = 3.0f;  // metres a driving car covers in that time
        const Vec3 here = form.transform().position();
        if (stuckSince_ < 0 || glm::distance(here, stuckAnchor_) > kHeadway) {
            stuckAnchor_ = here;
            stuckSince_ = now;
        } else if (now - stuckSince_ > kStuckSeconds) {
            escapeUntil_ = now + 1.5;
            escapeForward_ = wasBacking_;
            stuckSince_ = -1;
            swerveSide_ = turn >= 0 ? -1.0f : 1.0f;
        }
    }
    // Off the throttle into a sharp turn at speed, as a driver would.
    const CarController* car = form.componentBelow<CarController>();
    const float speed = car ? car->speedKmh() : 0.0f;
    const bool slowDown = std::fabs(turn) > 50.0f && speed > 35.0f;
    // Somewhere behind: a car's turning circle is wider than a street, so a U-turn at speed
    // ends on the pavement. Brake, then back round with the wheels the other way until the
    // way lies ahead, as in a three-point turn.
    if (target && std::fabs(turn) > 110.0f) turningRound_ = true;
    if (std::fabs(turn) < 60.0f || !target) turningRound_ = false;
    const bool backRound = turningRound_ && !escaping && speed < 8.0f;
    const bool forward =
        escaping ? escapeForward_ : !turningRound_ && !slowDown && target != nullptr;
    const bool backing = escaping ? !escapeForward_ : backRound;
    hold("pressThrottle", forward);
    hold("pressBrake", backing || (!escaping && turningRound_) || (slowDown && speed > 50.0f));
    float steer = turn;
    if (escaping && !escapeForward_)
        steer = -swerveSide_ * 60.0f;
    else if (backRound)
        steer = -turn;
    hold("pressRight", steer > 8.0f);
    hold("pressLeft", steer < -8.0f);
    wasBacking_ = backing;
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
