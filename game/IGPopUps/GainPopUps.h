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
// shows nothing. Each kind shows at most one pop-up every MinInterval seconds, so that pop-ups of
// a quick run of gains do not cover each other: what comes in meanwhile is added up and shown when
// the interval is over ("+ 3" for three soldiers at once), at the last of those gains.
class GainPopUps : public engine::Behaviour,
                   public Core::IConnectNonInitRaftSystem,
                   public Units::IUnitSystem {
public:
    // Seconds of game time between two pop-ups of a kind: a pop-up has risen clear of the one
    // before by then.
    static constexpr float MinInterval = 0.35f;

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
        double nextShow = 0.0;  // game time from which the next pop-up of the kind may show
        void Add(engine::Vector3 where) {
            ++count;
            position = where;
        }
        // Whether a pop-up of `count` is due at game time `now`; the count starts again if so.
        bool Due(double now) {
            if (count == 0 || now < nextShow) {
                return false;
            }
            nextShow = now + MinInterval;
            return true;
        }
    };

    engine::AssetRef<IGPopUpPreset> _raftPreset;  // the look of a raft joining; the default without
    bool _isInit = false;
    Pending _rafts;
    Pending _units;
};

}  // namespace Kesto::PopUps
