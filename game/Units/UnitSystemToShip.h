#pragma once

#include "engine/core/Component.h"

namespace Kesto::Units {

// On a ship template: makes sure the ship has a unit roster (one, however many ask).
class UnitSystemToShip : public engine::Behaviour {
public:
    void Awake() override;
};

}  // namespace Kesto::Units
