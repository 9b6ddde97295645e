/*
 * Adds a speed bonus to the ship on joining, takes it off on leaving, and follows mute changes in
 * between. All of these go through one method that adds or subtracts the same amount. Each physics
 * step also turns the rotor towards the ship's direction.
 */
#include "game/TileSpecialization/Vent.h"

#include "engine/core/Transform.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Ship.h"

namespace Kesto::TileSpecialization {

void VentSpec::OnRaftConnect(Core::Raft& raft) {
    SpecBehaviour::OnRaftConnect(raft);
    _movement = {&_ship->GetSystem<Core::MovementSystem>(), _ship.get()};
    // Heard once, however many ships the fan serves in turn.
    if (!_muteToken) {
        _muteToken = OnFunctionalMutedStateChange.Add([this](bool muted) { ChangeRaftSpeed(muted); });
    }
    ChangeRaftSpeed(false);
}

void VentSpec::OnRaftDisconnect() {
    SpecBehaviour::OnRaftDisconnect();
    // The bonus must come off before the movement reference is cleared, or the ship would keep it.
    ChangeRaftSpeed(true);
    _movement = nullptr;
}

void VentSpec::ChangeRaftSpeed(bool disableBonus) {
    if (Core::MovementSystem* movement = _movement.get()) {
        // A relative change lets several fans share one value: a speed of 5 with two fans is 7,
        // and 6 after one leaves.
        movement->Speed += disableBonus ? -_speedIncreaceFactor : _speedIncreaceFactor;
    }
}

void VentSpec::FixedUpdate() {
    if (_functionalMuted) {
        return;
    }
    const Core::MovementSystem* movement = _movement.get();
    if (movement == nullptr || !_rotator) {
        return;
    }
    if (engine::math::SqrMagnitude(movement->Direction) > MovingSqrLength) {
        _facing.Turn(*_rotator, movement->Direction, [](const engine::Vector3& way) {
            return engine::math::LookRotation(way, engine::math::Up);
        });
    }
}

void VentSpec::Fields(engine::Fields<VentSpec>& f) {
    f.Base<SpecBehaviour>();
    f.Field("_rotator", &VentSpec::_rotator);
    f.Field("_speedIncreaceFactor", &VentSpec::_speedIncreaceFactor);
}

}  // namespace Kesto::TileSpecialization
