// Prefabs that place and name one another: whatever a handful of files say about each other
// (chains, cycles, a file placing ten of the next), loading never crashes, never makes more
// than one load may, and a failure always says why and leaves nothing behind.
//
// The input is several files at once, split at NUL bytes: the first is the scene
// scenes/graph.json, the next ones prefabs/g1.json, prefabs/g2.json, ... (at most kFiles in
// all). They are written into a private content folder with a build list naming the scene, and
// loaded twice: as a scene in a fresh World, and by the content check, which also builds every
// prefab file on its own.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/content/ContentCheck.h"
#include "platform/content/SceneBuilder.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kFiles = 24;

// The content folder of this process, made once; sprites, sounds and animations are the
// game's, so that the components of the inputs can name real assets.
const fs::path& contentRoot() {
    static const fs::path root = [] {
        fs::path source = SHIFTBOT_SOURCE_DIR;
        fs::path dir =
            fs::temp_directory_path() / ("shiftbot-fuzz-graph-" + std::to_string(getpid()));
        std::error_code ec;
        fs::create_directories(dir / "scenes", ec);
        fs::create_directories(dir / "prefabs", ec);
        for (const char* sub : {"anim", "sprites", "audio"}) {
            if (fs::exists(source / "content" / sub, ec) && !fs::exists(dir / sub, ec))
                fs::create_symlink(source / "content" / sub, dir / sub, ec);
        }
        std::ofstream(dir / "build.json")
            << R"({"scenes": [{"name": "graph", "file": "scenes/graph.json"}]})";
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(contentRoot(), ignored);
        });
        return dir;
    }();
    return root;
}

void write(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
    std::vector<std::string_view> files;
    while (files.size() + 1 < kFiles) {
        size_t cut = bytes.find('\0');
        if (cut == std::string_view::npos) break;
        files.push_back(bytes.substr(0, cut));
        bytes.remove_prefix(cut + 1);
    }
    files.push_back(bytes);

    const fs::path& root = contentRoot();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root / "prefabs", ec))
        fs::remove(e.path(), ec);
    write(root / "scenes/graph.json", files[0]);
    for (size_t i = 1; i < files.size(); ++i)
        write(root / "prefabs" / ("g" + std::to_string(i) + ".json"), files[i]);
    // The files of the last input are read again, not found in the cache.
    sb::Assets::clearCache();

    {
        sb::World world(1);
        sb::SceneBuilder builder(world, "scenes/graph.json", "graph", 0);
        const bool ok = builder.run();
        if (ok != builder.error().text().empty()) std::abort();  // a failure always says why
        if (!ok && world.objectCount() != 0) std::abort();       // and leaves nothing behind
        // The templates built on the way count against the load too.
        if (world.objectCount() > sb::SceneBuilder::kMaxObjects) std::abort();
        if (ok) {
            sb::Scene* scene = builder.takeScene();
            if (!scene) std::abort();
            world.discardScene(*scene);
        }
    }

    sb::ContentCheck::Result check = sb::ContentCheck::run(root);
    if (check.ok == !check.error.empty()) std::abort();
    if (sb::Assets::contentRoot() != root) std::abort();  // the check puts the folder back
    return 0;
}
