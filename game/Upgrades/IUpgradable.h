#pragma once

#include "game/Units/UnitSystem.h"

namespace Kesto::Battle {

// Everything that strengthens a ship (end-of-stage deals, the generator, medicine and weaponry
// buildings, the console) goes through this: the scaled values and the modifiers that scale them.
// It hears every joining unit because the raw values are the sums of the units' scores.
class IUpgradable : public virtual Units::IUnitSystem {
public:
    virtual float Healty() const = 0;
    virtual void SetHealty(float value) = 0;
    virtual float Damage() const = 0;
    virtual void SetDamage(float value) = 0;
    virtual float HealtyMod() const = 0;
    virtual void SetHealtyMod(float value) = 0;
    virtual float DamageMod() const = 0;
    virtual void SetDamageMod(float value) = 0;
};

}  // namespace Kesto::Battle
