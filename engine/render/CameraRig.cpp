#include "engine/render/CameraRig.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/persistence/Prefs.h"
#include "engine/presentation/Particles.h"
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
    // Members whose object is gone count for nothing; they are dropped here rather than each frame.
    std::erase_if(targets, [](const CameraTarget& t) { return !t.target; });
    targets.push_back({&target, weight, radius});
}

void CameraTargetGroup::RemoveMember(const Transform& target) {
    const int index = FindMember(target);
    if (index < 0) {
        return;
    }
    const CameraTarget& member = targets[static_cast<std::size_t>(index)];
    if (member.weight > 0.0f) {
        const float shown = member.shownRadius < 0.0f ? member.radius : member.shownRadius;
        _leaving.push_back(
            {member.target, member.target->position(), std::min(member.weight, 1.0f), shown, LeaveHold});
    }
    targets.erase(targets.begin() + index);
}

void CameraTargetGroup::Update() {
    const float delta = time().deltaTime;
    const float grow = RadiusRate * delta;
    for (CameraTarget& t : targets) {
        if (t.shownRadius == t.radius) {
            continue;  // settled (most members, most frames)
        }
        if (t.shownRadius < 0.0f) {
            t.shownRadius = t.radius;
        } else if (t.shownRadius < t.radius) {
            t.shownRadius = std::min(t.shownRadius + grow, t.radius);
        } else if (t.shownRadius > t.radius) {
            t.shownRadius = std::max(t.shownRadius - grow, t.radius);
        }
    }
    for (Leaving& l : _leaving) {
        if (l.target) {
            l.lastPosition = l.target->position();
        }
        if (l.hold > 0.0f) {
            l.hold -= delta;
        } else {
            l.weight -= FadeOutRate * delta;
        }
    }
    std::erase_if(_leaving, [](const Leaving& l) { return l.weight <= 0.0f; });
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

namespace {
// A leaving member's share of the framing: it lets go gently at the start and at the end.
float Eased(float w) {
    return w * w * (3.0f - 2.0f * w);
}
}  // namespace

CameraTargetGroup::Sphere CameraTargetGroup::BoundingSphere() const {
    Sphere sphere;
    // Sized to the members (rounded up to a whole row of four) once they have grown: no
    // allocation, and no size checks per member.
    const std::size_t room = (targets.size() + 3) / 4 * 4;
    if (_counted.size() < room) {
        _counted.resize(room);
        _countedWeights.resize(room);
        _countedRadii.resize(room);
    }
    // The positions are read first and summed after, so that no running sum lives across the
    // reads; the sums still take the members in their order.
    Counted* counted = _counted.data();
    float* weights = _countedWeights.data();
    float* radii = _countedRadii.data();
    std::size_t count = 0;
    for (const CameraTarget& t : targets) {
        const Transform* target = t.target.get();
        if (target != nullptr && t.weight > 0.0f) {
            counted[count].position = target->position();
            weights[count] = t.weight;
            radii[count] = t.shownRadius < 0.0f ? t.radius : t.shownRadius;
            ++count;
        }
    }
    float total = 0.0f;
    Vector3 sum(0.0f);
#if defined(__SSE2__)
    // x, y, z and the weights' total in one go: each lane takes the very operations of the sums
    // below, in the members' order (1 times a weight is the weight).
    __m128 sums = _mm_setzero_ps();
    for (std::size_t i = 0; i < count; ++i) {
        sums = _mm_add_ps(sums, _mm_mul_ps(_mm_load_ps(&counted[i].position.x), _mm_set1_ps(weights[i])));
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, sums);
    sum = Vector3(lanes[0], lanes[1], lanes[2]);
    total = lanes[3];
#else
    for (std::size_t i = 0; i < count; ++i) {
        total += weights[i];
        sum += counted[i].position * weights[i];
    }
#endif
    for (const Leaving& l : _leaving) {
        total += Eased(l.weight);
        sum += l.lastPosition * Eased(l.weight);
    }
    if (total <= 0.0f) {
        return sphere;
    }
    sphere.center = sum / total;
    // The largest reach wins, whatever the order it is met in: a larger value is larger in any
    // order, and the only values equal but for their bits (0 and -0) never beat the 0 it starts at.
    auto reach = [&](const Vector3& position, float weight, float radius) {
        const float w = std::min(weight, 1.0f);
        sphere.radius = std::max(sphere.radius, math::Distance(position, sphere.center) * w + radius * w);
    };
#if defined(__SSE2__)
    // Four members at a time; the rest of the last row counts as weight 0 and radius 0 (a reach of
    // 0, or not a number, neither of which wins).
    for (std::size_t i = count; i < room && i % 4 != 0; ++i) {
        counted[i].position = Vector3(0.0f);
        weights[i] = 0.0f;
        radii[i] = 0.0f;
    }
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 cx = _mm_set1_ps(sphere.center.x);
    const __m128 cy = _mm_set1_ps(sphere.center.y);
    const __m128 cz = _mm_set1_ps(sphere.center.z);
    __m128 reaches = _mm_setzero_ps();
    for (std::size_t i = 0; i < count; i += 4) {
        __m128 x = _mm_load_ps(&counted[i].position.x);
        __m128 y = _mm_load_ps(&counted[i + 1].position.x);
        __m128 z = _mm_load_ps(&counted[i + 2].position.x);
        __m128 unused = _mm_load_ps(&counted[i + 3].position.x);
        _MM_TRANSPOSE4_PS(x, y, z, unused);
        const __m128 weight = _mm_load_ps(weights + i);
        const __m128 capped = _mm_cmplt_ps(one, weight);  // std::min(weight, 1)
        const __m128 w = _mm_or_ps(_mm_and_ps(capped, one), _mm_andnot_ps(capped, weight));
        const __m128 dx = _mm_sub_ps(x, cx);
        const __m128 dy = _mm_sub_ps(y, cy);
        const __m128 dz = _mm_sub_ps(z, cz);
        const __m128 distance =
            _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
        const __m128 value = _mm_add_ps(_mm_mul_ps(distance, w), _mm_mul_ps(_mm_load_ps(radii + i), w));
        const __m128 larger = _mm_cmplt_ps(reaches, value);  // std::max(reach, value)
        reaches = _mm_or_ps(_mm_and_ps(larger, value), _mm_andnot_ps(larger, reaches));
    }
    alignas(16) float best[4];
    _mm_store_ps(best, reaches);
    for (const float b : best) {
        sphere.radius = std::max(sphere.radius, b);
    }
#else
    for (std::size_t i = 0; i < count; ++i) {
        reach(counted[i].position, weights[i], radii[i]);
    }
#endif
    for (const Leaving& l : _leaving) {
        reach(l.lastPosition, Eased(l.weight), l.radius);
    }
    return sphere;
}

void CameraTargetGroup::Fields(engine::Fields<CameraTargetGroup>& f) {
    f.Field("targets", &CameraTargetGroup::targets);
}

// --- CameraRig ---

namespace {

bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// One step of a critically damped spring towards `target`, solved exactly for the step: the
// value and its speed both change without a break, so a target that jumps (a member leaving the
// group, every radius changing at a battle's start) starts the camera moving gently instead of
// at full speed. `omega` is the spring's rate, 1 / seconds.
template <class V>
V Spring(const V& current, const V& target, V& velocity, float omega, float delta, CameraRig::Decay& kept) {
    const V change = current - target;
    const V drive = velocity + change * omega;
    // The frames mostly last as long as the one before: the exponential of the same exponent is kept.
    const float exponent = -omega * delta;
    if (!kept.known || !SameBits(kept.exponent, exponent)) {
        kept = {true, exponent, std::exp(exponent)};
    }
    const float decay = kept.value;
    velocity = (velocity - drive * (omega * delta)) * decay;
    return target + (change + drive * delta) * decay;
}

}  // namespace

const CameraRig::Lens& CameraRig::LensFor(const Camera* camera) const {
    // The camera's field of view and shape, or the phone default.
    const float fov = camera != nullptr ? camera->fieldOfView : 40.0f;
    const float aspect = camera != nullptr ? camera->aspect()
                                           : static_cast<float>(Camera::DefaultPixelWidth) /
                                                 static_cast<float>(Camera::DefaultPixelHeight);
    Lens& lens = _lens;
    if (lens.known && SameBits(lens.fov, fov) && SameBits(lens.aspect, aspect) &&
        SameBits(lens.screenY, screenY)) {
        return lens;
    }
    lens.known = true;
    lens.fov = fov;
    lens.aspect = aspect;
    lens.screenY = screenY;
    // The vertical and horizontal half-angles in radians.
    const float vertical = fov * 0.5f * math::Deg2Rad;
    const float horizontal = std::atan(std::tan(vertical) * aspect);
    lens.tanVertical = std::tan(vertical);
    // The focus sits off the middle, so less than half the picture's height is left on one side.
    const float share = 1.0f - std::abs(1.0f - 2.0f * screenY);
    const float verticalRoom = std::atan(std::tan(vertical) * std::max(share, 0.1f));
    const float half = std::min(verticalRoom, horizontal);
    lens.sinHalf = std::sin(std::max(half, 0.01f));
    return lens;
}

const CameraRig::Turn& CameraRig::TurnFor() const {
    Turn& turn = _turn;
    if (turn.known && SameBits(turn.pitch, pitch) && SameBits(turn.yaw, yaw)) {
        return turn;
    }
    turn.known = true;
    turn.pitch = pitch;
    turn.yaw = yaw;
    turn.rotation = math::Euler({pitch, yaw, 0.0f});
    turn.forward = turn.rotation * math::Forward;
    turn.up = turn.rotation * math::Up;
    return turn;
}

void CameraRig::Start() {
    // The player's reduce-motion choice, as stored by the settings.
    MotionSettings::reduceMotion = engine().prefs().GetInt("ReduceMotion", 0) == 1;
    if (!group) {
        group = scene().FindObjectOfType<CameraTargetGroup>();
    }
    Apply(0.0f);
}

void CameraRig::LateUpdate() {
    const float delta = time().unscaledDeltaTime;
    Apply(delta);
    if (MotionSettings::reduceMotion) {
        _trauma = 0.0f;
    }
    if (_trauma <= 0.0f) {
        if (Camera* camera = _camera.get()) {
            camera->shakeOffset = Vector3(0.0f);
        }
        return;
    }
    _trauma = std::max(0.0f, _trauma - ShakeDecay * delta);
    _shakeClock += delta;
    if (Camera* camera = _camera.get()) {
        // Squared, so that a light hit barely nudges and a hard one jolts; three unrelated
        // frequencies keep it from reading as a regular wobble.
        const float reach = ShakeReach * _trauma * _trauma;
        const Quaternion turn = transform().rotation();
        const float t = _shakeClock;
        camera->shakeOffset = turn * Vector3(std::sin(t * 47.0f) * reach, std::sin(t * 59.0f + 1.3f) * reach,
                                             std::sin(t * 31.0f + 2.1f) * reach * 0.5f);
    }
}

void CameraRig::Shake(float strength) {
    if (MotionSettings::reduceMotion) {
        return;
    }
    _trauma = std::clamp(_trauma + strength, 0.0f, 1.0f);
}

CameraRig::Pose CameraRig::DesiredPose(const Camera* camera) const {
    return DesiredPose(TurnFor(), LensFor(camera));
}

CameraRig::Pose CameraRig::DesiredPose(const Turn& turn, const Lens& lens) const {
    Pose pose;
    pose.rotation = turn.rotation;
    const CameraTargetGroup::Sphere sphere =
        group ? group->BoundingSphere() : CameraTargetGroup::Sphere{transform().position(), 0.0f};
    pose.focus = sphere.center;
    const float fit = sphere.radius * padding / lens.sinHalf;
    pose.distance = std::clamp(fit, minDistance, std::max(minDistance, maxDistance));
    const float lift = (1.0f - 2.0f * screenY) * pose.distance * lens.tanVertical;
    pose.position = pose.focus - turn.forward * pose.distance + turn.up * lift;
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
    // The turn and the lens, worked out (or found kept) once for the frame.
    const Turn& turn = TurnFor();
    const Lens& lens = LensFor(camera);
    const Pose desired = DesiredPose(turn, lens);
    if (!_placed) {
        _placed = true;
        _focus = desired.focus;
        _distance = desired.distance;
        _focusVelocity = Vector3(0.0f);
        _distanceVelocity = 0.0f;
    } else if (delta > 0.0f) {
        // A critically damped spring covers 95% of a change after 4.74 / omega seconds.
        _focus = Spring(_focus, desired.focus, _focusVelocity, 4.74f / std::max(moveTime, 1e-3f), delta,
                        _focusDecay);
        _distance = Spring(_distance, desired.distance, _distanceVelocity, 4.74f / std::max(zoomTime, 1e-3f),
                           delta, _distanceDecay);
    }
    const float lift = (1.0f - 2.0f * screenY) * _distance * lens.tanVertical;
    transform().SetPositionAndRotation(_focus - turn.forward * _distance + turn.up * lift, desired.rotation);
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
