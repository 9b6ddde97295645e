#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/Battle/BattleSystem.h"

namespace Kesto::Core {
class MovementSystem;
class Ship;
}  // namespace Kesto::Core

namespace Kesto::Battle {

// Sets off explosions on random rafts of a fighting ship: from 1.3 s after its first battle starts
// until its last battle ends, one every 0.5 to 1.5 s.
class BattleExplosions : public Core::AbstractShipSystem,
                         public IBattleStartReciver,
                         public IBattleEndReciver {
public:
    static constexpr float FirstDelay = 1.3f;  // seconds after the battle start
    static constexpr float MinInterval = 0.5f;
    static constexpr float MaxInterval = 1.5f;

    // Loads the effect template at "Effects/Explosion".
    void Init(Core::SystemConsumer& ship) override;
    void BattleStart(BattleSystem& self, BattleSystem& enemy) override;
    void BattleEnd(BattleSystem& self, BattleSystem* enemy) override;

    bool running() const { return static_cast<bool>(_corutine); }

private:
    engine::Routine Explosions();
    void Explode();
    // A blast on the player's own island jolts the view a little.
    static void ShakeCamera(Core::Ship& ship, float strength);
    static constexpr float PlayerHitShake = 0.45f;

    engine::RoutineHandle _corutine;
    engine::PrefabRef _fx;  // the shared pool hands out the effects; kept as the template names it
    engine::Ref<Core::Ship> _ship;
    float _time = 0.0f;  // seconds since the last explosion
};

// Freezes movement while a ship fights: its own steering and, through the global lock, every
// ship's, until the ship's last battle ends.
class BattleMoveLock : public Core::AbstractShipSystem, public IBattleStartReciver, public IBattleEndReciver {
public:
    // Needs the ship's MovementSystem already added.
    void Init(Core::SystemConsumer& ship) override;
    void BattleStart(BattleSystem& self, BattleSystem& enemy) override;
    void BattleEnd(BattleSystem& self, BattleSystem* enemy) override;

private:
    Core::MovementSystem* _movement = nullptr;
};

}  // namespace Kesto::Battle
