#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace sb {

class World;

// The strip across the top of the screen that tells the player their progress is not being
// saved, and why. It lives among the kept objects, so it stays up across scene loads, and its
// canvas sorts above every other (ads included). It lets presses through to what is below.
// The save system tells it when the store's problem changes; it is hidden while saving works.
class SaveNotice : public Behaviour {
  public:
    static constexpr int kSortingOrder = 10000;

    bool shown = false;
    std::string message;  // what the strip says; empty while hidden
    Ref<SceneObject> panel;
    Ref<Text> label;

    // Builds the notice in `world`'s kept objects and has the world's SaveSystem drive it.
    static SaveNotice& install(World& world);
    void show(const std::string& problem);  // an empty problem hides the strip
};

}  // namespace sb
