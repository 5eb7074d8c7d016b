#pragma once

#include <optional>
#include <string_view>

namespace sb {

// The platform the game believes it runs on. Android is simulated on the desktop (chosen with
// `--platform android`): the game's Android-only branches (the level screen's back key) run.
enum class Platform : int { Desktop = 0, Android = 1 };

// "desktop" or "android" (any case); nothing otherwise.
std::optional<Platform> parsePlatform(std::string_view name);
std::string_view platformName(Platform platform);

}  // namespace sb
