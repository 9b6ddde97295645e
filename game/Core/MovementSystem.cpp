/*
 * Each physics step turns Direction into the body's velocity, unless the ship is disabled, all
 * ships are locked or the body is gone.
 */
#include "game/Core/MovementSystem.h"

#include <cmath>

#include "engine/physics/Physics.h"
#include "game/Core/SystemConsumer.h"

namespace Kesto::Core {

void MovementSystem::Init(SystemConsumer& ship) {
    Speed = DefaultSpeed;
    _body = ship.GetComponent<engine::Rigidbody>();
    _systemConsumer = &ship;
    Enable = true;
}

void MovementSystem::SystemUpdateAction() {
    if (!Enable || GlobalLock || !_body) {
        return;
    }
    const engine::Vector3 position = _body->position();
    // The sea is a square, tested per axis.
    if (std::abs(position.x) > AreaSize || std::abs(position.z) > AreaSize) {
        // Overwrites the wished direction. With AreaSize 50 and a ship at x = 60, Direction
        // becomes -60 along x, is clamped to -1 and gives full speed back.
        Direction = -position;
    }
    _body->SetVelocity(engine::math::ClampMagnitude(Direction, 1.0f) * Speed);
}

void MovementSystem::SetVelocity(engine::Vector3 velocity) {
    if (_body) {
        _body->SetVelocity(velocity);
    }
}

engine::Vector3 MovementSystem::WorldPosition() const {
    return _body ? _body->position() : engine::Vector3(0.0f);
}

}  // namespace Kesto::Core
