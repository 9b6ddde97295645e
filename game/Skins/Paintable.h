#pragma once

// What the skins repaint besides rail borders and soldiers: anything that can repaint itself
// whole, and the extra renderers a raft's building carries.

#include <cstdint>

#include "engine/content/Fields.h"
#include "engine/core/Object.h"

namespace engine {
class MeshRenderer;
struct Material;
}  // namespace engine

namespace Kesto::Core {
class Ship;
}

namespace Kesto::Skins {

class IPaintable {
public:
    virtual ~IPaintable() = default;
    virtual void Paint() = 0;
};

// A raft component with renderers of its own in the raft's colour (a building). The skins call
// SetMaterials on every such component of a raft when its island is defeated or comes back.
class RaftSkinRedrawer {
public:
    virtual ~RaftSkinRedrawer() = default;
    // Takes the ship's current raft material.
    virtual void AddMaterials(Core::Ship& ship) = 0;
    // Takes the given material.
    virtual void SetMaterials(engine::Material* material) = 0;
};

// One material slot of a renderer that shows the raft colour, set in a template:
//
//     {"Renderer": "Tent/Visual", "MaterialToRedraw": 0}
struct SkinMaterialPointer {
    engine::Ref<engine::MeshRenderer> Renderer;  // may be absent: then nothing is repainted
    std::int32_t MaterialToRedraw = 0;           // index into the renderer's material list

    // Puts `material` into the slot and writes the renderer's list back. A null material leaves
    // the slot as it is; a slot beyond the renderer's list is an error.
    void Redraw(engine::Material* material) const;

    static void Fields(engine::Fields<SkinMaterialPointer>& f);
};

}  // namespace Kesto::Skins
