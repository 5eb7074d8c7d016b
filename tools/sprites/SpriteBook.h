#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Painter.h"

namespace spritegen {

// Every sprite the game's content uses, drawn from code. Names are file names without ".png".
std::vector<std::string> spriteNames();
std::optional<Painter> drawSprite(const std::string& name);

}  // namespace spritegen
