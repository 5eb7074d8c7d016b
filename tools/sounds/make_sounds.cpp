// Synthesises the game's sounds: make_sounds <output folder> <name>... (or --list).
#include <cstdio>
#include <filesystem>
#include <string>

#include "SoundBook.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const auto& n : soundgen::soundNames())
            std::printf("%s\n", n.c_str());
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_sounds <output folder> <name>... | --list\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        auto samples = soundgen::makeSound(name);
        if (!samples) {
            std::fprintf(stderr, "make_sounds: no sound called %s\n", name.c_str());
            ++failures;
            continue;
        }
        if (!soundgen::writeWav((out / (name + ".wav")).string(), *samples,
                                soundgen::soundRate(name))) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", name.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
