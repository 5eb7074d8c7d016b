#pragma once

#include <string>

namespace sb {

// Which of the two "earned" callbacks a rewarded video watched to the end reports.
enum class RewardReport : int { Both = 0, Validated = 1, Completed = 2, None = 3 };

// How the simulated ad network answers for one placement ID.
struct AdPlacementSetup {
    bool fills = true;              // the load finishes; otherwise it fails with `error`
    float loadSeconds = 1.0f;       // real time from load() to its answer
    std::string error = "No fill";  // the error text of a failed load
    float videoSeconds = 5.0f;      // how long a rewarded video plays before it has been earned
    RewardReport reward = RewardReport::Both;
};

}  // namespace sb
