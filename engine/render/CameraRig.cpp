#include "engine/render/CameraRig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace engine {

// --- CameraTargetGroup ---

void CameraTarget::Fields(engine::Fields<CameraTarget>& f) {
    f.Field("target", &CameraTarget::target);
    f.Field("weight", &CameraTarget::weight);
    f.Field("radius", &CameraTarget::radius);
}

void CameraTargetGroup::AddMember(Transform& target, float weight, float radius) {
    if (FindMember(target) >= 0) {
        return;
    }
    targets.push_back({&target, weight, radius});
}

void CameraTargetGroup::RemoveMember(const Transform& target) {
    const int index = FindMember(target);
    if (index >= 0) {
        targets.erase(targets.begin() + index);
    }
}

int CameraTargetGroup::FindMember(const Transform& target) const {
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].target.get() == &target) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CameraTargetGroup::IsEmpty() const {
    return std::none_of(targets.begin(), targets.end(),
                        [](const CameraTarget& t) { return t.target && t.weight > 0.0f; });
}

CameraTargetGroup::Sphere CameraTargetGroup::BoundingSphere() const {
    Sphere sphere;
    float total = 0.0f;
    Vector3 sum(0.0f);
    for (const CameraTarget& t : targets) {
        if (t.target && t.weight > 0.0f) {
            total += t.weight;
            sum += t.target->position() * t.weight;
        }
    }
    if (total <= 0.0f) {
        return sphere;
    }
    sphere.center = sum / total;
    for (const CameraTarget& t : targets) {
        if (t.target && t.weight > 0.0f) {
            const float w = std::min(t.weight, 1.0f);
            const float reach = math::Distance(t.target->position(), sphere.center) * w + t.radius * w;
            sphere.radius = std::max(sphere.radius, reach);
        }
    }
    return sphere;
}

void CameraTargetGroup::Fields(engine::Fields<CameraTargetGroup>& f) {
    f.Field("targets", &CameraTargetGroup::targets);
}

// --- CameraRig ---

namespace {

// The camera's vertical and horizontal half-angles in radians, for a camera or the phone default.
void HalfAngles(const Camera* camera, float& vertical, float& horizontal) {
    const float fov = camera != nullptr ? camera->fieldOfView : 40.0f;
    const float aspect = camera != nullptr ? camera->aspect()
                                           : static_cast<float>(Camera::DefaultPixelWidth) /
                                                 static_cast<float>(Camera::DefaultPixelHeight);
    vertical = fov * 0.5f * math::Deg2Rad;
    horizontal = std::atan(std::tan(vertical) * aspect);
}

}  // namespace

void CameraRig::Start() {
    if (!group) {
        group = scene().FindObjectOfType<CameraTargetGroup>();
    }
    Apply(0.0f);
}

void CameraRig::LateUpdate() {
    Apply(time().unscaledDeltaTime);
}

CameraRig::Pose CameraRig::DesiredPose(const Camera* camera) const {
    Pose pose;
    pose.rotation = math::Euler({pitch, yaw, 0.0f});
    const CameraTargetGroup::Sphere sphere =
        group ? group->BoundingSphere() : CameraTargetGroup::Sphere{transform().position(), 0.0f};
    pose.focus = sphere.center;
    float vertical = 0.0f, horizontal = 0.0f;
    HalfAngles(camera, vertical, horizontal);
    // The focus sits off the middle, so less than half the picture's height is left on one side.
    const float share = 1.0f - std::abs(1.0f - 2.0f * screenY);
    const float verticalRoom = std::atan(std::tan(vertical) * std::max(share, 0.1f));
    const float half = std::min(verticalRoom, horizontal);
    const float fit = sphere.radius * padding / std::sin(std::max(half, 0.01f));
    pose.distance = std::clamp(fit, minDistance, std::max(minDistance, maxDistance));
    const Vector3 forward = pose.rotation * math::Forward;
    const Vector3 up = pose.rotation * math::Up;
    const float lift = (1.0f - 2.0f * screenY) * pose.distance * std::tan(vertical);
    pose.position = pose.focus - forward * pose.distance + up * lift;
    return pose;
}

void CameraRig::Snap() {
    _placed = false;
    Apply(0.0f);
}

void CameraRig::Apply(float delta) {
    if (group && group->IsEmpty()) {
        return;  // nothing to frame: stay where the camera is
    }
    if (!_camera) {
        _camera = GetComponent<Camera>();
    }
    const Camera* camera = _camera.get();
    const Pose desired = DesiredPose(camera);
    if (!_placed) {
        _placed = true;
        _focus = desired.focus;
        _distance = desired.distance;
    } else if (delta > 0.0f) {
        // Exponential easing: after moveTime seconds 95% of a change is covered.
        const float move = 1.0f - std::exp(-3.0f * delta / std::max(moveTime, 1e-3f));
        const float zoom = 1.0f - std::exp(-3.0f * delta / std::max(zoomTime, 1e-3f));
        _focus += (desired.focus - _focus) * move;
        _distance += (desired.distance - _distance) * zoom;
    }
    float vertical = 0.0f, horizontal = 0.0f;
    HalfAngles(camera, vertical, horizontal);
    const Vector3 forward = desired.rotation * math::Forward;
    const Vector3 up = desired.rotation * math::Up;
    const float lift = (1.0f - 2.0f * screenY) * _distance * std::tan(vertical);
    transform().SetPositionAndRotation(_focus - forward * _distance + up * lift, desired.rotation);
}

void CameraRig::Fields(engine::Fields<CameraRig>& f) {
    f.Field("group", &CameraRig::group);
    f.Field("pitch", &CameraRig::pitch);
    f.Field("yaw", &CameraRig::yaw);
    f.Field("screenY", &CameraRig::screenY);
    f.Field("padding", &CameraRig::padding);
    f.Field("minDistance", &CameraRig::minDistance);
    f.Field("maxDistance", &CameraRig::maxDistance);
    f.Field("moveTime", &CameraRig::moveTime);
    f.Field("zoomTime", &CameraRig::zoomTime);
}

}  // namespace engine
