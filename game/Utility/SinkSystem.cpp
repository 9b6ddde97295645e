/*
 * Two routines move the hull straight down or up, one step per frame, and the state value records
 * which phase the ship is in. DisableShip and UndrowShip share one routine handle, and each stops
 * what it holds before starting its own routine. Both routines keep movement switched off while
 * they run, and the rising one hands control back at the surface. Init must have stored the ship
 * first, since both entry points return at once without it.
 */
#include "game/Utility/SinkSystem.h"

#include "engine/content/Content.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Utility/ExplosivePool.h"

namespace Kesto::Utility {

namespace {

void SetConstraints(Core::Ship& ship, engine::RigidbodyConstraints constraints) {
    if (auto* body = ship.GetComponent<engine::Rigidbody>()) {
        body->SetConstraints(constraints);
    }
}

}  // namespace

void SinkSystem::Init(Core::SystemConsumer& consumer) {
    auto* ship = dynamic_cast<Core::Ship*>(&consumer);
    _movement = &consumer.GetSystem<Core::MovementSystem>();
    // A consumer that is not a Ship throws here, before _ship and _isInit are set.
    if (ship == nullptr) {
        throw engine::Error("No such system in ship");
    }
    _ship = ship;
    engine::Content& content = ship->engine().content();
    Explosion = content.GetPrefab(content.ResolveResource("Effects/Explosion"));
    engine::Log::Info("Sink explosion: {0}", engine::PrefabPath(Explosion));
    _isInit = true;
}

void SinkSystem::DisableShip() {
    if (!_ship) {
        return;
    }
    // Only one of sinking and rising runs: a ship killed again while rising goes straight down.
    _ship->StopRoutine(_routine);
    SetConstraints(*_ship, engine::RigidbodyConstraints::FreezeRotation);
    _state = State::Sinking;
    _routine = _ship->StartRoutine(Sinking());
}

void SinkSystem::UndrowShip() {
    if (!_ship) {
        return;
    }
    _ship->StopRoutine(_routine);
    _state = State::Rising;
    _routine = _ship->StartRoutine(Rising());
}

engine::Routine SinkSystem::Sinking() {
    Core::Ship& ship = *_ship;
    engine::Transform& hull = ship.transform();
    // From y = 0 at 1 unit per second the descent takes about 2.7 seconds; the way back at 3 units
    // per second takes about 0.9.
    while (hull.position().y > SunkHeight) {
        const float dt = ship.time().deltaTime;
        _time += dt;
        hull.Translate(engine::Vector3(0.0f, -SinkSpeed * dt, 0.0f));
        // Every frame, so that nothing steers a sinking hull even if it re-enables movement.
        _movement->Enable = false;
        // The threshold is redrawn every frame, so no explosion comes before 0.5 seconds and one
        // is due by 1.5; the many draws in between make short gaps likelier than long ones.
        if (_time >= ship.engine().random().Range(MinExplosionGap, MaxExplosionGap)) {
            _time = 0.0f;
            Explode();
        }
        co_await engine::NextFrame();
    }
    SetConstraints(ship, engine::RigidbodyConstraints::FreezeAll);
    // Reached only when the hull gets to the bottom: a ship revived halfway down never has this
    // flag cleared.
    _isInit = false;
    _state = State::Sunk;
}

engine::Routine SinkSystem::Rising() {
    Core::Ship& ship = *_ship;
    engine::Transform& hull = ship.transform();
    while (hull.position().y < 0.0f) {
        const float dt = ship.time().deltaTime;
        hull.Translate(engine::Vector3(0.0f, RiseSpeed * dt, 0.0f));
        _movement->Enable = false;
        co_await engine::NextFrame();
    }
    // The last frame overshoots by up to one frame's rise: float exactly at the surface.
    engine::Vector3 position = hull.position();
    position.y = 0.0f;
    hull.SetPosition(position);
    SetConstraints(ship, engine::RigidbodyConstraints::FreezeRotation);
    _isInit = true;
    _movement->Enable = true;
    _state = State::Floating;
    // Enabling comes last, so that whatever it calls finds the hull at the surface, movement on
    // and rising() already false.
    ship.Enable();
}

void SinkSystem::Explode() {
    const auto& rafts = _ship->Rafts;
    if (rafts.empty()) {
        return;
    }
    const int index = _ship->engine().random().Range(0, static_cast<int>(rafts.size()));
    Core::Raft* raft = rafts[static_cast<std::size_t>(index)].get();
    if (raft == nullptr) {
        return;
    }
    // Without an effect from the pool this explosion is skipped; otherwise it is placed one unit
    // above the raft's centre.
    if (engine::GameObject* effect = ExplosivePool::GetExplosive()) {
        effect->transform().SetPosition(raft->WorldPosition() + engine::Vector3(0.0f, 1.0f, 0.0f));
    }
}

}  // namespace Kesto::Utility
