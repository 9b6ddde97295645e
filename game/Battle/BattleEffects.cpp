/*
 * Answers a ship's battle notifications with explosions on its rafts and a freeze on movement.
 * Both systems begin on BattleStart and stop in BattleEnd only when self.BattleList is empty, so
 * overlapping battles share one run of effects and one freeze. The explosions come from a routine
 * on the ship that takes its effects from a shared pool.
 */
#include "game/Battle/BattleEffects.h"

#include "engine/content/Content.h"
#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Utility/ExplosivePool.h"

namespace Kesto::Battle {

void BattleExplosions::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    // The cast gives null for a consumer that is not a Ship; BattleStart then starts no routine.
    _ship = dynamic_cast<Core::Ship*>(&ship);
    engine::Content& content = ship.engine().content();
    _fx = content.GetPrefab(content.ResolveResource("Effects/Explosion"));
}

void BattleExplosions::BattleStart(BattleSystem&, BattleSystem&) {
    // The handle doubles as the running flag, so a second battle joining the first adds no second
    // loop.
    if (!_corutine && _ship) {
        _corutine = _ship->StartRoutine(Explosions());
    }
}

void BattleExplosions::BattleEnd(BattleSystem& self, BattleSystem*) {
    if (self.BattleList.empty() && _corutine) {
        if (_ship) {
            _ship->StopRoutine(_corutine);
        }
        // Without this reset the next BattleStart would take the stopped routine for a running one
        // and start nothing.
        _corutine = {};
    }
}

engine::Routine BattleExplosions::Explosions() {
    co_await engine::WaitForSeconds(FirstDelay);
    while (true) {
        _time += _ship->time().deltaTime;
        // A fresh draw every frame, so the gaps cluster towards the short end.
        if (_time >= _ship->engine().random().Range(MinInterval, MaxInterval)) {
            // Example: with 0.4 s gathered no draw from 0.5 to 1.5 can be reached, while at 1.5 s
            // the test passes whatever is drawn.
            _time = 0.0f;
            Explode();
        }
        co_await engine::NextFrame();
    }
}

void BattleExplosions::ShakeCamera(Core::Ship& ship, float strength) {
    if (engine::Camera* camera = engine::Camera::MainOf(ship.scene())) {
        if (auto* rig = camera->GetComponent<engine::CameraRig>()) {
            rig->Shake(strength);
        }
    }
}

void BattleExplosions::Explode() {
    if (!_ship || _ship->Rafts.empty()) {
        return;
    }
    const int count = static_cast<int>(_ship->Rafts.size());
    // The draw must stay below count, which is one past the last raft.
    Core::Raft* raft = _ship->Rafts[static_cast<std::size_t>(_ship->engine().random().Range(0, count))].get();
    if (raft == nullptr) {
        return;
    }
    // An exhausted pool hands out nothing; this explosion is skipped and the next one tried.
    if (engine::GameObject* effect = Utility::ExplosivePool::GetExplosive()) {
        effect->transform().SetPosition(raft->WorldPosition() + engine::Vector3(0.0f, 1.0f, 0.0f));
        if (_ship->CompareTag("Player")) {
            ShakeCamera(*_ship, PlayerHitShake);
        }
    }
}

void BattleMoveLock::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    _movement = &ship.GetSystem<Core::MovementSystem>();
}

void BattleMoveLock::BattleStart(BattleSystem&, BattleSystem&) {
    _movement->Enable = false;
    Core::MovementSystem::GlobalLock = true;
}

void BattleMoveLock::BattleEnd(BattleSystem& self, BattleSystem*) {
    // With another enemy still listed, both locks stay on.
    if (self.BattleList.empty()) {
        Core::MovementSystem::GlobalLock = false;
        _movement->Enable = true;
    }
}

}  // namespace Kesto::Battle
