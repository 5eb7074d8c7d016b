#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/store/Store.h"

namespace sb {

// The store the running game uses, reachable from anywhere like a process-wide service.
// Until install() is called it is a memory-only Store, so code and tests that never set up
// a save directory still read and write keys (nothing reaches the disk).
struct Prefs {
    // Makes `store` the current one; a null store installs a fresh memory-only store.
    static void install(std::shared_ptr<Store> store);
    static Store& current();

    static int32_t GetInt(std::string_view key);
    // A failed write is logged by the store; the value holds in memory for this run.
    static void SetInt(std::string_view key, int32_t value);
    static bool HasKey(std::string_view key);
};

}  // namespace sb
