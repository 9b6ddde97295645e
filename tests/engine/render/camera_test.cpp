// The camera's conversions at the phone's 1080x1920 and the target-group rig's framing.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "engine/presentation/Particles.h"
#include "tests/engine/core/TestEngine.h"
#include "tests/engine/render/RenderTest.h"

namespace engine::testing {
namespace {

using CameraTest = RenderTest;

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Where a ray meets the sea (y = 0).
Vector3 OnSea(const Ray& ray) {
    return ray.GetPoint(-ray.origin.y / ray.direction.y);
}

TEST_F(CameraTest, ConversionsAgreeWithEachOtherAtPhoneSize) {
    Camera& camera = MainCamera();
    EXPECT_EQ(camera.pixelWidth(), 1080);
    EXPECT_EQ(camera.pixelHeight(), 1920);

    // Straight ahead lands in the middle of the picture, at its distance.
    const Vector3 ahead = camera.transform().position() + camera.transform().forward() * 20.0f;
    ExpectNear(camera.WorldToScreenPoint(ahead), {540.0f, 960.0f, 20.0f}, 1e-2f, "ahead");
    ExpectNear(camera.WorldToViewportPoint(ahead), {0.5f, 0.5f, 20.0f}, 1e-4f, "ahead, viewport");

    // +x is to the right, up the sea (+z) is up the picture, and a point's projection is found
    // again on the sea by the ray through its pixel.
    const Vector3 centre = camera.WorldToScreenPoint({0.0f, 0.0f, 0.0f});
    EXPECT_GT(camera.WorldToScreenPoint({5.0f, 0.0f, 0.0f}).x, centre.x + 50.0f);
    EXPECT_GT(camera.WorldToScreenPoint({0.0f, 0.0f, 5.0f}).y, centre.y + 50.0f);
    const Vector3 points[] = {{0, 0, 0}, {7, 0, 3}, {-6, 0, 12}, {3, 0, -9}, {0, 2, 5}};
    for (const Vector3& p : points) {
        const Vector3 screen = camera.WorldToScreenPoint(p);
        ExpectNear(camera.ScreenToWorldPoint(screen), p, 1e-3f, "screen and back");
        ExpectNear(camera.ViewportToWorldPoint(camera.WorldToViewportPoint(p)), p, 1e-3f,
                   "viewport and back");
        if (p.y == 0.0f) {
            ExpectNear(OnSea(camera.ScreenPointToRay(screen)), p, 1e-3f, "ray to the sea");
        }
    }
}

TEST_F(CameraTest, TheScreenPointOfAFixedPointFollowsThePictureSize) {
    Camera& camera = MainCamera();
    const Vector3 p{4.0f, 0.0f, 6.0f};
    const Vector3 phone = camera.WorldToViewportPoint(p);
    camera.SetPixelSize(540, 960);  // the same shape, half the pixels
    const Vector3 half = camera.WorldToScreenPoint(p);
    EXPECT_NEAR(half.x, phone.x * 540.0f, 1e-3f);
    EXPECT_NEAR(half.y, phone.y * 960.0f, 1e-3f);
}

// The camera keeps what its conversions work out of itself while it stays put, and when it only
// moves keeps the part its turn gives. Whatever it went through, its points are bit for bit those
// of a camera just placed where it is.
TEST_F(CameraTest, KeptViewsGiveThePointsOfACameraJustPlacedThere) {
    Vector3 position{0.0f, 30.0f, -25.0f};
    Quaternion turn = math::Euler({50.0f, 0.0f, 0.0f});
    Camera& camera = MainCamera();
    camera.transform().SetPositionAndRotation(position, turn);
    const Vector3 points[] = {{0, 0, 0}, {7, 0, 3}, {-6, 0, 12}, {3, 2, -9}};
    auto place = [&](Vector3 p, Quaternion q, const char* what) {
        position = p;
        turn = q;
        camera.transform().SetPositionAndRotation(position, turn);
        GameObject& object = engine.scene().CreateGameObject("Fresh");
        object.transform().SetPositionAndRotation(position, turn);
        Camera& fresh = object.AddComponent<Camera>();
        fresh.fieldOfView = camera.fieldOfView;
        fresh.nearClipPlane = camera.nearClipPlane;
        fresh.farClipPlane = camera.farClipPlane;
        fresh.SetPixelSize(camera.pixelWidth(), camera.pixelHeight());
        for (const Vector3& point : points) {
            EXPECT_EQ(camera.WorldToViewportPoint(point), fresh.WorldToViewportPoint(point)) << what;
        }
        Destroy(object);
    };
    place(position, turn, "placed");
    place({3.0f, 28.0f, -21.0f}, turn, "moved");
    place({3.5f, 27.0f, -20.0f}, turn, "moved again");
    place(position, math::Euler({45.0f, 10.0f, 0.0f}), "turned");
    place({-2.0f, 30.0f, -26.0f}, turn, "moved after the turn");
    camera.fieldOfView = 55.0f;
    place(position, turn, "a wider lens");
    place({-2.0f, 31.0f, -26.0f}, turn, "moved with the wider lens");
    camera.SetPixelSize(1200, 1600);
    place({-2.5f, 31.0f, -26.0f}, turn, "another picture and moved");
}

class RigTest : public RenderTest {
protected:
    RigTest() {
        camera = &MainCamera();
        rig = &camera->gameObject().AddComponent<CameraRig>();
        GameObject& g = engine.scene().CreateGameObject("TargetGroup");
        group = &g.AddComponent<CameraTargetGroup>();
        rig->group = group;
    }

