// Draws the game's sprites: make_sprites <output folder> <name>... (or --list).
#include <cstdio>
#include <filesystem>
#include <string>

#include "SpriteBook.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const auto& n : spritegen::spriteNames())
            std::printf("%s\n", n.c_str());
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_sprites <output folder> <name>... | --list\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        auto picture = spritegen::drawSprite(name);
        if (!picture) {
            std::fprintf(stderr, "make_sprites: no sprite called %s\n", name.c_str());
            ++failures;
            continue;
        }
        if (!picture->writePng((out / (name + ".png")).string())) {
            std::fprintf(stderr, "make_sprites: cannot write %s\n", name.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
