/*
 * Forwards key reads and writes to one replaceable store shared by the whole process.
 */
#include "platform/store/Prefs.h"

#include <utility>

namespace sb {
namespace {

std::shared_ptr<Store>& slot() {
    // Built on the first call, so it exists even for other files' static initialisers.
    static std::shared_ptr<Store> store = std::make_shared<Store>();
    return store;
}

}  // namespace

void Prefs::install(std::shared_ptr<Store> store) {
    slot() = store ? std::move(store) : std::make_shared<Store>();
}

// Don't keep the reference across install(), which may destroy the old store.
Store& Prefs::current() {
    return *slot();
}

int32_t Prefs::GetInt(std::string_view key) {
    return current().get(key);
}

void Prefs::SetInt(std::string_view key, int32_t value) {
    current().set(key, value);
}

bool Prefs::HasKey(std::string_view key) {
    return current().has(key);
}

}  // namespace sb
