#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/Core/ShipSystem.h"

namespace Kesto::Core {
class MovementSystem;
class Ship;
}  // namespace Kesto::Core

namespace Kesto::Utility {

// Takes a dead ship's hull under water with explosions going off over its rafts, and brings it
// back up when the player is revived.
class SinkSystem : public Core::IDisableSystem {
public:
    // The depth at which a sinking ship stops and freezes, world units.
    static constexpr float SunkHeight = -2.7f;
    static constexpr float SinkSpeed = 1.0f;  // units per second
    static constexpr float RiseSpeed = 3.0f;  // units per second
    // Seconds between explosions: drawn afresh each frame from this range.
    static constexpr float MinExplosionGap = 0.5f;
    static constexpr float MaxExplosionGap = 1.5f;

    engine::PrefabRef Explosion;  // "Effects/Explosion", loaded at Init

    // True while the ship floats, false once it has sunk completely.
    bool IsInit() const override { return _isInit; }
    void SetIsInit(bool value) override { _isInit = value; }
    // Needs the ship's MovementSystem.
    void Init(Core::SystemConsumer& ship) override;
    // Frees the hull's position (rotation stays frozen) and starts sinking.
    void DisableShip() override;
    // Starts rising; the ship is enabled again once it is back at the surface.
    void UndrowShip();

    // Going down or lying on the bottom (not while rising or afloat).
    bool sinking() const { return _state == State::Sinking || _state == State::Sunk; }
    bool rising() const { return _state == State::Rising; }

private:
    enum class State { Floating, Sinking, Sunk, Rising };

    engine::Routine Sinking();
    engine::Routine Rising();
    void Explode();

    bool _isInit = false;
    engine::Ref<Core::Ship> _ship;
    Core::MovementSystem* _movement = nullptr;  // owned by the same ship
    float _time = 0.0f;                         // seconds since the last explosion
    State _state = State::Floating;
    engine::RoutineHandle _routine;  // the sinking or rising routine running now
};

}  // namespace Kesto::Utility
