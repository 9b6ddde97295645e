/*
 * Registers three console commands on start and removes them on destroy. Each command holds its
 * own copy of the generator handle and tests it when typed, so a command does nothing once the
 * generator is gone.
 */
#include "game/Console/GeneratorControlViaConsole.h"

#include "engine/core/Engine.h"
#include "engine/platform/DebugConsole.h"
#include "engine/platform/Platform.h"
#include "game/Balance/Generator.h"

namespace Kesto::Console {

namespace {
// OnDestroy removes exactly these names, so a command added in Start needs its name here too.
const char* const Commands[] = {"call.boss", "call.units", "call.help"};
}

void GeneratorControlViaConsole::Fields(engine::Fields<GeneratorControlViaConsole>& f) {
    f.Field("_generator", &GeneratorControlViaConsole::_generator);
}

void GeneratorControlViaConsole::Start() {
    engine::DebugConsole& console = engine().platform().console();
    engine::Ref<Balance::Generator> generator = _generator;
    console.RegisterCommand("call.boss", "Call boss", [generator] {
        if (generator) {
            generator->CallBoss();
        }
    });
    console.RegisterCommand("call.units", "Call 4 units to help", [generator] {
        if (generator) {
            generator->HelpOnEndStage(4);
        }
    });
    console.RegisterCommand("call.help", "Help on start", [generator] {
        if (generator) {
            generator->SpawnHelp();
        }
    });
    _registered = true;
}

void GeneratorControlViaConsole::OnDestroy() {
    // The flag is false when Start never ran. The engine is tested before engine() is used, since
    // the console is reached through it.
    if (!_registered || !engine::Engine::HasCurrent()) {
        return;
    }
    engine::DebugConsole& console = engine().platform().console();
    for (const char* name : Commands) {
        console.UnregisterCommand(name);
    }
}

}  // namespace Kesto::Console
