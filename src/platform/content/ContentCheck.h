#pragma once

#include <filesystem>
#include <vector>

#include "platform/content/ContentError.h"

namespace sb {

// Validates the content folder the way the game would load it, without running any game code:
// build.json (and that every file it lists exists), every scene below scenes/ and every prefab
// below prefabs/ (built into a scratch World and thrown away), and that every other .json
// file parses. Stops at the first fault. The component types of the running executable are
// the ones known, so run it from the game's own binary. Several roots are checked as the one
// folder they read as (a file of an earlier root hides the same path in a later one).
class ContentCheck {
  public:
    struct Result {
        bool ok = false;
        ContentError error;
        int filesChecked = 0;
    };
    static Result run(const std::filesystem::path& root);
    static Result run(const std::vector<std::filesystem::path>& roots);
};

}  // namespace sb
