#pragma once

// The camera target group and the rig that frames it. The game keeps the group's member list
// (the player's rafts, an enemy during a battle) and tunes each member's weight and radius; the
// rig on the camera moves and zooms smoothly so that every weighted member is in view.
//
//     group.AddMember(raft.transform(), 0.0f, 5.0f);   // fades in as the game raises the weight
//     for (auto& m : group.targets) m.radius = 1.0f;
//
// A member of weight w counts with its sphere pulled w of the way from the group's centre to the
// member and shrunk by w: weight 0 does not count, 1 counts fully, and a weight rising over half
// a second widens the view smoothly.

#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {

class Camera;
class Transform;

struct CameraTarget {
    Ref<Transform> target;
    float weight = 1.0f;
    float radius = 1.0f;
    // The radius the framing uses: it follows `radius` at RadiusRate, so that a change of every
    // member's radius at once (a battle's start and end) widens or tightens the view gradually.
    // Below 0 until the group first steps: then `radius` as it is.
    float shownRadius = -1.0f;

    static void Fields(engine::Fields<CameraTarget>& f);
};

class CameraTargetGroup final : public Behaviour {
public:
    static constexpr float RadiusRate = 4.0f;  // world units a second: 5 to 1 in a second
    // A member that left holds the framing for LeaveHold seconds, long enough for the radii that
    // changed with it (a battle's end) to have come most of the way, then fades out at FadeOutRate
    // weight a second: the view settles without first tightening and then widening again.
    static constexpr float LeaveHold = 0.5f;
    static constexpr float FadeOutRate = 2.0f;

    std::vector<CameraTarget> targets;

    // Adds a member (a transform already in the group is left as it is).
    void AddMember(Transform& target, float weight, float radius);
    // Takes a member out of `targets` at once; the framing keeps it for a second as it fades out
    // (where it was last seen, should its object go too), so that the view does not lurch.
    void RemoveMember(const Transform& target);
    // Index in `targets`, or -1.
    int FindMember(const Transform& target) const;
    // True when no live member has a weight above 0.
    bool IsEmpty() const;

    struct Sphere {
        Vector3 center{0.0f};
        float radius = 0.0f;
        float hold = 0.0f;  // seconds before it starts to fade
    };
    // The sphere around every weighted member's (pulled-in) sphere, members fading out included;
    // radius 0 when empty.
    Sphere BoundingSphere() const;

    // Eases the shown radii and fades the members that left (game time).
    void Update() override;

    static void Fields(engine::Fields<CameraTargetGroup>& f);

private:
    struct Leaving {
        Ref<Transform> target;
        Vector3 lastPosition{0.0f};
        float weight = 0.0f;
        float radius = 0.0f;
        float hold = 0.0f;  // seconds before it starts to fade
    };
    std::vector<Leaving> _leaving;
    // The targets counted in the last sphere: each one's world position (read once per sphere)
    // followed by a 1 (so that a sum of weighted positions adds up the weights in the same go),
    // and apart from them the weights and the shown radii, four members to a row. Never shrinks,
    // so that a sphere allocates nothing.
    struct alignas(16) Counted {
        Vector3 position{0.0f};
        float one = 1.0f;
    };
    mutable std::vector<Counted> _counted;
    mutable std::vector<float> _countedWeights;
    mutable std::vector<float> _countedRadii;
};

// Sits on the camera's object. Looks down at `pitch` degrees from `yaw`, keeps the group's centre
// at `screenY` of the picture's height (below the middle, so the way ahead shows) and pulls back
// until the group's sphere fits with `padding` to spare. Without a group it looks for one in the
// scene when it starts. It snaps into place on its first frame, then follows on a critically
// damped spring, so that its speed, not only its place, changes smoothly.
class CameraRig final : public Behaviour {
public:
    Ref<CameraTargetGroup> group;
    float pitch = 50.0f;        // degrees below the horizon
    float yaw = 0.0f;           // degrees about y; 0 looks along +z
    float screenY = 0.4f;       // 0 bottom, 1 top
    float padding = 1.0f;       // > 1: more room around the group than the radii ask
    float minDistance = 12.0f;  // world units from the centre
    float maxDistance = 140.0f;
    float moveTime = 0.35f;  // seconds to cover 95% of a change of position
    float zoomTime = 0.6f;   // the same for the distance

    void Start() override;
    void LateUpdate() override;

    // The camera pose that frames the group now (what the rig eases towards); without a camera
    // the phone's default field of view and shape are assumed.
    struct Pose {
        Vector3 position{0.0f};
        Quaternion rotation = math::Identity;
        Vector3 focus{0.0f};  // the group's centre
        float distance = 0.0f;
    };
    Pose DesiredPose(const Camera* camera) const;
    // Jumps to the desired pose at once (after a teleport or a scene load).
    void Snap();

    // A short shake of the picture (a hard hit on the player's island): `strength` 0..1 adds to
    // what is left of the last one and dies away over about half a second. Only the drawn view
    // moves (the camera's shakeOffset), never the camera itself; none at all with reduced motion.
    void Shake(float strength);
    float shake() const { return _trauma; }
    static constexpr float ShakeDecay = 2.0f;   // strength lost per second
    static constexpr float ShakeReach = 0.35f;  // world units at full strength

    static void Fields(engine::Fields<CameraRig>& f);

    // A spring's decay over a frame, exp(exponent), kept for the next frame of the same length.
    struct Decay {
        bool known = false;
        float exponent = 0.0f;
        float value = 0.0f;
    };

private:
    void Apply(float delta);

    // What the framing works out of the lens and the rig's settings alone, kept while they stay
    // the same bit for bit (they do, frame after frame): the trigonometry is done once.
    struct Lens {
        bool known = false;
        float fov = 0.0f;
        float aspect = 0.0f;
        float screenY = 0.0f;
        float tanVertical = 0.0f;  // of the vertical half-angle
        float sinHalf = 0.0f;      // of the half-angle the group's sphere must fit in
    };
    const Lens& LensFor(const Camera* camera) const;
    struct Turn {
        bool known = false;
        float pitch = 0.0f;
        float yaw = 0.0f;
        Quaternion rotation = math::Identity;
        Vector3 forward{0.0f};
        Vector3 up{0.0f};
    };
    const Turn& TurnFor() const;
    Pose DesiredPose(const Turn& turn, const Lens& lens) const;
    mutable Lens _lens;
    mutable Turn _turn;

    Vector3 _focus{0.0f};
    float _distance = 0.0f;
    Vector3 _focusVelocity{0.0f};  // world units a second
    float _distanceVelocity = 0.0f;
    Decay _focusDecay;
    Decay _distanceDecay;
    bool _placed = false;
    Ref<Camera> _camera;  // the camera on the rig's object, once found
    float _trauma = 0.0f;
    float _shakeClock = 0.0f;
};

}  // namespace engine
