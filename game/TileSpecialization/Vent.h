#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/Battle/SystemRef.h"
#include "game/Core/Facing.h"
#include "game/TileSpecialization/BuildingBehaviour.h"

namespace engine {
class Transform;
}
namespace Kesto::Core {
class MovementSystem;
}

namespace Kesto::TileSpecialization {

// A fan: adds `_speedIncreaceFactor` to its ship's speed while it serves it (every fan adds 1 to
// the base speed of 5) and, each physics step, points its rotor along the way the ship is going.
// Muting it through SetFunctionalMuted takes the bonus away and unmuting gives it back; muting by
// the game state or a battle leaves the speed alone. The ship's defeat takes the bonus back.
//
//     {"type": "VentSpec", "_rotator": "Rotor"}
class VentSpec : public SpecBehaviour {
public:
    // Below this squared length the ship is taken to stand still and the rotor keeps its aim.
    static constexpr float MovingSqrLength = 0.01f;

    void FixedUpdate() override;

    void OnRaftConnect(Core::Raft& raft) override;
    void OnRaftDisconnect() override;
    std::string_view Kind() const override { return "fan"; }

    // The ship's speed loses the bonus when `disableBonus`, else gains it; nothing without a ship.
    void ChangeRaftSpeed(bool disableBonus);

    static void Fields(engine::Fields<VentSpec>& f);

private:
    engine::Ref<engine::Transform> _rotator;
    float _speedIncreaceFactor = 1.0f;  // units per second added to the ship's speed
    Battle::SystemRef<Core::MovementSystem> _movement;
    engine::EventToken _muteToken;
    Core::Facing _facing;  // the rotor along the ship's way
};

}  // namespace Kesto::TileSpecialization
