#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/content/ContentError.h"

namespace sb {

// Reading content JSON: whole files, with parse errors reported by line and column, and the
// JSON pointer spelling of keys for error messages.
class JsonFile {
  public:
    // Reads and parses `file`; on failure fills `error` (file = `shownName`) and returns false.
    static bool read(const std::filesystem::path& file, const std::string& shownName,
                     nlohmann::json& out, ContentError& error);
    static bool parse(std::string_view text, const std::string& shownName, nlohmann::json& out,
                      ContentError& error);
    // A key as one step of a JSON pointer ("~" and "/" escaped).
    static std::string pointerStep(std::string_view key);
};

}  // namespace sb
