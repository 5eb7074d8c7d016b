/*
 * Lists the store's keys, taking the number of world keys from the game's own table even when a
 * world plays another.
 */
#include "state/PrefsKeys.h"

#include "state/LevelTable.h"

std::vector<std::string> PrefsKeys::all() {
    std::vector<std::string> keys = {std::string(MyPlayers), std::string(PlayerPrice),
                                     std::string(Total_Currency)};
    // Robots 1-7 can be owned; robot 0 always is.
    for (int robot = 1; robot <= 7; ++robot)
        keys.push_back(car(robot));
    keys.emplace_back(LevelOpen);
    // Four worlds add Tank1 to Tank4, for 18 keys in all.
    for (int world = 1; world <= LevelTable::game().worldCount(); ++world)
        keys.push_back(tank(world));
    keys.emplace_back(Cash);
    keys.emplace_back(GDPRConsentAd);
    keys.emplace_back(GM_FPS_D);
    return keys;
}
