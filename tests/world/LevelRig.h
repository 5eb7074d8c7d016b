#pragma once

// The playable level rig from content (forms, controls, camera and dialogs, HUD, briefing),
// instanced in a test world as the gameplay scene instances it, optionally on flat ground.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "mission/GameDialogs_QVD1.h"
#include "platform/content/Prefab.h"
#include "platform/core/Assets.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "player/FormTable.h"
#include "player/RoboTransformControler_QVD1.h"
#include "state/GlobalScripts.h"
#include "state/LevelTable.h"
#include "support/TestWorld.h"

struct LevelRig {
    std::filesystem::path before = sb::Assets::contentRoot();
    sb::test::TestWorld tw;
    sb::SceneObject* rig = nullptr;

    // With `levels` or `forms`, the rig plays that level or form table instead of the game's;
    // `edit` changes the rig's file before it is instanced, as a fixture of another rig.
    explicit LevelRig(int myPlayers, bool withGround = false, int levelIndex = 0,
                      const LevelTable* levels = nullptr,
                      const std::function<void(nlohmann::json&)>& edit = {},
                      const FormTable* forms = nullptr) {
        sb::Assets::setContentRoots(sb::test::contentRoots());
        if (levels) LevelTable::use(tw.world(), *levels);
        if (forms) FormTable::use(tw.world(), *forms);
        sb::Prefs::install(nullptr);
        sb::Prefs::SetInt("MyPlayers", myPlayers);
        GlobalScripts::CurrLevelIndex = levelIndex;
        GlobalScripts::CurrMissionIndex = LevelTable::of(tw.world()).worldOf(levelIndex) - 1;
        if (withGround) {
            // Tiles rather than one huge box: rays against very large boxes come back imprecise.
            sb::SceneObject& ground = tw.object("ground");
            for (int x = -3; x <= 3; ++x) {
                for (int z = -3; z <= 3; ++z) {
                    sb::SceneObject& tile = tw.object("tile", &ground);
                    tile.transform().setPosition({x * 20.0f, -0.5f, z * 20.0f});
                    tile.add<sb::BoxCollider>().setSize({20, 1, 20});
                }
            }
        }
        std::string err;
        auto prefab = sb::Assets::load<sb::Prefab>("prefabs/gameplay/LevelRig.json", err);
        EXPECT_TRUE(prefab) << err;
        if (prefab && edit) {
            nlohmann::json document = prefab->document();
            edit(document);
            prefab = std::make_shared<sb::Prefab>("prefabs/gameplay/LevelRigFixture.json",
                                                  std::move(document));
        }
        if (prefab) rig = instantiate(tw.world(), prefab, {0, 0, 0}, sb::math::identity());
        tw.frame();
    }
    ~LevelRig() {
        sb::Input::of(tw.world()).injectReleaseAll();
        sb::Prefs::install(nullptr);
        sb::Assets::setContentRoot(before);
    }

    // By path below the rig, through inactive objects too (the forms wait inactive).
    sb::SceneObject* at(const std::string& path) {
        sb::Transform* t = rig ? &rig->transform() : nullptr;
        size_t from = 0;
        while (t && from <= path.size()) {
            const size_t slash = std::min(path.find('/', from), path.size());
            t = t->find(std::string_view(path).substr(from, slash - from));
            from = slash + 1;
        }
        return t ? &t->object() : nullptr;
    }
    template <class T>
    T* get(const std::string& path) {
        sb::SceneObject* o = at(path);
        return o ? o->component<T>() : nullptr;
    }
    RoboTransformControler_QVD1* controller() {
        return get<RoboTransformControler_QVD1>("controls");
    }
    GameDialogs_QVD1* dialogs() { return get<GameDialogs_QVD1>("Main Camera"); }
    sb::SceneObject* form() {
        RoboTransformControler_QVD1* ctl = controller();
        return ctl ? ctl->current_obj.get() : nullptr;
    }

    // Whether a finger could press the button at that path now.
    bool pressable(const std::string& path) {
        auto* b = get<sb::Button>(path);
        return b && sb::UiSystem::of(tw.world()).reachable(tw.world(), *b);
    }
    // Clicks the button as a finger would, over the next frame.
    bool click(const std::string& path) {
        auto* b = get<sb::Button>(path);
        if (!b || !sb::UiSystem::of(tw.world()).click(*b)) return false;
        tw.frames(2);
        return true;
    }
    // Runs frames until the briefing's start button can be pressed (after the loading panel).
    bool untilBriefing() {
        for (int i = 0; i < 60 * 10; ++i) {
            if (pressable(kStart)) return true;
            tw.frame();
        }
        return false;
    }
    // Through the loading panel and the briefing into play.
    bool startPlay() { return untilBriefing() && click(kStart); }

    void keyDown(sb::Key k) { sb::Input::of(tw.world()).injectKeyDown(k); }
    void keyUp(sb::Key k) { sb::Input::of(tw.world()).injectKeyUp(k); }
    // A key tapped: down for two frames, then up; its button's click has run when it returns.
    void key(sb::Key k) {
        keyDown(k);
        tw.frames(2);
        keyUp(k);
        tw.frames(2);
    }

    static constexpr const char* kStart = "Canvas/Briefing/BriefingDialog/Panel/Btn_Start";
};
