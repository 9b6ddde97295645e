// What every screen shares: the named styles, the entrances (and their calm form under reduce
// motion), the backdrop that covers the notch and the fit of a tall screen to a short canvas.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/persistence/Prefs.h"
#include "engine/presentation/Particles.h"
#include "engine/ui/UI.h"
#include "game/UI/ScreenStyle.h"
#include "tests/game/core/GameFixture.h"

namespace Kesto::UI::testing {
namespace {

class ScreenStyleTest : public Kesto::testing::GameFixture {
protected:
    ~ScreenStyleTest() override { engine::MotionSettings::reduceMotion = false; }
    engine::GameObject& At(const std::string& path) {
        engine::GameObject* object = engine.scene().Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
};

TEST_F(ScreenStyleTest, EachEntranceStartsAwayAndEndsAtRestAndReduceMotionOnlyFades) {
    struct Case {
        EntranceKind kind;
        engine::Vector2 startOffset;
        float startScale;
    };
    const Case cases[] = {
        {EntranceKind::Rise, {0.0f, -90.0f}, 1.0f},
        {EntranceKind::Drop, {0.0f, 90.0f}, 1.0f},
        {EntranceKind::Pop, {0.0f, 0.0f}, 0.82f},
        {EntranceKind::Fade, {0.0f, 0.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const auto first = Entrance::PoseAt(c.kind, 0.0f, 0.4f, 90.0f, false);
        EXPECT_EQ(first.offset, c.startOffset);
        EXPECT_NEAR(first.scale, c.startScale, 1e-5f);
        EXPECT_EQ(first.alpha, 0.0f);
        const auto last = Entrance::PoseAt(c.kind, 0.4f, 0.4f, 90.0f, false);
        EXPECT_EQ(last.offset, engine::Vector2(0.0f));
        EXPECT_NEAR(last.scale, 1.0f, 1e-5f);
        EXPECT_EQ(last.alpha, 1.0f);
        // Under reduce motion nothing moves or grows at any moment; it fades in all the same.
        for (const float t : {0.0f, 0.1f, 0.2f, 0.3f}) {
            const auto calm = Entrance::PoseAt(c.kind, t, 0.4f, 90.0f, true);
            EXPECT_EQ(calm.offset, engine::Vector2(0.0f)) << t;
            EXPECT_EQ(calm.scale, 1.0f) << t;
            EXPECT_EQ(calm.alpha, Entrance::PoseAt(c.kind, t, 0.4f, 90.0f, false).alpha) << t;
        }
    }
    // A pop overshoots a little before it settles, never more than a tenth.
    float largest = 0.0f;
    for (int step = 0; step <= 40; ++step) {
        largest =
            std::max(largest, Entrance::PoseAt(EntranceKind::Pop, step * 0.01f, 0.4f, 90.0f, false).scale);
    }
    EXPECT_GT(largest, 1.0f);
    EXPECT_LT(largest, 1.1f);
}

TEST_F(ScreenStyleTest, APanelArrivesOnUnscaledTimeAndEndsExactlyWhereItWasLaidOut) {
    Spawn("prefabs/ui/hud", 0, 0);
    Frames(1);
    engine::GameObject& settings = At("Canvas/Settings");
    const engine::Vector3 rest = settings.transform().localScale();
    engine.time().timeScale = 0.0f;  // opened over a paused game
    settings.SetActive(true);
    Frames(6);
    EXPECT_LT(settings.transform().localScale().x, rest.x) << "still growing after a tenth of a second";
    EXPECT_GT(settings.GetComponent<engine::ui::CanvasGroup>()->alpha(), 0.0f);
    Frames(30);
    EXPECT_EQ(settings.transform().localScale(), rest);
    EXPECT_EQ(settings.GetComponent<engine::ui::CanvasGroup>()->alpha(), 1.0f);

    // Again under reduce motion: full size from its first frame, only fading in.
    settings.SetActive(false);
    engine::MotionSettings::reduceMotion = true;
    settings.SetActive(true);
    Frames(2);
    EXPECT_EQ(settings.transform().localScale(), rest);
    EXPECT_LT(settings.GetComponent<engine::ui::CanvasGroup>()->alpha(), 1.0f);
}

TEST_F(ScreenStyleTest, StyledTextsAndPanelsTakeTheSharedLooks) {
    auto* title = engine.content().GetNamed<engine::ui::TextStyle>("Title");
    auto* dialog = engine.content().GetNamed<engine::ui::PanelStyle>("Dialog");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(dialog, nullptr);
    Spawn("prefabs/ui/hud", 0, 0);
    At("Canvas/Settings").SetActive(true);
    At("Canvas/StartScreen").SetActive(true);
    Frames(1);
    const auto* card = At("Canvas/Settings/Card").GetComponent<engine::ui::Image>();
    EXPECT_EQ(card->style(), dialog);
    EXPECT_EQ(card->color(), dialog->color);
    EXPECT_EQ(card->color().a, 1.0f) << "a dialog hides what lies under it";
    const auto* start = At("Canvas/StartScreen/Start/Text").GetComponent<engine::ui::Text>();
    const auto* hero = engine.content().GetNamed<engine::ui::TextStyle>("Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(start->fontSize(), hero->fontSize);
    EXPECT_EQ(start->color(), hero->color);
}

// On a notched phone the menus are fitted to the safe area, their backdrops to the whole screen;
// a screen laid out for a phone's height shrinks to fit a shorter canvas instead of overlapping.
TEST_F(ScreenStyleTest, BackdropsCoverTheNotchAndTallScreensFitAShortCanvas) {
    engine.input().SetScreenSize({1080, 2400});
    engine.input().SetSafeArea({{0, 102}, {1080, 2268}});
    Spawn("prefabs/ui/hud", 0, 0);
    At("Canvas/Settings").SetActive(true);
    Frames(2);
    const engine::ui::Rect backdrop =
        At("Canvas/Settings/Backdrop").GetComponent<engine::ui::RectTransform>()->screenRect();
    EXPECT_NEAR(backdrop.min.x, 0.0f, 0.5f);
    EXPECT_NEAR(backdrop.min.y, 0.0f, 0.5f);
    EXPECT_NEAR(backdrop.max.x, 1080.0f, 0.5f);
    EXPECT_NEAR(backdrop.max.y, 2400.0f, 0.5f);

    // The largest text size makes the phone's canvas a sixth shorter than the start screen's layout.
    engine.scene().ClearForLoad();
    engine.prefs().SetInt("UIScale", 2);
    engine.input().SetScreenSize({1080, 1920});
    engine.input().SetSafeArea({{0, 0}, {1080, 1920}});
    Spawn("prefabs/ui/hud", 0, 0);
    At("Canvas/StartScreen").SetActive(true);
    Frames(2);
    auto& screen = *At("Canvas/StartScreen").GetComponent<engine::ui::RectTransform>();
    // Scaled by the tighter of 1600/1720 (height) and 900/1000 (width): laid out at least as large
    // as it needs on both axes.
    EXPECT_NEAR(screen.rect().width(), 1000.0f, 0.5f);
    EXPECT_NEAR(screen.rect().height(), 1600.0f / 0.9f, 0.5f);
    const engine::ui::Rect shown = screen.screenRect();
    EXPECT_NEAR(shown.min.y, 0.0f, 0.5f);
    EXPECT_NEAR(shown.max.y, 1920.0f, 0.5f) << "and scaled to cover the screen's height exactly";
    const engine::ui::Rect start =
        At("Canvas/StartScreen/Start").GetComponent<engine::ui::RectTransform>()->screenRect();
    const engine::ui::Rect skins =
        At("Canvas/StartScreen/Skins").GetComponent<engine::ui::RectTransform>()->screenRect();
    EXPECT_GT(start.min.y, skins.max.y) << "the start button stays above the skins";
}

}  // namespace
}  // namespace Kesto::UI::testing
