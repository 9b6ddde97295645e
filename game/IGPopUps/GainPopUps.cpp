/*
 * Turns rafts and units joining the ship above this object into counted pop-ups. The join
 * callbacks only record a count and the latest position, and LateUpdate shows what is due. Rafts
 * and units have separate records, so neither kind delays the other.
 */
#include "game/IGPopUps/GainPopUps.h"

#include <utility>

#include "engine/core/Error.h"
#include "engine/core/Time.h"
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
    const double now = time().time;
    if (_rafts.Due(now)) {
        // Due moves nextShow on but leaves the count, so it is taken and zeroed here; otherwise
        // the same gains would show again 0.35 seconds later. With no current IGPopUps the counted
        // rafts are dropped, not kept for later.
        const int count = std::exchange(_rafts.count, 0);
        if (const IGPopUps* popUps = IGPopUps::Current()) {
            const IGPopUpPreset* preset = _raftPreset.get();
            IGPopUps::ShowGain(preset != nullptr ? *preset : popUps->presets().Default(), count,
                               _rafts.position);
        }
    }
    if (_units.Due(now)) {
        const int count = std::exchange(_units.count, 0);
        IGPopUps::ShowGain(PresetType::Unit, count, _units.position);
    }
}

void GainPopUps::Fields(engine::Fields<GainPopUps>& f) {
    f.Field("_raftPreset", &GainPopUps::_raftPreset);
}

}  // namespace Kesto::PopUps
