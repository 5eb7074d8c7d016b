#pragma once

// Small worlds for the physics tests: one frame is exactly one physics step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "support/TestWorld.h"

namespace sb::test {

// Writes what each callback saw: "contact:<other>", "enter:<other>", "exit:<other>".
struct PhysicsProbe : Behaviour {
    std::vector<std::string> events;
    std::vector<Contact> contacts;
    void onContact(const Contact& c) override {
        events.push_back("contact:" + c.other->name());
        contacts.push_back(c);
    }
    void onTriggerEnter(Collider& other) override { events.push_back("enter:" + other.name()); }
    void onTriggerExit(Collider& other) override { events.push_back("exit:" + other.name()); }
    int count(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
};

class PhysicsFixture : public ::testing::Test {
  protected:
    PhysicsFixture() : tw(Time::kPhysicsStep) {}

    PhysicsWorld& physics() { return PhysicsWorld::of(tw.world()); }
    void steps(int n) { tw.frames(n); }

    // A static ground: a 100 x 1 x 100 box whose top is at y = 0.
    SceneObject& ground() {
        SceneObject& g = tw.object("ground");
        g.transform().setPosition({0, -0.5f, 0});
        g.transform().setLocalScale({100, 1, 100});
        g.add<BoxCollider>();
        return g;
    }
    // A box of edge `size` at `pos`; with a mass above 0 it gets a rigid body.
    SceneObject& box(const std::string& name, const Vec3& pos, float size = 1.0f,
                     float mass = 1.0f) {
        SceneObject& o = tw.object(name);
        o.transform().setPosition(pos);
        o.transform().setLocalScale(Vec3(size));
        o.add<BoxCollider>();
        if (mass > 0) o.add<RigidBody>().setMass(mass);
        return o;
    }
    static RigidBody& body(SceneObject& o) { return *o.component<RigidBody>(); }

    TestWorld tw;
};

}  // namespace sb::test
