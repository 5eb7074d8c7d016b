#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sb {

// Opens web pages in the system browser. Only absolute http: or https: addresses are passed
// on, unchanged; anything else (other schemes, control characters, spaces, quotes, a leading
// '-') is refused and logged. No shell is ever involved.
class Browser {
  public:
    // What actually launches; SDL_OpenURL unless replaced. Returns whether it worked.
    using Launcher = std::function<bool(const std::string& url)>;

    // Whether `url` may be opened.
    static bool isAllowed(std::string_view url);
    // Checks and opens; false when refused or when the launcher fails.
    static bool open(std::string_view url);

    // Replaces the launcher (tests record instead of launching); null restores SDL_OpenURL.
    static void setLauncher(Launcher launcher);
};

}  // namespace sb
