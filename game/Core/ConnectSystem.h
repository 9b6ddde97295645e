#pragma once

#include "engine/core/Routine.h"
#include "game/Core/ShipSystem.h"

namespace engine {
class Transform;
}

namespace Kesto::Core {

class Ship;

// Joins a loose raft to the ship: snaps it into the cell next to the touched tile, closes the
// sides that now face each other, pops it, and tells every join listener.
class ConnectSystem : public AbstractShipSystem {
public:
    static constexpr float NeighbourThreshold = 4.5f;  // squared distance; diagonal tiles (8) fail
    static constexpr float JoinOffsetFactor = 2.0f;    // new centre = touched centre + 2 x side offset
    static constexpr float PopScale = 1.2f;
    static constexpr float ShrinkRate = 3.0f;  // scale units per second

    void Init(SystemConsumer& ship) override;
    void RaftConnect(Raft& selfRaft, Raft& otherRaft);

private:
    void CheckRaft(Raft& otherRaft);
    static engine::Routine Pop(engine::Transform* tile);

    Ship* _ship = nullptr;
};

}  // namespace Kesto::Core
