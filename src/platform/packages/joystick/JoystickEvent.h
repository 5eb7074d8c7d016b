#pragma once

#include <string>

namespace sb {

// What a stick reports: its name and its two axes, each in [-1, 1] (x right, y up).
struct JoystickEvent {
    std::string name;
    float x = 0;
    float y = 0;
};

}  // namespace sb
