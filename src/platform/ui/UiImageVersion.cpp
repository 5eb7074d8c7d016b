/*
 * Hands out process-wide picture version numbers from one atomic counter, beginning at 1.
 */
#include "platform/ui/UiImageVersion.h"

#include <atomic>

namespace sb {

uint32_t newUiImageVersion() {
    static std::atomic<uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace sb
