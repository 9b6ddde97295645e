/*
 * Tests the stored switch before touching the device, and reads it anew on each call, so a changed
 * setting takes effect with the next haptic.
 */
#include "game/World/VibroMaster.h"

#include "engine/core/Engine.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/Platform.h"

namespace Kesto::World {

bool VibroMaster::HapticsOff() {
    return engine::Engine::Current().prefs().GetInt("Vibro", 0) != 0;
}

void VibroMaster::UseHaptic(HapticTypes type) {
    if (HapticsOff()) {
        return;
    }
    engine::Haptics& haptics = engine::Engine::Current().platform().haptics();
    if (!haptics.supported()) {
        haptics.Vibrate();
        return;
    }
    haptics.Play(type);
}

}  // namespace Kesto::World
