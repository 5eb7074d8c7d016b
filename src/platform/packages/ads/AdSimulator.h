#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/World.h"
#include "platform/packages/ads/AdPlacementSetup.h"

namespace sb {

class AdOverlay;

// The advertising networks as the game sees them on a desktop: ad objects load after the delay
// set for their placement ID and succeed or fail as set, and a shown ad is a full-screen
// overlay that the player closes. All answers arrive on the main thread at the start of a
// frame (step 1), in real time, so they arrive while the game is paused too.
//
// The setups come from code (tests) or from a JSON file, by default config/ad_simulator.json
// below the content folder when it exists:
//   {"default": {"fills": true, "loadSeconds": 1},
//    "placements": {"inter-1": {"fills": false, "error": "No fill", "loadSeconds": 0.5},
//                   "video-1": {"videoSeconds": 3, "reward": "validated"}}}
// "reward" is one of "both", "validated", "completed", "none".
class AdSimulator : public WorldSystem {
  public:
    static constexpr const char* kSetupFile = "config/ad_simulator.json";

    // The world's simulator, added on first use (reading the setup file if there is one).
    static AdSimulator& of(World& world);
    explicit AdSimulator(World& world);
    ~AdSimulator() override;

    void configure(const std::string& placementId, AdPlacementSetup setup);
    void setDefault(AdPlacementSetup setup);
    const AdPlacementSetup& setupFor(const std::string& placementId) const;
    // Adds the setups of a document of the form above; on a fault changes nothing.
    bool loadSetups(const nlohmann::json& document, std::string& error);
    bool loadSetupFile(const std::filesystem::path& file, std::string& error);

    // What happened so far, per placement ID.
    int loadsStarted(const std::string& placementId) const;
    int adsShown(const std::string& placementId) const;
    // Overlays on screen, oldest first.
    std::vector<AdOverlay*> overlays() const;

    // For the ad objects. `fn` runs at the start of the first frame at least `seconds` of real
    // time from now, unless `alive` has expired by then.
    void after(float seconds, std::weak_ptr<void> alive, std::function<void()> fn);
    void noteLoadStarted(const std::string& placementId) { ++loads_[placementId]; }
    void noteShown(const std::string& placementId) { ++shows_[placementId]; }
    World& world() const { return world_; }

    void onFrameBegin(World& world) override;

  private:
    struct Pending {
        double due;
        uint64_t order;
        std::weak_ptr<void> alive;
        std::function<void()> fn;
    };

    World& world_;
    AdPlacementSetup default_;
    std::map<std::string, AdPlacementSetup> setups_;
    std::map<std::string, int> loads_;
    std::map<std::string, int> shows_;
    std::vector<Pending> pending_;
    uint64_t nextOrder_ = 0;
};

}  // namespace sb
