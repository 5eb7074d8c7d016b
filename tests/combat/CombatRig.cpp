#include "combat/CombatRig.h"

#include <memory>

#include "platform/physics/BoxCollider.h"

using namespace sb;

Asset<Prefab> prefabFrom(const std::string& name, nlohmann::json entry) {
    Asset<Prefab> a;
    a.path = "prefabs/" + name + ".json";
    a.ptr = std::make_shared<Prefab>(a.path, std::move(entry));
    return a;
}

std::vector<SceneObject*> objectsNamed(World& world, const std::string& name) {
    std::vector<SceneObject*> out;
    world.forEachObject([&](SceneObject& o) {
        if (o.name() == name && !o.isDestroyed()) out.push_back(&o);
        return true;
    });
    return out;
}

CombatRig::CombatRig(float frameTime) : tw(frameTime) {
    RoboTransformControler_QVD1::carshitcount = 0;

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
    checker->dummyCar =
        prefabFrom("wreck", {{"name", "wreck"},
                             {"children",
                              {{{"name", "door"}, {"position", {1, 0, 0}}},
                               {{"name", "wheel"},
                                {"position", {0, 0, 1}},
                                {"children", {{{"name", "rim"}, {"position", {0, 0, 0.1}}}}}},
                               {{"name", "spare"}, {"active", false}}}}});
}

SceneObject& CombatRig::trafficCar(const std::string& name, const Vec3& position) {
    SceneObject& car = tw.object(name);
    car.setTag("TrafficCar");
    car.transform().setPosition(position);
    car.add<BoxCollider>();
    return car;
}
