#pragma once

#include "engine/core/Component.h"

namespace Kesto::Core {

// The enemy's wander: every 2 s of game time a new random direction inside the unit disc, so an
// enemy cruises at a random fraction of its speed; the sea's edge turns it back.
class GenericAI : public engine::Behaviour {
public:
    static constexpr double ChangeSeconds = 2.0;

    void Start() override;

private:
    engine::Routine Wander();
};

}  // namespace Kesto::Core
