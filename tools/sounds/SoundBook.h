#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Synth.h"

namespace soundgen {

// Every sound the game's content uses, made from code. Names are file names without ".wav".
// "footsteps", "engine_loop", the music ("music_*") and the ambience ("ambience_*") loop
// without a seam.
std::vector<std::string> soundNames();
std::optional<Samples> makeSound(const std::string& name);
// The sample rate `name` is written at.
int soundRate(const std::string& name);

}  // namespace soundgen
