/*
 * Converts between Euler angles in degrees and quaternions, builds look rotations, and does capped
 * steps, clamping and rounding. The functions hold no state and can be called in any order.
 * RotateTowards relies on Angle for its step size, and EulerAngles undoes the multiplication order
 * fixed in Euler.
 */
#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Wide.h"

namespace engine::math {

Quaternion Euler(const Vector3& degrees) {
    const Vector3 r = degrees * Deg2Rad;
    const Quaternion qx = glm::angleAxis(r.x, Right);
    const Quaternion qy = glm::angleAxis(r.y, Up);
    const Quaternion qz = glm::angleAxis(r.z, Forward);
    return qy * qx * qz;
}

Vector3 EulerAngles(const Quaternion& q) {
    // Inverse of Euler(): q = Ry * Rx * Rz.
    const float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Near ±90 degrees of pitch (beyond about 89.2) yaw and roll turn about the same axis, so roll
    // stays 0 and yaw takes the whole turn.
    if (std::abs(sinX) >= 0.9999f) {
        x = std::copysign(Pi / 2.0f, sinX);
        y = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    } else {
        x = std::asin(sinX);
        y = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        z = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    // fmod keeps the sign, so -90 becomes 270.
    auto wrap = [](float rad) {
        float d = std::fmod(rad * Rad2Deg, 360.0f);
        return d < 0.0f ? d + 360.0f : d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

DRIFTHOLM_WIDE_CLONES Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    if (glm::length2(forward) < 1e-10f) {
        return Identity;
    }
    const Vector3 f = glm::normalize(forward);
    Vector3 r = glm::cross(up, f);
    // A zero cross product cannot be normalized; the 0.9 test avoids picking an axis parallel to
    // `f`.
    if (glm::length2(r) < 1e-10f) {
        // Looking straight along `up`: any right vector will do.
        r = glm::cross(std::abs(f.x) < 0.9f ? Right : Forward, f);
    }
    r = glm::normalize(r);
    const Vector3 u = glm::cross(f, r);
    return glm::quat_cast(glm::mat3(r, u, f));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence abs; min keeps rounding from pushing acos out of its
    // domain.
    const float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * Rad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = Angle(from, to);
    // Angle reports 0 below roughly 0.16 degrees, so this snaps to `to` and avoids dividing by
    // zero.
    if (angle <= 0.0f) {
        return to;
    }
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    const Vector3 delta = target - current;
    const float dist = glm::length(delta);
    // The zero test matters when `maxDistance` is negative.
    if (dist <= maxDistance || dist == 0.0f) {
        return target;
    }
    return current + delta / dist * maxDistance;
}

int RoundToInt(float v) {
    const float floor = std::floor(v);
    const float diff = v - floor;
    if (diff > 0.5f) {
        return static_cast<int>(floor) + 1;
    }
    if (diff < 0.5f) {
        return static_cast<int>(floor);
    }
    const int f = static_cast<int>(floor);
    // -0.5 floors to -1; -1 % 2 is -1, not 0, so the result is 0.
    return f % 2 == 0 ? f : f + 1;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    const float len2 = glm::length2(v);
    if (len2 > maxLength * maxLength) {
        return v / std::sqrt(len2) * maxLength;
    }
    return v;
}

}  // namespace engine::math
