#pragma once

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/Core/ShipSystem.h"

namespace engine {
class Rigidbody;
}

namespace Kesto::Core {

// Turns a wished direction into the velocity of the ship's body each physics step, and turns the
// ship back towards the centre once it has left the square sea. Ships move by velocity only and
// never turn to face where they go.
class MovementSystem : public AbstractShipSystem, public IUpdateableSystem {
public:
    static constexpr float DefaultSpeed = 5.0f;  // units per second at full deflection

    // Half the side of the square sea, centred on the origin; set by each stage.
    static inline float AreaSize = 0.0f;
    // While true no ship's movement changes any velocity.
    static inline bool GlobalLock = true;

    engine::Vector3 Direction{0.0f};
    float Speed = 0.0f;
    bool Enable = false;

    void Init(SystemConsumer& ship) override;
    void SystemUpdateAction() override;
    // Sets the body's velocity directly, past Direction, Speed, Enable and the lock (the bounce
    // of two ships meeting).
    void SetVelocity(engine::Vector3 velocity);
    engine::Vector3 WorldPosition() const;

private:
    engine::Ref<engine::Rigidbody> _body;
};

}  // namespace Kesto::Core
