#pragma once

#include <string>
#include <string_view>
#include <vector>

// Every key of the persistent store that the game reads or writes, in one place. All hold
// 32-bit integers; an absent key reads 0.
struct PrefsKeys {
    // Robot shown in the robot selection and taken into play, 0-2.
    static constexpr std::string_view MyPlayers = "MyPlayers";
    // Index into the robot price list; moves with MyPlayers.
    static constexpr std::string_view PlayerPrice = "PlayerPrice";
    // The player's money.
    static constexpr std::string_view Total_Currency = "Total_Currency";
    // Number of open worlds, 1 to the number of worlds.
    static constexpr std::string_view LevelOpen = "LevelOpen";
    // Never written; read for a diagnostic line only.
    static constexpr std::string_view Cash = "Cash";
    // 1 once the privacy and advertising consent was accepted.
    static constexpr std::string_view GDPRConsentAd = "GDPRConsentAd";
    // Average frame rate measured by the advertising bridge.
    static constexpr std::string_view GM_FPS_D = "GM_FPS_D";

    // Ownership of robot `robotIndex` (1 = owned): "car" followed by the index ("car1" to
    // "car7"; robot 0 is always owned and has no key of its own).
    static std::string car(int robotIndex) { return "car" + std::to_string(robotIndex); }
    // Open-level key of world `world` (1 to the number of worlds): "Tank" followed by the
    // number. Holds the number of open levels of that world; one more than its levels once
    // its last level was won.
    static std::string tank(int world) { return "Tank" + std::to_string(world); }

    // The keys with fixed names, and the numbered ones the game uses (a "Tank" key for each
    // world of the game's level table), for tools that list or check the store.
    static std::vector<std::string> all();
};
