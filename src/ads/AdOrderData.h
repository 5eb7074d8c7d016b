#pragma once

#include <string>

#include "platform/core/Reflection.h"

// One entry of the ad configuration's network lists: at position `AdNumber` of order
// `AdOrder` stands `AdOrderName` (a network key, or for orders 4 and 5 a value).
struct AdOrderData {
    int AdOrder = 0;
    std::string AdOrderName;
    int AdNumber = 0;

    bool operator==(const AdOrderData&) const = default;
};

namespace sb {

// Automation reads a record as [AdOrder, AdOrderName, AdNumber]; a file writes it as
// {"AdOrder": 0, "AdOrderName": "admob", "AdNumber": 0}.
template <>
struct Codec<AdOrderData> {
    static constexpr bool isReference = false;
    static std::string expected() { return "an object with AdOrder, AdOrderName and AdNumber"; }
    static Value get(const AdOrderData& d);
    static std::string load(AdOrderData& d, const nlohmann::json& j, const LoadContext&);
    static std::string assign(AdOrderData& d, const Value& v);
    static void copy(const AdOrderData& a, AdOrderData& b, const CloneMap&) { b = a; }
};

}  // namespace sb
