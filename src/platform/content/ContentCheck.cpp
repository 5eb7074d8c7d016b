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

bool under(const std::string& rel, const char* folder) {
    return rel.rfind(folder, 0) == 0;
}

}  // namespace

ContentCheck::Result ContentCheck::run(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    Result result;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        result.error = {root.generic_string(), "", "no such content folder"};
        return result;
    }
    const fs::path previousRoot = Assets::contentRoot();
    Assets::setContentRoot(root);
    struct RestoreRoot {
        fs::path root;
        ~RestoreRoot() { Assets::setContentRoot(root); }
    } restore{previousRoot};

    BuildList build;
    if (!BuildList::read(root / "build.json", "build.json", build, result.error)) return result;
    ++result.filesChecked;
    for (int i = 0; i < build.size(); ++i) {
        const auto& e = *build.at(i);
        if (e.file.empty()) continue;
        if (!fs::is_regular_file(root / e.file, ec)) {
            result.error = {"build.json", "/scenes/" + std::to_string(i) + "/file",
                            "no such file: " + e.file};
            return result;
        }
    }

    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            files.push_back(it->path().lexically_relative(root).generic_string());
    }
    if (ec) {
        result.error = {root.generic_string(), "", "cannot list the folder: " + ec.message()};
        return result;
    }
    std::sort(files.begin(), files.end());

    World scratch;
    for (const std::string& rel : files) {
        if (rel == "build.json") continue;
        ++result.filesChecked;
        // Templates are kept from file to file, which saves building them again, but only while
        // they hold less than one load may make: the check stays within twice that.
        if (scratch.objectCount() > SceneBuilder::kMaxObjects)
            PrefabLibrary::of(scratch).rollback(0);
        bool listed = std::any_of(build.entries().begin(), build.entries().end(),
                                  [&](const BuildList::Entry& e) { return e.file == rel; });
        if (listed || under(rel, "scenes/")) {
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
            if (!JsonFile::read(root / rel, rel, doc, result.error)) return result;
        }
    }
    result.ok = true;
    return result;
}

}  // namespace sb
