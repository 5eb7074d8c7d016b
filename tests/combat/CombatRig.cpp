/*
 * Supplies the scene and the lookups shared by the combat tests. Prefabs and clips are made in
 * memory and handed over as ready assets, the constructor wires the objects and components
 * together, and the free functions read the running world back. No frame is run here, so a test
 * can still change fields before the components' first frame.
 */
#include "combat/CombatRig.h"

#include <memory>

#include "platform/audio/AudioMixer.h"
#include "platform/physics/BoxCollider.h"

using namespace sb;

Asset<Prefab> prefabFrom(const std::string& name, nlohmann::json entry) {
    Asset<Prefab> a;
    a.path = "prefabs/" + name + ".json";
    a.ptr = std::make_shared<Prefab>(a.path, std::move(entry));
    return a;
}

Asset<AudioClip> clipNamed(const std::string& name, double seconds) {
    std::string error;
    Asset<AudioClip> a;
    a.path = "audio/" + name + ".wav";
    // One channel at 8000 samples a second: the default 0.5 s gives 4000 samples, all zero.
    a.ptr = AudioClip::fromSamples(8000, 1, std::vector<float>(static_cast<size_t>(8000 * seconds)),
                                   error);
    return a;
}

int soundsAtPoints(World& world) {
    int n = 0;
    // Owner 0 marks a voice that belongs to no source, which is how a sound played at a point
    // shows up.
    for (const auto& v : AudioMixer::of(world).voices())
        n += v.owner == 0 ? 1 : 0;
    return n;
}

std::vector<SceneObject*> objectsNamed(World& world, const std::string& name) {
    std::vector<SceneObject*> out;
    world.forEachObject([&](SceneObject& o) {
        // A destroyed object stays listed until it is removed at the end of the frame, so it is
        // skipped here. Returning true keeps the walk going.
        if (o.name() == name && !o.isDestroyed()) out.push_back(&o);
        return true;
    });
    return out;
}

CombatRig::CombatRig(float frameTime) : tw(frameTime) {
    mainCamera = &tw.object("Main Camera");
    mainCamera->setTag("MainCamera");
    failedPanel = &tw.object("failed");
    failedPanel->setActive(false);
    dialogs = &mainCamera->add<GameDialogs_QVD1>();
    dialogs->failed = failedPanel;

    controls = &tw.object("controls");
    controls->setTag("controls");
    player = &controls->add<RoboTransformControler_QVD1>();
    weapons = &controls->add<WeaponController_QVD1>();
    checker = &controls->add<RocketColisionChecker_QVD1>();
    checker->bulletCarExplosion = prefabFrom("explosion", {{"name", "explosion"}});
    // The rim sits inside the wheel, so separating the parts has to reach below the root's direct
    // children.
    checker->dummyCar =
        prefabFrom("wreck", {{"name", "wreck"},
                             {"children",
                              {{{"name", "door"}, {"position", {1, 0, 0}}},
                               {{"name", "wheel"},
                                {"position", {0, 0, 1}},
                                {"children", {{{"name", "rim"}, {"position", {0, 0, 0.1}}}}}},
                               {{"name", "spare"}, {"active", false}}}}});
}

// The tag marks it as a car to the rockets and the collider lets them touch it; it has no rigid
// body of its own.
SceneObject& CombatRig::trafficCar(const std::string& name, const Vec3& position) {
    SceneObject& car = tw.object(name);
    car.setTag("TrafficCar");
    car.transform().setPosition(position);
    car.add<BoxCollider>();
    return car;
}
