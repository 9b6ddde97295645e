#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace Kesto::Units {

class Unit;

// On a ship template: puts the template's own units aboard when the ship starts.
class StartUnitsToShip : public engine::Behaviour {
public:
    // A template carries at most this many units; one with more is left as it is.
    static constexpr int MaxUnits = 4;

    void Start() override;
    // Each unit joins on a random raft of the ship; a unit that finds no room is destroyed.
    void AddToShipUnits(const std::vector<Unit*>& unitsArray);
};

}  // namespace Kesto::Units
