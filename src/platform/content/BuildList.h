#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ContentError.h"

namespace sb {

// The scenes of the build and their build indices (content/build.json):
//   {"scenes": [{"name": "Start", "file": "scenes/Start.json"}, {"name": "MainMenu"}, ...]}
// A scene's build index is its place in the list. An entry without "file" keeps its place in
// the order for a scene that is not in the build yet; loading it is an error.
class BuildList {
  public:
    struct Entry {
        std::string name;
        std::string file;  // relative to the content folder; empty: not in the build yet
    };

    BuildList() = default;
    explicit BuildList(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    // Reads a build list; `shownName` names the file in messages.
    static bool read(const std::filesystem::path& file, const std::string& shownName,
                     BuildList& out, ContentError& error);

    int indexOf(std::string_view name) const;  // -1 if the name is not listed
    const Entry* at(int index) const;          // null when out of range
    const std::vector<Entry>& entries() const { return entries_; }
    int size() const { return static_cast<int>(entries_.size()); }

  private:
    std::vector<Entry> entries_;
};

}  // namespace sb
