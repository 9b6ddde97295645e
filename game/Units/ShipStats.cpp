/*
 * Counts a ship's rafts and units afresh on each call, through the pointer Init stores.
 */
#include "game/Units/ShipStats.h"

#include "engine/core/Error.h"
#include "game/Core/Ship.h"
#include "game/Units/UnitSystem.h"

namespace Kesto::Units {

void ShipStats::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    // Null when the consumer is no Ship: Init still succeeds, and GetShipStats throws later.
    _ship = dynamic_cast<Core::Ship*>(&ship);
}

void ShipStats::GetShipStats(int& size, int& unitCount, int& influence) const {
    if (_ship == nullptr) {
        throw engine::Error("ShipStats needs a Ship");
    }
    size = static_cast<int>(_ship->Rafts.size());
    unitCount = static_cast<int>(_ship->GetSystem<UnitSystem>().Units.size());
    // 12 rafts and 5 units give 17.
    influence = size + unitCount;
}

}  // namespace Kesto::Units
