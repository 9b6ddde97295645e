/*
 * Adds the roster in Awake, so that it is in place when StartUnitsToShip looks it up in Start.
 */
#include "game/Units/UnitSystemToShip.h"

#include "engine/core/Error.h"
#include "game/Core/Ship.h"
#include "game/Units/UnitSystem.h"

namespace Kesto::Units {

void UnitSystemToShip::Awake() {
    auto* ship = GetComponent<Core::Ship>();
    if (ship == nullptr) {
        throw engine::Error("UnitSystemToShip needs a Ship on its object");
    }
    ship->AddSystem<UnitSystem>();
}

}  // namespace Kesto::Units
