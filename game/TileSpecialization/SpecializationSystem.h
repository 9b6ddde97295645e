#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/Battle/BattleSystem.h"
#include "game/Core/ShipSystem.h"
#include "game/TileSpecialization/ISpecialization.h"
#include "game/Units/UnitSystem.h"

namespace Kesto::Core {
class Ship;
}

namespace Kesto::TileSpecialization {

// The ship's side of its buildings: when a loose raft joins, the buildings on it are listed for
// the ship's battles and units and told of the join; from then on the ship's battles and new units
// reach them in the order they were listed.
//
// Buildings on rafts the ship starts with are never listed: only joins bring buildings to life.
// Entries stay listed after their raft left; a building is told only of the ship it now stands on,
// and is listed once however often its raft comes back.
class SpecializationSystem : public Battle::IBattleStartReciver,
                             public Battle::IBattleEndReciver,
                             public Units::IUnitSystem,
                             public Core::IConnectNonInitRaftSystem {
public:
    static constexpr std::size_t InitialCapacity = 20;

    // The buildings told of battles and of joining units, in order of listing.
    std::vector<engine::Ref<IBattleSpecialization>> Battles;
    std::vector<engine::Ref<IUnitConnectSpecialization>> UnitConnects;

    SpecializationSystem() {
        Battles.reserve(InitialCapacity);
        UnitConnects.reserve(InitialCapacity);
    }

    // Nothing sets the flag: the ship never reads it.
    bool IsInit() const override { return _isInit; }
    void SetIsInit(bool value) override { _isInit = value; }
    void Init(Core::SystemConsumer& ship) override;

    // `connectedRaft` joined the ship at `selfRaft`: its buildings are listed (battles, then units)
    // and each is told of the join with `selfRaft`, in component order.
    void ConnectRaftAction(Core::Raft& selfRaft, Core::Raft& connectedRaft) override;
    void BattleStart(Battle::BattleSystem& self, Battle::BattleSystem& enemy) override;
    void BattleEnd(Battle::BattleSystem& self, Battle::BattleSystem* enemy) override;
    void UnitConnect(Units::Unit& unit, Core::Raft& raft) override;

    Core::Ship* ship() const { return _ship; }

private:
    bool _isInit = false;
    Core::Ship* _ship = nullptr;  // the owner, which outlives its systems
};

}  // namespace Kesto::TileSpecialization
