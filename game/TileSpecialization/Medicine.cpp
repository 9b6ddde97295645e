/*
 * Raises the ship's health modifier at each join by writing back the current value plus the boost,
 * so boosts add up: 1.0 becomes 1.1, then 1.2.
 */
#include "game/TileSpecialization/Medicine.h"

#include "game/Core/Ship.h"
#include "game/Upgrades/IUpgradable.h"

namespace Kesto::TileSpecialization {

void MedicineSpec::OnRaftConnect(Core::Raft& raft) {
    // Must run first, as _ship is dereferenced right after it.
    SpecBehaviour::OnRaftConnect(raft);
    auto& upgradable = _ship->GetSystem<Battle::IUpgradable>();
    upgradable.SetHealtyMod(upgradable.HealtyMod() + _raftHealthBoost);
}

void MedicineSpec::Fields(engine::Fields<MedicineSpec>& f) {
    f.Base<SpecBehaviour>();
    f.Field("_raftHealthBoost", &MedicineSpec::_raftHealthBoost);
}

}  // namespace Kesto::TileSpecialization
