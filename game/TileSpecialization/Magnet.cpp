#include "game/TileSpecialization/Magnet.h"

#include <span>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Units/Unit.h"
#include "game/Units/UnitSystem.h"

namespace Kesto::TileSpecialization {

void MagnetSpec::Awake() {
    _unitsInZone.reserve(5);
    // The circle's template is a circle of radius 1 at scale 1, less the half unit its rim takes.
    if (_radiusCircleSprite) {
        _radiusCircleSprite->SetLocalScale(_radiusCircleSprite->localScale() * (_radius - 0.5f));
    }
}

engine::Vector3 MagnetSpec::PullPoint() const {
    return _transf ? _transf->position() : transform().position();
}

void MagnetSpec::OnRaftConnect(Core::Raft& raft) {
    if (_calledOnce) {
        return;
    }
    _calledOnce = true;
    SpecBehaviour::OnRaftConnect(raft);
    _unitSystem = {&_ship->GetSystem<Units::UnitSystem>(), _ship.get()};
    StartSearch();
}

void MagnetSpec::OnRaftDisconnect() {
    SpecBehaviour::OnRaftDisconnect();
    _unitSystem = nullptr;
    _unitsInZone.clear();
    StopSearch();
    // A later ship can collect the magnet and have it work again.
    _calledOnce = false;
}

void MagnetSpec::OnBattleStart(Battle::BattleSystem& /*self*/, Battle::BattleSystem& /*enemy*/) {
    StopSearch();
    _functionalWasMuted = _functionalMuted;
    _functionalMuted = true;
}

void MagnetSpec::OnBattleEnd(Battle::BattleSystem& /*self*/, Battle::BattleSystem* /*enemy*/) {
    // A magnet whose ship lost the battle has been let go already and stays idle.
    if (_ship) {
        StartSearch();
    }
    _functionalMuted = _functionalWasMuted;
}

void MagnetSpec::StartSearch() {
    StopSearch();
    _searchRoutine = StartRoutine(Search());
}

void MagnetSpec::StopSearch() {
    if (_searchRoutine) {
        StopRoutine(_searchRoutine);
        _searchRoutine = {};
    }
}

engine::Routine MagnetSpec::Search() {
    while (true) {
        const engine::Vector3 point = PullPoint();
        const int count = engine::Physics::OverlapSphere(point, _radius, std::span<engine::Collider*>(_seen),
                                                         _unitLayerMask, true);
        _unitsInZone.clear();
        for (int i = 0; i < count; ++i) {
            if (auto* unit = _seen[static_cast<std::size_t>(i)]->GetComponent<Units::Unit>()) {
                _unitsInZone.emplace_back(unit);
            }
        }
        Units::UnitSystem* system = _unitSystem.get();
        Core::Ship* ship = _ship.get();
        if (system != nullptr && ship != nullptr && !ship->Rafts.empty()) {
            // Index loop: a unit that joins is only moved aboard, the list stays as it is.
            for (std::size_t i = 0; i < _unitsInZone.size(); ++i) {
                Units::Unit* unit = _unitsInZone[i].get();
                if (unit == nullptr || unit->IsInit() ||
                    engine::math::SqrMagnitude(unit->transform().position() - point) >= ArrivedSqrDistance) {
                    continue;
                }
                const int pick = engine().random().Range(0, static_cast<int>(ship->Rafts.size()));
                if (Core::Raft* raft = ship->Rafts[static_cast<std::size_t>(pick)].get()) {
                    unit->TryConnectTo(*system, *raft, true);
                }
            }
        }
        co_await engine::WaitForSeconds(SearchPeriod);
    }
}

void MagnetSpec::Update() {
    if (_functionalMuted) {
        return;
    }
    const engine::Vector3 point = PullPoint();
    const float step = time().deltaTime * _dragSpeed;
    for (const engine::Ref<Units::Unit>& entry : _unitsInZone) {
        Units::Unit* unit = entry.get();
        // One that joined since the last look is the ship's now and walks to its slot.
        if (unit == nullptr || unit->IsInit()) {
            continue;
        }
        engine::Transform& t = unit->transform();
        // The pull is applied along the unit's own axes; loose soldiers float unturned, so this is
        // the way to the point.
        const engine::Vector3 towards = engine::math::Normalized(point - t.position());
        t.Translate(t.TransformDirection(towards * step));
    }
}

void MagnetSpec::Fields(engine::Fields<MagnetSpec>& f) {
    f.Base<SpecBehaviour>();
    f.Field("_radius", &MagnetSpec::_radius);
    f.Field("_dragSpeed", &MagnetSpec::_dragSpeed);
    f.Field("_transf", &MagnetSpec::_transf);
    f.Field("_unitLayerMask", &MagnetSpec::_unitLayerMask);
    f.Field("_radiusCircleSprite", &MagnetSpec::_radiusCircleSprite);
}

}  // namespace Kesto::TileSpecialization
