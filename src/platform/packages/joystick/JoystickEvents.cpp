#include "platform/packages/joystick/JoystickEvents.h"

#include <algorithm>

namespace sb {

JoystickEvents& JoystickEvents::of(World& world) {
    if (auto* e = world.system<JoystickEvents>()) return *e;
    return world.addSystem<JoystickEvents>();
}

JoystickEvents::Id JoystickEvents::onMove(Handler handler) {
    return add(false, std::move(handler));
}

JoystickEvents::Id JoystickEvents::onMoveEnd(Handler handler) {
    return add(true, std::move(handler));
}

JoystickEvents::Id JoystickEvents::add(bool moveEnd, Handler handler) {
    if (!handler) return 0;
    Id id = next_++;
    entries_.push_back({id, moveEnd, std::move(handler)});
    return id;
}

void JoystickEvents::unsubscribe(Id id) {
    if (id == 0) return;
    if (raising_ > 0) {
        for (auto& e : entries_) {
            if (e.id != id) continue;
            // Keep the slot while the list is being walked; it is swept afterwards.
            e.id = 0;
            removed_ = true;
            return;
        }
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [id](const Entry& e) { return e.id == id; }),
                   entries_.end());
}

size_t JoystickEvents::handlerCount() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.id != 0; }));
}

void JoystickEvents::raiseMove(const JoystickEvent& event) {
    raise(false, event);
}
void JoystickEvents::raiseMoveEnd(const JoystickEvent& event) {
    raise(true, event);
}

void JoystickEvents::raise(bool moveEnd, const JoystickEvent& event) {
    // Handlers may subscribe or unsubscribe while being called: walk by index over the entries
    // present when the event started, skipping removed ones, and copy each handler before the
    // call since the vector may grow under it.
    ++raising_;
    size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (entries_[i].id == 0 || entries_[i].moveEnd != moveEnd) continue;
        Handler h = entries_[i].handler;
        h(event);
    }
    --raising_;
    if (raising_ == 0 && removed_) {
        removed_ = false;
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [](const Entry& e) { return e.id == 0; }),
                       entries_.end());
    }
}

}  // namespace sb
