#include "platform/packages/weapons/DamageBase.h"

#include "platform/content/Prefab.h"

namespace sb {

SB_REFLECT(DamageBase, Behaviour) {
    r.field("Effect", &DamageBase::Effect);
    r.field("Owner", &DamageBase::Owner);
    r.field("Damage", &DamageBase::Damage);
    r.field("TargetTag", &DamageBase::TargetTag);
}

}  // namespace sb
