#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/Core/ShipSystem.h"
#include "game/Skins/Paintable.h"
#include "game/Units/UnitSystem.h"

namespace engine {
struct Material;
}

namespace Kesto::Core {
class Ship;
}

namespace Kesto::Units {
class Unit;
}

namespace Kesto::Skins {

// A ship's colours: remembers its skin, paints its rails and soldiers, paints rafts and soldiers
// as they join, greys out fallen soldiers at once, and switches the rails to neutral while the
// island is defeated and back to its skin when it comes back.
//
// The start screen changes the player's skin by writing SkinMaterialID, RaftMaterial and
// UnitMaterial and calling Paint().
class SkinSystem : public Core::AbstractShipSystem,
                   public IPaintable,
                   public Core::IConnectNonInitRaftSystem,
                   public Units::IUnitSystem,
                   public Core::IDisableSystem,
                   public Core::IEnableSystem {
public:
    int SkinMaterialID = 0;
    engine::Material* RaftMaterial = nullptr;  // the rails now: the skin, or neutral when defeated
    engine::Material* UnitMaterial = nullptr;  // living soldiers

    void Init(Core::SystemConsumer& ship) override;
    // Every rail of the ship's rafts, every living soldier, then OnShipMaterialChanged.
    void Paint() override;
    // A loose raft joined: its rails take the ship's colour.
    void ConnectRaftAction(Core::Raft& selfRaft, Core::Raft& otherRaft) override;
    // A soldier joined: it takes the ship's colour, and the neutral one when it falls.
    void UnitConnect(Units::Unit& unit, Core::Raft& raft) override;
    // Defeated: the rails and the buildings' raft colours go neutral; soldiers keep theirs.
    void DisableShip() override;
    // Back from the deep: the rails and buildings show the skin again.
    void EnableShip() override;

    Core::Ship* ship() const { return _ship; }

private:
    // Rails and buildings of the ship's rafts take RaftMaterial.
    void RepaintRafts(bool includeLoose) const;
    // Whether `raft` is still part of this island (the list keeps rafts the island let drift off,
    // which another ship may have collected and painted since), or, with `includeLoose`, floats
    // loose.
    bool Owns(const Core::Raft& raft, bool includeLoose) const;

    Core::Ship* _ship = nullptr;  // the owner, which outlives its systems
    // Soldiers whose fall this ship already listens to.
    std::vector<engine::Ref<Units::Unit>> _listened;
};

// The skin system of a ship; "No such system in ship" when it has none.
struct ShipSkin {
    static SkinSystem& GetSkin(const Core::Ship& ship);
};

// Gives the player's ship the skin chosen on the start screen (the stored "ActiveSkin"). Listed
// after the ship's skin system and unit system, which it needs.
class PlayerSkin : public Core::IShipSystem {
public:
    static constexpr const char* ActiveSkinKey = "ActiveSkin";

    bool IsInit() const override { return _isInit; }
    void SetIsInit(bool value) override { _isInit = value; }
    void Init(Core::SystemConsumer& ship) override;

private:
    bool _isInit = false;
};

// Gives an enemy ship a random skin that is never the player's. Listed after the ship's skin
// system and unit system, which it needs.
class RandomSkinToShip : public Core::AbstractShipSystem {
public:
    void Init(Core::SystemConsumer& ship) override;

private:
    Core::Ship* _ship = nullptr;
};

// Sets `skin` on the ship's skin system (raft and unit material of that index) and paints.
void ApplySkin(Core::SystemConsumer& ship, int skin);

}  // namespace Kesto::Skins
