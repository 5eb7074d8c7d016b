#pragma once

namespace sb {

// Something that takes hit points off when a projectile of the weapon package hits it. The
// game's damage components implement it; the package only ever talks to this interface.
class DamageReceiver {
  public:
    virtual ~DamageReceiver() = default;
    virtual void ApplyDamage(int damage) = 0;
};

}  // namespace sb
