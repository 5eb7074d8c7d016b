#include "platform/anim/Animation.h"

#include "platform/core/Reflection.h"

namespace sb {

bool Animation::play(const std::string&) {
    return false;
}
void Animation::stop() {}
void Animation::onStart() {}
void Animation::onFrame() {}

SB_REFLECT(Animation, Behaviour) {}

}  // namespace sb
