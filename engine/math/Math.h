#pragma once

// The engine's maths vocabulary: glm types under the names the game uses, plus the few helpers
// the game needs that glm spells differently. Y is up; the sea is the XZ plane.
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/norm.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    friend bool operator==(const Color&, const Color&) = default;
};

namespace math {

inline constexpr float Pi = 3.14159265358979f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;

inline const Quaternion Identity{1.0f, 0.0f, 0.0f, 0.0f};

inline constexpr Vector3 Right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Forward{0.0f, 0.0f, 1.0f};

// Rotation from Euler angles in degrees, applied z, then x, then y (yaw last), the usual order for
// a y-up world.
Quaternion Euler(const Vector3& degrees);
Vector3 EulerAngles(const Quaternion& q);  // degrees, each in [0, 360)

// Rotation that turns +z towards `forward`, keeping `up` as close to up as possible.
// A zero `forward` gives the identity.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up);

// Rotates `from` towards `to` by at most `maxDegrees`.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
float Angle(const Quaternion& a, const Quaternion& b);  // degrees

// Moves `current` towards `target` by at most `maxDistance`, never overshooting.
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance);

// `v` scaled down to at most `maxLength`; shorter vectors come back unchanged.
Vector3 ClampMagnitude(const Vector3& v, float maxLength);

inline float SqrMagnitude(const Vector3& v) {
    return glm::length2(v);
}
inline float Magnitude(const Vector3& v) {
    return glm::length(v);
}
inline float Distance(const Vector3& a, const Vector3& b) {
    return glm::length(a - b);
}
inline Vector3 Normalized(const Vector3& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vector3(0.0f);
}

// Nearest integer, halves going to the even neighbour (2.5 -> 2, 3.5 -> 4, -0.5 -> 0).
int RoundToInt(float v);

inline float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * Clamp01(t);
}

}  // namespace math
}  // namespace engine
