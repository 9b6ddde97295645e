#pragma once

#include <string_view>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/Core/GameState.h"
#include "game/Skins/Paintable.h"
#include "game/TileSpecialization/ISpecialization.h"

namespace engine {
struct Material;
}
namespace Kesto::Core {
class Ship;
}

namespace Kesto::TileSpecialization {

// The common base of the buildings. A building sits on its raft tile's own object and travels
// with it: idle while the raft floats loose, alive once the raft joined a ship (it takes the
// ship's raft colour and follows its repaints), quiet again when that ship is defeated, and alive
// once more on the next ship that collects the raft. Each kind adds its function on top and calls
// the base connect and disconnect first.
//
//     {"type": "MedicineSpec", "_materialPointers": [{"Renderer": "Tent/Visual", "MaterialToRedraw": 0}]}
class SpecBehaviour : public engine::Behaviour,
                      public IConnectSpecialization,
                      public Skins::RaftSkinRedrawer,
                      public IBattleSpecialization {
public:
    // Raised at the end of a connect, with the ship's raft this building's raft joined.
    engine::Event<Core::Raft&> OnConnect;
    // Raised at the end of a disconnect.
    engine::Event<> OnDisconnect;
    // Raised by every write through SetFunctionalMuted, also of the value it already has.
    engine::Event<bool> OnFunctionalMutedStateChange;

    // While muted the building's function pauses (each kind says what that means).
    bool FunctionalMuted() const { return _functionalMuted; }
    void SetFunctionalMuted(bool value);

    // The ship's current raft colour (from its skin system) on every material pointer.
    void AddMaterials(Core::Ship& ship) override;
    // `material` on every material pointer.
    void SetMaterials(engine::Material* material) override;
    // The raft joined a ship at `raft`: the building serves that ship until it is defeated,
    // follows its repaints, takes its colour, then OnConnect.
    void OnRaftConnect(Core::Raft& raft) override;
    // The ship was defeated: the building serves no ship any more, then OnDisconnect.
    virtual void OnRaftDisconnect();
    void OnBattleStart(Battle::BattleSystem& self, Battle::BattleSystem& enemy) override;
    void OnBattleEnd(Battle::BattleSystem& self, Battle::BattleSystem* enemy) override;
    // Mutes the building outside play (menus, pause, a passed stage) and unmutes it in play. The
    // flag is written directly: the kinds that react to the mute event leave their bonuses alone.
    virtual void HandleGameStateChange(Core::GameState state);

    // The kind's name as the harness lists it ("tower", "fan"...); empty for a base building.
    virtual std::string_view Kind() const { return {}; }

    // The ship the building serves now, or null.
    Core::Ship* ship() const { return _ship.get(); }
    const std::vector<Skins::SkinMaterialPointer>& materialPointers() const { return _materialPointers; }

    void OnDestroy() override;

    static void Fields(engine::Fields<SpecBehaviour>& f);
    // Content check: every material pointer with a renderer names a slot that renderer has. A
    // kind with a check of its own calls this one too.
    void Check(engine::CheckContext& check) const;

protected:
    std::vector<Skins::SkinMaterialPointer> _materialPointers;  // renderer slots in the raft colour
    bool _functionalMuted = false;
    engine::Ref<Core::Ship> _ship;

private:
    // Stops hearing the ship served now (its defeat and its repaints).
    void StopListening();

    engine::EventToken _disableToken;
    engine::EventToken _materialToken;
};

}  // namespace Kesto::TileSpecialization
