// The scene and prefab loader: whatever the bytes of a scene file, building it never crashes,
// and a build that fails leaves nothing behind in the World. A document that is one object and
// no scene is also built as a prefab template, the other way the loader reads content.
//
// The file is read from a private content folder whose prefabs/ holds the game's and the
// loader fixtures' prefabs (as links), so that instances and asset references in the inputs
// resolve to real content.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/content/Prefab.h"
#include "platform/content/PrefabLibrary.h"
#include "platform/content/SceneBuilder.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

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

// The content folder of this process, made once.
const fs::path& contentRoot() {
    static const fs::path root = [] {
        fs::path source = SHIFTBOT_SOURCE_DIR;
        fs::path dir =
            fs::temp_directory_path() / ("shiftbot-fuzz-scene-" + std::to_string(getpid()));
        std::error_code ec;
        fs::create_directories(dir / "scenes", ec);
        for (const char* sub : {"anim", "sprites", "audio"}) {
            if (fs::exists(source / "content" / sub, ec) && !fs::exists(dir / sub, ec))
                fs::create_symlink(source / "content" / sub, dir / sub, ec);
        }
        linkAll(source / "content/prefabs", dir / "prefabs");
        linkAll(source / "tests/fixtures/loader/prefabs", dir / "prefabs");
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(contentRoot(), ignored);
        });
        return dir;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        sb::setLogEcho(false);
        sb::Assets::setContentRoot(contentRoot());
        return true;
    }();
    (void)ready;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(contentRoot() / "scenes/fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    {
        sb::World world(1);
        sb::SceneBuilder builder(world, "scenes/fuzz.json", "Fuzz", 0);
        const bool ok = builder.run();
        if (ok != builder.error().text().empty()) std::abort();  // a failure always says why
        if (!ok && world.objectCount() != 0) std::abort();       // and leaves nothing behind
        if (ok) {
            sb::Scene* scene = builder.takeScene();
            if (!scene) std::abort();
            world.discardScene(*scene);
        }
    }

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
