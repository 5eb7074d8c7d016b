#pragma once

#include <optional>
#include <string>

// The briefing line of a level, shown when the level opens. Only the first ten levels have
// one; for any other index the label keeps what it shows.
struct BriefingLines {
    static std::optional<std::string> forLevel(int levelIndex);
};
