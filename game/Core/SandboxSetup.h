#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace Kesto::Core {

// Sets the shared movement switches for a scene without the level flow (the sandbox and the
// playground): unlocks movement and sizes the sea.
class SandboxSetup : public engine::Behaviour {
public:
    void Awake() override;

    static void Fields(engine::Fields<SandboxSetup>& f);

private:
    float _areaSize = 40.0f;
    bool _globalLock = false;
};

}  // namespace Kesto::Core
