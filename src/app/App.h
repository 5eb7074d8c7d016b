#pragma once

#include <iosfwd>
#include <string>

namespace sb {

struct AppOptions;

// The executable: sets up the content folder, the saved progress and the World, starts the
// first scene and runs the main loop, windowed or headless, with or without a script.
class App {
  public:
    // `defaultContent` is the content folder the build knows of. Returns the exit code.
    static int main(int argc, const char* const* argv, const std::string& defaultContent);
    static int run(const AppOptions& options, std::ostream& out, std::ostream& err);
};

}  // namespace sb
