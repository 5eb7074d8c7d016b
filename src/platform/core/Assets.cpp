/*
 * Finds content files below one or more root folders and keeps what was loaded from them in a
 * shared cache. A load looks in the cache first, then resolves the path against the roots, runs
 * the loader registered for the asked type and stores the result. Loaders, cache and roots live in
 * one process-wide state, changed without any locking.
 */
#include "platform/core/Assets.h"

#include <map>
#include <system_error>
#include <unordered_map>

namespace sb {
namespace {

struct AssetState {
    std::unordered_map<std::type_index, Assets::Loader> loaders;
    // The type is part of the key, so one path loaded as two types gives two assets. The path is
    // kept as written: "a.json" and "./a.json" are separate entries.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
    // Never empty, which contentRoot() and resolve() rely on when they take the front.
    std::vector<std::filesystem::path> roots{"content"};
};

AssetState& state() {
    // Built on first call, so static initialisers in other source files can register loaders in
    // whatever order they run.
    static AssetState s;
    return s;
}

}  // namespace

void Assets::registerLoader(std::type_index type, Loader loader) {
    state().loaders[type] = std::move(loader);
}

void Assets::setContentRoot(std::filesystem::path root) {
    setContentRoots({std::move(root)});
}

void Assets::setContentRoots(std::vector<std::filesystem::path> roots) {
    if (roots.empty()) roots.emplace_back("content");
    state().roots = std::move(roots);
    // The same relative path may now name another file. Assets still held elsewhere live on
    // through their own pointers.
    state().cache.clear();
}

const std::filesystem::path& Assets::contentRoot() {
    return state().roots.front();
}

const std::vector<std::filesystem::path>& Assets::contentRoots() {
    return state().roots;
}

// Compares path text only, without touching the disk: below root "content",
// "content/prefabs/a.json" gives "prefabs/a.json", while "other/a.json" gives "../other/a.json"
// and is passed over.
std::string Assets::relativeName(const std::filesystem::path& file) {
    for (const auto& root : state().roots) {
        std::string rel = file.lexically_relative(root).generic_string();
        if (!rel.empty() && rel != "." && rel.rfind("..", 0) != 0) return rel;
    }
    return {};
}

void Assets::clearCache() {
    state().cache.clear();
}

void Assets::releaseUnused() {
    auto& cache = state().cache;
    // Freeing one asset may leave another unreferenced (a prefab holding its sprites): sweep
    // until a pass frees nothing.
    for (bool freed = true; freed;) {
        freed = false;
        for (auto it = cache.begin(); it != cache.end();) {
            // A count of 1 is the cache's own reference.
            if (it->second.use_count() == 1) {
                it = cache.erase(it);
                freed = true;
            } else {
                ++it;
            }
        }
    }
}

size_t Assets::cachedCount() {
    return state().cache.size();
}

std::filesystem::path Assets::resolve(std::string_view path, std::string& error) {
    std::filesystem::path p(path);
    if (path.empty() || p.is_absolute() || p.has_root_name()) {
        error = "asset path must be relative to the content folder: " + std::string(path);
        return {};
    }
    // Checked part by part: "a/../b" is refused although it would end up inside, while "a..b" is
    // an ordinary name.
    for (const auto& part : p) {
        if (part == "..") {
            error = "asset path must stay inside the content folder: " + std::string(path);
            return {};
        }
    }
    const auto& roots = state().roots;
    std::error_code ec;
    // A single root needs no search, so the returned path may not exist; load() checks that
    // itself.
    if (roots.size() > 1)
        for (const auto& root : roots)
            if (std::filesystem::exists(root / p, ec)) return root / p;
    return roots.front() / p;
}

std::shared_ptr<void> Assets::load(std::type_index type, std::string_view path,
                                   std::string& error) {
    auto& s = state();
    auto key = std::make_pair(type, std::string(path));
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto loader = s.loaders.find(type);
    if (loader == s.loaders.end()) {
        error = "no loader for the asset kind of " + std::string(path);
        return nullptr;
    }
    std::filesystem::path file = resolve(path, error);
    if (file.empty()) return nullptr;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "asset not found: " + std::string(path);
        return nullptr;
    }
    auto asset = loader->second(file, error);
    if (!asset) {
        if (error.empty()) error = "could not load asset " + std::string(path);
        return nullptr;
    }
    // Only successes are stored, so a failed load is tried afresh next time.
    s.cache[key] = asset;
    return asset;
}

}  // namespace sb
