// The save file reader: whatever the bytes, parsing never crashes, and whatever it accepts
// writes back to exactly the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/store/Store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto parsed = sb::Store::parse(bytes);
    if (parsed) {
        std::string again = sb::Store::serialise(*parsed);
        if (again != bytes) std::abort();  // the format has exactly one spelling of a store
        auto reparsed = sb::Store::parse(again);
        if (!reparsed || *reparsed != *parsed) std::abort();
    }
    return 0;
}
