/*
 * Publishes the static ad settings to the reflection system by name and address, finds the network
 * name for a place in an order, and returns the settings to their unconfigured state. All three
 * work on the same process-wide statics, so a reset shows at once in later lookups. A new setting
 * has to be added to both the registration and the reset, since neither finds fields by itself.
 */
#include "ads/AdIDs.h"

#include "platform/core/Reflection.h"

SB_REFLECT(AdIDs, AdIDs) {
    // The address of a static member is an ordinary pointer, so these entries need no AdIDs
    // instance.
    r.staticField("FB_InterId", &AdIDs::FB_InterId)
        .describe("\"fb\" network: first interstitial placement ID");
    r.staticField("FB_2InterId", &AdIDs::FB_2InterId)
        .describe("\"fb\" network: second interstitial placement ID, tried when the first fails");
    r.staticField("FB_3InterId", &AdIDs::FB_3InterId)
        .describe("\"fb\" network: third interstitial placement ID");
    r.staticField("FB_VideoId", &AdIDs::FB_VideoId)
        .describe("\"fb\" network: rewarded-video placement ID");
    r.staticField("FB_BannerId", &AdIDs::FB_BannerId)
        .describe("\"fb\" network: banner placement ID");
    r.staticField("Admob_InterId", &AdIDs::Admob_InterId)
        .describe("\"admob\" network: interstitial placement ID");
    r.staticField("Admob_VideoId", &AdIDs::Admob_VideoId)
        .describe("\"admob\" network: rewarded-video placement ID");
    r.staticField("Admob_RewardedInterId", &AdIDs::Admob_RewardedInterId)
        .describe("\"admob\" network: rewarded-interstitial placement ID");
    r.staticField("Admob_BannerId", &AdIDs::Admob_BannerId)
        .describe("\"admob\" network: banner placement ID");
    r.staticField("Netc_InterId", &AdIDs::Netc_InterId)
        .describe("\"netc\" network: interstitial placement ID");
    r.staticField("Netc_VideoId", &AdIDs::Netc_VideoId)
        .describe("\"netc\" network: rewarded-video placement ID");
    r.staticField("Netc_BannerId", &AdIDs::Netc_BannerId)
        .describe("\"netc\" network: banner placement ID");
    r.staticField("checkFull_Exit", &AdIDs::checkFull_Exit)
        .describe("True turns off the exit prompt's interstitial");
    r.staticField("checkFull_Pause", &AdIDs::checkFull_Pause)
        .describe("True turns off the pause interstitial");
    r.staticField("checkFull_LevelMain", &AdIDs::checkFull_LevelMain)
        .describe("True turns off the level-selection and main-menu interstitial");
    r.staticField("checkFull_SuccessFail", &AdIDs::checkFull_SuccessFail)
        .describe("True turns off the success and failure interstitial");
    // False both before anything is read and after a reset, so it cannot tell the two apart.
    r.staticField("is_ParsingDone", &AdIDs::is_ParsingDone)
        .describe("The ad configuration was read and accepted");
    r.staticField("fullinters_firstload", &AdIDs::fullinters_firstload)
        .describe("The house full-screen ad is on (with fullinters_iterate)");
    r.staticField("fullinters_iterate", &AdIDs::fullinters_iterate)
        .describe("The house full-screen ad is on (with fullinters_firstload)");
    // One flat list for all orders: a record's place comes from its AdOrder and AdNumber, not its
    // index.
    r.staticField("AdOrders", &AdIDs::AdOrders)
        .describe("The configured orders: for each, the networks to try, in order");
}

// Scans from the front, so among duplicates the earlier record wins. With (1, 0, "admob") then (1,
// 0, "fb"), orderName(1, 0) gives "admob" and orderName(1, 1) gives "null". Negative or unknown
// numbers simply match nothing.
std::string AdIDs::orderName(int order, int position) {
    for (const AdOrderData& d : AdOrders) {
        if (d.AdOrder == order && d.AdNumber == position) return d.AdOrderName;
    }
    // A record may itself be named "null", so this result alone does not prove the place is empty.
    return kNull;
}

// Clears the strings and the list in place, so the addresses registered above stay valid. Calling
// it twice is harmless.
void AdIDs::reset() {
    for (std::string* id : {&FB_InterId, &FB_2InterId, &FB_3InterId, &FB_VideoId, &FB_BannerId,
                            &Admob_InterId, &Admob_VideoId, &Admob_RewardedInterId, &Admob_BannerId,
                            &Netc_InterId, &Netc_VideoId, &Netc_BannerId})
        id->clear();
    checkFull_Exit = checkFull_Pause = checkFull_LevelMain = checkFull_SuccessFail = false;
    is_ParsingDone = fullinters_firstload = fullinters_iterate = false;
    AdOrders.clear();
}
