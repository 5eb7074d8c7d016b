// Draws the game's sprites: make_sprites <output folder> <name>... (or --list).
#include "GeneratorMain.h"
#include "SpriteBook.h"

// Gives the runner the list of names and a callback that draws and saves one sprite. An unknown
// name and a failed write are reported as different results, and the runner's return value becomes
// the exit status.
int main(int argc, char** argv) {
    return gen::runGenerator({"make_sprites", "sprite", ".png", spritegen::spriteNames,
                              [](const std::string& name, const std::filesystem::path& file) {
                                  auto picture = spritegen::drawSprite(name);
                                  if (!picture) return gen::Made::Unknown;
                                  return picture->writePng(file.string()) ? gen::Made::Written
                                                                          : gen::Made::WriteFailed;
                              }},
                             argc, argv);
}
