#pragma once

// The player's ship's developer commands: add to or set the ship's health and damage and their
// multipliers, and ask whether the ship may move. Added to the player's ship from its system list.
//
//     player.add.healty 25     health += 25
//     player.add.damage 5      damage += 5
//     player.set.healty.mod 2  health multiplier = 2 (until the next health upgrade sets its own)
//     player.set.damage.mod 2  damage multiplier = 2
//     player.get.move.status   logs whether the ship's movement is enabled

#include "engine/platform/DebugConsole.h"
#include "game/Core/ShipSystem.h"

namespace Kesto::Console {

class PlayerConsoleSystem : public Core::AbstractShipSystem {
public:
    static constexpr const char* AddHealty = "player.add.healty";
    static constexpr const char* AddDamage = "player.add.damage";
    static constexpr const char* SetHealtyMod = "player.set.healty.mod";
    static constexpr const char* SetDamageMod = "player.set.damage.mod";
    static constexpr const char* GetMoveStatus = "player.get.move.status";

    ~PlayerConsoleSystem() override;

    // Registers the commands; they act on this ship until another player ship registers them.
    void Init(Core::SystemConsumer& ship) override;

    // The commands' effects (a ship without stats or movement is an error the console reports).
    void AddToHealty(float value) const;
    void AddToDamage(float value) const;
    void SetHealtyModTo(float value) const;
    void SetDamageModTo(float value) const;
    void LogMoveStatus() const;

private:
    // The commands reach the ship through the system that registered them last, so a ship that
    // goes away never leaves them pointing at freed memory.
    static inline PlayerConsoleSystem* s_current = nullptr;
    engine::DebugConsole* _console = nullptr;
};

}  // namespace Kesto::Console
