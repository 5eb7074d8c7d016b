#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

// The menus' music, one track that goes on from screen to screen instead of starting over on
// each. The object carries it in its own looping source. The first menu screen's copy is kept
// across scene loads; the copies on the screens after it give way to it at once; it ends as
// soon as the active scene is none of `scenes` (a level plays its own music).
class MenuMusic : public sb::Behaviour {
  public:
    std::vector<std::string> scenes;

    void onCreate() override;
    void onFrame() override;

    // The copy that plays, if any.
    static MenuMusic* playing();
    static inline sb::Ref<MenuMusic> current;
};
