/*
 * Gathers the units among the ship's children at start and sends each through TryConnectTo on a
 * randomly drawn raft, which the roster swaps for another if it is full. A ship without rafts
 * throws even when there are no units.
 */
#include "game/Units/StartUnitsToShip.h"

#include "engine/core/Core.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Units/Unit.h"
#include "game/Units/UnitSystem.h"

namespace Kesto::Units {

void StartUnitsToShip::Start() {
    AddToShipUnits(GetComponentsInChildren<Unit>());
}

void StartUnitsToShip::AddToShipUnits(const std::vector<Unit*>& unitsArray) {
    auto* ship = GetComponent<Core::Ship>();
    if (ship == nullptr) {
        throw engine::Error("StartUnitsToShip needs a Ship on its object");
    }
    UnitSystem& unitSystem = ship->GetSystem<UnitSystem>();
    if (ship->Rafts.empty()) {
        throw engine::Error("Try to add unit to empty ship");
    }
    const int count = static_cast<int>(unitsArray.size());
    // Outside 1 to 4 nobody is joined or destroyed: with five units, all five stay as they were.
    if (count < 1 || count > MaxUnits) {
        return;
    }
    const int raftCount = static_cast<int>(ship->Rafts.size());
    for (Unit* unit : unitsArray) {
        Core::Raft* raft = ship->Rafts[static_cast<std::size_t>(engine().random().Range(0, raftCount))].get();
        if (raft != nullptr) {
            unit->TryConnectTo(unitSystem, *raft, true);
        }
        // Tests IsInit, not the result of TryConnectTo, which is true even when a disabled roster
        // ignored the unit in AddUnit.
        if (!unit->IsInit()) {
            engine::Destroy(unit->gameObject());
        }
    }
}

}  // namespace Kesto::Units
