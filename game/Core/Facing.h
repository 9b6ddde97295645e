#pragma once

#include <cstdint>
#include <cstring>

#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace Kesto::Core {

// Points a part (a soldier, a turret's head, a fan's rotor) along a direction each frame, with
// the world rotation worked out from that direction alone. Most frames that rotation is what the
// part already has: the direction is the same to the bit, the world rotation above the part is
// too, and the part still holds the local rotation this gave it, so turning it again would give
// it that same rotation and only mark it moved. Then the part is left alone. The rotation above
// is read only when something above changed (the parent chain's change stamp says so): a ship
// that merely sails on keeps it.
class Facing {
public:
    // Sets `part`'s world rotation to rotationOf(direction) unless it already holds exactly it.
    template <class RotationOf>
    void Turn(engine::Transform& part, const engine::Vector3& direction, RotationOf rotationOf) {
        const engine::Transform* above = part.parent();
        const std::uint64_t aboveStamp = above != nullptr ? above->changeStamp() : 0;
        if (&part == _part && above == _above && SameBits(direction, _direction) &&
            SameBits(part.localRotation(), _local)) {
            if (aboveStamp == _aboveStamp) {
                return;
            }
            if (SameBits(RotationAbove(above), _aboveRotation)) {
                _aboveStamp = aboveStamp;
                return;
            }
        }
        part.SetRotation(rotationOf(direction));
        _part = &part;
        _above = above;
        _aboveStamp = aboveStamp;
        _aboveRotation = RotationAbove(above);
        _direction = direction;
        _local = part.localRotation();
    }

private:
    static engine::Quaternion RotationAbove(const engine::Transform* above) {
        return above != nullptr ? above->rotation() : engine::math::Identity;
    }
    // Bit for bit (a zero's sign and a NaN count): what a function of the value cannot tell apart.
    template <class T>
    static bool SameBits(const T& a, const T& b) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }

    // Only compared, never followed.
    const engine::Transform* _part = nullptr;
    const engine::Transform* _above = nullptr;
    std::uint64_t _aboveStamp = 0;
    engine::Quaternion _aboveRotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Vector3 _direction{0.0f};
    engine::Quaternion _local{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace Kesto::Core
