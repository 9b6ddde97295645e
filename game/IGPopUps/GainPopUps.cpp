#include "game/IGPopUps/GainPopUps.h"

#include "engine/core/Error.h"
#include "engine/core/Transform.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/IGPopUps/IGPopUps.h"
#include "game/Units/Unit.h"

namespace Kesto::PopUps {

void GainPopUps::Start() {
    auto* ship = GetComponentInParent<Core::Ship>();
    if (ship == nullptr) {
        throw engine::Error("No such system in ship");
    }
    ship->AddSystem(static_cast<Core::IShipSystem&>(*this));
}

void GainPopUps::Init(Core::SystemConsumer&) {
    _isInit = true;
}

void GainPopUps::ConnectRaftAction(Core::Raft&, Core::Raft& otherRaft) {
    _rafts.Add(otherRaft.WorldPosition());
}

void GainPopUps::UnitConnect(Units::Unit& unit, Core::Raft&) {
    _units.Add(unit.transform().position());
}

void GainPopUps::LateUpdate() {
    // Shown here rather than inside the join, so that a scene without pop-ups or a content error
    // never cuts a join short.
    if (_rafts.count > 0) {
        const Pending rafts = _rafts;
        _rafts = {};
        if (const IGPopUps* popUps = IGPopUps::Current()) {
            const IGPopUpPreset* preset = _raftPreset.get();
            IGPopUps::ShowGain(preset != nullptr ? *preset : popUps->presets().Default(), rafts.count,
                               rafts.position);
        }
    }
    if (_units.count > 0) {
        const Pending units = _units;
        _units = {};
        IGPopUps::ShowGain(PresetType::Unit, units.count, units.position);
    }
}

void GainPopUps::Fields(engine::Fields<GainPopUps>& f) {
    f.Field("_raftPreset", &GainPopUps::_raftPreset);
}

}  // namespace Kesto::PopUps
