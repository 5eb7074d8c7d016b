#include "platform/ui/RectMask.h"

#include "platform/core/Reflection.h"

namespace sb {

// Nothing to set: the object's own rectangle is the mask.
SB_REFLECT(RectMask, Behaviour) {}

}  // namespace sb
