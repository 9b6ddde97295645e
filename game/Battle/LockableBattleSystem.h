#pragma once

#include <cstdint>

#include "game/Battle/BattleSystem.h"

namespace Kesto::Core {
class Ship;
}

namespace Kesto::Battle {

// The player's aggressor: a raft of this ship touching a raft of another live ship opens a battle
// (both ships stop and bounce apart), and each physics step one of its battles is checked, in
// rotation, and closed once a side is dead. Battles are never broken off by distance.
class LockableBattleSystem : public Core::AbstractShipSystem,
                             public Core::IUpdateableSystem,
                             public Core::IConnectInitRaftSystem,
                             public Core::IDisableSystem,
                             public Core::IEnableSystem,
                             public IAgressorLogic {
public:
    // The speed at which two ships that met bounce apart, units per second.
    static constexpr float BounceSpeed = 3.0f;

    BattleSystem* SelfBattleSystem = nullptr;
    // The battles this aggressor opened, kept apart from the battle system's list: an entry stays
    // here until the check finds a side dead, even after the ship was disabled and enabled again.
    BattleSystemList BattleList;

    // Needs the ship's BattleSystem already added.
    void Init(Core::SystemConsumer& ship) override;
    void SystemUpdateAction() override;
    void ConnectRaftAction(Core::Raft& selfRaft, Core::Raft& otherRaft) override;
    // Ends every battle still listed; the list itself is kept.
    void DisableShip() override;
    void EnableShip() override { _isEnable = true; }

private:
    void CheckOldBattles();

    Core::Ship* _ship = nullptr;
    std::int32_t _checkID = 0;
    bool _isEnable = false;
};

}  // namespace Kesto::Battle
