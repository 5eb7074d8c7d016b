#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/packages/browser/Application.h"
#include "platform/store/Prefs.h"
#include "platform/store/Store.h"
#include "state/GlobalScripts.h"
#include "support/TestWorld.h"

namespace menus_test {

// What every menu test starts from: an empty memory store (a fresh installation), the
// shared game state at its process-start values, the desktop platform, no quit request, and
// a content folder whose build list is the game's, with marker scenes in place of the
// screens around the one under test. All of it is put back afterwards.
class FreshInstall {
  public:
    explicit FreshInstall(const std::filesystem::path& contentRoot = sb::test::fixture("menus"))
        : FreshInstall(std::vector<std::filesystem::path>{contentRoot}) {}
    explicit FreshInstall(const std::vector<std::filesystem::path>& contentRoots)
        : previousRoots_(sb::Assets::contentRoots()) {
        sb::Assets::setContentRoots(contentRoots);
        sb::Prefs::install(nullptr);
        sb::Input::setPlatform(sb::Platform::Desktop);
        sb::Application::clearQuitRequest();
    }
    ~FreshInstall() {
        sb::Assets::setContentRoots(previousRoots_);
        sb::Prefs::install(nullptr);
        sb::Input::setPlatform(sb::Platform::Desktop);
        sb::Application::clearQuitRequest();
    }

  private:
    sb::test::FreshClassState fresh_;
    std::vector<std::filesystem::path> previousRoots_;
};

inline sb::SceneManager& scenes(sb::test::TestWorld& tw) {
    return sb::SceneManager::of(tw.world());
}

// Loads a scene of the build list at once and lets its first frame run.
inline bool open(sb::test::TestWorld& tw, const std::string& name) {
    if (!scenes(tw).loadScene(name)) return false;
    tw.frame();
    return true;
}

}  // namespace menus_test
