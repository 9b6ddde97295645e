#pragma once

// The level flow's developer commands. LevelControlViaConsole: "call.win" and "call.lose" end the
// stage in a win or a loss, "call.levelwin" finishes the level as won from any stage.
// LevelManagerControlViaConsole: "revive.player" revives the player at once, without an advert.

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Kesto::Balance {
class LevelManager;
}

namespace Kesto::Console {

class LevelControlViaConsole : public engine::Behaviour {
public:
    void Start() override;
    static void Fields(engine::Fields<LevelControlViaConsole>& f);

protected:
    void OnDestroy() override;

private:
    engine::Ref<Balance::LevelManager> _levelManager;
    bool _registered = false;
};

class LevelManagerControlViaConsole : public engine::Behaviour {
public:
    void Start() override;
    static void Fields(engine::Fields<LevelManagerControlViaConsole>& f);

protected:
    void OnDestroy() override;

private:
    engine::Ref<Balance::LevelManager> _levelManager;
    bool _registered = false;
};

}  // namespace Kesto::Console
