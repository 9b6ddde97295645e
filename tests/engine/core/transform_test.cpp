#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Engine.h"
#include "tests/engine/core/TestEngine.h"

namespace engine {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class TransformTest : public ::testing::Test {
protected:
    Engine engine{support::BareConfig()};
    Transform& parent = engine.scene().CreateGameObject("Ship").transform();
    Transform& child = engine.scene().CreateGameObject("Raft").transform();
};

TEST_F(TransformTest, WorldValuesComposeThroughParents) {
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(math::Euler({0, 90, 0}));
    child.SetParent(&parent, false);
    child.SetLocalPosition({0, 0, 2});
    // A quarter turn about y takes +z to +x.
    ExpectNear(child.position(), {12, 0, 0});
    ExpectNear(child.forward(), {1, 0, 0});
    ExpectNear(parent.InverseTransformPoint(child.position()), {0, 0, 2});

    child.SetPosition({10, 0, -3});
    ExpectNear(child.localPosition(), {3, 0, 0});  // local +x points to world -z
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseOrLocalValues) {
    parent.SetPosition({5, 0, 5});
    child.SetPosition({6, 0, 5});
    child.SetParent(&parent, true);
    ExpectNear(child.position(), {6, 0, 5});
    ExpectNear(child.localPosition(), {1, 0, 0});

    child.SetParent(nullptr, false);
    ExpectNear(child.position(), {1, 0, 0});
}

// Local rotations are stored normalised exactly as glm normalises them, whether or not the
// rotation handed over was of unit length already.
TEST_F(TransformTest, LocalRotationsAreNormalisedAsGlmDoes) {
    const auto same = [](const Quaternion& a, const Quaternion& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    const Quaternion cases[] = {
        {1.0f, 0.0f, 0.0f, 0.0f},    // exactly of unit length
        {0.0f, -0.0f, 1.0f, 0.0f},   // likewise, with a negative zero
        {2.0f, 0.0f, 0.0f, 0.0f},    //
        {0.5f, 0.5f, 0.5f, 0.502f},  // a little too long
        {0.3f, -0.1f, 0.7f, 0.2f},   //
        math::Euler({12.5f, -70.25f, 3.0f}),
        {0.0f, 0.0f, 0.0f, 0.0f},  // no rotation at all: the identity
    };
    for (const Quaternion& q : cases) {
        child.SetLocalRotation(q);
        EXPECT_TRUE(same(child.localRotation(), glm::normalize(q)));
        child.SetLocalPositionAndRotation({1, 2, 3}, q);
        EXPECT_TRUE(same(child.localRotation(), glm::normalize(q)));
        child.SetRotation(q);  // at the top level: the same
        EXPECT_TRUE(same(child.localRotation(), glm::normalize(q)));
    }
}

TEST_F(TransformTest, SiblingOrderAndChangeStamps) {
    Transform& second = engine.scene().CreateGameObject("Second").transform();
    child.SetParent(&parent);
    second.SetParent(&parent);
    EXPECT_EQ(second.GetSiblingIndex(), 1);
    second.SetAsFirstSibling();
    EXPECT_EQ(parent.GetChild(0).gameObject().name(), "Second");
    EXPECT_EQ(parent.Find("Raft"), &child);

    const auto stamp = child.changeStamp();
    parent.SetLocalPosition({1, 2, 3});  // moving a parent moves the child
    EXPECT_GT(child.changeStamp(), stamp);
}

// World values are worked out with the same float operations, in the same order, as the plain
// quaternion formulas; they must agree with them to the last bit (replays and stored results
// depend on it), also after a link in the middle of the chain moves and the remembered values go
// stale.
TEST_F(TransformTest, WorldValuesMatchThePlainFormulasBitForBit) {
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    Transform& grandchild = engine.scene().CreateGameObject("Gun").transform();
    child.SetParent(&parent, false);
    grandchild.SetParent(&child, false);
    const auto plainPoint = [&](const Transform& from, Vector3 p) {
        for (const Transform* t = &from; t != nullptr; t = t->parent()) {
            p = t->localPosition() + t->localRotation() * (t->localScale() * p);
        }
        return p;
    };
    const auto plainRotation = [&](const Transform& from) {
        Quaternion q = from.localRotation();
        for (const Transform* t = from.parent(); t != nullptr; t = t->parent()) {
            q = t->localRotation() * q;
        }
        return q;
    };
    struct Pose {
        Vector3 position;
        Vector3 euler;
        Vector3 scale;
    };
    const Pose poses[] = {
        {{10.3f, -0.7f, 4.1f}, {3.1f, 97.3f, -12.9f}, {1.0f, 1.0f, 1.0f}},
        {{-0.013f, 2.5e3f, 7.77f}, {-45.5f, 181.25f, 0.3f}, {0.5f, 2.25f, 1.0f / 3.0f}},
        {{1e-6f, 0.0f, -3.3f}, {89.9f, -0.01f, 33.3f}, {-1.0f, 1.0f, 7.0f}},
    };
    for (const Pose& a : poses) {
        for (const Pose& b : poses) {
            parent.SetLocalPosition(a.position);
            parent.SetLocalRotation(math::Euler(a.euler));
            parent.SetLocalScale(a.scale);
            child.SetLocalPosition(b.position);
            child.SetLocalRotation(math::Euler(b.euler));
            child.SetLocalScale(b.scale);
            grandchild.SetLocalPosition(a.position - b.position);
            grandchild.SetLocalRotation(math::Euler(b.euler - a.euler));
            for (int pass = 0; pass < 2; ++pass) {  // worked out, then remembered
                EXPECT_TRUE(same(grandchild.position(),
                                 plainPoint(*grandchild.parent(), grandchild.localPosition())));
                EXPECT_TRUE(same(grandchild.rotation(), plainRotation(grandchild)));
                EXPECT_TRUE(same(child.position(), plainPoint(parent, child.localPosition())));
                EXPECT_TRUE(same(grandchild.TransformPoint(b.euler), plainPoint(grandchild, b.euler)));
            }
            // Setting a world rotation under a turned parent undoes the parent's exactly as before.
            const Quaternion wanted = math::Euler(a.euler + b.euler);
            const Quaternion expected = glm::normalize(glm::inverse(plainRotation(child)) * wanted);
            grandchild.SetRotation(wanted);
            EXPECT_TRUE(same(grandchild.localRotation(), expected));
            // And a world point is taken back down the chain as before.
            Vector3 down = glm::inverse(parent.localRotation()) * (a.euler - parent.localPosition());
            down /= parent.localScale();
            down = glm::inverse(child.localRotation()) * (down - child.localPosition());
            down /= child.localScale();
            EXPECT_TRUE(same(child.InverseTransformPoint(a.euler), down));
        }
    }
}

}  // namespace
}  // namespace engine
