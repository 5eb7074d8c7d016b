/*
 * Reads the build's scene list from JSON and looks scenes up by name or by index. Reading is
 * strict: the first unknown key, empty string, repeated name or refused path ends it with an error
 * that points at the spot. Entries are collected aside and handed over once all have passed, so a
 * failed read leaves the caller's list as it was.
 */
#include "platform/content/BuildList.h"

#include "platform/content/JsonFile.h"
#include "platform/core/Assets.h"
#include "platform/core/Reflection.h"

namespace sb {

bool BuildList::read(const std::filesystem::path& file, const std::string& shownName,
                     BuildList& out, ContentError& error) {
    nlohmann::json doc;
    if (!JsonFile::read(file, shownName, doc, error)) return false;
    auto fail = [&](std::string path, std::string message) {
        error = {shownName, std::move(path), std::move(message)};
        return false;
    };
    if (!doc.is_object()) return fail("", "expected {\"scenes\": [...]}");
    for (auto& [key, value] : doc.items()) {
        // JSON has no comments, so a "//" key is let through as one, here and inside each entry.
        if (key != "scenes" && key != "//")
            return fail(JsonFile::pointerStep(key), "unknown key; a build list has \"scenes\"");
    }
    auto scenes = doc.find("scenes");
    if (scenes == doc.end() || !scenes->is_array())
        return fail("/scenes", "expected an array of {\"name\", \"file\"}");
    std::vector<Entry> entries;
    for (size_t i = 0; i < scenes->size(); ++i) {
        const auto& s = (*scenes)[i];
        // For the third entry, i = 2, this is "/scenes/2", and a bad name in it is reported at
        // "/scenes/2/name".
        const std::string path = "/scenes/" + std::to_string(i);
        if (!s.is_object()) return fail(path, "expected {\"name\", \"file\"}");
        Entry e;
        for (auto& [key, value] : s.items()) {
            if (key == "name" || key == "file") {
                if (!value.is_string() || value.get<std::string>().empty())
                    return fail(path + "/" + key, "expected a non-empty string");
            } else if (key != "//") {
                return fail(path + JsonFile::pointerStep(key),
                            "unknown key; a scene entry has \"name\" and \"file\"");
            }
        }
        if (!s.contains("name")) return fail(path, "a scene entry needs a \"name\"");
        e.name = s["name"].get<std::string>();
        if (s.contains("file")) {
            e.file = s["file"].get<std::string>();
            std::string err;
            // An empty result means the path was refused, with the reason in err.
            if (Assets::resolve(e.file, err).empty()) return fail(path + "/file", err);
        }
        // Names must be unique because indexOf returns the first match; a second entry of the same
        // name could not be reached by it.
        for (const Entry& other : entries) {
            if (other.name == e.name)
                return fail(path + "/name", "scene \"" + e.name + "\" is listed twice");
        }
        entries.push_back(std::move(e));
    }
    out = BuildList(std::move(entries));
    return true;
}

int BuildList::indexOf(std::string_view name) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

const BuildList::Entry* BuildList::at(int index) const {
    // Tested before the cast, so the -1 that indexOf gives for an unknown name yields null here
    // instead of wrapping to a huge index.
    if (index < 0 || index >= size()) return nullptr;
    return &entries_[static_cast<size_t>(index)];
}

}  // namespace sb
