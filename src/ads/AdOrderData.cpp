/*
 * Converts an ad order record to and from automation values and reads it from JSON. Both readers
 * return an empty string on success and a message on failure, and write the target only after
 * every part has passed.
 */
#include "ads/AdOrderData.h"

#include <cmath>
#include <limits>

namespace sb {

namespace {
// Accepts only finite whole numbers within int: 3.0 gives 3, while 3.5 and 3000000000 are refused.
// The range is tested before the cast, because casting an out-of-range double to int is undefined.
bool toInt(const Value& v, int& out) {
    double d;
    if (!v.toNumber(d) || !std::isfinite(d) || d != std::floor(d) ||
        d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(d);
    return true;
}
}  // namespace

Value Codec<AdOrderData>::get(const AdOrderData& d) {
    return Value(Value::List{Value(static_cast<int64_t>(d.AdOrder)), Value(d.AdOrderName),
                             Value(static_cast<int64_t>(d.AdNumber))});
}

std::string Codec<AdOrderData>::load(AdOrderData& d, const nlohmann::json& j, const LoadContext&) {
    if (!j.is_object()) return "expected " + expected() + ", got " + jsonTypeName(j);
    auto order = j.find("AdOrder");
    auto name = j.find("AdOrderName");
    auto number = j.find("AdNumber");
    if (order == j.end() || !order->is_number_integer() || name == j.end() || !name->is_string() ||
        number == j.end() || !number->is_number_integer())
        return "expected " + expected();
    // Read as 64 bits first, so that 3000000000 is reported as out of range instead of being
    // narrowed.
    const int64_t o = order->get<int64_t>(), n = number->get<int64_t>();
    if (o < std::numeric_limits<int>::min() || o > std::numeric_limits<int>::max() ||
        n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return "number out of range";
    d = AdOrderData{static_cast<int>(o), name->get<std::string>(), static_cast<int>(n)};
    return {};
}

std::string Codec<AdOrderData>::assign(AdOrderData& d, const Value& v) {
    const Value::List* list = v.as<Value::List>();
    // Filled separately, so a list with a bad third element leaves d untouched.
    AdOrderData out;
    if (!list || list->size() != 3 || !toInt((*list)[0], out.AdOrder) ||
        !(*list)[1].as<std::string>() || !toInt((*list)[2], out.AdNumber))
        return "expected [AdOrder, AdOrderName, AdNumber]";
    out.AdOrderName = *(*list)[1].as<std::string>();
    d = std::move(out);
    return {};
}

}  // namespace sb
