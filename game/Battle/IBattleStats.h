#pragma once

#include "game/Core/ShipSystem.h"

namespace Kesto::Battle {

// A ship's fighting strength: scaled health and damage. The battle systems read it to tell whether
// a ship still fights; the commanders drain health through it.
class IBattleStats : public virtual Core::IShipSystem {
public:
    virtual float Healty() const = 0;
    virtual void SetHealty(float value) = 0;
    virtual float Damage() const = 0;
    virtual void SetDamage(float value) = 0;
    // Health left and at least one unit aboard.
    virtual bool IsAlive() const = 0;
};

}  // namespace Kesto::Battle
