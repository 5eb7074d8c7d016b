#include "platform/anim/Animator.h"

#include "platform/core/Reflection.h"

namespace sb {

void Animator::setBool(const std::string&, bool) {}
void Animator::setFloat(const std::string&, float) {}
void Animator::setInt(const std::string&, int) {}
void Animator::setTrigger(const std::string&) {}
void Animator::resetTrigger(const std::string&) {}
bool Animator::getBool(const std::string&) const {
    return false;
}
float Animator::getFloat(const std::string&) const {
    return 0;
}
int Animator::getInt(const std::string&) const {
    return 0;
}
bool Animator::play(const std::string&) {
    return false;
}
void Animator::onStart() {}
void Animator::onAfterFrame() {}

SB_REFLECT(Animator, Behaviour) {}

}  // namespace sb
