/*
 * Checks content in stages that build on each other: the roots exist, build.json reads and its
 * files are there, then each .json file is built or parsed according to where it lies. Paths are
 * resolved through the shared roots in Assets, which are switched to the given ones for the run
 * and put back when it ends. Scenes and prefabs are built in one scratch World, so prefab
 * templates carry over between files.
 */
#include "platform/content/ContentCheck.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/content/BuildList.h"
#include "platform/content/JsonFile.h"
#include "platform/content/PrefabLibrary.h"
#include "platform/content/SceneBuilder.h"
#include "platform/core/Assets.h"
#include "platform/core/World.h"

namespace sb {

namespace {

// rfind from position 0 can match only at the very start, which makes this a prefix test. The
// folder needs its trailing slash: "scenes" alone would also accept "scenes2/a.json".
bool under(const std::string& rel, const char* folder) {
    return rel.rfind(folder, 0) == 0;
}

}  // namespace

ContentCheck::Result ContentCheck::run(const std::filesystem::path& root) {
    return run(std::vector<std::filesystem::path>{root});
}

ContentCheck::Result ContentCheck::run(const std::vector<std::filesystem::path>& roots) {
    namespace fs = std::filesystem;
    Result result;
    std::error_code ec;
    if (roots.empty()) {
        result.error = {"", "", "no content folder"};
        return result;
    }
    for (const fs::path& r : roots) {
        // With an error code the query does not throw; a path that cannot be examined counts as no
        // folder.
        if (!fs::is_directory(r, ec)) {
            result.error = {r.generic_string(), "", "no such content folder"};
            return result;
        }
    }
    // The copy has to be taken before the roots are replaced. The guard's destructor then restores
    // them on each return below, and on an exception too.
    const std::vector<fs::path> previousRoots = Assets::contentRoots();
    Assets::setContentRoots(roots);
    struct RestoreRoots {
        std::vector<fs::path> roots;
        ~RestoreRoots() { Assets::setContentRoots(roots); }
    } restore{previousRoots};

    BuildList build;
    std::string unsafe;
    if (!BuildList::read(Assets::resolve("build.json", unsafe), "build.json", build, result.error))
        return result;
    ++result.filesChecked;
    for (int i = 0; i < build.size(); ++i) {
        const auto& e = *build.at(i);
        if (e.file.empty()) continue;
        const fs::path file = Assets::resolve(e.file, unsafe);
        if (file.empty() || !fs::is_regular_file(file, ec)) {
            result.error = {"build.json", "/scenes/" + std::to_string(i) + "/file",
                            "no such file: " + e.file};
            return result;
        }
    }

    std::vector<std::string> files;
    for (const fs::path& r : roots) {
        for (auto it = fs::recursive_directory_iterator(r, ec); !ec && it != fs::end(it);
             it.increment(ec)) {
            // Names are kept relative to their root with forward slashes, the form that the folder
            // prefixes and the build list's entries are compared in.
            if (it->is_regular_file(ec) && it->path().extension() == ".json")
                files.push_back(it->path().lexically_relative(r).generic_string());
        }
        // A failed listing also ends the loop, so without this test an unreadable folder would
        // pass as one with fewer files.
        if (ec) {
            result.error = {r.generic_string(), "", "cannot list the folder: " + ec.message()};
            return result;
        }
    }
    // unique drops only neighbouring duplicates, hence the sort, which also makes the order of
    // checking repeatable. Two roots that both hold "prefabs/a.json" leave one entry, looked up
    // through the roots like any other.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

    World scratch;
    for (const std::string& rel : files) {
        if (rel == "build.json") continue;
        ++result.filesChecked;
        // Templates are kept from file to file, which saves building them again, but only while
        // they hold less than one load may make: the check stays within twice that.
        if (scratch.objectCount() > SceneBuilder::kMaxObjects)
            PrefabLibrary::of(scratch).rollback(0);
        // A file that the build list names is built as a scene even if it lies outside scenes/.
        bool listed = std::any_of(build.entries().begin(), build.entries().end(),
                                  [&](const BuildList::Entry& e) { return e.file == rel; });
        if (listed || under(rel, "scenes/")) {
            // The index is looked up by the file's stem: "scenes/Start.json" asks for "Start". A
            // stem that is not a listed name gives -1.
            int index = build.indexOf(fs::path(rel).stem().string());
            SceneBuilder builder(scratch, rel, fs::path(rel).stem().string(), index);
            if (!builder.run()) {
                result.error = builder.error();
                return result;
            }
        } else if (under(rel, "prefabs/")) {
            if (!PrefabLibrary::of(scratch).templateFor(rel, result.error)) return result;
        } else {
            nlohmann::json doc;
            if (!JsonFile::read(Assets::resolve(rel, unsafe), rel, doc, result.error))
                return result;
        }
    }
    // Set only here, so each earlier return reports failure through the default false.
    result.ok = true;
    return result;
}

}  // namespace sb
