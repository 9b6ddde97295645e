/*
 * Copies its two settings into MovementSystem's static fields on waking, so they hold for all
 * ships rather than one object.
 */
#include "game/Core/SandboxSetup.h"

#include "game/Core/MovementSystem.h"

namespace Kesto::Core {

void SandboxSetup::Awake() {
    MovementSystem::AreaSize = _areaSize;
    MovementSystem::GlobalLock = _globalLock;
}

void SandboxSetup::Fields(engine::Fields<SandboxSetup>& f) {
    f.Field("_areaSize", &SandboxSetup::_areaSize);
    f.Field("_globalLock", &SandboxSetup::_globalLock);
}

}  // namespace Kesto::Core