    Transform& Member(Vector3 position, float weight, float radius) {
        GameObject& m = engine.scene().CreateGameObject("Member");
        m.transform().SetPosition(position);
        group->AddMember(m.transform(), weight, radius);
        return m.transform();
    }

    // Every point of each weighted member's sphere in the sea plane lies in the picture.
    void ExpectFramed(float margin = 0.0f) {
        for (const CameraTarget& t : group->targets) {
            if (t.weight <= 0.0f) {
                continue;
            }
            for (int i = 0; i < 16; ++i) {
                const float a = 2.0f * math::Pi * static_cast<float>(i) / 16.0f;
                const Vector3 edge =
                    t.target->position() + t.radius * Vector3(std::cos(a), 0.0f, std::sin(a));
                const Vector3 v = camera->WorldToViewportPoint(edge);
                EXPECT_GE(v.x, -margin);
                EXPECT_LE(v.x, 1.0f + margin);
                EXPECT_GE(v.y, -margin);
                EXPECT_LE(v.y, 1.0f + margin);
            }
        }
    }

    Camera* camera = nullptr;
    CameraRig* rig = nullptr;
    CameraTargetGroup* group = nullptr;
};

TEST_F(RigTest, FramesEveryWeightedMemberAtFiftyDegreesWithTheFocusBelowTheMiddle) {
    Member({0, 0, 0}, 1.0f, 5.0f);
    support::Frames(engine, 1);
    const Vector3 focus = camera->WorldToViewportPoint({0, 0, 0});
    EXPECT_NEAR(focus.x, 0.5f, 1e-3f);
    EXPECT_NEAR(focus.y, rig->screenY, 1e-3f);
    EXPECT_NEAR(camera->transform().eulerAngles().x, 50.0f, 1e-2f);
    ExpectFramed();

    Member({18, 0, 10}, 1.0f, 3.0f);  // an enemy met in battle
    support::Frames(engine, 240);
    ExpectFramed(0.01f);
}

TEST_F(RigTest, AMemberOfWeightZeroIsIgnoredAndWidensTheViewAsItsWeightRises) {
    Member({0, 0, 0}, 1.0f, 5.0f);
    Transform& newcomer = Member({30, 0, 0}, 0.0f, 5.0f);
    support::Frames(engine, 120);
    const float alone = rig->DesiredPose(camera).distance;
    EXPECT_GT(camera->WorldToViewportPoint(newcomer.position()).x, 1.0f)
        << "not framed while its weight is 0";
    EXPECT_FLOAT_EQ(group->BoundingSphere().center.x, 0.0f);

    float previous = alone;
    for (float w = 0.25f; w <= 1.0f; w += 0.25f) {
        group->targets[1].weight = w;
        const float d = rig->DesiredPose(camera).distance;
        EXPECT_GT(d, previous) << "weight " << w;
        previous = d;
    }
    support::Frames(engine, 240);
    ExpectFramed(0.01f);
}

TEST_F(RigTest, MovesSmoothlyTowardsTheNewFramingInsteadOfJumping) {
    Transform& ship = Member({0, 0, 0}, 1.0f, 5.0f);
    support::Frames(engine, 1);
    const Vector3 start = camera->transform().position();
    ship.SetPosition({10, 0, 0});
    support::Frames(engine, 1);
    const float firstStep = camera->transform().position().x - start.x;
    EXPECT_GT(firstStep, 0.0f);
    EXPECT_LT(firstStep, 3.0f) << "one frame covers a small part of the way";
    support::Frames(engine, 180);
    EXPECT_NEAR(camera->transform().position().x - start.x, 10.0f, 0.05f) << "and arrives";
}

// The spring's decay is kept from frame to frame while the frames last as long: a frame of
// another length gets its own. A long frame after many short ones covers nearly all of the way.
TEST_F(RigTest, AFrameOfAnotherLengthMovesTheCameraByItsOwnLength) {
    Transform& ship = Member({0, 0, 0}, 1.0f, 5.0f);
    support::Frames(engine, 60);
    const Vector3 start = camera->transform().position();
    ship.SetPosition({10, 0, 0});
    support::Frames(engine, 1);
    const float shortStep = camera->transform().position().x - start.x;
    engine.Frame(2.0f);
    EXPECT_LT(shortStep, 1.0f);
    EXPECT_NEAR(camera->transform().position().x - start.x, 10.0f, 0.05f) << "two seconds, nearly there";
}

// A shake moves only the drawn view, dies away within a second, and never happens with reduced
// motion: the camera's own place (which the game reads) is the same as without it.
TEST_F(RigTest, AShakeJoltsTheDrawnViewBrieflyAndNeverWithReducedMotion) {
    Member({0, 0, 0}, 1.0f, 5.0f);
    support::Frames(engine, 60);
    const Vector3 still = camera->transform().position();
    rig->Shake(0.6f);
    float most = 0.0f;
    for (int i = 0; i < 10; ++i) {
        support::Frames(engine, 1);
        most = std::max(most, glm::length(camera->shakeOffset));
        EXPECT_EQ(camera->transform().position(), still);
    }
    EXPECT_GT(most, 0.02f) << "a hard hit is seen";
    EXPECT_LE(most, CameraRig::ShakeReach);
    support::Frames(engine, 60);
    EXPECT_EQ(rig->shake(), 0.0f);
    EXPECT_EQ(camera->shakeOffset, Vector3(0.0f)) << "over within a second";

    MotionSettings::reduceMotion = true;
    rig->Shake(1.0f);
    support::Frames(engine, 3);
    MotionSettings::reduceMotion = false;
    EXPECT_EQ(camera->shakeOffset, Vector3(0.0f));
}

// The sphere is worked out several members at a time; it must come out bit for bit as the
// members taken one by one give it, whatever their number (rows of four and a part row), with
// weights above 1 capped and members of weight 0 skipped.
TEST_F(RigTest, TheSphereIsExactlyTheOneWorkedOutMemberByMember) {
    struct Case {
        Vector3 position;
        float weight;
        float radius;
    };
    const Case all[] = {{{0.3f, 0.0f, 1.7f}, 1.0f, 5.0f},    {{18.1f, 0.2f, 10.3f}, 0.7f, 3.0f},
                        {{-6.2f, 0.0f, 4.4f}, 1.6f, 1.3f},   {{2.9f, -0.4f, -7.1f}, 0.0f, 9.0f},
                        {{11.7f, 0.0f, -3.3f}, 0.35f, 2.2f}, {{-14.9f, 1.0f, 6.6f}, 1.0f, 0.4f},
                        {{5.5f, 0.0f, 21.2f}, 0.05f, 7.5f},  {{-91.1f, 0.3f, -80.9f}, 2.5f, 1.0f},
                        {{7.4f, 0.0f, 13.8f}, 0.9f, 3.3f}};
    auto expected = [&](std::size_t n) {
        float total = 0.0f;
        Vector3 sum(0.0f);
        for (std::size_t i = 0; i < n; ++i) {
            if (all[i].weight > 0.0f) {
                total += all[i].weight;
                sum += all[i].position * all[i].weight;
            }
        }
        const Vector3 center = sum / total;
        float radius = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            if (all[i].weight > 0.0f) {
                const float w = std::min(all[i].weight, 1.0f);
                radius = std::max(radius, math::Distance(all[i].position, center) * w + all[i].radius * w);
            }
        }
        return std::pair(center, radius);
    };
    for (std::size_t n = 1; n <= std::size(all); ++n) {
        Member(all[n - 1].position, all[n - 1].weight, all[n - 1].radius);
        const auto [center, radius] = expected(n);
        const CameraTargetGroup::Sphere sphere = group->BoundingSphere();
        EXPECT_EQ(sphere.center, center) << n << " members";
        EXPECT_EQ(sphere.radius, radius) << n << " members";
    }
    // Fewer members than before: the part row left over from the longer list counts for nothing.
    GameObject& far = engine.scene().CreateGameObject("Far");
    far.transform().SetPosition({400.0f, 0.0f, 400.0f});
    group->AddMember(far.transform(), 1.0f, 50.0f);
    group->BoundingSphere();
    group->targets.resize(6);
    const auto [center, radius] = expected(6);
    EXPECT_EQ(group->BoundingSphere().center, center);
    EXPECT_EQ(group->BoundingSphere().radius, radius);
}

TEST_F(RigTest, MembersAreAddedOnceRemovedByTransformAndSkippedWhenGone) {
    Transform& a = Member({0, 0, 0}, 1.0f, 5.0f);
    group->AddMember(a, 0.5f, 1.0f);
    EXPECT_EQ(group->targets.size(), 1u);
    Transform& b = Member({10, 0, 0}, 1.0f, 1.0f);
    EXPECT_EQ(group->FindMember(b), 1);
    group->RemoveMember(a);
    EXPECT_EQ(group->FindMember(a), -1);
    EXPECT_EQ(group->FindMember(b), 0);
    Destroy(b.gameObject());
    support::Frames(engine, 1);
    EXPECT_TRUE(group->IsEmpty());
    support::Frames(engine, 70);  // the removed member has faded out of the framing by now
    EXPECT_EQ(group->BoundingSphere().radius, 0.0f);
}

// A member that leaves, and a radius that changes, ease the framing over a second; the camera's speed, not
// only its place, changes without a break.
TEST_F(RigTest, LeavingMembersAndChangedRadiiEaseTheFramingAndTheCameraNeverLurches) {
    Member({0, 0, 0}, 1.0f, 5.0f);
    Transform& enemy = Member({16, 0, 8}, 1.0f, 3.0f);
    support::Frames(engine, 240);
    const float together = group->BoundingSphere().radius;
    group->RemoveMember(enemy);
    EXPECT_EQ(group->FindMember(enemy), -1) << "out of the list at once";
    EXPECT_FLOAT_EQ(group->BoundingSphere().radius, together) << "but still framed";
    support::Frames(engine, 29);
    EXPECT_FLOAT_EQ(group->BoundingSphere().radius, together) << "held for half a second";
    support::Frames(engine, 16);
    const float half = group->BoundingSphere().radius;
    EXPECT_LT(half, together);
    EXPECT_GT(half, 5.0f);
    support::Frames(engine, 16);
    EXPECT_FLOAT_EQ(group->BoundingSphere().radius, 5.0f) << "gone after a second";

    group->targets[0].radius = 1.0f;  // a battle's start
    support::Frames(engine, 30);
    EXPECT_NEAR(group->BoundingSphere().radius, 3.0f, 0.1f) << "half way after half a second";
    support::Frames(engine, 30);
    EXPECT_NEAR(group->BoundingSphere().radius, 1.0f, 1e-4f);

    // Through a member leaving and all radii changing: the camera's step from one frame to the
    // next changes by little each frame.
    Transform& other = Member({-14, 0, 6}, 1.0f, 3.0f);
    support::Frames(engine, 240);
    Vector3 last = camera->transform().position();
    Vector3 lastStep(0.0f);
    float largestChange = 0.0f;
    for (int frame = 0; frame < 180; ++frame) {
        if (frame == 10) {
            group->RemoveMember(other);
            group->targets[0].radius = 5.0f;
        }
        support::Frames(engine, 1);
        const Vector3 step = camera->transform().position() - last;
        largestChange = std::max(largestChange, math::Distance(step, lastStep));
        last = camera->transform().position();
        lastStep = step;
    }
    // About 0.07 here; a camera that eased from a standstill straight at full speed, with the
    // member dropped at once, changed its step by over 2 units in one frame.
    EXPECT_LT(largestChange, 0.15f) << "world units a frame, per frame";
}

}  // namespace
}  // namespace engine::testing
