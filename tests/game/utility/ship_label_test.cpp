#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/GameDump.h"
#include "game/Utility/ShipDisplayer.h"
#include "tests/game/world/WorldFixture.h"

namespace Kesto::World::testing {
namespace {

using Utility::ShipDisplayer;
using Utility::ShipLabelPlacement;

// --- the label's arithmetic ---

TEST(ShipLabelPlacementTest, NearAndFarPlacement) {
    struct Case {
        const char* what;
        engine::Vector3 viewport;
        bool onScreen;
        engine::Vector3 rawPoint;
        engine::Vector3 target;  // canvas units
    };
    const Case cases[] = {
        {"screen centre: lifted above the ship", {0.5f, 0.5f, 20}, true, {0, 0.16f, 0}, {0, 307.2f, 0}},
        {"right screen edge still counts as on screen",
         {1.0f, 0.5f, 20},
         true,
         {0.5f, 0.16f, 0},
         {378, 307.2f, 0}},
        {"right of the screen: stuck to the edge", {1.2f, 0.5f, 20}, false, {0.7f, 0, 0}, {378, 0, 0}},
        {"left of the screen", {-0.3f, 0.25f, 20}, false, {-0.8f, -0.25f, 0}, {-378, -480, 0}},
        {"above the screen: below the money and the boss bar",
         {0.5f, 1.3f, 20},
         false,
         {0, 0.8f, 0},
         {0, 576, 0}},
        {"below the screen", {0.6f, -0.2f, 20}, false, {0.1f, -0.7f, 0}, {108, -768, 0}},
        {"on screen near the top corner: clamped after the lift",
         {0.9f, 0.9f, 20},
         true,
         {0.4f, 0.56f, 0},
         {378, 576, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShipLabelPlacement p = ShipLabelPlacement::From(c.viewport);
        EXPECT_EQ(p.onScreen, c.onScreen);
        EXPECT_NEAR(p.rawPoint.x, c.rawPoint.x, 1e-5f);
        EXPECT_NEAR(p.rawPoint.y, c.rawPoint.y, 1e-5f);
        EXPECT_FLOAT_EQ(p.rawPoint.z, 0.0f);
        EXPECT_NEAR(p.target.x, c.target.x, 1e-3f);
        EXPECT_NEAR(p.target.y, c.target.y, 1e-3f);
        EXPECT_FLOAT_EQ(p.target.z, 0.0f);
    }
}

TEST(ShipLabelPlacementTest, FollowsTheCanvasOfScreensOfOtherShapes) {
    // A tall phone's canvas and a tablet's: the label sits where its island shows on them, and the
    // top of each screen's interface stays clear.
    struct Case {
        const char* what;
        engine::Vector2 canvas;
        engine::Vector3 viewport;
        engine::Vector3 target;
    };
    const Case cases[] = {
        {"tall phone, on screen", {966, 2147}, {0.75f, 0.5f, 20}, {241.5f, 0.16f * 2147, 0}},
        {"tall phone, above the screen", {966, 2147}, {0.5f, 1.3f, 20}, {0, 2147 / 2.0f - 384, 0}},
        {"tablet, right of the screen", {1247, 1663}, {1.4f, 0.5f, 20}, {0.35f * 1247, 0, 0}},
        {"tablet, below the screen", {1247, 1663}, {0.5f, -0.5f, 20}, {0, -0.4f * 1663, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShipLabelPlacement p = ShipLabelPlacement::From(c.viewport, c.canvas);
        EXPECT_NEAR(p.target.x, c.target.x, 1e-2f);
        EXPECT_NEAR(p.target.y, c.target.y, 1e-2f);
    }
}

TEST(ShipLabelPlacementTest, TheLabelGlidesAnEighthOfASecondBehind) {
    const engine::Vector3 next = ShipLabelPlacement::Glide({0, 0, 0}, {378, 100, 0}, 0.02f);
    EXPECT_NEAR(next.x, 378 * 0.16f, 1e-3f);
    EXPECT_NEAR(next.y, 16.0f, 1e-3f);
    // A long step lands on the target and does not overshoot it.
    const engine::Vector3 landed = ShipLabelPlacement::Glide({0, 0, 0}, {378, 100, 0}, 0.5f);
    EXPECT_FLOAT_EQ(landed.x, 378.0f);
    EXPECT_FLOAT_EQ(landed.y, 100.0f);
}

TEST(ShipLabelPlacementTest, NumbersShowAsWholeNumbers) {
    const std::pair<float, const char*> cases[] = {
        {123.6f, "124"},
        {9.4f, "9"},
        {0.5f, "1"},
        {2.5f, "3"},
        {0.0f, "0"},
        {-0.4f, "0"},
        {-3.5f, "-4"},
        {1234567.0f, "1234567"},
        // Beyond the digits a float holds, and beyond a 64-bit integer's range.
        {16777217.0f, "16777216"},
        {-3.0e12f, "-3000000053248"},
        {1.0e19f, "9999999980506447872"},
        {-1.0e30f, "-1000000015047466219876688855040"},
        {std::nanf(""), "nan"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(ShipLabelPlacement::FormatWhole(value), text) << value;
    }
}

TEST(ShipLabelPlacementTest, DistanceAndArrow) {
    EXPECT_EQ(ShipLabelPlacement::FormatDistance({0.7f, 0, 0}), "7m");
    EXPECT_EQ(ShipLabelPlacement::FormatDistance({-0.3f, 0.4f, 0}), "5m");
    EXPECT_EQ(ShipLabelPlacement::FormatDistance({0.0f, 0.0f, 0}), "0m");
    EXPECT_FLOAT_EQ(ShipLabelPlacement::ArrowAngle({0.7f, 0, 0}), 0.0f);
    // The factor is 57.2, a little short of a true radian-to-degree conversion.
    EXPECT_NEAR(ShipLabelPlacement::ArrowAngle({0, 0.5f, 0}), 1.5707963f * 57.2f, 1e-3f);
    EXPECT_NEAR(ShipLabelPlacement::ArrowAngle({-0.5f, 0, 0}), 3.1415927f * 57.2f, 1e-3f);
    EXPECT_NEAR(ShipLabelPlacement::ArrowAngle({0, -0.5f, 0}), -1.5707963f * 57.2f, 1e-3f);
}

TEST(ShipLabelPlacementTest, OffScreenLabelsOnOneEdgeStackInsteadOfOverlapping) {
    const engine::Vector2 box{340.0f, 132.0f};
    // Three ships off the right edge in nearly one direction, one off the left edge.
    std::vector<engine::Vector3> goals{{378, 300, 0}, {378, 290, 0}, {378, 320, 0}, {-378, 300, 0}};
    ShipLabelPlacement::Separate(goals, box);
    EXPECT_EQ(goals[0], engine::Vector3(378, 300, 0)) << "the first keeps its place";
    EXPECT_FLOAT_EQ(goals[1].y, 290.0f - 132.0f) << "steps towards the middle row";
    EXPECT_FLOAT_EQ(goals[2].y, 320.0f - 3 * 132.0f) << "past the box it hit and the one below it";
    EXPECT_EQ(goals[3], engine::Vector3(-378, 300, 0)) << "the other edge is apart already";
    for (std::size_t i = 0; i < goals.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const bool overlap =
                std::abs(goals[i].x - goals[j].x) < box.x && std::abs(goals[i].y - goals[j].y) < box.y;
            EXPECT_FALSE(overlap) << i << " and " << j;
        }
    }
    // Below the middle the stack grows upwards.
    std::vector<engine::Vector3> low{{0, -760, 0}, {40, -760, 0}};
    ShipLabelPlacement::Separate(low, box);
    EXPECT_FLOAT_EQ(low[1].y, -760.0f + 132.0f);
}

// --- the label on a ship ---

class ShipLabelTest : public WorldFixture {
protected:
    ShipLabelTest() {
        auto& cameraObject = engine.scene().CreateGameObject("Main Camera");
        // Straight down from 20 units up: x to the right of the picture, z to its top.
        cameraObject.transform().SetPositionAndRotation({0, 20, 0}, engine::math::Euler({90, 0, 0}));
        _camera = &cameraObject.AddComponent<engine::Camera>();
    }

    void Overlay() { Spawn("prefabs/ui/ship_labels", 0, 0); }

    // A ship of `rafts` tiles at (x, 0, z) carrying the label template.
    ShipDisplayer& LabelledShip(int rafts = 1, float x = 0, float z = 0) {
        _ship = &FloatingShip(rafts, x, z);
        auto& label = engine.content().InstantiateAs<ShipDisplayer>(
            engine.content().GetPrefab("prefabs/ui/ship_label"), &_ship->transform());
        Frames(1);  // the label starts and registers with its ship
        return label;
    }

    // Two one-raft islands, the second `dx`, `dz` from the first at viewport point `x`, `y`, once
    // their labels have settled (the stacking and the glide); the second is `_ship`.
    std::pair<ShipDisplayer*, ShipDisplayer*> TwoLabelledShips(float x, float y, float dx, float dz) {
        Overlay();
        const engine::Vector3 at = AtViewport(x, y);
        ShipDisplayer& first = LabelledShip(1, at.x, at.z);
        ShipDisplayer& second = LabelledShip(1, at.x + dx, at.z + dz);
        Frames(90);
        return {&first, &second};
    }

    // The world point that the camera shows at this viewport point.
    engine::Vector3 AtViewport(float x, float y) const {
        engine::Vector3 p = _camera->ViewportToWorldPoint({x, y, 20});
        p.y = 0;
        return p;
    }

    static engine::GameObject& Child(const ShipDisplayer& label, const char* path) {
        engine::Transform* t = label.transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    static std::string TextOf(const ShipDisplayer& label, const char* path) {
        return Child(label, path).GetComponent<engine::ui::Text>()->text();
    }

    engine::Camera* _camera = nullptr;
    Core::Ship* _ship = nullptr;
};

TEST_F(ShipLabelTest, TheCameraLooksAtTheOrigin) {
    const engine::Vector3 v = _camera->WorldToViewportPoint({0, 0, 0});
    EXPECT_NEAR(v.x, 0.5f, 1e-5f);
    EXPECT_NEAR(v.y, 0.5f, 1e-5f);
}

TEST_F(ShipLabelTest, OnInitTheLabelJoinsTheOverlayAboveItsShip) {
    Overlay();
    ShipDisplayer& label = LabelledShip();
    ASSERT_TRUE(label.IsInit());
    engine::GameObject* holder = engine.scene().FindWithTag("HolderStats");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(label.transform().parent(), &holder->transform());
    EXPECT_EQ(label.transform().localScale(), engine::Vector3(2.0f));
    EXPECT_EQ(label.ship(), _ship);
    // Standing on the island's far edge, lifted by the clearance at scale 2.
    const float edge = (_camera->WorldToViewportPoint(label.farEdgePoint()).y - 0.5f) * 1920.0f;
    const float expected = edge + ShipLabelPlacement::EdgeClearance * 2.0f;
    EXPECT_NEAR(label.pointOnCamera().y, expected, 1e-2f);
    EXPECT_NEAR(label.localPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(label.localPosition().y, expected, 1e-2f) << "placed at once, no glide from elsewhere";
    EXPECT_TRUE(Child(label, "Stats").activeSelf());
    EXPECT_FALSE(Child(label, "Distance").activeSelf());
}

// The label never covers the deck: its lowest part (the stats row, 22 units below its pivot at
// its scale) stays above the top edge, on screen, of every raft of the island.
TEST_F(ShipLabelTest, TheLabelStandsAboveTheFarEdgeOfEveryIslandShape) {
    struct Case {
        const char* what;
        int rafts;
        float x, z;
    };
    const Case cases[] = {
        {"one raft in the middle", 1, 0, 0},
        {"a long island", 5, 0, 0},
        {"an island to the side and below the middle", 3, 2.5f, -3.0f},
        {"an island above the middle", 4, -1.5f, 2.5f},
    };
    Overlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShipDisplayer& label = LabelledShip(c.rafts, c.x, c.z);
        for (int i = 0; i < 30; ++i) {
            label.UpdatePosition();
        }
        ASSERT_TRUE(Child(label, "Stats").activeSelf());
        const float scale = label.transform().localScale().y;
        const float labelBottom = label.localPosition().y - 22.0f * scale;
        for (const auto& raft : _ship->Rafts) {
            engine::Vector3 top = raft->WorldPosition();
            top.z += 0.5f;
            const float raftTop = (_camera->WorldToViewportPoint(top).y - 0.5f) * 1920.0f;
            EXPECT_GT(labelBottom, raftTop) << "covers a raft's deck";
        }
        // ... and close to it: the label belongs to this island.
        const float edge = (_camera->WorldToViewportPoint(label.farEdgePoint()).y - 0.5f) * 1920.0f;
        EXPECT_LT(labelBottom - edge, 40.0f);
        // Out of the way of the next case's island, which lies in the same place.
        _ship->gameObject().SetActive(false);
        label.gameObject().SetActive(false);
    }
}

// Two islands off the right edge in nearly one direction: their labels would print one name over
// the other at the edge; instead the second steps below the first and both stay readable.
TEST_F(ShipLabelTest, OffScreenLabelsInOneDirectionStackOnTheEdge) {
    const auto [firstLabel, secondLabel] = TwoLabelledShips(1.6f, 0.62f, 0.5f, 0.3f);
    ShipDisplayer& first = *firstLabel;
    ShipDisplayer& second = *secondLabel;
    ASSERT_FALSE(Child(first, "Stats").activeSelf()) << "off screen";
    ASSERT_FALSE(Child(second, "Stats").activeSelf());
    const engine::Vector3 a = first.localPosition();
    const engine::Vector3 b = second.localPosition();
    const float scale = first.transform().localScale().y;
    EXPECT_NEAR(a.x, b.x, 1.0f) << "both on the right edge";
    EXPECT_GE(std::abs(a.y - b.y), ShipLabelPlacement::FarLabelHeight * scale - 1.0f)
        << "one below the other";
    // Once the second comes on screen it goes back to its own place above its island.
    _ship->transform().SetPosition(AtViewport(0.5f, 0.3f));
    Frames(90);
    ASSERT_TRUE(Child(second, "Stats").activeSelf());
    const float edge = (_camera->WorldToViewportPoint(second.farEdgePoint()).y - 0.5f) * 1920.0f;
    EXPECT_NEAR(second.localPosition().y,
                edge + ShipLabelPlacement::EdgeClearance * second.transform().localScale().y, 1.0f);
}

// Two islands side by side in a battle: their labels would print over each other above them;
// instead the upper one stands on the lower one, and the lower stays above its own island.
TEST_F(ShipLabelTest, LabelsOfIslandsSideBySideStackUpwards) {
    const auto [firstLabel, secondLabel] = TwoLabelledShips(0.5f, 0.45f, 0.6f, 0.4f);
    const ShipDisplayer& first = *firstLabel;
    const ShipDisplayer& second = *secondLabel;
    ASSERT_TRUE(Child(first, "Stats").activeSelf()) << "on screen";
    ASSERT_TRUE(Child(second, "Stats").activeSelf());
    const engine::Vector3 a = first.localPosition();
    const engine::Vector3 b = second.localPosition();
    const float scale = std::max(first.transform().localScale().y, second.transform().localScale().y);
    EXPECT_GE(std::abs(a.y - b.y), ShipLabelPlacement::NearLabelHeight * scale - 1.0f)
        << "one above the other";
    const ShipDisplayer& lower = a.y < b.y ? first : second;
    const float edge = (_camera->WorldToViewportPoint(lower.farEdgePoint()).y - 0.5f) * 1920.0f;
    EXPECT_NEAR(lower.localPosition().y,
                edge + ShipLabelPlacement::EdgeClearance * lower.transform().localScale().y, 1.0f)
        << "the lower label keeps its place";
}

TEST(ShipLabelPlacementTest, TheLabelScalesWithTheCameraDistanceWithinBounds) {
    const std::pair<float, float> cases[] = {
        {20.0f, 2.0f},  // the first distance: the first scale
        {25.0f, 1.7f},  // farther, clamped so that it stays legible
        {22.0f, 2.0f * 20.0f / 22.0f},
        {10.0f, 2.5f},  // much nearer: clamped too
    };
    for (const auto& [distance, scale] : cases) {
        EXPECT_NEAR(ShipLabelPlacement::ScaleForDistance(2.0f, 20.0f, distance), scale, 1e-4f) << distance;
    }
    EXPECT_FLOAT_EQ(ShipLabelPlacement::ScaleForDistance(2.0f, 0.0f, 5.0f), 2.0f) << "no distance known yet";
}

TEST_F(ShipLabelTest, NearTheLabelShowsHealthAndDamage) {
    Overlay();
    ShipDisplayer& label = LabelledShip();
    label.HealtyData = 123.6f;
    label.DamageData = 9.4f;
    label.UpdatePosition();
    EXPECT_EQ(TextOf(label, "Stats/Health"), "124");
    EXPECT_EQ(TextOf(label, "Stats/Damage"), "9");
}

// The numbers are formatted only when the whole number shown changes: every change that shows
// must still reach the text, also one made while the label showed the distance instead.
TEST_F(ShipLabelTest, TheNumbersFollowEveryChangeThatShows) {
    Overlay();
    ShipDisplayer& label = LabelledShip();
    const struct {
        float health, damage;
        const char* shownHealth;
        const char* shownDamage;
    } steps[] = {
        {123.6f, 9.4f, "124", "9"},  {123.7f, 9.4f, "124", "9"}, {122.4f, 9.6f, "122", "10"},
        {123.6f, 9.6f, "124", "10"}, {-0.3f, 0.4f, "0", "0"},    {0.6f, 0.4f, "1", "0"},
        {30.0f, 6.0f, "30", "6"},
    };
    for (const auto& step : steps) {
        label.HealtyData = step.health;
        label.DamageData = step.damage;
        label.UpdatePosition();
        EXPECT_EQ(TextOf(label, "Stats/Health"), step.shownHealth) << step.health;
        EXPECT_EQ(TextOf(label, "Stats/Damage"), step.shownDamage) << step.damage;
    }

    _ship->transform().SetPosition(AtViewport(1.2f, 0.5f));
    label.UpdatePosition();
    label.HealtyData = 12.0f;  // changed while far away
    label.UpdatePosition();
    _ship->transform().SetPosition(AtViewport(0.5f, 0.5f));
    label.UpdatePosition();
    EXPECT_EQ(TextOf(label, "Stats/Health"), "12");
    EXPECT_EQ(TextOf(label, "Stats/Damage"), "6");
}

TEST_F(ShipLabelTest, FarTheLabelSticksToTheEdgeWithDistanceAndArrow) {
    Overlay();
    ShipDisplayer& label = LabelledShip();
    const std::string before = ShipLabelPlacement::FormatDistance(label.rawPoint());
    _ship->transform().SetPosition(AtViewport(1.2f, 0.5f));

    label.UpdatePosition();
    EXPECT_FALSE(Child(label, "Stats").activeSelf());
    EXPECT_TRUE(Child(label, "Distance").activeSelf());
    EXPECT_NEAR(label.pointOnCamera().x, 378.0f, 1e-2f);
    EXPECT_NEAR(label.pointOnCamera().y, 0.0f, 1e-2f);
    EXPECT_NEAR(label.localPosition().x, 378.0f * 0.16f, 1e-2f) << "it glides there";
    // The first far step still reads the offset of the step before (on screen, lifted).
    EXPECT_EQ(TextOf(label, "Distance/Text"), before);

    label.UpdatePosition();
    EXPECT_EQ(TextOf(label, "Distance/Text"), "7m");
    const engine::Vector3 arrow =
        engine::math::EulerAngles(Child(label, "Distance/Arrow").transform().localRotation());
    EXPECT_NEAR(std::fmod(arrow.z + 360.0f, 360.0f), 0.0f, 1e-2f) << "pointing right";

    for (int i = 0; i < 60; ++i) {
        label.UpdatePosition();
    }
    EXPECT_NEAR(label.localPosition().x, 378.0f, 0.1f);
}

// The far edge is kept while the island stands still: every change of the rafts' places (one
// moved on the island, the island moved, a raft gone or taken off the island) reaches the label.
TEST_F(ShipLabelTest, TheLabelFollowsEveryChangeOfTheFarEdge) {
    Overlay();
    ShipDisplayer& label = LabelledShip(3);
    auto expectOnTheEdge = [&](const char* what) {
        for (int i = 0; i < 3; ++i) {
            label.UpdatePosition();  // standing still: the edge is noted, then kept
        }
        const float edge = (_camera->WorldToViewportPoint(label.farEdgePoint()).y - 0.5f) * 1920.0f;
        EXPECT_NEAR(label.pointOnCamera().y, edge + ShipLabelPlacement::EdgeClearance * 2.0f, 1e-2f) << what;
    };
    auto farthest = [&] {
        engine::Transform* best = nullptr;
        for (const auto& raft : _ship->Rafts) {
            if (raft && (best == nullptr || raft->WorldPosition().z > best->position().z)) {
                best = &raft->transform();
            }
        }
        return best;
    };
    expectOnTheEdge("standing still");
    engine::Transform& near = _ship->Rafts.front()->transform();
    near.SetLocalPosition(near.localPosition() + engine::Vector3(0, 0, 1.5f));
    expectOnTheEdge("a raft moved out beyond the others");
    _ship->transform().SetPosition(_ship->transform().position() + engine::Vector3(0.5f, 0, -1.0f));
    expectOnTheEdge("the island moved");
    auto& rafts = _ship->Rafts;
    std::iter_swap(std::find_if(rafts.begin(), rafts.end(),
                                [&](const auto& raft) { return &raft->transform() == farthest(); }),
                   rafts.end() - 1);
    expectOnTheEdge("the farthest raft put last in the island's list");
    rafts.pop_back();
    expectOnTheEdge("the farthest raft left the island's list");
    engine::Transform& holder = engine.scene().CreateGameObject("Towed").transform();
    holder.SetPosition(_ship->transform().position());
    farthest()->SetParent(&holder, true);
    expectOnTheEdge("the farthest raft put under another object");
    holder.SetPosition(holder.position() + engine::Vector3(0, 0, 0.5f));
    expectOnTheEdge("that object moved");
    farthest()->SetParent(nullptr, false);
    expectOnTheEdge("the farthest raft taken off the island");
    Destroy(farthest()->gameObject());
    Frames(1);
    expectOnTheEdge("the farthest raft gone");
}

// The holder's box is measured again only when what it is made of changed: after each change
// that reshapes it, a label off the right edge stands at its share of the box's new width.
TEST_F(ShipLabelTest, TheLabelsFollowEveryChangeOfTheHoldersBox) {
    Overlay();
    ShipDisplayer& label = LabelledShip();
    _ship->transform().SetPosition(AtViewport(1.5f, 0.5f));
    auto& holder = *engine.scene().FindWithTag("HolderStats")->GetComponent<engine::ui::RectTransform>();
    auto& canvas = *holder.transform().parent()->gameObject().GetComponent<engine::ui::Canvas>();
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"as it was", [] {}},
        {"the screen's size",
         [&] {
             engine.input().SetScreenSize({1080, 2400});
         }},
        {"the canvas's reference size",
         [&] {
             canvas.SetReferenceResolution({720, 1280});
         }},
        {"the canvas's match", [&] { canvas.SetMatchWidthOrHeight(1.0f); }},
        {"the screen's width, its scale by the height",
         [&] {
             engine.input().SetScreenSize({1200, 2400});
         }},
        {"the holder's size",
         [&] {
             holder.SetSizeDelta({-200, 0});
         }},
        {"the holder's anchors",
         [&] {
             holder.SetAnchors({0.1f, 0}, {1, 1});
         }},
        {"the holder moved into a narrower box",
         [&] {
             auto& box = engine.scene()
                             .CreateGameObject("Narrow", holder.transform().parent())
                             .AddComponent<engine::ui::RectTransform>();
             box.SetAnchors({0, 0}, {0.5f, 1});
             box.SetSizeDelta({0, 0});
             holder.transform().SetParent(&box.transform(), false);
         }},
        {"the narrower box's size",
         [&] {
             holder.transform()
                 .parent()
                 ->gameObject()
                 .GetComponent<engine::ui::RectTransform>()
                 ->SetSizeDelta({-100, 0});
         }},
    };
    for (const auto& [what, change] : changes) {
        change();
        Frames(2);
        const float width = holder.rect().size().x;
        EXPECT_FLOAT_EQ(label.pointOnCamera().x, ShipLabelPlacement::MaxOffsetX * width) << what;
    }
}

TEST_F(ShipLabelTest, TheAnchorFollowsTheMiddleOfTheJoinedRafts) {
    Overlay();
    ShipDisplayer& label = LabelledShip(1);
    Core::Raft& first = *_ship->Rafts.front();
    Core::Raft& loose = SpawnRaft(30, 30);
    label.ConnectRaftAction(first, loose);
    EXPECT_EQ(label.midPoint(), engine::Vector3(0.0f)) << "the first raft sits at the ship's origin";

    auto& second = engine.content().InstantiateAs<Core::Raft>(
        engine.content().GetPrefab("prefabs/rafts/raft"), &_ship->transform());
    second.transform().SetLocalPosition({4, 0, 0});
    _ship->Rafts.emplace_back(&second);
    label.ConnectRaftAction(second, loose);
    EXPECT_EQ(label.midPoint(), engine::Vector3(4, 0, 0));

    label.UpdatePosition();
    // The anchor is the ship's position plus the sum over the raft count: (2, 0, 0).
    const engine::Vector3 v = _camera->WorldToViewportPoint({2, 0, 0});
    EXPECT_NEAR(label.pointOnCamera().x, (v.x - 0.5f) * 1080.0f, 1e-2f);
}

TEST_F(ShipLabelTest, WithoutAHolderTheLabelStaysWhereItIs) {
    engine::LogCapture log;
    ShipDisplayer& label = LabelledShip();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "No object that hold ship text. Add object in canvas with tag -HolderStats-"));
    EXPECT_FALSE(label.IsInit());
    EXPECT_EQ(label.transform().parent(), &_ship->transform());
}

TEST_F(ShipLabelTest, ItHidesWithItsShipAndComesBackWithIt) {
    Overlay();
    ShipDisplayer& label = LabelledShip();
    _ship->Disable();
    EXPECT_FALSE(label.gameObject().activeSelf());
    _ship->Enable();
    EXPECT_TRUE(label.gameObject().activeSelf());
}

TEST_F(ShipLabelTest, TheClearCheckRemovesLabelsOfVanishedShipsOnly) {
    Overlay();
    ShipDisplayer& kept = LabelledShip(1, 0, 0);
    Core::Ship& keptShip = *_ship;
    engine::Ref<ShipDisplayer> gone = &LabelledShip(1, 6, 0);
    engine::Ref<ShipDisplayer> hidden = &LabelledShip(1, -6, 0);
    _ship->gameObject().SetActive(false);  // the hidden label's ship is switched off

    Core::Ship* goneShip = gone->ship();
    engine.scene().Destroy(goneShip->gameObject());
    Frames(2);
    ASSERT_TRUE(static_cast<bool>(gone)) << "a label outlives its ship until the next clear check";
    EXPECT_FALSE(gone->gameObject().activeSelf()) << "but it hides itself at once";

    ShipDisplayer::OnClearCheckEvent.Raise();
    Frames(1);
    EXPECT_FALSE(static_cast<bool>(gone));
    EXPECT_FALSE(static_cast<bool>(hidden));
    EXPECT_TRUE(kept.gameObject().activeSelf());
    EXPECT_EQ(kept.ship(), &keptShip);
}

// The level flow raises the clear check at every stage start: a ship switched off at that moment
// loses its label, and must not reach the destroyed label when it is back and dies later.
TEST_F(ShipLabelTest, AShipSwitchedOffDuringTheClearCheckForgetsItsLabel) {
    Overlay();
    engine::Ref<ShipDisplayer> label = &LabelledShip();
    const Core::IShipSystem* asSystem = label.get();
    _ship->gameObject().SetActive(false);
    ShipDisplayer::OnClearCheckEvent.Raise();
    Frames(1);
    ASSERT_FALSE(static_cast<bool>(label));

    _ship->gameObject().SetActive(true);
    const std::vector<Core::IShipSystem*> systems = _ship->systems();
    EXPECT_EQ(std::count(systems.begin(), systems.end(), asSystem), 0);
    EXPECT_FALSE(_ship->HasSystem<ShipDisplayer>());
    bool disabled = false;
    _ship->OnShipDisable.Add([&] { disabled = true; });
    _ship->Disable();  // tells every disable-capable system; the label is no longer one of them
    EXPECT_TRUE(disabled);
    EXPECT_FALSE(_ship->isEnable);
}

// The harness's dump tells what each ship's label shows, and null for a ship without one.
TEST_F(ShipLabelTest, TheDumpShowsTheLabelsTextsOrNull) {
    Overlay();
    Core::Ship& bare = FloatingShip(1, 6, 0);
    bare.gameObject().SetTag("Player");
    ShipDisplayer& label = LabelledShip(1, 0, 0);
    label.SetName("Driftwood");
    label.HealtyData = 123.6f;
    label.DamageData = 9.4f;
    Frames(1);
    const auto Dumped = [&] {
        nlohmann::ordered_json dump;
        DumpGameState(engine, dump);
        EXPECT_EQ(dump["player"]["label"], nullptr) << "the bare ship has no label";
        return dump["ships"].at(0)["label"];
    };
    EXPECT_EQ(Dumped(), (nlohmann::ordered_json{
                            {"name", "Driftwood"}, {"health", "124"}, {"damage", "9"}, {"shown", true}}));

    _ship->Disable();
    EXPECT_EQ(Dumped()["shown"], false);
    _ship->gameObject().SetActive(false);
    ShipDisplayer::OnClearCheckEvent.Raise();
    Frames(1);
    _ship->gameObject().SetActive(true);
    EXPECT_EQ(Dumped(), nullptr) << "the clear check removed it";
}

TEST_F(ShipLabelTest, RandomNamesNeverUseTheDigitNine) {
    Overlay();
    ShipDisplayer& label = LabelledShip();
    std::set<char> digits;
    for (int i = 0; i < 300; ++i) {
        label.SetRandomName();
        const std::string name = TextOf(label, "Name");
        ASSERT_EQ(name.size(), 10u) << name;
        ASSERT_EQ(name.substr(0, 6), "Player");
        for (char c : name.substr(6)) {
            ASSERT_TRUE(c >= '0' && c <= '8') << name;
            digits.insert(c);
        }
    }
    EXPECT_EQ(digits.size(), 9u) << "every digit from 0 to 8 turns up";
    label.SetName("Driftwood");
    EXPECT_EQ(TextOf(label, "Name"), "Driftwood");
}

}  // namespace
}  // namespace Kesto::World::testing
