// The scene and prefab loader: whatever the bytes of a scene file, building it never crashes,
// and a build that fails leaves nothing behind in the World. A document that is one object and
// no scene is also built as a prefab template, the other way the loader reads content.
//
// The file is read from a private content folder whose prefabs/ holds the game's and the
// loader fixtures' prefabs (as links), so that instances and asset references in the inputs
// resolve to real content.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "FuzzContent.h"
#include "platform/content/Prefab.h"
#include "platform/content/PrefabLibrary.h"

namespace fs = std::filesystem;

namespace {

void linkAll(const fs::path& from, const fs::path& into) {
    std::error_code ec;
    if (!fs::is_directory(from, ec)) return;
    fs::create_directories(into, ec);
    for (const auto& e : fs::directory_iterator(from, ec)) {
        fs::path target = into / e.path().filename();
        if (!fs::exists(fs::symlink_status(target, ec))) fs::create_symlink(e.path(), target, ec);
    }
}

const fs::path& contentRoot() {
    static const fs::path& root = []() -> const fs::path& {
        const fs::path& dir = sb::fuzz::contentFolder("scene");
        const fs::path source = SHIFTBOT_SOURCE_DIR;
        linkAll(source / "content/prefabs", dir / "prefabs");
        linkAll(source / "tests/fixtures/loader/prefabs", dir / "prefabs");
        return dir;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    sb::fuzz::writeFile(contentRoot() / "scenes/fuzz.json", bytes);
    sb::fuzz::loadSceneChecked("scenes/fuzz.json", "Fuzz");

    nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, false);
    if (doc.is_object() && !doc.contains("objects")) {
        sb::World world(1);
        auto prefab = std::make_shared<sb::Prefab>("prefabs/fuzz.json", std::move(doc));
        sb::ContentError error;
        sb::SceneObject* root = sb::PrefabLibrary::of(world).templateFor(prefab, error);
        if (!root && error.text().empty()) std::abort();
    }
    // Prefab files read through the cache stay shared between runs, as in the game.
    return 0;
}
