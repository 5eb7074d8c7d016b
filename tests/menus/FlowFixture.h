#pragma once

// The scene flow's fixture content (tests/fixtures/flow) as the content root of a test world,
// with a clean saved progress and process state for each test.
#include <string>

#include "menus/StartImagecontroller.h"
#include "mission/startmission_QVD1.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "platform/store/Prefs.h"
#include "state/GlobalScripts.h"
#include "support/TestWorld.h"

struct FlowFixture {
    std::filesystem::path previousRoot = sb::Assets::contentRoot();
    sb::test::TestWorld tw;

    FlowFixture() {
        sb::Assets::setContentRoot(sb::test::fixture("flow"));
        sb::Prefs::install(nullptr);
    }
    ~FlowFixture() {
        sb::Prefs::install(nullptr);
        sb::Assets::setContentRoot(previousRoot);
    }

    sb::SceneManager& scenes() { return sb::SceneManager::of(tw.world()); }
    int buildIndex() { return scenes().activeBuildIndex(); }
    // Loads a fixture scene as the running game would: the switch happens at once, outside a
    // frame.
    void load(int buildIndex) {
        ASSERT_TRUE(scenes().loadScene(buildIndex)) << scenes().lastError();
    }
    void load(const std::string& name) {
        ASSERT_TRUE(scenes().loadScene(name)) << scenes().lastError();
    }
    sb::SceneObject& object(const char* name) {
        sb::SceneObject* found = nullptr;
        tw->forEachObject([&](sb::SceneObject& o) {
            if (o.name() != name) return true;
            found = &o;
            return false;
        });
        if (!found) throw std::runtime_error(std::string("no object ") + name);
        return *found;
    }
    template <class T>
    T& only() {
        T* t = tw->findComponent<T>(true);
        if (!t) throw std::runtime_error("no component of that type");
        return *t;
    }
};
