/*
 * Raises the ship's damage modifier at each join by writing back the current value plus the boost,
 * so two boosts of 0.1 take 1.0 to 1.2.
 */
#include "game/TileSpecialization/Weaponary.h"

#include "game/Core/Ship.h"
#include "game/Upgrades/IUpgradable.h"

namespace Kesto::TileSpecialization {

void WeaponarySpec::OnRaftConnect(Core::Raft& raft) {
    // Must run first, as _ship is dereferenced right after it.
    SpecBehaviour::OnRaftConnect(raft);
    auto& upgradable = _ship->GetSystem<Battle::IUpgradable>();
    upgradable.SetDamageMod(upgradable.DamageMod() + _raftDamageBoost);
}

void WeaponarySpec::Fields(engine::Fields<WeaponarySpec>& f) {
    f.Base<SpecBehaviour>();
    f.Field("_raftDamageBoost", &WeaponarySpec::_raftDamageBoost);
}

}  // namespace Kesto::TileSpecialization
