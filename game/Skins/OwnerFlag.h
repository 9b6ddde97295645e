#pragma once

#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/Skins/Paintable.h"

namespace Kesto::Core {
class Ship;
}

namespace Kesto::Skins {

// The flag on the player's first raft: a shape, not a colour, that tells the player which island
// is theirs whatever colours they can see. Its cloth shows the island's raft colour and follows
// every repaint (the start screen's skin choice).
//
//     {"type": "OwnerFlag", "_materialPointers": [{"Renderer": "Visual", "MaterialToRedraw": 0}]}
class OwnerFlag : public engine::Behaviour {
public:
    void Start() override;
    void OnDestroy() override;

    static void Fields(engine::Fields<OwnerFlag>& f);

private:
    void Redraw() const;

    std::vector<SkinMaterialPointer> _materialPointers;
    engine::Ref<Core::Ship> _ship;
    engine::EventToken _token;
};

}  // namespace Kesto::Skins
