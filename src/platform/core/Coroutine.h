#pragma once

// The coroutine library types under one name. Older libc++ releases (the one the web build's
// toolchain ships among them) have no <coroutine> yet, only the same types in
// <experimental/coroutine>; the compiler looks in either place for what a coroutine needs.
#if __has_include(<coroutine>)
#include <coroutine>
namespace sb::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace sb::coro
#else
#include <experimental/coroutine>
namespace sb::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace sb::coro
#endif
