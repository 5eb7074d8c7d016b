// Synthesises the game's sounds: make_sounds <output folder> <name>... (or --list).
#include "GeneratorMain.h"
#include "SoundBook.h"

// Connects the sound book to the shared runner. A name the book lacks comes back as an empty
// optional and is reported as Unknown before any file is opened.
int main(int argc, char** argv) {
    return gen::runGenerator({"make_sounds", "sound", ".wav", soundgen::soundNames,
                              [](const std::string& name, const std::filesystem::path& file) {
                                  auto samples = soundgen::makeSound(name);
                                  if (!samples) return gen::Made::Unknown;
                                  // The rate must be the one makeSound resampled to, or pitch and
                                  // length would change.
                                  return soundgen::writeWav(file.string(), *samples,
                                                            soundgen::soundRate(name))
                                             ? gen::Made::Written
                                             : gen::Made::WriteFailed;
                              }},
                             argc, argv);
}
