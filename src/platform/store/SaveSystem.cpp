/*
 * Lets the current Prefs store write its due changes at the world's change points, then calls the
 * watcher if the store or its state differs from what was last reported.
 */
#include "platform/store/SaveSystem.h"

#include "platform/store/Prefs.h"

namespace sb {

SaveSystem& SaveSystem::of(World& world) {
    if (auto* s = world.system<SaveSystem>()) return *s;
    return world.addSystem<SaveSystem>();
}

void SaveSystem::onChangesDone(World& world) {
    Prefs::current().flushIfDue(world.time().realTime);
    report();
}

void SaveSystem::watch(std::function<void(const std::string&)> watcher) {
    watcher_ = std::move(watcher);
    // Forgetting the store makes the comparison in report() fail, so a new watcher hears the
    // current state at once.
    store_ = nullptr;
    report();
}

void SaveSystem::report() {
    if (!watcher_) return;
    const Store& store = Prefs::current();
    const int saving = static_cast<int>(store.saving());
    if (&store == store_ && saving == saving_ && store.failure() == failure_) return;
    store_ = &store;
    saving_ = saving;
    failure_ = store.failure();
    watcher_(store.problem());
}

}  // namespace sb
