/*
 * Paints a flag with the raft material of its ship's skin, at Start and again on each material
 * change the ship announces.
 */
#include "game/Skins/OwnerFlag.h"

#include "engine/core/GameObject.h"
#include "game/Core/Ship.h"
#include "game/Skins/SkinSystem.h"

namespace Kesto::Skins {

void OwnerFlag::Start() {
    _ship = GetComponentInParent<Core::Ship>();
    if (!_ship || !_ship->HasSystem<SkinSystem>()) {
        return;  // a flag without an island to speak for keeps its own colours
    }
    _token = _ship->OnShipMaterialChanged.Add([this] { Redraw(); });
    // The event tells only of later changes, so the first painting is done here.
    Redraw();
}

void OwnerFlag::OnDestroy() {
    // The callback holds `this` and must not outlive it.
    if (_ship && _token) {
        _ship->OnShipMaterialChanged.Remove(_token);
    }
}

void OwnerFlag::Redraw() const {
    if (!_ship) {
        return;
    }
    engine::Material* material = ShipSkin::GetSkin(*_ship).RaftMaterial;
    for (const SkinMaterialPointer& pointer : _materialPointers) {
        pointer.Redraw(material);
    }
}

void OwnerFlag::Fields(engine::Fields<OwnerFlag>& f) {
    f.Field("_materialPointers", &OwnerFlag::_materialPointers);
}

}  // namespace Kesto::Skins
