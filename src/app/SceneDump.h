#pragma once

#include <ostream>

namespace sb {

class World;

// The `dump` of the automation runner: every loaded scene (and the kept objects) as a tree of
// objects, each with its tag, layer and activity, its components and their fields' values.
// With `describe`, each field's line ends in "  # " and what the field means.
class SceneDump {
  public:
    static void write(World& world, std::ostream& out, bool describe = false);
};

}  // namespace sb
