#pragma once

#include "platform/math/Math.h"

namespace sb {

enum class TouchPhase : int {
    Began = 0,       // went down this frame
    Moved = 1,       // down, and moved since the last frame
    Stationary = 2,  // down, and did not move since the last frame
    Ended = 3,       // lifted this frame; gone from the next frame on
    Canceled = 4,    // taken away by the system this frame (or: no such touch)
};

// One finger on the screen as the frame's snapshot sees it. Positions are window pixels with
// the origin at the top-left corner; deltaPosition is the movement since the last frame.
struct Touch {
    int fingerId = -1;
    Vec2 position{0};
    Vec2 deltaPosition{0};
    TouchPhase phase = TouchPhase::Canceled;
};

}  // namespace sb
