#pragma once

#include <string>

#include "platform/content/ContentError.h"

namespace sb {
class Scene;
}
class LevelTable;

// The selection screens' buttons against the level table: world button i of the world
// selection passes i, and level button j of world w passes the world's first level + j.
// The level a button starts is scene data while what a level asks is the table's, so a
// button numbered for another shape of table would start a level other than the one it
// shows, and nothing at run time would notice. The first fault is returned; empty when all
// agree.
namespace menus {

// The selection screens of every scene of the build list (in the content roots).
sb::ContentError checkLevelButtons(const LevelTable& levels);
// The screens of one built scene; `file` names it in the message.
sb::ContentError checkLevelButtons(const LevelTable& levels, const sb::Scene& scene,
                                   const std::string& file);

}  // namespace menus
