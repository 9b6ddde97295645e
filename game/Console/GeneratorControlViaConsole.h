#pragma once

// The generator's developer commands: "call.boss" sends the boss at once, "call.units" puts four
// soldiers on the player's ship, "call.help" floats two rafts and two soldiers around the origin.

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Kesto::Balance {
class Generator;
}

namespace Kesto::Console {

class GeneratorControlViaConsole : public engine::Behaviour {
public:
    void Start() override;
    static void Fields(engine::Fields<GeneratorControlViaConsole>& f);

protected:
    void OnDestroy() override;

private:
    engine::Ref<Balance::Generator> _generator;
    bool _registered = false;
};

}  // namespace Kesto::Console
