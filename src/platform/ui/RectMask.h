#pragma once

#include "platform/core/Component.h"

namespace sb {

// Keeps everything below its object inside the object's rectangle: pictures and labels of
// its children (and of theirs) are cut off at the rectangle's edges on screen, however they
// are turned or scaled, and a press outside the rectangle does not reach them. Masks inside
// masks show only where all of them overlap. The rectangle may itself be turned; what shows
// is then the turned rectangle. Switching the component off lets the children spill out again.
class RectMask : public Behaviour {};

}  // namespace sb
