#pragma once

#include <string_view>

namespace sb {

// Programmer errors get a defined outcome (the caller returns a safe value) and, in debug
// builds, a line in the log naming what went wrong. They never abort the game.
void reportAssert(std::string_view what, std::string_view where);

}  // namespace sb

#ifndef NDEBUG
#define SB_ASSERT(cond, what) ((cond) ? (void)0 : ::sb::reportAssert((what), __func__))
#else
#define SB_ASSERT(cond, what) ((void)0)
#endif
