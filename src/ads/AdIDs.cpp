#include "ads/AdIDs.h"

#include "platform/core/Reflection.h"

SB_REFLECT(AdIDs, AdIDs) {
    r.staticField("FB_InterId", &AdIDs::FB_InterId);
    r.staticField("FB_2InterId", &AdIDs::FB_2InterId);
    r.staticField("FB_3InterId", &AdIDs::FB_3InterId);
    r.staticField("FB_VideoId", &AdIDs::FB_VideoId);
    r.staticField("FB_BannerId", &AdIDs::FB_BannerId);
    r.staticField("Admob_InterId", &AdIDs::Admob_InterId);
    r.staticField("Admob_VideoId", &AdIDs::Admob_VideoId);
    r.staticField("Admob_RewardedInterId", &AdIDs::Admob_RewardedInterId);
    r.staticField("Admob_BannerId", &AdIDs::Admob_BannerId);
    r.staticField("Netc_InterId", &AdIDs::Netc_InterId);
    r.staticField("Netc_VideoId", &AdIDs::Netc_VideoId);
    r.staticField("Netc_BannerId", &AdIDs::Netc_BannerId);
    r.staticField("checkFull_Exit", &AdIDs::checkFull_Exit);
    r.staticField("checkFull_Pause", &AdIDs::checkFull_Pause);
    r.staticField("checkFull_LevelMain", &AdIDs::checkFull_LevelMain);
    r.staticField("checkFull_SuccessFail", &AdIDs::checkFull_SuccessFail);
    r.staticField("is_ParsingDone", &AdIDs::is_ParsingDone);
    r.staticField("fullinters_firstload", &AdIDs::fullinters_firstload);
    r.staticField("fullinters_iterate", &AdIDs::fullinters_iterate);
    r.staticField("AdOrders", &AdIDs::AdOrders);
}

std::string AdIDs::orderName(int order, int position) {
    for (const AdOrderData& d : AdOrders) {
        if (d.AdOrder == order && d.AdNumber == position) return d.AdOrderName;
    }
    return kNull;
}

void AdIDs::reset() {
    for (std::string* id : {&FB_InterId, &FB_2InterId, &FB_3InterId, &FB_VideoId, &FB_BannerId,
                            &Admob_InterId, &Admob_VideoId, &Admob_RewardedInterId, &Admob_BannerId,
                            &Netc_InterId, &Netc_VideoId, &Netc_BannerId})
        id->clear();
    checkFull_Exit = checkFull_Pause = checkFull_LevelMain = checkFull_SuccessFail = false;
    is_ParsingDone = fullinters_firstload = fullinters_iterate = false;
    AdOrders.clear();
}
