/*
 * Swaps one material of a renderer for another: Redraw takes the renderer's whole list, replaces
 * the chosen slot and hands the list back, while Fields binds the two values it works from.
 */
#include "game/Skins/Paintable.h"

#include <string>

#include "engine/core/Error.h"
#include "engine/render/MeshRenderer.h"

namespace Kesto::Skins {

void SkinMaterialPointer::Redraw(engine::Material* material) const {
    engine::MeshRenderer* renderer = Renderer.get();
    if (renderer == nullptr || material == nullptr) {
        return;
    }
    std::vector<engine::Material*> materials = renderer->materials();
    // The null cases have returned by now, so only a real repaint can throw: with two materials,
    // slots 0 and 1 pass and 2 throws.
    if (MaterialToRedraw < 0 || MaterialToRedraw >= static_cast<std::int32_t>(materials.size())) {
        throw engine::Error("Material slot " + std::to_string(MaterialToRedraw) +
                            " is not on the renderer of " + renderer->gameObject().name());
    }
    materials[static_cast<std::size_t>(MaterialToRedraw)] = material;
    renderer->SetMaterials(std::move(materials));
}

void SkinMaterialPointer::Fields(engine::Fields<SkinMaterialPointer>& f) {
    f.Field("Renderer", &SkinMaterialPointer::Renderer);
    f.Field("MaterialToRedraw", &SkinMaterialPointer::MaterialToRedraw);
}

}  // namespace Kesto::Skins
