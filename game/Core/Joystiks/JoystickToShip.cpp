/*
 * Two components write the ship's wished direction every frame, one from the on-screen stick and
 * one from the keyboard axes. Both look up the movement system once in Start and keep the pointer.
 * They set the same field, so on one ship the last to update wins.
 */
#include "game/Core/Joystiks/JoystickToShip.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/SystemConsumer.h"

namespace Kesto::Core {

namespace {
MovementSystem& FindMovement(const engine::Component& self) {
    auto* consumer = self.GetComponent<SystemConsumer>();
    if (consumer == nullptr) {
        throw engine::Error("No such system in ship");
    }
    return consumer->GetSystem<MovementSystem>();
}
}  // namespace

void JoystickToShip::Start() {
    _movement = &FindMovement(*this);
}

void JoystickToShip::Update() {
    if (_movement == nullptr) {
        return;
    }
    const engine::Vector2 stick = engine().input().joystick();
    _movement->Direction = {stick.x, 0.0f, stick.y};
}

void SimpleMove::Start() {
    _movement = &FindMovement(*this);
}

void SimpleMove::Update() {
    if (_movement == nullptr) {
        return;
    }
    const engine::Input& input = engine().input();
    // Both axes at 1 give a length of about 1.41; the movement system clamps it, so diagonals are
    // no faster.
    _movement->Direction =
        engine::math::Right * input.GetAxis("Horizontal") + engine::math::Forward * input.GetAxis("Vertical");
}

}  // namespace Kesto::Core
