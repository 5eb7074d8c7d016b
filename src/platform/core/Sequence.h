#pragma once

#include <exception>
#include <utility>

#include "platform/core/Coroutine.h"

namespace sb {

class Component;
class World;

// A timed sequence: a coroutine that runs in steps separated by waits. It is started with
// Component::startSequence, runs at once up to its first wait, and is resumed by the World
// in the sequence pass of the frame in which its wait is over.
//
//   Sequence Foo::bar() {
//       co_await nextFrame();
//       co_await seconds(1.0f);      // scaled time
//       co_await realSeconds(0.5f);  // real time, runs while paused
//   }
class Sequence {
  public:
    struct promise_type {
        World* world = nullptr;
        int record = -1;  // index in the World's table of running sequences

        Sequence get_return_object() {
            return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

enum class WaitKind { NextFrame, Scaled, Real };

struct Wait {
    WaitKind kind;
    float seconds;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

inline Wait nextFrame() {
    return {WaitKind::NextFrame, 0};
}
inline Wait seconds(float s) {
    return {WaitKind::Scaled, s};
}
inline Wait realSeconds(float s) {
    return {WaitKind::Real, s};
}

}  // namespace sb
