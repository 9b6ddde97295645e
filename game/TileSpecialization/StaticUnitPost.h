#pragma once

#include "engine/core/Object.h"
#include "game/TileSpecialization/BuildingBehaviour.h"

namespace Kesto::Units {
class Unit;
}

namespace Kesto::TileSpecialization {

// A turret post: the static unit standing on it joins the first ship the post's raft joins, on
// that raft. It acts for that first ship only; a later ship collects a bare post.
//
//     {"type": "SpecWithStaticUnit", "_staticInf": "Turret"}
class SpecWithStaticUnit : public SpecBehaviour {
public:
    void OnRaftConnect(Core::Raft& raft) override;
    std::string_view Kind() const override { return "turret"; }

    Units::Unit* staticInf() const { return _staticInf.get(); }

    static void Fields(engine::Fields<SpecWithStaticUnit>& f);

private:
    engine::Ref<Units::Unit> _staticInf;
    bool _connectOnce = false;
};

}  // namespace Kesto::TileSpecialization
