#pragma once

// What makes a ship's death final: its units are marked disabled, the island breaks apart, and a
// death event goes out after a delay. The sinking itself is the sink system's (Utility).

#include <cstdint>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/Battle/BattleSystem.h"
#include "game/Core/ShipSystem.h"

namespace engine {
class CameraTargetGroup;
}
namespace Kesto::Core {
class Ship;
}

namespace Kesto::World {

// Breaks a dead ship apart: about half of its rafts drift off as loose rafts that any ship can
// pick up, the others vanish and go down with the hull.
class DisablingSystem : public Core::AbstractShipSystem, public Core::IDisableSystem {
public:
    void Init(Core::SystemConsumer& ship) override;
    void DisableShip() override;

private:
    Core::Ship* _ship = nullptr;                    // the owner, which outlives its systems
    engine::Ref<engine::CameraTargetGroup> _group;  // found at Init; nothing reads it yet
    std::int32_t _connectCounter = 0;               // unused
};

// Marks a dead ship's units as no longer aboard, and forgets the fallen of a ship that won.
class DeadUnitSystem : public Core::AbstractShipSystem,
                       public Core::IDisableSystem,
                       public Battle::IBattleEndReciver {
public:
    void Init(Core::SystemConsumer& ship) override;
    // The fallen first, then the living, in roster order.
    void DisableShip() override;
    // After the ship's last battle, when it survived: the fallen are disabled and the list cleared.
    void BattleEnd(Battle::BattleSystem& self, Battle::BattleSystem* enemy) override;

private:
    Core::Ship* _ship = nullptr;
};

// Raises OnDeathEvent some seconds after its ship died: the level's loss for the player's ship,
// the stage's win for the boss. A component on the ship's object or below it; it joins its ship's
// systems when it starts, after the template's saved systems.
class DeathEventSystem : public engine::Behaviour, public Core::IDisableSystem {
public:
    engine::Event<> OnDeathEvent;

    bool IsInit() const override { return _isInit; }
    void SetIsInit(bool value) override { _isInit = value; }
    void Init(Core::SystemConsumer& ship) override;
    // Schedules InvokeEvent after the delay (game time).
    void DisableShip() override;
    void InvokeEvent();

    float delay() const { return _delay; }
    void SetDelay(float seconds) { _delay = seconds; }

    void Start() override;

    static void Fields(engine::Fields<DeathEventSystem>& f);

private:
    bool _isInit = false;
    float _delay = 0.0f;  // seconds between the ship's death and the event, set in the template
};

}  // namespace Kesto::World
