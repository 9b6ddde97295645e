#include <cmath>

#include <gtest/gtest.h>

#include "tests/engine/ui/UiTest.h"

namespace uitest {
namespace {

TEST(JoystickMappingTest, DeadZoneRampAndClamp) {
    struct Case {
        Vector2 offset;
        Vector2 expected;
    };
    // Dead zone 20, full tilt at 120: the ramp is 100 units long.
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{15, 10}, {0, 0}},  // inside the dead zone (length 18)
        {{70, 0}, {0.5f, 0}},
        {{0, -120}, {0, -1}},
        {{0, 500}, {0, 1}},  // beyond the maximum radius: clamped
        {{-300, 400}, {-0.6f, 0.8f}},
    };
    for (const Case& c : cases) {
        const Vector2 d = ui::Joystick::MapOffset(c.offset, 20.0f, 120.0f);
        EXPECT_NEAR(d.x, c.expected.x, 1e-5f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(d.y, c.expected.y, 1e-5f) << c.offset.x << "," << c.offset.y;
        EXPECT_LE(glm::length(d), 1.0f + 1e-5f);
    }
}

class JoystickTest : public UiTest {
protected:
    JoystickTest() {
        // The lower half of the screen is the zone; the base and knob appear under the thumb.
        zone = &AddRect("Zone", {0, 0}, {1, 0.5f}, {0, 0}, {0, 0});
        stick = &zone->gameObject().AddComponent<ui::Joystick>();
        base = &AddBox("Base", {0, 0}, {300, 300}, &zone->gameObject());
        base->gameObject().AddComponent<ui::Image>().SetShape(ui::ImageShape::Circle);
        knob = &AddBox("Knob", {0, 0}, {120, 120}, &base->gameObject());
        knob->gameObject().AddComponent<ui::Image>().SetShape(ui::ImageShape::Circle);
        stick->SetDeadZone(20);
        stick->SetMaxRadius(120);
        stick->SetVisuals(base, knob);
    }
    Vector2 value() { return input().joystick(); }

    ui::RectTransform* zone = nullptr;
    ui::Joystick* stick = nullptr;
    ui::RectTransform* base = nullptr;
    ui::RectTransform* knob = nullptr;
};

TEST_F(JoystickTest, AppearsUnderTheThumbAndDrivesTheEngineJoystick) {
    EXPECT_FALSE(base->gameObject().activeSelf());

    const Vector2 thumb = At(-200, -500);
    Press(thumb);
    EXPECT_TRUE(stick->isHeld());
    ASSERT_TRUE(base->gameObject().activeSelf());
    EXPECT_NEAR(base->screenRect().center().x, thumb.x, 1e-3f);
    EXPECT_NEAR(base->screenRect().center().y, thumb.y, 1e-3f);
    EXPECT_EQ(value(), Vector2(0.0f));

    MoveTo(thumb + Vector2(70, 0));
    EXPECT_NEAR(value().x, 0.5f, 1e-4f);
    EXPECT_NEAR(value().y, 0.0f, 1e-4f);
    EXPECT_NEAR(knob->screenRect().center().x, thumb.x + 70, 1e-3f);

    // Far up, out of the zone: full tilt upwards, the knob at the rim.
    MoveTo(thumb + Vector2(0, 900));
    EXPECT_NEAR(value().y, 1.0f, 1e-4f);
    EXPECT_NEAR(knob->screenRect().center().y, thumb.y + 120, 1e-3f);

    // Released outside the zone: back to zero, hidden.
    Release(thumb + Vector2(0, 900));
    EXPECT_EQ(value(), Vector2(0.0f));
    EXPECT_FALSE(stick->isHeld());
    EXPECT_FALSE(base->gameObject().activeSelf());
}

TEST_F(JoystickTest, AThumbThatMovedBeforeTheFrameReadItPullsFromWhereItLanded) {
    // A slow frame: the thumb landed and slid 70 units right before the game looked.
    const Vector2 thumb = At(-200, -500);
    input().SetPointerPosition(thumb);
    input().SetPointerDown(true);
    input().SetPointerPosition(thumb + Vector2(70, 0));
    Frame();
    EXPECT_NEAR(base->screenRect().center().x, thumb.x, 1e-3f);
    EXPECT_NEAR(value().x, 0.5f, 1e-4f);
    Release(thumb + Vector2(70, 0));
}

TEST_F(JoystickTest, WritesOnlyWhileItHoldsThePointer) {
    // The harness sets the stick directly; with no thumb on the widget it is left alone.
    input().SetJoystick({0.3f, -0.2f});
    Frame(5);
    EXPECT_EQ(value(), Vector2(0.3f, -0.2f));
    Tap(At(0, 500));  // outside the zone: nothing there takes the press
    EXPECT_EQ(value(), Vector2(0.3f, -0.2f));

    // A button over the zone takes the press first.
    GameObject& button = AddPanel("Pause", {0, -800}, {200, 200});
    button.AddComponent<ui::Button>();
    Press(At(0, -800));
    EXPECT_FALSE(stick->isHeld());
    Release(At(0, -800));

    // Once released, it writes zero once and then stays quiet again.
    Press(At(100, -600));
    MoveTo(At(300, -600));
    EXPECT_NEAR(value().x, 1.0f, 1e-4f);
    Release(At(300, -600));
    EXPECT_EQ(value(), Vector2(0.0f));
    input().SetJoystick({-1.0f, 0.0f});
    Frame(3);
    EXPECT_EQ(value(), Vector2(-1.0f, 0.0f));
}

TEST_F(JoystickTest, NeverSticksWhenThePressEndsAnyOtherWay) {
    // Hidden mid-drag (the start screen takes over): zero at once.
    Press(At(0, -600));
    MoveTo(At(0, -400));
    ASSERT_GT(value().y, 0.5f);
    zone->gameObject().SetActive(false);
    EXPECT_EQ(value(), Vector2(0.0f));
    zone->gameObject().SetActive(true);
    Release(At(0, -400));
    EXPECT_FALSE(base->gameObject().activeSelf());

    // The pointer went up without its release reaching the game (the window lost focus).
    Press(At(0, -600));
    MoveTo(At(0, -400));
    ASSERT_GT(value().y, 0.5f);
    input().SetPointerDown(false);
    input().EndFrame();  // the release is lost before the frame sees it
    Frame();
    EXPECT_EQ(value(), Vector2(0.0f));
    EXPECT_FALSE(stick->isHeld());
}

}  // namespace
}  // namespace uitest
