#include "game/Skins/SkinSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/persistence/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Skins/SkinCollector.h"
#include "game/Units/Unit.h"

namespace Kesto::Skins {

namespace {

// A null material (no skin table in the scene) leaves the template's colours.
void PaintBorders(const Core::Raft& raft, engine::Material* material) {
    if (material == nullptr) {
        return;
    }
    raft.ActionWithBorderRenderer([material](engine::MeshRenderer* renderer) {
        if (renderer != nullptr) {
            renderer->SetMaterial(material);
        }
    });
}

// Skin indices wrap around the table, also from below.
int Wrap(int id) {
    return ((id % SkinCollector::SkinCount) + SkinCollector::SkinCount) % SkinCollector::SkinCount;
}

}  // namespace

// --- SkinSystem ---

void SkinSystem::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    _ship = &Core::AsShip(ship);
}

void SkinSystem::Paint() {
    for (const auto& raft : _ship->Rafts) {
        if (raft && Owns(*raft, false)) {
            PaintBorders(*raft, RaftMaterial);
        }
    }
    // A copy: a soldier's own handling must not shift the roster under the walk.
    const std::vector<engine::Ref<Units::Unit>> units = _ship->GetSystem<Units::UnitSystem>().Units;
    for (const auto& unit : units) {
        if (unit) {
            unit->SetUnitMaterial(UnitMaterial);
        }
    }
    _ship->OnShipMaterialChanged.Raise();
}

void SkinSystem::ConnectRaftAction(Core::Raft& /*selfRaft*/, Core::Raft& otherRaft) {
    PaintBorders(otherRaft, RaftMaterial);
}

void SkinSystem::UnitConnect(Units::Unit& unit, Core::Raft& /*raft*/) {
    unit.SetUnitMaterial(UnitMaterial);
    std::erase_if(_listened, [](const engine::Ref<Units::Unit>& u) { return !u; });
    const bool listening =
        std::any_of(_listened.begin(), _listened.end(), [&](const auto& u) { return u.get() == &unit; });
    if (listening) {
        return;
    }
    _listened.emplace_back(&unit);
    // Neutral the moment it falls, whichever ship it serves by then.
    unit.OnDie.Add([](Units::Unit& dead) { dead.SetUnitMaterial(SkinCollector::GetDefaultSkinUnit()); });
}

void SkinSystem::DisableShip() {
    RaftMaterial = SkinCollector::GetDefaultSkin();
    // Rafts the island already let drift off go neutral too: they leave a defeated island.
    RepaintRafts(true);
}

void SkinSystem::EnableShip() {
    RaftMaterial = SkinCollector::GetColor(SkinMaterialID);
    RepaintRafts(false);
}

void SkinSystem::RepaintRafts(bool includeLoose) const {
    for (const auto& raft : _ship->Rafts) {
        if (!raft || !Owns(*raft, includeLoose)) {
            continue;
        }
        PaintBorders(*raft, RaftMaterial);
        for (RaftSkinRedrawer* redrawer : raft->GetComponents<RaftSkinRedrawer>()) {
            redrawer->SetMaterials(RaftMaterial);
        }
    }
}

bool SkinSystem::Owns(const Core::Raft& raft, bool includeLoose) const {
    const Core::Ship* holder = raft.GetComponentInParent<Core::Ship>();
    return holder == _ship || (includeLoose && holder == nullptr);
}

// --- ShipSkin ---

SkinSystem& ShipSkin::GetSkin(const Core::Ship& ship) {
    return ship.GetSystem<SkinSystem>();
}

// --- the set-up systems ---

void ApplySkin(Core::SystemConsumer& ship, int skin) {
    // Every look-up first, so that a failing one leaves the ship as it was.
    auto& system = ship.GetSystem<SkinSystem>();
    ship.GetSystem<Units::UnitSystem>();  // the repaint walks the roster
    engine::Material* raft = SkinCollector::GetColor(skin);
    engine::Material* unit = SkinCollector::GetColorUnit(skin);
    system.SkinMaterialID = skin;
    system.RaftMaterial = raft;
    system.UnitMaterial = unit;
    system.Paint();
}

void PlayerSkin::Init(Core::SystemConsumer& ship) {
    ApplySkin(ship, ship.engine().prefs().GetInt(ActiveSkinKey, 0));
}

void RandomSkinToShip::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    const int player = ship.engine().prefs().GetInt(PlayerSkin::ActiveSkinKey, 0);
    // One of the seven skins after the player's, going round the table.
    ApplySkin(ship, Wrap(player + SkinCollector::RandomSkinRange(1, SkinCollector::SkinCount)));
    _ship = &Core::AsShip(ship);
}

}  // namespace Kesto::Skins
