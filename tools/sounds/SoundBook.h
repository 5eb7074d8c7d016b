#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Synth.h"

namespace soundgen {

// Every sound the game's content uses, made from code. Names are file names without ".wav".
// "footsteps" and "engine_loop" loop without a seam.
std::vector<std::string> soundNames();
std::optional<Samples> makeSound(const std::string& name);

}  // namespace soundgen
