#pragma once

// What the player hears and feels of their island, and the alarm of an enemy coming into sight.
//
//     event                          haptic         sound
//     a raft joined                  RigidImpact    Shot(0)
//     a soldier came aboard          RigidImpact    Shot(1)
//     a soldier found no room        LightImpact    Shot(2)
//     a battle started               SoftImpact     1.3 s later: the battle loop on, then Shot(2)
//     the last battle ended          -              the one-shots stop, the battle loop off
//     each physics step              -              the moving loop on while steered, else off
//     an enemy appeared (its own)    Warning        Shot(0) of the enemy's Sounder

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/Battle/BattleSystem.h"
#include "game/Core/ShipSystem.h"
#include "game/Units/UnitSystem.h"

namespace Kesto::Core {
class MovementSystem;
class Ship;
}  // namespace Kesto::Core
namespace Kesto::Utility {
class MoveSounder;
class Sounder;
}  // namespace Kesto::Utility

namespace Kesto::World {

// The player's ship's feedback. It must come before the unit system in the template: the roster
// looks up its connect handler once, when it is initialised.
class PlayerActionSoundVibration : public Core::AbstractShipSystem,
                                   public Core::IUpdateableSystem,
                                   public Battle::IBattleStartReciver,
                                   public Battle::IBattleEndReciver,
                                   public Units::IUnitConnectHandler,
                                   public Core::IConnectNonInitRaftSystem {
public:
    // Squared length of the steering direction above which the island counts as under way.
    static constexpr float MoveThreshold = 0.01f;

    // Keeps the ship, its Sounder and MoveSounder (either may be missing: that sound is left out)
    // and its MovementSystem, which must already be there.
    void Init(Core::SystemConsumer& ship) override;
    void SystemUpdateAction() override;
    void BattleStart(Battle::BattleSystem& self, Battle::BattleSystem& enemy) override;
    void BattleEnd(Battle::BattleSystem& self, Battle::BattleSystem* enemy) override;
    void OnConnect() override;
    void OnNotConnect() override;
    void ConnectRaftAction(Core::Raft& selfRaft, Core::Raft& otherRaft) override;

private:
    // One per battle start, never cancelled; it ends with the ship.
    engine::Routine BattleSoundAfterOrders();
    void Shot(int i);

    Core::Ship* _ship = nullptr;  // the owner, which outlives its systems
    engine::Ref<Utility::Sounder> _sounder;
    Core::MovementSystem* _moveSystem = nullptr;  // owned by the same ship
    engine::Ref<Utility::MoveSounder> _sounderMove;
};

// Sounds the alarm when the enemy ship it sits on appears.
class AppearanceEnemySystem : public engine::Behaviour {
public:
    void Start() override;

private:
    engine::Ref<Utility::Sounder> _sounder;
};

}  // namespace Kesto::World
