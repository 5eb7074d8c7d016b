/*
 * Plays the part of an ad network: it holds a setup per placement and delivers delayed answers.
 * Setups come from configure, setDefault or JSON, and a placement without its own falls back to
 * the default. Ad objects queue callbacks with after, and onFrameBegin runs those that are due, in
 * order of time, skipping any whose owner is gone. Counters per placement record the loads and
 * shows reported to it.
 */
#include "platform/packages/ads/AdSimulator.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/packages/ads/AdOverlay.h"

namespace sb {

namespace {

// Overwrites only the settings present in j, so s must already hold the fallback values. A fault
// can leave s half changed, which is why loadSetups passes in copies.
bool readSetup(const nlohmann::json& j, AdPlacementSetup& s, std::string& error) {
    if (!j.is_object()) {
        error = "a placement setup must be an object";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        auto seconds = [&](float& out) {
            // Zero is allowed and means at once; negative and non-finite numbers are refused.
            if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0) {
                error = "\"" + key + "\" must be a number of seconds, 0 or more";
                return false;
            }
            out = v.get<float>();
            return true;
        };
        if (key == "fills") {
            if (!v.is_boolean()) {
                error = "\"fills\" must be true or false";
                return false;
            }
            s.fills = v.get<bool>();
        } else if (key == "loadSeconds") {
            if (!seconds(s.loadSeconds)) return false;
        } else if (key == "videoSeconds") {
            if (!seconds(s.videoSeconds)) return false;
        } else if (key == "error") {
            if (!v.is_string()) {
                error = "\"error\" must be a string";
                return false;
            }
            s.error = v.get<std::string>();
        } else if (key == "reward") {
            const std::string r = v.is_string() ? v.get<std::string>() : "";
            if (r == "both")
                s.reward = RewardReport::Both;
            else if (r == "validated")
                s.reward = RewardReport::Validated;
            else if (r == "completed")
                s.reward = RewardReport::Completed;
            else if (r == "none")
                s.reward = RewardReport::None;
            else {
                error = "\"reward\" must be \"both\", \"validated\", \"completed\" or \"none\"";
                return false;
            }
        } else if (key != "//") {
            // Unknown keys fail, so a misspelt setting is not silently ignored; the double-slash
            // key is skipped and can hold a note.
            error = "unknown setting \"" + key + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace

AdSimulator& AdSimulator::of(World& world) {
    if (auto* s = world.system<AdSimulator>()) return *s;
    // Added before the file is read, so later calls find it and do not read the file again. If the
    // file is faulty, the fault is logged and the built-in defaults stay.
    AdSimulator& s = world.addSystem<AdSimulator>(world);
    std::string error;
    std::string unsafe;
    const std::filesystem::path file = Assets::resolve(kSetupFile, unsafe);
    std::error_code ec;
    // A missing file is no error and is passed over silently; the error_code overload keeps the
    // check from throwing.
    if (!Assets::contentRoot().empty() && std::filesystem::is_regular_file(file, ec) &&
        !s.loadSetupFile(file, error)) {
        log("ad simulator: " + std::string(kSetupFile) + ": " + error);
    }
    return s;
}

AdSimulator::AdSimulator(World& world) : world_(world) {}
AdSimulator::~AdSimulator() = default;

void AdSimulator::configure(const std::string& placementId, AdPlacementSetup setup) {
    // Replaces the placement's whole setup; nothing is merged with the earlier one or the default.
    setups_[placementId] = std::move(setup);
}

void AdSimulator::setDefault(AdPlacementSetup setup) {
    default_ = std::move(setup);
}

// The reference points into the simulator's own storage. Do not hold it across loadSetups, which
// replaces the whole map.
const AdPlacementSetup& AdSimulator::setupFor(const std::string& placementId) const {
    auto it = setups_.find(placementId);
    return it == setups_.end() ? default_ : it->second;
}

bool AdSimulator::loadSetups(const nlohmann::json& document, std::string& error) {
    if (!document.is_object()) {
        error = "the document must be an object";
        return false;
    }
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "default" && it.key() != "placements" && it.key() != "//") {
            error = "unknown section \"" + it.key() + "\"";
            return false;
        }
    }
    // The default is read before the placements wherever it stands in the document, because they
    // start from it. With a default loadSeconds of 2, a placement that sets only "fills" also
    // loads in 2 seconds.
    AdPlacementSetup def = default_;
    if (auto d = document.find("default"); d != document.end() && !readSetup(*d, def, error))
        return false;
    std::map<std::string, AdPlacementSetup> setups = setups_;
    if (auto p = document.find("placements"); p != document.end()) {
        if (!p->is_object()) {
            error = "\"placements\" must be an object";
            return false;
        }
        for (auto it = p->begin(); it != p->end(); ++it) {
            // Settings a placement leaves out are the default's.
            AdPlacementSetup s = def;
            if (!readSetup(it.value(), s, error)) {
                error = "placement \"" + it.key() + "\": " + error;
                return false;
            }
            // Replaces an earlier setup of the same ID; placements the document does not mention
            // keep theirs.
            setups[it.key()] = std::move(s);
        }
    }
    // Nothing is stored until the whole document has been read, so a fault in the last placement
    // leaves the earlier setups untouched.
    default_ = std::move(def);
    setups_ = std::move(setups);
    return true;
}

bool AdSimulator::loadSetupFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the file";
        return false;
    }
    // Exceptions are turned off here, so bad JSON yields a discarded value, which is tested next.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    return loadSetups(doc, error);
}

int AdSimulator::loadsStarted(const std::string& placementId) const {
    // find adds no entry for an unknown ID, which simply counts as 0.
    auto it = loads_.find(placementId);
    return it == loads_.end() ? 0 : it->second;
}

int AdSimulator::adsShown(const std::string& placementId) const {
    auto it = shows_.find(placementId);
    return it == shows_.end() ? 0 : it->second;
}

std::vector<AdOverlay*> AdSimulator::overlays() const {
    return world_.findComponents<AdOverlay>();
}

void AdSimulator::after(float seconds, std::weak_ptr<void> alive, std::function<void()> fn) {
    // A negative, NaN or infinite delay counts as 0. Even then fn does not run inside this call
    // but when onFrameBegin next runs. An empty `alive` counts as expired, so its fn would never
    // run.
    const double delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    pending_.push_back(
        {world_.time().realTime + delay, nextOrder_++, std::move(alive), std::move(fn)});
}

void AdSimulator::onFrameBegin(World& world) {
    const double now = world.time().realTime;
    // Answers scheduled while these run (a reload from a failure callback) wait for a later
    // frame, so one frame never runs a chain of loads.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= now + 1e-9) {
            // Due entries are moved out before any callback runs, because a callback may call
            // after, and growing pending_ would invalidate the iterators of a loop over it.
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // A long frame can make several answers due together: with 1.0 and 1.5 both passed, 1.0 runs
    // first. Equal times run in the order they were scheduled.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (Pending& p : due) {
        // Tested right before each call, so a callback that frees an ad object also cancels that
        // object's later answers in the same frame.
        if (p.alive.expired()) continue;
        p.fn();
    }
}

}  // namespace sb
