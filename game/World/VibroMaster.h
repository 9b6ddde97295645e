#pragma once

#include "engine/core/Component.h"
#include "engine/platform/Haptics.h"

namespace Kesto::World {

using HapticTypes = engine::HapticType;

// The one way the game makes the phone buzz. The stored "Vibro" switches it off: 0 (or no key)
// means haptics on, anything else off.
class VibroMaster : public engine::Behaviour {
public:
    // Nothing when haptics are off; the plain vibration on a device without typed haptics;
    // otherwise the haptic of `type`.
    static void UseHaptic(HapticTypes type);
    static bool HapticsOff();

    // Bound to interface buttons: a tick for a choice, a warning for going back.
    void HapticSelect() { UseHaptic(HapticTypes::Selection); }
    void HapticBack() { UseHaptic(HapticTypes::Warning); }
};

}  // namespace Kesto::World
