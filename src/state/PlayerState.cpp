/*
 * Keeps one process-wide player pointer beside a weak token of its owner, which get() tests before
 * handing the pointer out.
 */
#include "state/PlayerState.h"

#include "platform/core/Object.h"

PlayerState::Published& PlayerState::published() {
    static Published p;
    return p;
}

const PlayerState* PlayerState::get() {
    const Published& p = published();
    return p.alive.expired() ? nullptr : p.state;
}

void PlayerState::publish(const PlayerState* state, const sb::Object& owner) {
    published() = {state, owner.aliveToken()};
}

void PlayerState::withdraw(const PlayerState* state) {
    // A late withdrawal must not erase a newer player's entry.
    if (published().state == state) published() = {};
}
