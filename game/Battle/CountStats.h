#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Object.h"
#include "game/Battle/IBattleStats.h"
#include "game/Upgrades/IUpgradable.h"

namespace Kesto::Utility {
class ShipDisplayer;
}
namespace Kesto::Units {
class Unit;
class UnitSystem;
}  // namespace Kesto::Units

namespace Kesto::Battle {

// A ship's health and damage: the sums of the scores of the units that joined, each scaled by a
// modifier. Health lost in battle turns into dead units, one designated unit at a time: once the
// loss since the last death exceeds that unit's health score it dies and takes its damage score
// with it. The units' own attacks take nothing (their damage is zeroed on joining); the commander
// applies the ship's damage instead.
class CountStats : public Core::AbstractShipSystem,
                   public IBattleStats,
                   public IUpgradable,
                   public Core::IUpdateableSystem,
                   public Core::IDisableSystem {
public:
    float HealtyRawData = 0.0f;  // unscaled health
    float DamageRawData = 0.0f;  // unscaled damage

    // Needs the ship's UnitSystem already added. Raises both modifiers to at least 1.
    void Init(Core::SystemConsumer& ship) override;

    bool IsAlive() const override;
    float Healty() const override { return HealtyRawData * _healtyMod; }
    // A lower value may kill the designated unit (at most one per call); a higher one only heals.
    void SetHealty(float value) override;
    float Damage() const override { return DamageRawData * _damageMod; }
    void SetDamage(float value) override;
    float HealtyMod() const override { return _healtyMod; }
    void SetHealtyMod(float value) override { _healtyMod = value; }
    float DamageMod() const override { return _damageMod; }
    void SetDamageMod(float value) override { _damageMod = value; }

    void UnitConnect(Units::Unit& unit, Core::Raft& raft) override;
    // Copies the scaled values onto the ship's label.
    void SystemUpdateAction() override;
    // The ship is lost: every unit dies, the stats go to zero.
    void DisableShip() override;

    // Health back to the full score of the units now aboard (each stage start, for the player).
    void Heal();

    // While the ship loses health, soldiers flinch: every FlinchPeriod seconds the next
    // FlinchCount soldiers of the roster in turn get the "Hit" trigger. The turn is a plain counter,
    // never a random draw: the flinch is only for the eye and must not change what follows.
    static constexpr double FlinchPeriod = 0.3;
    static constexpr int FlinchCount = 2;

    // The next unit to die from health loss; null while none is aboard.
    Units::Unit* lastUnit() const { return _lastUnit.get(); }
    float healtyDelta() const { return _healtyDelta; }

private:
    // The designated unit if it is still aboard; otherwise a new one drawn from the roster.
    Units::Unit* Designated();
    bool InRoster(const Units::Unit& unit) const;
    void Flinch();

    engine::Ref<Utility::ShipDisplayer> _displayer;
    std::uint64_t _additionsSeen = UINT64_MAX;  // the ship's additions at the last look for the label
    Units::UnitSystem* _unitSystem = nullptr;
    float _healtyDelta = 0.0f;  // raw health lost since the designated unit last changed
    engine::Ref<Units::Unit> _lastUnit;
    float _healtyMod = 0.0f;
    double _lastFlinch = -1e9;            // game time of the last flinch
    std::size_t _flinchTurn = 0;          // the roster index the next flinch starts at
    mutable std::size_t _rosterHint = 0;  // where InRoster last found its unit (only a hint)
    float _damageMod = 0.0f;
};

}  // namespace Kesto::Battle
