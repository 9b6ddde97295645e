/*
 * Three separate reactions to a ship's death, each started by DisableShip and sharing nothing but
 * the ship. The raft part walks a copy of the ship's list, draws each raft's fate and lets
 * SeaEffects take over its looks before the raft is hidden or once it has been pushed away. The
 * unit part works on the ship's UnitSystem roster, and also after a battle the ship came through.
 * The event part finds its ship in Start, joins its systems there, and raises its event by a timed
 * call.
 */
#include "game/World/DeathSystems.h"

#include "engine/core/Core.h"
#include "engine/render/CameraRig.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Units/Unit.h"
#include "game/Units/UnitSystem.h"
#include "game/World/SeaEffects.h"

namespace Kesto::World {

namespace {

void DisableAll(const std::vector<engine::Ref<Units::Unit>>& units) {
    // A copy: a unit's own handling must not shift the list under the walk.
    const std::vector<engine::Ref<Units::Unit>> snapshot = units;
    for (const auto& unit : snapshot) {
        if (unit) {
            unit->Disable();
        }
    }
}

}  // namespace

// --- DisablingSystem ---

void DisablingSystem::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    _ship = &Core::AsShip(ship);
    _group = _ship->GetComponentInChildren<engine::CameraTargetGroup>(true);
}

void DisablingSystem::DisableShip() {
    const engine::Vector3 centre = _ship->WorldPosition();
    const std::vector<engine::Ref<Core::Raft>> rafts = _ship->Rafts;
    // What the player sees: the vanishing rafts go down as one tilting wreck, the others glide off.
    SeaEffects* sea = SeaEffects::instance();
    // The answer is also -1 when no wreck slot is free; AddWreckRaft ignores that index, so the
    // rafts then simply vanish.
    const int wreck = sea != nullptr ? sea->StartWreck(centre, _ship->transform().rotation()) : -1;
    for (const auto& raft : rafts) {
        if (!raft) {
            continue;
        }
        // Each raft draws for itself, so the halves hold only on average: a ship of two rafts may
        // lose both or neither to the wreck.
        const float r = _ship->engine().random().value();
        if (r > 0.5f) {
            // Drifts off as a loose raft; it stays listed, so the hull's explosions can still go
            // off over it.
            raft->Inactivate(true);
            engine::Transform& t = raft->transform();
            t.SetParent(nullptr, true);
            // Taken before the push below, since Drift needs the old place to glide the raft from.
            const engine::Vector3 from = t.position();
            const engine::Vector3 away = from - centre;
            const float length = engine::math::Magnitude(away);
            // A raft at the very centre has no direction to go, and dividing by its zero length
            // would spoil its position, so it stays. An offset of (3, 0, 4) has length 5 and
            // becomes a push of (0.6, 0, 0.8).
            if (length > 1e-6f) {
                t.Translate(away / length);
            }
            if (sea != nullptr) {
                sea->Drift(t, from);
            }
        } else {
            // Asked before the raft is hidden below: one that was not showing in the scene adds
            // nothing to the wreck.
            if (sea != nullptr && raft->gameObject().activeInHierarchy()) {
                sea->AddWreckRaft(wreck, raft->transform());
            }
            raft->gameObject().SetActive(false);
        }
    }
}

// --- DeadUnitSystem ---

void DeadUnitSystem::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    _ship = &Core::AsShip(ship);
}

void DeadUnitSystem::DisableShip() {
    const auto& roster = _ship->GetSystem<Units::UnitSystem>();
    DisableAll(roster.DeadUnits);
    DisableAll(roster.Units);
}

void DeadUnitSystem::BattleEnd(Battle::BattleSystem& self, Battle::BattleSystem* /*enemy*/) {
    Units::UnitSystem* roster = self.BattleUnits;
    // While another fight goes on the fallen stay listed, and those of a ship that died are left
    // to DisableShip.
    if (self.BattleList.empty() && self.Stats != nullptr && self.Stats->IsAlive() && roster != nullptr) {
        DisableAll(roster->DeadUnits);
        roster->DeadUnits.clear();
    }
    // Counted after the clearing, so a ship that survived its last battle logs 0.
    const std::size_t dead = roster != nullptr ? roster->DeadUnits.size() : 0;
    engine::Log::Info("{0}: dead units {1}", _ship->gameObject().name(), dead);
}

// --- DeathEventSystem ---

void DeathEventSystem::Init(Core::SystemConsumer& /*ship*/) {
    _isInit = true;
}

void DeathEventSystem::DisableShip() {
    Invoke(
        "InvokeEvent", [this] { InvokeEvent(); }, _delay);
}

void DeathEventSystem::InvokeEvent() {
    OnDeathEvent.Raise();
}

void DeathEventSystem::Start() {
    auto* ship = GetComponentInParent<Core::Ship>();
    // Without a ship above it nothing could join it to a death, so a misplaced component fails at
    // start instead of staying silent later.
    if (ship == nullptr) {
        throw engine::Error("No such system in ship");
    }
    ship->AddSystem(static_cast<Core::IShipSystem&>(*this));
}

void DeathEventSystem::Fields(engine::Fields<DeathEventSystem>& f) {
    f.Field("_delay", &DeathEventSystem::_delay);
}

}  // namespace Kesto::World
