#pragma once

#include <cstdint>
#include <cstring>

#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace Kesto::Core {

// Points a part (a soldier, a turret's head, a fan's rotor) along a direction each frame, with
// the world rotation worked out from that direction alone. Most frames nothing moved: the
// direction is the same to the bit, nothing above the part changed (the parent chain's change
// stamp says so) and the part still has the rotation this gave it, so turning it again would
// give it that same rotation and only mark it moved. Then the part is left alone.
class Facing {
public:
    // Sets `part`'s world rotation to rotationOf(direction) unless it already holds exactly it.
    template <class RotationOf>
    void Turn(engine::Transform& part, const engine::Vector3& direction, RotationOf rotationOf) {
        const engine::Transform* above = part.parent();
        const std::uint64_t aboveStamp = above != nullptr ? above->changeStamp() : 0;
        if (&part == _part && above == _above && aboveStamp == _aboveStamp &&
            SameBits(direction, _direction) && SameBits(part.localRotation(), _local)) {
            return;
        }
        part.SetRotation(rotationOf(direction));
        _part = &part;
        _above = above;
        _aboveStamp = aboveStamp;
        _direction = direction;
        _local = part.localRotation();
    }

private:
    // Bit for bit (a zero's sign and a NaN count): what a function of the value cannot tell apart.
    template <class T>
    static bool SameBits(const T& a, const T& b) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }

    // Only compared, never followed.
    const engine::Transform* _part = nullptr;
    const engine::Transform* _above = nullptr;
    std::uint64_t _aboveStamp = 0;
    engine::Vector3 _direction{0.0f};
    engine::Quaternion _local{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace Kesto::Core
