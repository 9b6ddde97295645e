/*
 * Turns what happens to the ship into haptics and sounds. Each event handler sends its haptic
 * straight to VibroMaster and its sound through the sounders that Init looked up; the battle
 * loop's sounder is looked up at each use instead. The moving loop has no event of its own and is
 * polled from the steering direction, and the battle sound waits in a routine that runs on the
 * ship.
 */
#include "game/World/PlayerActionSoundVibration.h"

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Ship.h"
#include "game/Utility/Sounder.h"
#include "game/World/VibroMaster.h"

namespace Kesto::World {

void PlayerActionSoundVibration::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    _ship = &Core::AsShip(ship);
    _sounder = ship.GetComponent<Utility::Sounder>();
    _sounderMove = ship.GetComponent<Utility::MoveSounder>();
    _moveSystem = &ship.GetSystem<Core::MovementSystem>();
}

void PlayerActionSoundVibration::Shot(int i) {
    if (Utility::Sounder* sounder = _sounder.get()) {
        sounder->Shot(i);
    }
}

void PlayerActionSoundVibration::SystemUpdateAction() {
    Utility::MoveSounder* loop = _sounderMove.get();
    if (loop == nullptr) {
        return;
    }
    // The threshold is a squared length, so it stands for a length of 0.1: (0.06, 0, 0.06) gives
    // 0.0072 and is silent, (0.1, 0, 0.1) gives 0.02 and sounds. The loop is told again on every
    // step, not only on a change, so both calls must bear repeating.
    if (engine::math::SqrMagnitude(_moveSystem->Direction) > MoveThreshold) {
        loop->StartSound();
    } else {
        loop->EndSound();
    }
}

void PlayerActionSoundVibration::BattleStart(Battle::BattleSystem&, Battle::BattleSystem&) {
    VibroMaster::UseHaptic(HapticTypes::SoftImpact);
    // The drums come in with the attack orders, which the commander gives after the same delay.
    _ship->StartRoutine(BattleSoundAfterOrders());
}

engine::Routine PlayerActionSoundVibration::BattleSoundAfterOrders() {
    co_await engine::WaitForSeconds(Battle::BattleSystem::c_timeToMove);
    if (auto* drums = _ship->GetComponent<Utility::BattleSounder>()) {
        drums->StartBattle();
    }
    Shot(2);
}

void PlayerActionSoundVibration::BattleEnd(Battle::BattleSystem& self, Battle::BattleSystem*) {
    // With two enemies, the end of the first battle leaves the other in the list and the sounds go
    // on. This counts on the ended battle having left the list already.
    if (!self.BattleList.empty()) {
        return;  // still fighting someone else
    }
    if (Utility::Sounder* sounder = _sounder.get()) {
        sounder->Stop();
    }
    if (auto* drums = _ship->GetComponent<Utility::BattleSounder>()) {
        drums->EndBattle();
    }
}

void PlayerActionSoundVibration::OnConnect() {
    VibroMaster::UseHaptic(HapticTypes::RigidImpact);
    Shot(1);
}

void PlayerActionSoundVibration::OnNotConnect() {
    VibroMaster::UseHaptic(HapticTypes::LightImpact);
    Shot(2);
}

void PlayerActionSoundVibration::ConnectRaftAction(Core::Raft&, Core::Raft&) {
    VibroMaster::UseHaptic(HapticTypes::RigidImpact);
    Shot(0);
}

void AppearanceEnemySystem::Start() {
    // The haptic does not depend on the Sounder: an enemy without one still gives its warning.
    VibroMaster::UseHaptic(HapticTypes::Warning);
    _sounder = GetComponent<Utility::Sounder>();
    if (Utility::Sounder* sounder = _sounder.get()) {
        sounder->Shot(0);
    }
}

}  // namespace Kesto::World
