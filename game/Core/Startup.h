#pragma once

#include "engine/core/Component.h"

namespace Kesto::Core {

// The boot scene's one component. On creation it starts the social SDK and keeps itself alive
// across scene loads; when it starts it starts the advert SDK and loads the game scene. While the
// social SDK reports the game hidden, game time stands still.
class Startup : public engine::Behaviour {
public:
    static constexpr int GameSceneIndex = 1;

    void Awake() override;
    void Start() override;

private:
    void OnVisibility(bool shown);
};

}  // namespace Kesto::Core
