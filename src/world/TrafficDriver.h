#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

class RoadGraph;

// Drives a traffic car along the lanes of the RoadGraph: straight down the right-hand lane of
// a road, then through the junction on a smooth curve onto the lane of the next road, picked
// at random among the roads that do not lead back (a dead end turns the car around). It slows
// for the curves and, looking ahead along its heading with a ray, slows and stops behind a car
// going its way, the player or anything loose on the road. It never leaves the lanes by itself.
//
// The car's object (tagged "TrafficCar") carries this driver and a kinematic body; the solid
// part is `hull`, three levels below. Once the hull has been destroyed (made inactive) the
// car stops for good and switches itself off where it stands.
class TrafficDriver : public sb::Behaviour {
  public:
    float cruiseSpeed = 10.0f;            // m/s on a straight road
    float turnSpeed = 5.5f;               // m/s through a junction curve
    float acceleration = 4.0f;            // m/s^2
    float braking = 12.0f;                // m/s^2
    float lookAhead = 16.0f;              // ray length, metres
    float stopGap = 2.5f;                 // stands this far behind what blocks it
    sb::Vec3 frontOffset{0, 0.7f, 2.4f};  // ray origin in the car's own space: the bumper
    sb::Ref<sb::SceneObject> hull;

    // Read by automation and tests.
    float speed = 0;
    int fromNode = -1;
    int toNode = -1;
    bool blocked = false;  // something is in the way this frame

    // Puts the car on the lane from node `from` towards `to`, `along` metres past the
    // junction at `from` (clamped to the lane). False, and nothing changes, for nodes that
    // are not linked.
    bool place(RoadGraph& graph, int from, int to, float along);
    // Puts the car on the lane nearest to where it stands, going the way it faces. False
    // when the graph has no roads.
    bool placeNearest(RoadGraph& graph);
    bool placed() const { return graph_.get() != nullptr; }
    // Alive and on the road: active, placed and its hull intact.
    bool driving() const;
    bool wrecked() const;
    // Plays or stops the engine loop of the car's AudioSource (the mixer has few voices, so
    // whoever runs the traffic keeps only the nearest cars humming).
    void setEngineAudible(bool on);
    bool engineAudible() const { return engineOn_; }

    TrafficDriver();
    ~TrafficDriver() override;
    void onStart() override;
    void onFrame() override;

  private:
    struct Curve {
        sb::Vec3 p0{0}, p1{0}, p2{0};
        float length = 0;
        sb::Vec3 point(float t) const;
        sb::Vec3 tangent(float t) const;
    };
    void enterLane(int from, int to);
    void enterJunction();
    int chooseAfter(int from, int at);
    float obstacleAhead(const sb::Vec3& origin, const sb::Vec3& dir, float& otherSpeed);
    void pose();
    static Curve makeCurve(const sb::Vec3& p0, const sb::Vec3& p1, const sb::Vec3& p2);

    sb::Ref<RoadGraph> graph_;
    Curve piece_;
    bool inJunction_ = false;
    int nextNode_ = -1;
    float along_ = 0;
    bool hadHull_ = false;
    bool engineOn_ = false;
    // On a clear road the look-ahead ray is cast every fourth frame, cars taking turns.
    int rayPhase_ = 0;
    float lastDist_ = -1;
    // The last heading pose() turned the car to, and the rotation it gave.
    bool headingKnown_ = false;
    sb::Vec3 heading_{0};
    sb::Quat headingRotation_{1, 0, 0, 0};
};
