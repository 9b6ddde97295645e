#include "game/TileSpecialization/SpecializationSystem.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"

namespace Kesto::TileSpecialization {

namespace {

// Whether `building` still stands on a raft of `ship`. A raft the ship lost when it was defeated
// may have been collected by another ship since; the building then serves that one only, even
// when its first ship comes back and fights again.
template <class Interface>
bool Serves(const Interface* building, const Core::Ship* ship) {
    const auto* component = dynamic_cast<const engine::Component*>(building);
    return component != nullptr && component->GetComponentInParent<Core::Ship>() == ship;
}

// Appends `building` unless it is listed already (a raft that comes back to the same ship).
template <class Interface>
void List(std::vector<engine::Ref<Interface>>& list, Interface* building) {
    const bool listed =
        std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry == building; });
    if (!listed) {
        list.emplace_back(building);
    }
}

}  // namespace

void SpecializationSystem::Init(Core::SystemConsumer& ship) {
    _ship = &Core::AsShip(ship);
}

void SpecializationSystem::ConnectRaftAction(Core::Raft& selfRaft, Core::Raft& connectedRaft) {
    for (IBattleSpecialization* building : connectedRaft.GetComponents<IBattleSpecialization>()) {
        List(Battles, building);
    }
    for (IUnitConnectSpecialization* building : connectedRaft.GetComponents<IUnitConnectSpecialization>()) {
        List(UnitConnects, building);
    }
    for (IConnectSpecialization* building : connectedRaft.GetComponents<IConnectSpecialization>()) {
        building->OnRaftConnect(selfRaft);
    }
}

// The lists only grow at joins, never while a battle or a unit is being told; each entry is
// still taken by value so that a building destroyed by an earlier one is passed over.
void SpecializationSystem::BattleStart(Battle::BattleSystem& self, Battle::BattleSystem& enemy) {
    for (std::size_t i = 0; i < Battles.size(); ++i) {
        const engine::Ref<IBattleSpecialization> building = Battles[i];
        if (building && Serves(building.get(), _ship)) {
            building->OnBattleStart(self, enemy);
        }
    }
}

void SpecializationSystem::BattleEnd(Battle::BattleSystem& self, Battle::BattleSystem* enemy) {
    for (std::size_t i = 0; i < Battles.size(); ++i) {
        const engine::Ref<IBattleSpecialization> building = Battles[i];
        if (building && Serves(building.get(), _ship)) {
            building->OnBattleEnd(self, enemy);
        }
    }
}

void SpecializationSystem::UnitConnect(Units::Unit& unit, Core::Raft& /*raft*/) {
    for (std::size_t i = 0; i < UnitConnects.size(); ++i) {
        const engine::Ref<IUnitConnectSpecialization> building = UnitConnects[i];
        if (building && Serves(building.get(), _ship)) {
            building->OnUnitConnect(unit);
        }
    }
}

}  // namespace Kesto::TileSpecialization
