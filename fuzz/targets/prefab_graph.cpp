// Prefabs that place and name one another: whatever a handful of files say about each other
// (chains, cycles, a file placing ten of the next), loading never crashes, never makes more
// than one load may, and a failure always says why and leaves nothing behind.
//
// The input is several files at once, split at NUL bytes: the first is the scene
// scenes/graph.json, the next ones prefabs/g1.json, prefabs/g2.json, ... (at most kFiles in
// all). They are written into a private content folder with a build list naming the scene, and
// loaded twice: as a scene in a fresh World, and by the content check, which also builds every
// prefab file on its own.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "FuzzContent.h"
#include "platform/content/ContentCheck.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kFiles = 24;

const fs::path& contentRoot() {
    static const fs::path& root = []() -> const fs::path& {
        const fs::path& dir = sb::fuzz::contentFolder("graph");
        std::ofstream(dir / "build.json")
            << R"({"scenes": [{"name": "graph", "file": "scenes/graph.json"}]})";
        return dir;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
    sb::fuzz::writeFile(root / "scenes/graph.json", files[0]);
    for (size_t i = 1; i < files.size(); ++i)
        sb::fuzz::writeFile(root / "prefabs" / ("g" + std::to_string(i) + ".json"), files[i]);
    // The files of the last input are read again, not found in the cache.
    sb::Assets::clearCache();
    sb::fuzz::loadSceneChecked("scenes/graph.json", "graph");

    sb::ContentCheck::Result check = sb::ContentCheck::run(root);
    if (check.ok == !check.error.empty()) std::abort();
    if (sb::Assets::contentRoot() != root) std::abort();  // the check puts the folder back
    return 0;
}
