#include "game/Battle/CountStats.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/presentation/Animator.h"
#include "game/Core/SystemConsumer.h"
#include "game/Units/Unit.h"
#include "game/Units/UnitSystem.h"
#include "game/Utility/ShipDisplayer.h"

namespace Kesto::Battle {

void CountStats::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    _unitSystem = &ship.GetSystem<Units::UnitSystem>();
    _healtyMod = std::max(_healtyMod, 1.0f);
    _damageMod = std::max(_damageMod, 1.0f);
}

bool CountStats::IsAlive() const {
    return Healty() > 0.0f && !_unitSystem->Units.empty();
}

void CountStats::SetHealty(float value) {
    // The requested change of scaled health, brought back to raw units.
    const float next = HealtyRawData + (value - HealtyRawData * _healtyMod) / _healtyMod;
    if (next < HealtyRawData) {
        // Without any unit aboard (the console's health command) it is a plain change of the value.
        Units::Unit* unit = Designated();
        if (unit != nullptr) {
            _healtyDelta += HealtyRawData - next;
        }
        if (unit != nullptr && _healtyDelta > unit->HealtyScore) {
            const float damageScore = unit->DamageScore;
            unit->SetHealty(0.0f);  // dies at once and leaves the roster
            DamageRawData -= damageScore;
            // Any loss beyond the unit's score is dropped: one death per call.
            _healtyDelta = 0.0f;
            const auto& units = _unitSystem->Units;
            if (!units.empty()) {
                const int count = static_cast<int>(units.size());
                _lastUnit =
                    units[static_cast<std::size_t>(_systemConsumer->engine().random().Range(0, count))];
            }
        }
        if (unit != nullptr) {
            Flinch();
        }
    }
    HealtyRawData = next;
}

void CountStats::SetDamage(float value) {
    DamageRawData = DamageRawData + (value - DamageRawData * _damageMod) / _damageMod;
}

void CountStats::UnitConnect(Units::Unit& unit, Core::Raft&) {
    HealtyRawData += unit.HealtyScore;
    DamageRawData += unit.DamageScore;
    unit.Damage = 0.0f;
    if (!_lastUnit) {
        _lastUnit = &unit;
    }
}

void CountStats::SystemUpdateAction() {
    // The label registers itself when it starts: look for it again only when the ship has been
    // given another system since the last look.
    if (!_displayer && _systemConsumer->additions() != _additionsSeen) {
        _additionsSeen = _systemConsumer->additions();
        if (_systemConsumer->HasSystem<Utility::ShipDisplayer>()) {
            _displayer = &_systemConsumer->GetSystem<Utility::ShipDisplayer>();
        }
    }
    if (_displayer) {
        _displayer->HealtyData = Healty();
        _displayer->DamageData = Damage();
    }
}

void CountStats::DisableShip() {
    // A copy, last to first: each death takes the unit out of the roster.
    const std::vector<engine::Ref<Units::Unit>> units = _unitSystem->Units;
    for (auto it = units.rbegin(); it != units.rend(); ++it) {
        if (*it) {
            (*it)->SetHealty(0.0f);
        }
    }
    HealtyRawData = 0.0f;
    DamageRawData = 0.0f;
    _healtyDelta = 0.0f;
    // The dead crew can no longer be the next to die; the first unit to join after a revival is.
    _lastUnit.reset();
}

void CountStats::Heal() {
    float sum = 0.0f;
    for (const auto& unit : _unitSystem->Units) {
        if (unit) {
            sum += unit->HealtyScore;
        }
    }
    HealtyRawData = sum;
}

Units::Unit* CountStats::Designated() {
    if (_lastUnit && InRoster(*_lastUnit)) {
        return _lastUnit.get();
    }
    // The designated unit left the ship some other way (it died while the roster was empty, or
    // was destroyed): a unit that is no longer aboard must not die a second time.
    const auto& units = _unitSystem->Units;
    if (units.empty()) {
        _lastUnit.reset();
        return nullptr;
    }
    const int count = static_cast<int>(units.size());
    _lastUnit = units[static_cast<std::size_t>(_systemConsumer->engine().random().Range(0, count))];
    return _lastUnit.get();
}

void CountStats::Flinch() {
    const double now = _systemConsumer->time().time;
    if (now - _lastFlinch < FlinchPeriod) {
        return;
    }
    _lastFlinch = now;
    static const std::string hit = "Hit";
    const auto& units = _unitSystem->Units;
    // The next soldiers in turn; a turret aboard is passed over but still takes up its turn.
    int left = FlinchCount;
    for (std::size_t looked = 0; looked < units.size() && left > 0; ++looked) {
        _flinchTurn %= units.size();
        if (const Units::Unit* unit = units[_flinchTurn].get();
            unit != nullptr && unit->FlinchesWhenHit() && unit->animator() != nullptr) {
            unit->animator()->SetTrigger(hit);
            --left;
        }
        ++_flinchTurn;
    }
}

bool CountStats::InRoster(const Units::Unit& unit) const {
    const auto& units = _unitSystem->Units;
    // Asked every physics step of a fight about the same unit: where it stood last time is
    // looked at first, and the roster searched only when it is not there.
    if (_rosterHint < units.size() && units[_rosterHint].get() == &unit) {
        return true;
    }
    const auto it = std::find_if(units.begin(), units.end(), [&](const auto& u) { return u.get() == &unit; });
    if (it == units.end()) {
        return false;
    }
    _rosterHint = static_cast<std::size_t>(it - units.begin());
    return true;
}

}  // namespace Kesto::Battle
