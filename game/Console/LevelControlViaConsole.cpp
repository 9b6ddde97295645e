/*
 * Two components put level commands on the developer console in Start and take them back in
 * OnDestroy, if Start got as far as registering them. The win and lose commands call static
 * functions, while the other two go through a copied level manager handle that is tested on every
 * call. A command whose manager is gone does nothing.
 */
#include "game/Console/LevelControlViaConsole.h"

#include "engine/core/Engine.h"
#include "engine/platform/DebugConsole.h"
#include "engine/platform/Platform.h"
#include "game/Balance/Generator.h"
#include "game/Balance/LevelManager.h"

namespace Kesto::Console {

namespace {

// The names Start registers, repeated for OnDestroy; the two lists must be kept the same.
const char* const LevelCommands[] = {"call.win", "call.lose", "call.levelwin"};

// Shared by both components' OnDestroy. Without a current engine it returns quietly, as there is
// no console to reach.
void Unregister(const char* name) {
    if (engine::Engine::HasCurrent()) {
        engine::Engine::Current().platform().console().UnregisterCommand(name);
    }
}

}  // namespace

void LevelControlViaConsole::Fields(engine::Fields<LevelControlViaConsole>& f) {
    f.Field("_levelManager", &LevelControlViaConsole::_levelManager);
}

void LevelControlViaConsole::Start() {
    engine::DebugConsole& console = engine().platform().console();
    console.RegisterCommand("call.win", "End stage, and call win state",
                            [] { Balance::LevelManager::CallWinState(); });
    console.RegisterCommand("call.lose", "End stage, and call lose state",
                            [] { Balance::LevelManager::CallLoseState(); });
    engine::Ref<Balance::LevelManager> manager = _levelManager;
    console.RegisterCommand("call.levelwin", "call win level", [manager] {
        Balance::LevelManager* level = manager.get();
        if (level == nullptr) {
            return;
        }
        // As if the level's five stages had been played: the stage-end listeners hear four ends,
        // and continuing from the fifth stage finishes the level as won.
        for (int i = 0; i < 4; ++i) {
            level->RaiseStageEnd();
        }
        // The stage number has to be set before OnNextStage, which continues from it. With no
        // generator the number is left alone and OnNextStage still runs.
        if (Balance::Generator* generator = level->generator()) {
            generator->CurrentStageId = Balance::LevelManager::LastStage;
        }
        level->OnNextStage();
    });
    _registered = true;
}

void LevelControlViaConsole::OnDestroy() {
    if (_registered) {
        for (const char* name : LevelCommands) {
            Unregister(name);
        }
    }
}

void LevelManagerControlViaConsole::Fields(engine::Fields<LevelManagerControlViaConsole>& f) {
    f.Field("_levelManager", &LevelManagerControlViaConsole::_levelManager);
}

void LevelManagerControlViaConsole::Start() {
    // Captured by value, so the command does not depend on this component's own field.
    engine::Ref<Balance::LevelManager> manager = _levelManager;
    engine().platform().console().RegisterCommand("revive.player", "Revive", [manager] {
        if (Balance::LevelManager* level = manager.get()) {
            level->RevivePlayer();
        }
    });
    _registered = true;
}

void LevelManagerControlViaConsole::OnDestroy() {
    if (_registered) {
        Unregister("revive.player");
    }
}

}  // namespace Kesto::Console
