#include "platform/packages/weapons/ContactDamage.h"

#include "platform/core/Reflection.h"

namespace sb {

void ContactDamage::onStart() {}
void ContactDamage::onContact(const Contact&) {}
void ContactDamage::detonate(SceneObject*) {}

SB_REFLECT(ContactDamage, DamageBase) {}

}  // namespace sb
