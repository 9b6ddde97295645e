/*
 * Puts the post's static unit aboard at the first join and turns later joins away before the base
 * class hears of them. The unit goes on the raft that carries this component, not on the raft
 * passed in.
 */
#include "game/TileSpecialization/StaticUnitPost.h"

#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Units/Unit.h"
#include "game/Units/UnitSystem.h"

namespace Kesto::TileSpecialization {

void SpecWithStaticUnit::OnRaftConnect(Core::Raft& raft) {
    // Not even the colours of a second ship: the post served its first one.
    if (_connectOnce) {
        return;
    }
    // Set before anything can throw, so a join that fails below still counts as the first.
    _connectOnce = true;
    SpecBehaviour::OnRaftConnect(raft);
    auto* own = GetComponent<Core::Raft>();
    if (own == nullptr) {
        throw engine::Error("Turret post " + gameObject().name() + " is not on a raft");
    }
    if (_staticInf) {
        _staticInf->TryConnectTo(_ship->GetSystem<Units::UnitSystem>(), *own, true);
    }
}

void SpecWithStaticUnit::Fields(engine::Fields<SpecWithStaticUnit>& f) {
    f.Base<SpecBehaviour>();
    f.Field("_staticInf", &SpecWithStaticUnit::_staticInf);
}

}  // namespace Kesto::TileSpecialization
