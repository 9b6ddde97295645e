#pragma once

#include <array>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/Battle/SystemRef.h"
#include "game/TileSpecialization/BuildingBehaviour.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine
namespace Kesto::Units {
class Unit;
class UnitSystem;
}  // namespace Kesto::Units

namespace Kesto::TileSpecialization {

// Recruits loose soldiers floating near the ship: every half second it looks for loose units
// within its radius of the pull point, and each frame it drags them towards that point. A unit
// that has arrived is asked aboard on a random raft of the ship; with no free slot it waits at
// the point and is asked again at the next look. Units aboard ships have their colliders off, so
// only soldiers in the water are found (those thrown overboard in a battle, the enemy's above all).
// No pulling happens during a battle.
//
//     {"type": "MagnetSpec", "_radius": 10, "_transf": "PullPoint", "_unitLayerMask": ["Unit"],
//      "_radiusCircleSprite": "Circle"}
class MagnetSpec : public SpecBehaviour {
public:
    static constexpr float SearchPeriod = 0.5f;         // seconds of game time between looks
    static constexpr float ArrivedSqrDistance = 0.01f;  // within 0.1 of the pull point
    // Loose colliders seen by one look at most; the sea rarely holds more than a handful in reach.
    static constexpr std::size_t MaxSeen = 64;

    void Awake() override;
    // Drags the units in the zone, unless muted.
    void Update() override;

    void OnRaftConnect(Core::Raft& raft) override;
    void OnRaftDisconnect() override;
    void OnBattleStart(Battle::BattleSystem& self, Battle::BattleSystem& enemy) override;
    void OnBattleEnd(Battle::BattleSystem& self, Battle::BattleSystem* enemy) override;
    std::string_view Kind() const override { return "magnet"; }

    float radius() const { return _radius; }
    const std::vector<engine::Ref<Units::Unit>>& unitsInZone() const { return _unitsInZone; }
    bool searching() const { return static_cast<bool>(_searchRoutine); }

    static void Fields(engine::Fields<MagnetSpec>& f);

private:
    engine::Routine Search();
    void StartSearch();
    void StopSearch();
    engine::Vector3 PullPoint() const;

    float _radius = 10.0f;    // units from the pull point
    float _dragSpeed = 1.0f;  // units per second
    engine::Ref<engine::Transform> _transf;
    engine::LayerMask _unitLayerMask = engine::LayerMask::None();
    engine::Ref<engine::Transform> _radiusCircleSprite;

    Battle::SystemRef<Units::UnitSystem> _unitSystem;
    bool _calledOnce = false;
    bool _functionalWasMuted = false;
    engine::RoutineHandle _searchRoutine;
    std::vector<engine::Ref<Units::Unit>> _unitsInZone;
    std::array<engine::Collider*, MaxSeen> _seen{};
};

}  // namespace Kesto::TileSpecialization
