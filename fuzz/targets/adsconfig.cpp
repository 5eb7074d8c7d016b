// The ad configuration reader: whatever the bytes, reading never crashes; a rejected document
// leaves nothing configured, and an accepted one answers every lookup.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ads/AdIDs.h"
#include "ads/ReaderXMLController.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (sb::setLogEcho(false), true);
    (void)quiet;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool ok = ReaderXMLController::ReadDocument(bytes);
    if (ok != AdIDs::is_ParsingDone) std::abort();
    if (!ok) {
        if (!AdIDs::AdOrders.empty() || AdIDs::houseAdEnabled() || AdIDs::checkFull_Pause ||
            AdIDs::orderName(0, 0) != AdIDs::kNull)
            std::abort();
        return 0;
    }
    if (size > ReaderXMLController::kMaxDocumentBytes) std::abort();
    for (const AdOrderData& d : AdIDs::AdOrders) {
        // Every record is found by its own order and number: it, or an earlier one of the same
        // place (the first wins). A record may itself be named "null".
        const std::string found = AdIDs::orderName(d.AdOrder, d.AdNumber);
        for (const AdOrderData& e : AdIDs::AdOrders) {
            if (e.AdOrder == d.AdOrder && e.AdNumber == d.AdNumber) {
                if (found != e.AdOrderName) std::abort();
                break;
            }
        }
    }
    return 0;
}
