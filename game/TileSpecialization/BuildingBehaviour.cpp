/*
 * Ties a building to the ship its raft joins. OnRaftConnect finds the ship, subscribes to its
 * defeat and repaint events and paints the material pointers; defeat leads to OnRaftDisconnect,
 * which unsubscribes and forgets the ship. StopListening needs the old _ship to remove the
 * handlers, so it must run before _ship changes.
 */
#include "game/TileSpecialization/BuildingBehaviour.h"

#include <string>

#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Skins/SkinSystem.h"

namespace Kesto::TileSpecialization {

void SpecBehaviour::SetFunctionalMuted(bool value) {
    // Stored before the raise, so a listener that reads FunctionalMuted already gets the new
    // value.
    _functionalMuted = value;
    OnFunctionalMutedStateChange.Raise(value);
}

void SpecBehaviour::AddMaterials(Core::Ship& ship) {
    SetMaterials(Skins::ShipSkin::GetSkin(ship).RaftMaterial);
}

void SpecBehaviour::SetMaterials(engine::Material* material) {
    for (const Skins::SkinMaterialPointer& pointer : _materialPointers) {
        pointer.Redraw(material);
    }
}

void SpecBehaviour::OnRaftConnect(Core::Raft& raft) {
    Core::Ship* ship = raft.GetComponentInParent<Core::Ship>();
    if (ship == nullptr) {
        throw engine::Error("Raft " + raft.gameObject().name() + " is on no ship");
    }
    // A building joins again only after its last ship let it go; anything still heard is dropped.
    StopListening();
    _ship = ship;
    // The ship's defeat ends the building's service.
    _disableToken = ship->OnShipDisable.Add([this] { OnRaftDisconnect(); });
    _materialToken = ship->OnShipMaterialChanged.Add([this] {
        if (_ship) {
            AddMaterials(*_ship);
        }
    });
    // Painted before the raise, so OnConnect listeners run with _ship set and the repaint done.
    AddMaterials(*ship);
    OnConnect.Raise(raft);
}

// The defeat handler gets here through a virtual call, so a kind's override runs too, as
// MagnetSpec's does to end its search.
void SpecBehaviour::OnRaftDisconnect() {
    StopListening();
    _ship = nullptr;
    OnDisconnect.Raise();
}

void SpecBehaviour::OnBattleStart(Battle::BattleSystem& /*self*/, Battle::BattleSystem& /*enemy*/) {}

void SpecBehaviour::OnBattleEnd(Battle::BattleSystem& /*self*/, Battle::BattleSystem* /*enemy*/) {}

void SpecBehaviour::HandleGameStateChange(Core::GameState state) {
    _functionalMuted = state != Core::GameState::InGame;
}

void SpecBehaviour::OnDestroy() {
    // The handlers capture this, so a ship that outlives the building would otherwise call into a
    // destroyed object.
    StopListening();
}

void SpecBehaviour::StopListening() {
    // A repaint of a ship the building no longer serves leaves its colours as they are.
    if (_ship) {
        _ship->OnShipDisable.Remove(_disableToken);
        _ship->OnShipMaterialChanged.Remove(_materialToken);
    }
    _disableToken = {};
    _materialToken = {};
}

void SpecBehaviour::Fields(engine::Fields<SpecBehaviour>& f) {
    f.Field("_materialPointers", &SpecBehaviour::_materialPointers);
    f.Field("_functionalMuted", &SpecBehaviour::_functionalMuted);
}

void SpecBehaviour::Check(engine::CheckContext& check) const {
    for (std::size_t i = 0; i < _materialPointers.size(); ++i) {
        const Skins::SkinMaterialPointer& pointer = _materialPointers[i];
        const engine::MeshRenderer* renderer = pointer.Renderer.get();
        if (renderer == nullptr) {
            continue;
        }
        const auto slots = static_cast<std::int32_t>(renderer->materials().size());
        // The same range rule as in Redraw, but reported for every pointer instead of thrown at
        // the first: a renderer with two materials takes 0 and 1, and slot 2 is an error.
        if (pointer.MaterialToRedraw < 0 || pointer.MaterialToRedraw >= slots) {
            check.Error("/_materialPointers/" + std::to_string(i) + "/MaterialToRedraw",
                        "slot " + std::to_string(pointer.MaterialToRedraw) + " is not on the renderer of " +
                            renderer->gameObject().name() + ", which has " + std::to_string(slots));
        }
    }
}

}  // namespace Kesto::TileSpecialization
