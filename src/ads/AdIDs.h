#pragma once

#include <string>
#include <vector>

#include "ads/AdOrderData.h"

// The ad configuration as the configuration reader left it: placement IDs per network and
// slot, the per-placement switches, the house-ad flags and the network lists of each order.
// Static, so every screen's ad code sees the same values for the whole run.
struct AdIDs {
    // "fb": interstitial placement IDs, tried in this order, and the rewarded video's.
    static inline std::string FB_InterId;
    static inline std::string FB_2InterId;
    static inline std::string FB_3InterId;
    static inline std::string FB_VideoId;
    static inline std::string FB_BannerId;
    // "admob"
    static inline std::string Admob_InterId;
    static inline std::string Admob_VideoId;
    static inline std::string Admob_RewardedInterId;
    static inline std::string Admob_BannerId;
    // "netc", the third network
    static inline std::string Netc_InterId;
    static inline std::string Netc_VideoId;
    static inline std::string Netc_BannerId;

    // True turns that placement's interstitial off.
    static inline bool checkFull_Exit = false;
    static inline bool checkFull_Pause = false;
    static inline bool checkFull_LevelMain = false;
    static inline bool checkFull_SuccessFail = false;

    static inline bool is_ParsingDone = false;
    // The house full-screen ad is on when either is set.
    static inline bool fullinters_firstload = false;
    static inline bool fullinters_iterate = false;

    static inline std::vector<AdOrderData> AdOrders;

    static constexpr const char* kNull = "null";
    // The name at (order, position): the first record with exactly that order and number, or
    // "null" when there is none.
    static std::string orderName(int order, int position);
    static bool houseAdEnabled() { return fullinters_firstload || fullinters_iterate; }
    // Everything back to "not configured": what a fresh run, and a rejected document, leave.
    static void reset();
};
