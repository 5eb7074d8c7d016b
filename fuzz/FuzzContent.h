// What the loader fuzz targets share: a private content folder per process that sees the
// game's sprites, sounds and animations (so that components in the inputs can name real
// assets), writing an input into it, and loading a scene with the checks every load must pass.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/content/SceneBuilder.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sb::fuzz {

namespace fs = std::filesystem;

// Made on the first call and removed when the process ends; later calls return the same one.
// The content root points at it from the first call on.
inline const fs::path& contentFolder(const char* tag) {
    static const fs::path root = [tag] {
        const fs::path source = fs::path(SHIFTBOT_SOURCE_DIR) / "content";
        const fs::path generated = SHIFTBOT_GENERATED_CONTENT_DIR;
        const fs::path dir = fs::temp_directory_path() /
                             ("shiftbot-fuzz-" + std::string(tag) + "-" + std::to_string(getpid()));
        std::error_code ec;
        fs::create_directories(dir / "scenes", ec);
        fs::create_directories(dir / "prefabs", ec);
        // Animations are authored; sprites and sounds are drawn by the build, into its tree.
        for (const fs::path& from : {source / "anim", generated / "sprites", generated / "audio"}) {
            const fs::path to = dir / from.filename();
            if (fs::exists(from, ec) && !fs::exists(to, ec)) fs::create_symlink(from, to, ec);
        }
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(root, ignored);
        });
        setLogEcho(false);
        Assets::setContentRoot(dir);
        return dir;
    }();
    return root;
}

inline void writeFile(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Loads the scene file (relative to the content root) into a fresh World. Whatever it holds,
// a failure says why and leaves nothing behind, and no load makes more objects than a load may
// (the templates built on the way count too).
inline void loadSceneChecked(const std::string& file, const std::string& name) {
    World world(1);
    SceneBuilder builder(world, file, name, 0);
    const bool ok = builder.run();
    if (ok != builder.error().text().empty()) std::abort();
    if (!ok && world.objectCount() != 0) std::abort();
    if (world.objectCount() > SceneBuilder::kMaxObjects) std::abort();
    if (ok) {
        Scene* scene = builder.takeScene();
        if (!scene) std::abort();
        world.discardScene(*scene);
    }
}

}  // namespace sb::fuzz
