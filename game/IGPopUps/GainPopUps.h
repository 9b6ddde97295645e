#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/Core/ShipSystem.h"
#include "game/IGPopUps/IGPopUpPreset.h"
#include "game/Units/UnitSystem.h"

namespace Kesto::PopUps {

// The player's island shows what it gains: "+ 1" over a raft that joins and over a soldier that
// comes aboard. It sits in the ship's template and registers as a system of its ship when it
// starts, so that what the ship holds before then (its first raft, the soldiers it starts with)
// shows nothing. Gains of one frame are added up into one pop-up per kind ("+ 3" for three
// soldiers at once), shown at the last of them once the frame's updates are done.
class GainPopUps : public engine::Behaviour,
                   public Core::IConnectNonInitRaftSystem,
                   public Units::IUnitSystem {
public:
    bool IsInit() const override { return _isInit; }
    void SetIsInit(bool value) override { _isInit = value; }
    void Init(Core::SystemConsumer& ship) override;
    void ConnectRaftAction(Core::Raft& selfRaft, Core::Raft& otherRaft) override;
    void UnitConnect(Units::Unit& unit, Core::Raft& raft) override;

    void Start() override;
    void LateUpdate() override;

    static void Fields(engine::Fields<GainPopUps>& f);

private:
    struct Pending {
        int count = 0;
        engine::Vector3 position{0.0f};
        void Add(engine::Vector3 where) {
            ++count;
            position = where;
        }
    };

    engine::AssetRef<IGPopUpPreset> _raftPreset;  // the look of a raft joining; the default without
    bool _isInit = false;
    Pending _rafts;
    Pending _units;
};

}  // namespace Kesto::PopUps
