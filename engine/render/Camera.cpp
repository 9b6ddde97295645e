/*
 * Turns a camera's transform and lens into matrices, and converts points between the world, the
 * viewport and the screen. World-to-picture conversions go through a kept product of projection
 * and view, which Review() refreshes when the transform's stamp, the lens or the picture size has
 * changed. The way back reads the transform and lens directly and needs no matrix inverse. Screen
 * versions only scale to or from the viewport ones. Enabling and disabling keep the camera in its
 * scene's list, from which main() picks.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

Camera::Camera() = default;

Camera::~Camera() {
    SceneLists::Remove(*this);
}

void Camera::SetPixelSize(int width, int height) {
    // At least one pixel each way, since aspect() and ScreenToViewportPoint() divide by these.
    _pixelWidth = std::max(width, 1);
    _pixelHeight = std::max(height, 1);
}

namespace {

// World to camera space for a camera turned `q` standing at `p`.
Matrix4 ViewMatrix(const Quaternion& q, const Vector3& p) {
    const Vector3 r = q * math::Right;
    const Vector3 u = q * math::Up;
    const Vector3 f = q * math::Forward;
    Matrix4 v(1.0f);
    v[0][0] = r.x;
    v[1][0] = r.y;
    v[2][0] = r.z;
    v[0][1] = u.x;
    v[1][1] = u.y;
    v[2][1] = u.z;
    // Forward is negated because the projection expects the view to look down -z; hence the last
    // translation term is +dot(f, p).
    v[0][2] = -f.x;
    v[1][2] = -f.y;
    v[2][2] = -f.z;
    v[3][0] = -glm::dot(r, p);
    v[3][1] = -glm::dot(u, p);
    v[3][2] = glm::dot(f, p);
    return v;
}

}  // namespace

Matrix4 Camera::worldToCameraMatrix() const {
    return ViewMatrix(transform().rotation(), transform().position());
}

Matrix4 Camera::projectionMatrix() const {
    // Review() keeps this result, so whatever it depends on must also be compared in SameLens().
    return glm::perspective(fieldOfView * math::Deg2Rad, aspect(), nearClipPlane, farClipPlane);
}

float Camera::horizontalFieldOfView() const {
    // The tangents scale with the aspect, not the angles: 40 degrees at 1080x1920 gives 2 *
    // atan(0.364 * 0.5625), about 23.1 degrees.
    return 2.0f * std::atan(std::tan(fieldOfView * 0.5f * math::Deg2Rad) * aspect()) * math::Rad2Deg;
}

const Camera::Viewing& Camera::Review() const {
    Viewing& v = _viewing;
    // The lens rarely changes while the camera moves every frame: its projection is kept.
    const bool sameLens = v.known && SameLens(v);
    if (!sameLens) {
        v.projection = projectionMatrix();
    }
    v.stamp = transform().changeStamp();
    v.fieldOfView = fieldOfView;
    v.nearClipPlane = nearClipPlane;
    v.farClipPlane = farClipPlane;
    v.pixelWidth = _pixelWidth;
    v.pixelHeight = _pixelHeight;
    const Quaternion q = transform().rotation();
    v.position = transform().position();
    // Bits are compared, so 0 against -0 merely takes the full path below. On the first call
    // sameLens is false, so the unset axes are never used here.
    if (sameLens && std::memcmp(&q, &v.rotation, sizeof q) == 0) {
        // The same turn: the first three columns of projection * view are those kept; the last
        // is the projection times the view's last column, summed as the matrix product sums it.
        const Matrix4& m = v.projection;
        const Vector4 last(-glm::dot(v.right, v.position), -glm::dot(v.up, v.position),
                           glm::dot(v.forward, v.position), 1.0f);
        v.worldToClip[3] = m[0] * last[0] + m[1] * last[1] + m[2] * last[2] + m[3] * last[3];
        return v;
    }
    v.known = true;
    v.rotation = q;
    v.right = q * math::Right;
    v.up = q * math::Up;
    v.forward = q * math::Forward;
    v.worldToClip = v.projection * ViewMatrix(q, v.position);
    return v;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Viewing& v = viewing();
    const Vector4 clip = v.worldToClip * Vector4(world, 1.0f);
    const float depth = glm::dot(world - v.position, v.forward);
    // A point level with the camera has no place in the picture; the centre stands in for it and
    // avoids dividing by nearly zero.
    if (std::abs(clip.w) < 1e-7f) {
        return {0.5f, 0.5f, depth};
    }
    // Maps -1..1 to 0..1. Behind the camera w is negative and the point comes out mirrored, so
    // callers must check that z is positive.
    return {clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f, depth};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Quaternion q = transform().rotation();
    // Half the picture's height at that depth: at 40 degrees and z = 10 it is about 3.64, so
    // viewport y = 1 lies 3.64 above the axis.
    const float halfHeight = viewport.z * std::tan(fieldOfView * 0.5f * math::Deg2Rad);
    const float halfWidth = halfHeight * aspect();
    return transform().position() + (q * math::Forward) * viewport.z +
           (q * math::Right) * ((viewport.x * 2.0f - 1.0f) * halfWidth) +
           (q * math::Up) * ((viewport.y * 2.0f - 1.0f) * halfHeight);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    return {screen.x / static_cast<float>(_pixelWidth), screen.y / static_cast<float>(_pixelHeight),
            screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    return {viewport.x * static_cast<float>(_pixelWidth), viewport.y * static_cast<float>(_pixelHeight),
            viewport.z};
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    const Vector3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    // The ray starts on the near plane, not at the eye; nearClipPlane must be above zero for the
    // difference to have a direction.
    return {onNear, math::Normalized(onNear - transform().position())};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

Camera* Camera::MainOf(const Scene& scene) {
    const auto& cameras = scene.lists().Of<Camera>();
    return cameras.empty() ? nullptr : cameras.front();
}

Camera* Camera::main() {
    return Engine::HasCurrent() ? MainOf(Engine::Current().scene()) : nullptr;
}

void Camera::OnEnable() {
    scene().lists().Add(*this);
}

void Camera::OnDisable() {
    SceneLists::Remove(*this);
}

void Camera::Fields(engine::Fields<Camera>& f) {
    // The shake and the picture size are not listed, as they are set while running.
    f.Field("fieldOfView", &Camera::fieldOfView);
    f.Field("nearClipPlane", &Camera::nearClipPlane);
    f.Field("farClipPlane", &Camera::farClipPlane);
    f.Field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace engine
