/*
 * Checks that an animator keeps two things side by side: its present state (triggers, bools,
 * current state name) and a record of the calls made on it. The first test drives one animator by
 * hand and reads both, and the second builds one from a JSON template. Neither test runs a frame,
 * so both depend on calls taking effect at once.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/presentation/Animator.h"
#include "tests/engine/content/ContentTest.h"
#include "tests/engine/core/TestEngine.h"

namespace engine {
namespace {

using Calls = std::vector<std::string>;

TEST(AnimatorTest, RemembersTriggersBoolsAndStatesInOrder) {
    Engine engine(testing::BareConfig());
    auto& animator = engine.scene().CreateGameObject("Soldier").AddComponent<Animator>();
    EXPECT_FALSE(animator.IsTriggerSet("Onboat"));
    EXPECT_FALSE(animator.GetBool("Run")) << "an unknown bool reads false";

    animator.SetTrigger("Onboat");
    animator.SetTrigger("Onboat");
    animator.SetBool("Run", true);
    animator.SetTrigger("Fall");
    animator.ResetTrigger("Onboat");
    animator.Play("DummyAnimation");

    EXPECT_FALSE(animator.IsTriggerSet("Onboat"));
    EXPECT_EQ(animator.TriggerCount("Onboat"), 2) << "a reset does not undo what was asked";
    EXPECT_TRUE(animator.IsTriggerSet("Fall"));
    EXPECT_TRUE(animator.GetBool("Run"));
    EXPECT_EQ(animator.currentState(), "DummyAnimation");
    // The queries made before this leave no entry: six changing calls give six strings, with
    // repeats kept and a bool written out as a word.
    EXPECT_EQ(animator.calls(), (Calls{"SetTrigger Onboat", "SetTrigger Onboat", "SetBool Run true",
                                       "SetTrigger Fall", "ResetTrigger Onboat", "Play DummyAnimation"}));
    animator.SetBool("Run", false);
    EXPECT_FALSE(animator.GetBool("Run"));
    animator.ClearCalls();
    EXPECT_TRUE(animator.calls().empty());
    EXPECT_TRUE(animator.IsTriggerSet("Fall")) << "clearing the record keeps the state";
}

TEST(AnimatorTest, TemplatesNameItAndItsStartingState) {
    contenttest::ContentDir dir;
    dir.Write("prefabs/dancer.json", R"({"components": [{"type": "Animator", "state": "Idle"}]})");
    Engine engine(contenttest::ConfigFor(dir.root()));
    auto& animator = engine.content().InstantiateAs<Animator>(engine.content().GetPrefab("prefabs/dancer"));
    EXPECT_EQ(animator.currentState(), "Idle");
    // The template's starting state arrives without a Play entry, so a test that reads the record
    // sees just what was asked after creation.
    EXPECT_TRUE(animator.calls().empty());
}

}  // namespace
}  // namespace engine
