#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

class DamageManagerPlayer;
class RoadGraph;

namespace sb {
class Button;
class CarController;
}  // namespace sb

// A bot that plays the game through the player's own controls and nothing else: it presses
// the on-screen buttons a player would (found by the operation they are bound to, so it does
// not depend on where a screen puts them) and lets go of them again. Through the screens it
// takes the way into the next level; in a level it turns into the car form, drives toward the
// nearest active traffic car, fires rockets and guns when the car is ahead, backs out when it
// is stuck and swerves away while it is being hit; after a win it presses next, so a long run
// plays level after level. It lives on a kept object, so it follows the game across scenes.
class AutoPlay : public sb::Behaviour {
  public:
    float thinkInterval = 0.1f;  // seconds of real time between decisions
    float screenPause = 1.5f;    // seconds it looks at a screen before pressing on
    float fireRange = 70.0f;     // a car nearer than this and ahead is worth a shot
    float fireCone = 25.0f;      // degrees either side of the heading that count as ahead

    // What the run did, for reports.
    double distanceTravelled = 0;  // metres the player's form moved on the ground or in the air
    int levelsWon = 0;
    int levelsLost = 0;
    int buttonsPressed = 0;
    sb::Ref<sb::SceneObject> target;  // the traffic car it is after
    sb::Vec3 waypoint{0};             // where it is heading for on the way there

    void onFrame() override;
    void onDisable() override;

    // A button a finger could press now whose click or press runs `op` (with `arg` when it is
    // not empty); the first in load order, or null.
    static sb::Button* findButton(sb::World& world, std::string_view op, std::string_view arg = {});

  private:
    class RoadRoutes;

    // The controls it holds down, each let go when the bot no longer wants it.
    struct Held {
        std::string op;
        sb::Ref<sb::Button> button;
    };

    bool inLevel() const;
    void navigateScreens();
    void playLevel();
    void drive(sb::SceneObject& form, sb::SceneObject* target, const sb::Vec3& headFor);
    // Dodges to one side for a moment after a hit.
    void swerve(const sb::SceneObject& form, const RoadGraph* roads);
    void fireAt(sb::SceneObject& form, sb::SceneObject* target);
    // The active traffic car nearest along the roads (straight-line without roads).
    sb::SceneObject* nearestTarget(const sb::SceneObject& form, const RoadRoutes* routes);
    // Holds the control bound to `op` while `want` is true, lets go of it otherwise.
    void hold(std::string_view op, bool want);
    void releaseAll();
    bool clickOnce(std::string_view op, std::string_view arg = {});

    double nextThink_ = 0;
    double screenSince_ = 0;  // when the current screen (scene and dialog set) was first seen
    std::string screenKey_;
    std::vector<Held> held_;
    sb::Vec3 lastPosition_{0};
    bool havePosition_ = false;
    double stuckSince_ = -1;      // since when it has not moved while driving
    sb::Vec3 stuckAnchor_{0};     // where it last made headway
    double escapeUntil_ = 0;      // getting out of a dead end until then
    bool escapeForward_ = false;  // out forward (it was backing into something) or backward
    bool wasBacking_ = false;
    bool turningRound_ = false;              // the way lies behind: braking and backing round
    sb::Ref<DamageManagerPlayer> healthOf_;  // whose hit points lastHealth_ are
    int lastHealth_ = 0;
    double swerveUntil_ = 0;
    float swerveSide_ = 1;
    double nextShot_ = 0;
};
