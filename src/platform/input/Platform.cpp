/*
 * Converts between platform names as text and the Platform enum; parsing ignores case, and the
 * names written back parse again.
 */
#include "platform/input/Platform.h"

#include <cctype>

namespace sb {
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // std::tolower takes only EOF or unsigned char values, and a plain char may be negative.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

std::optional<Platform> parsePlatform(std::string_view name) {
    if (sameIgnoringCase(name, "desktop")) return Platform::Desktop;
    if (sameIgnoringCase(name, "android")) return Platform::Android;
    return std::nullopt;
}

std::string_view platformName(Platform platform) {
    return platform == Platform::Android ? "android" : "desktop";
}

}  // namespace sb
