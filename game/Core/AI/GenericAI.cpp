/*
 * Runs an endless routine that steers the ship by writing its movement's Direction; the movement
 * system turns that into velocity.
 */
#include "game/Core/AI/GenericAI.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/SystemConsumer.h"

namespace Kesto::Core {

void GenericAI::Start() {
    StartRoutine(Wander());
}

engine::Routine GenericAI::Wander() {
    auto* consumer = GetComponent<SystemConsumer>();
    if (consumer == nullptr) {
        throw engine::Error("No such system in ship");
    }
    MovementSystem& movement = consumer->GetSystem<MovementSystem>();
    while (true) {
        const engine::Vector2 p = engine().random().insideUnitCircle();
        // The disc's second axis becomes z. A point (0.3, 0.4) has length 0.5, which gives half
        // speed.
        movement.Direction = {p.x, 0.0f, p.y};
        co_await engine::WaitForSeconds(ChangeSeconds);
    }
}

}  // namespace Kesto::Core
