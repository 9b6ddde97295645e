#pragma once

#include "engine/core/Component.h"

namespace Kesto::Core {

class MovementSystem;

// Steers the player's ship with the on-screen joystick: the stick's two axes become the ship's
// wished direction on the sea plane, every frame.
class JoystickToShip : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;

private:
    MovementSystem* _movement = nullptr;
};

// Steers a ship with the keyboard axes, for test set-ups.
class SimpleMove : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;

private:
    MovementSystem* _movement = nullptr;
};

}  // namespace Kesto::Core
