#include "mission/BriefingLines.h"

#include <array>
#include <string_view>

namespace {
// Fixed texts: the number of cars a level really asks for is the player controller's, and
// level 10's differs from its line.
constexpr std::array<std::string_view, 10> kLines = {
    "Welcome to Mission 1, Destroy 5 Cars to finish your mission.",
    "Welcome to Mission 2, Destroy 10 Cars to finish your mission. Tip: Tranform Robot to Car.",
    "Welcome to Mission 3, Destroy 15 Cars to finish your mission. Tip: Tranform Robot to Car or "
    "Rhino.",
    "Welcome to Mission 4, Destroy 20 Cars to finish your mission.",
    "Welcome to Mission 5, Destroy 25 Cars to finish your mission.",
    "Welcome to Mission 6, Destroy 25 Cars to finish your mission.",
    "Welcome to Mission 7, Destroy 20 Cars to finish your mission.",
    "Welcome to Mission 8, Destroy 15 Cars to finish your mission.",
    "Welcome to Mission 9, Destroy 10 Cars to finish your mission.",
    "Welcome to Mission 10, Destroy 5 Cars to finish your mission.",
};
}  // namespace

std::optional<std::string> BriefingLines::forLevel(int levelIndex) {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(kLines.size())) return std::nullopt;
    return std::string(kLines[static_cast<size_t>(levelIndex)]);
}
