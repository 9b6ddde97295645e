#include <gtest/gtest.h>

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

}  // namespace
}  // namespace engine
