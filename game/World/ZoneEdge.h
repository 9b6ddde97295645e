#pragma once

#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/BeforeDraw.h"

namespace engine {
class Transform;
}

namespace Kesto::World {

// Marks the edge of the sea area with a row of buoys. It sits on the zone marker, which the stage
// generator scales with the stage's size: whenever that size changes the buoys are laid out again,
// about `_spacing` apart in the world and at their own size whatever the marker's scale. The buoys
// are made once when the scene is built (at most `_perSide` a side) and only moved afterwards;
// they bob gently on the swell, each a little out of step with its neighbours. The bob is only
// seen: nothing collides with a buoy and no rule reads where one is, so each frame's bob is
// settled in LateUpdate but put on the buoys only when a picture is drawn (BeforeDraw), exactly
// where that frame would have put them.
//
//     {"type": "ZoneEdge", "_buoy": "prefabs/world/buoy", "_halfSize": 5, "_spacing": 2.6, "_perSide": 24}
class ZoneEdge : public engine::Behaviour, public engine::BeforeDraw {
public:
    ~ZoneEdge() override;

    // The buoys in use now (the rest of the pool is switched off).
    int BuoysShown() const { return _shown; }

    void Start() override;
    void LateUpdate() override;
    void PrepareToDraw() override;

    static void Fields(engine::Fields<ZoneEdge>& f);

private:
    void Layout(float scale);

    engine::PrefabRef _buoy;
    float _halfSize = 5.0f;  // the marker's half width in its own frame
    float _spacing = 2.6f;   // world units between buoys
    int _perSide = 24;
    float _bob = 0.06f;  // world units up and down
    std::vector<engine::Ref<engine::Transform>> _buoys;
    float _laidOutFor = -1.0f;  // the marker's scale at the last layout
    // The bob of the latest LateUpdate, not yet put on the buoys: its game time and marker scale.
    bool _bobDue = false;
    float _bobTime = 0.0f;
    float _bobScale = 1.0f;
    int _shown = 0;
};

}  // namespace Kesto::World
