#pragma once

#include "game/TileSpecialization/BuildingBehaviour.h"

namespace Kesto::TileSpecialization {

// Adds a tenth to the damage modifier of every ship it joins. The boost is not taken back when the ship is
// defeated: it stays on that ship, and a second ship that collects the raft is boosted as well.
class WeaponarySpec : public SpecBehaviour {
public:
    void OnRaftConnect(Core::Raft& raft) override;
    std::string_view Kind() const override { return "weaponary"; }

    static void Fields(engine::Fields<WeaponarySpec>& f);

private:
    float _raftDamageBoost = 0.1f;  // added to DamageMod at each join
};

}  // namespace Kesto::TileSpecialization
