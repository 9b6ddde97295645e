#pragma once

#include "game/TileSpecialization/BuildingBehaviour.h"

namespace Kesto::TileSpecialization {

// Adds a tenth to the health modifier of every ship it joins. The boost is not taken back when the ship is
// defeated: it stays on that ship, and a second ship that collects the raft is boosted as well.
class MedicineSpec : public SpecBehaviour {
public:
    void OnRaftConnect(Core::Raft& raft) override;
    std::string_view Kind() const override { return "medicine"; }

    static void Fields(engine::Fields<MedicineSpec>& f);

private:
    float _raftHealthBoost = 0.1f;  // added to HealtyMod at each join
};

}  // namespace Kesto::TileSpecialization
