#pragma once

// Presentation that decides nothing in the game (buoys bobbing on the swell, say) need only be
// worked out for a picture that is drawn. A component that derives from BeforeDraw and lists
// itself in its scene (scene.lists().Add<BeforeDraw>(*this)) gets PrepareToDraw from the renderer
// each time a frame is built, before anything is read for it; with nothing drawn (headless runs
// without a screenshot) the work is never done. What it prepares must be read by drawing alone:
// no collider, no game rule and no dump may depend on it.

#include "engine/core/SceneLists.h"

namespace engine {

class BeforeDraw {
public:
    virtual ~BeforeDraw() = default;
    virtual void PrepareToDraw() = 0;

protected:
    BeforeDraw() = default;
    BeforeDraw(const BeforeDraw&) = delete;
    BeforeDraw& operator=(const BeforeDraw&) = delete;

private:
    friend class SceneLists;
    ListSlot _listSlot;
};

}  // namespace engine
