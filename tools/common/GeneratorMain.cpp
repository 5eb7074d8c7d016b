/*
 * Runs the command line shared by the content generators: it either prints the known names or
 * calls the generator's make function once per requested name, in argument order, and turns the
 * results into messages and an exit status.
 */
#include "GeneratorMain.h"

#include <cstdio>

namespace gen {

int runGenerator(const Generator& g, int argc, const char* const* argv) {
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const auto& n : g.names())
            std::printf("%s\n", n.c_str());
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <name>... | --list\n", g.tool.c_str());
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        // The extension joins the name before the folder does: "gun" with ".wav" in folder "out"
        // gives out/gun.wav.
        switch (g.make(name, out / (name + g.extension))) {
            case Made::Written:
                break;
            case Made::Unknown:
                std::fprintf(stderr, "%s: no %s called %s\n", g.tool.c_str(), g.kind.c_str(),
                             name.c_str());
                ++failures;
                break;
            case Made::WriteFailed:
                std::fprintf(stderr, "%s: cannot write %s\n", g.tool.c_str(), name.c_str());
                ++failures;
                break;
        }
    }
    return failures ? 1 : 0;
}

}  // namespace gen
