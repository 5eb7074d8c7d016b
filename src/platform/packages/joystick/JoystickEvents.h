#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/World.h"
#include "platform/packages/joystick/JoystickEvent.h"

namespace sb {

// The move and move-end events of every virtual stick of a world. Handlers subscribe with
// onMove/onMoveEnd and get an id to unsubscribe with; a handler removed while an event is
// being raised gets no further calls, one added then gets its first call with the next event.
class JoystickEvents : public WorldSystem {
  public:
    using Handler = std::function<void(const JoystickEvent&)>;
    using Id = uint64_t;  // 0 is never a valid id

    // The world's instance, added on first use.
    static JoystickEvents& of(World& world);

    Id onMove(Handler handler);
    Id onMoveEnd(Handler handler);
    // Removes a handler of either event; unknown or 0 ids are ignored.
    void unsubscribe(Id id);
    size_t handlerCount() const;

    void raiseMove(const JoystickEvent& event);
    void raiseMoveEnd(const JoystickEvent& event);

  private:
    struct Entry {
        Id id;
        bool moveEnd;
        Handler handler;
    };
    Id add(bool moveEnd, Handler handler);
    void raise(bool moveEnd, const JoystickEvent& event);

    std::vector<Entry> entries_;
    Id next_ = 1;
    int raising_ = 0;
    bool removed_ = false;
};

}  // namespace sb
