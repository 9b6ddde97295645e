#pragma once

#include <string_view>

namespace engine {

// The haptic effects the game plays (the haptics library's type names).
enum class HapticType { Selection, Success, Warning, Failure, LightImpact, RigidImpact, SoftImpact };

std::string_view HapticTypeName(HapticType type);  // "Selection", "RigidImpact", ...

// The device's haptics library and its plain vibration motor.
class Haptics {
public:
    virtual ~Haptics() = default;
    // Whether the device can play typed haptic effects (otherwise only Vibrate() does anything).
    virtual bool supported() const = 0;
    virtual void Play(HapticType type) = 0;
    virtual void Vibrate() = 0;
};

}  // namespace engine
