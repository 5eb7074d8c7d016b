#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace sb {

// Files below the content folder, loaded once and shared: sprites, clips, prefabs. Each asset
// kind registers a loader for its C++ type. Paths are relative to the content root; absolute
// paths and paths that climb out of it ("..") are refused.
//
// The content may be spread over several roots that read as one folder: what the build
// generates (sprites, sounds, the city scenes), which lives in the build tree so that builds
// never write into the sources, and the hand-made content of the source tree. A relative path
// names the file of the first root that has it; the game puts the generated root first, so a
// stale copy left in the source tree by an older build cannot hide a fresh one.
class Assets {
  public:
    using Loader =
        std::function<std::shared_ptr<void>(const std::filesystem::path& file, std::string& error)>;

    static void registerLoader(std::type_index type, Loader loader);
    template <class T>
    static void registerLoader(
        std::function<std::shared_ptr<T>(const std::filesystem::path&, std::string&)> loader) {
        registerLoader(typeid(T), [loader](const std::filesystem::path& f, std::string& e) {
            return std::static_pointer_cast<void>(loader(f, e));
        });
    }

    static std::shared_ptr<void> load(std::type_index type, std::string_view path,
                                      std::string& error);
    template <class T>
    static std::shared_ptr<T> load(std::string_view path, std::string& error) {
        return std::static_pointer_cast<T>(load(typeid(T), path, error));
    }

    // One root (fixtures, a folder given on the command line).
    static void setContentRoot(std::filesystem::path root);
    // Several roots, searched in this order; at least one (an empty list sets "content").
    static void setContentRoots(std::vector<std::filesystem::path> roots);
    // The first root. A file is looked up with resolve(), which searches them all.
    static const std::filesystem::path& contentRoot();
    static const std::vector<std::filesystem::path>& contentRoots();
    // The file a relative content path names: that of the first root that has it, else the
    // path below the first root (which does not exist). Empty, with `error`, if the path is
    // not a safe one.
    static std::filesystem::path resolve(std::string_view path, std::string& error);
    // The content path of a file below one of the roots ("prefabs/a.json"), or empty.
    static std::string relativeName(const std::filesystem::path& file);
    static void clearCache();
    // Drops the cached assets that nothing outside the cache holds any more; assets in use stay
    // cached, so the next load of one is still the same shared object (a prefab keeps its
    // built template, a sprite is not decoded twice).
    static void releaseUnused();
    static size_t cachedCount();
};

}  // namespace sb

// Registers a loader from a static initialiser in the asset type's .cpp:
//   SB_ASSET_LOADER(Sprite, [](const std::filesystem::path& f, std::string& err) { ... });
#define SB_ASSET_LOADER(T, fn)                             \
    [[maybe_unused]] static const bool sbAssetLoader_##T = \
        (::sb::Assets::registerLoader<T>(fn), true)
