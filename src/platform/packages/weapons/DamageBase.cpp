#include "platform/packages/weapons/DamageBase.h"

namespace sb {

// Effect is registered once the prefab asset type is available to this module.
SB_REFLECT(DamageBase, Behaviour) {
    r.field("Owner", &DamageBase::Owner);
    r.field("Damage", &DamageBase::Damage);
    r.field("TargetTag", &DamageBase::TargetTag);
}

}  // namespace sb
