#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace sb {

struct AppOptions;

// The executable: sets up the content folder, the saved progress and the World, starts the
// first scene and runs the main loop, windowed or headless, with or without a script.
class App {
  public:
    // `defaultContent` are the content roots the build knows of (the content it generated,
    // then the hand-made content). Returns the exit code.
    static int main(int argc, const char* const* argv,
                    const std::vector<std::string>& defaultContent);
    static int run(const AppOptions& options, std::ostream& out, std::ostream& err);
};

}  // namespace sb
