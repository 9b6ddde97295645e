#pragma once

// The game camera's side of the player's ship: every raft that joins the island becomes a member
// of the scene's camera target group and fades in, and an enemy met in battle joins the group
// for the length of the battle, so that the view widens smoothly to show both islands.

#include "engine/core/Object.h"
#include "game/Battle/BattleSystem.h"
#include "game/Core/ShipSystem.h"

namespace engine {
class CameraTargetGroup;
}
namespace Kesto::Core {
class Ship;
}

namespace Kesto::World {

class CameraSystem : public Core::AbstractShipSystem,
                     public Core::IConnectNonInitRaftSystem,
                     public Core::IUpdateableSystem,
                     public Battle::IBattleStartReciver,
                     public Battle::IBattleEndReciver {
public:
    static constexpr float RaftRadius = 5.0f;   // a joined raft's sphere, world units
    static constexpr float EnemyRadius = 3.0f;  // an enemy island's sphere while it is fought
    static constexpr float FadeInRate = 2.0f;   // weight per second: a newcomer counts fully after 0.5 s

    // Finds the scene's target group.
    void Init(Core::SystemConsumer& ship) override;
    // A raft joined: it enters the group with weight 0 and radius 5.
    void ConnectRaftAction(Core::Raft& selfRaft, Core::Raft& otherRaft) override;
    // Each physics step: every member below weight 1 gains 2 x the step time.
    void SystemUpdateAction() override;
    // The enemy island enters the group with weight 0 and radius 3.
    void BattleStart(Battle::BattleSystem& self, Battle::BattleSystem& enemy) override;
    // The enemy island leaves the group, unless it is already gone.
    void BattleEnd(Battle::BattleSystem& self, Battle::BattleSystem* enemy) override;

    // The scene's target group; null in a scene without one.
    engine::CameraTargetGroup* GetGroup();

private:
    Core::Ship* _ship = nullptr;
    engine::Ref<engine::CameraTargetGroup> _group;
    bool _searched = false;  // looked for the group once the scene was complete
};

}  // namespace Kesto::World
