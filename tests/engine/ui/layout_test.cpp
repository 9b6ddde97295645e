#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/ui/detail/Frame.h"
#include "tests/engine/ui/UiTest.h"

namespace uitest {
namespace {

using engine::ScreenRect;
using ui::Rect;

ui::EventSystem& EventSystemOf(engine::Scene& scene) {
    return *ui::EventSystem::Find(scene);
}

void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    constexpr float tolerance = 1e-3f;
    EXPECT_NEAR(actual.min.x, expected.min.x, tolerance) << what;
    EXPECT_NEAR(actual.min.y, expected.min.y, tolerance) << what;
    EXPECT_NEAR(actual.max.x, expected.max.x, tolerance) << what;
    EXPECT_NEAR(actual.max.y, expected.max.y, tolerance) << what;
}

using LayoutTest = UiTest;

TEST_F(LayoutTest, CanvasScaleFollowsTheScreenBlendingWidthAndHeight) {
    struct Case {
        Vector2 screen;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{1080, 1920}, 0.5f, 1.0f},
        {{540, 960}, 0.0f, 0.5f},  // 9:16 is the reference shape: every match agrees
        {{540, 960}, 1.0f, 0.5f},
        {{1080, 2340}, 0.0f, 1.0f},  // a tall phone, width-based
        {{1080, 2340}, 1.0f, 2340.0f / 1920.0f},
        {{1080, 2340}, 0.5f, std::sqrt(2340.0f / 1920.0f)},
        {{1920, 1080}, 0.5f, 1.0f},  // landscape: (16/9 * 9/16) -> the blend lands on 1
    };
    for (const Case& c : cases) {
        canvas->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas->ScaleFactor(c.screen), c.scale, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " @" << c.match;
        const Vector2 size = canvas->CanvasSize(c.screen);
        EXPECT_NEAR(size.x * c.scale, c.screen.x, 1e-2f);
    }
    // The same screen asked again after a setting changed gets the new scale.
    const Vector2 tall(1080, 2340);
    canvas->SetMatchWidthOrHeight(1.0f);
    EXPECT_NEAR(canvas->ScaleFactor(tall), 2340.0f / 1920.0f, 1e-5f);
    canvas->SetReferenceResolution({540, 960});
    EXPECT_NEAR(canvas->ScaleFactor(tall), 2340.0f / 960.0f, 1e-5f);
    canvas->SetScaleMode(engine::ui::CanvasScaleMode::Expand);
    EXPECT_NEAR(canvas->ScaleFactor(tall), 2.0f, 1e-5f) << "the tighter axis";
    canvas->SetReferenceResolution({1080, 1920});
    canvas->SetScaleMode(engine::ui::CanvasScaleMode::MatchWidthOrHeight);
}

TEST_F(LayoutTest, AnchorsPivotPositionAndSizePlaceRectanglesOnTheScreen) {
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, position, size, pivot;
        Vector2 screen;
        Rect expected;  // pixels, y up
    };
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {0.5f, 0.5f},
         {1080, 1920},
         {{440, 910}, {640, 1010}}},
        {"pinned bottom-left",
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 50},
         {0, 0},
         {1080, 1920},
         {{10, 20}, {110, 70}}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0, 0},
         {-40, -40},
         {0.5f, 0.5f},
         {1080, 1920},
         {{20, 20}, {1060, 1900}}},
        {"top-right corner",
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 100},
         {1, 1},
         {1080, 1920},
         {{970, 1810}, {1070, 1910}}},
        {"bottom strip", {0, 0}, {1, 0}, {0, 0}, {0, 300}, {0.5f, 0}, {1080, 1920}, {{0, 0}, {1080, 300}}},
        {"centred, half-size window",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 0},
         {200, 100},
         {0.5f, 0.5f},
         {540, 960},
         {{270, 455}, {370, 505}}},
        // A wide screen at match 0.5 keeps scale 1 but widens the canvas: stretched rectangles follow.
        {"stretched on landscape",
         {0, 0},
         {1, 1},
         {0, 0},
         {0, 0},
         {0.5f, 0.5f},
         {1920, 1080},
         {{0, 0}, {1920, 1080}}},
    };
    for (const Case& c : cases) {
        auto& rect = AddRect(c.name, c.anchorMin, c.anchorMax, c.position, c.size, c.pivot);
        ExpectRect(rect.ScreenRect(c.screen), c.expected, c.name);
    }
}

TEST_F(LayoutTest, ChildrenFollowTheirParentsRectangleAndScale) {
    auto& panel = AddRect("Panel", {0, 0}, {0, 0}, {100, 100}, {400, 200}, {0, 0});
    auto& child = AddRect("Child", {1, 1}, {1, 1}, {0, 0}, {50, 50}, {1, 1}, &panel.gameObject());
    ExpectRect(child.screenRect(), {{450, 250}, {500, 300}}, "child in the panel's top-right corner");
    ExpectRect(child.rect(), {{-50, -50}, {0, 0}}, "own units, pivot at the origin");

    // The Transform's scale scales about the pivot and carries down to the children.
    panel.transform().SetLocalScale({2, 2, 1});
    ExpectRect(panel.screenRect(), {{100, 100}, {900, 500}}, "scaled panel");
    ExpectRect(child.screenRect(), {{800, 400}, {900, 500}}, "child of the scaled panel");

    // An object without a RectTransform passes its parent's rectangle through.
    panel.transform().SetLocalScale({1, 1, 1});
    GameObject& group = scene().CreateGameObject("Group", &panel.transform());
    auto& inner = AddRect("Inner", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, &group);
    ExpectRect(inner.screenRect(), panel.screenRect(), "through an object without a rectangle");

    // Touching the screen size re-lays everything out.
    input().SetScreenSize({540, 960});
    ExpectRect(panel.screenRect(), {{50, 50}, {250, 150}}, "half-size window");
}

TEST_F(LayoutTest, LocalPositionAndSizeSettersRespectTheAnchors) {
    auto& parent = AddRect("Parent", {0, 0}, {0, 0}, {0, 0}, {400, 400}, {0, 0});
    auto& rect = AddRect("Rect", {0, 0}, {1, 0}, {0, 0}, {-100, 80}, {0.5f, 0.5f}, &parent.gameObject());
    // Local position: the pivot's offset from the parent's pivot (the parent's bottom-left corner).
    EXPECT_FLOAT_EQ(rect.localPosition().x, 200.0f);
    EXPECT_FLOAT_EQ(rect.localPosition().y, 0.0f);
    rect.SetLocalPosition({150, 60});
    EXPECT_FLOAT_EQ(rect.anchoredPosition().x, -50.0f);
    EXPECT_FLOAT_EQ(rect.anchoredPosition().y, 60.0f);
    EXPECT_FLOAT_EQ(rect.localPosition().x, 150.0f);
    // Stretched horizontally: the size asked for is reached through sizeDelta.
    rect.SetSize({250, 40});
    EXPECT_FLOAT_EQ(rect.sizeDelta().x, -150.0f);
    EXPECT_FLOAT_EQ(rect.rect().width(), 250.0f);
    EXPECT_FLOAT_EQ(rect.rect().height(), 40.0f);
}

TEST_F(LayoutTest, SafeAreaFitsItsRectangleAndFollowsChanges) {
    auto& area = AddRect("Safe", {0, 0}, {1, 1}, {5, 5}, {10, 10});
    area.gameObject().AddComponent<ui::SafeArea>();
    // Headless: the whole screen.
    ExpectRect(area.screenRect(), {{0, 0}, {1080, 1920}}, "full screen");

    input().SetSafeArea({{0, 90}, {1080, 1800}});  // a notch at the top, a bar at the bottom
    Frame();
    EXPECT_FLOAT_EQ(area.anchorMin().y, 90.0f / 1920.0f);
    EXPECT_FLOAT_EQ(area.anchorMax().y, 1800.0f / 1920.0f);
    ExpectRect(area.screenRect(), {{0, 90}, {1080, 1800}}, "inside the safe area");

    input().SetScreenSize({540, 960});
    input().SetSafeArea({{20, 0}, {520, 960}});
    Frame();
    ExpectRect(area.screenRect(), {{20, 0}, {520, 960}}, "after a resize");

    const auto [min, max] = ui::SafeArea::Anchors({1000, 2000}, {{100, 200}, {900, 1800}});
    EXPECT_FLOAT_EQ(min.x, 0.1f);
    EXPECT_FLOAT_EQ(min.y, 0.1f);
    EXPECT_FLOAT_EQ(max.x, 0.9f);
    EXPECT_FLOAT_EQ(max.y, 0.9f);
}

TEST_F(LayoutTest, VerticalLayoutStacksActiveChildrenInsideThePadding) {
    auto& list = AddRect("List", {0, 0}, {0, 0}, {0, 0}, {500, 1000}, {0, 0});
    auto& group = list.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    group.SetPadding({30, 20, 40, 10});
    group.SetSpacing(10);
    const float heights[] = {100, 50, 80};
    ui::RectTransform* items[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Whatever anchors the items start with, the list pins them to its top-left corner.
        items[i] = &AddRect("Item" + std::to_string(i), {0.2f, 0.2f}, {0.2f, 0.2f}, {7, 7}, {120, heights[i]},
                            {0.3f, 0.8f}, &list.gameObject());
    }
    GameObject& hidden = AddBox("Hidden", {0, 0}, {10, 500}, &list.gameObject()).gameObject();
    hidden.SetActive(false);
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(list);

    // Top at 1000 - 40; each item full inner width (500 - 30 - 20), 10 apart.
    ExpectRect(items[0]->screenRect(), {{30, 860}, {480, 960}}, "first");
    ExpectRect(items[1]->screenRect(), {{30, 800}, {480, 850}}, "second");
    ExpectRect(items[2]->screenRect(), {{30, 710}, {480, 790}}, "third");

    // Own widths, centred; the list fits its height to the content: 40 + 250 + 10 padding.
    group.SetChildControlWidth(false);
    group.SetChildAlignment(ui::TextAnchor::UpperCenter);
    group.SetFitHeightToChildren(true);
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(list);
    EXPECT_FLOAT_EQ(list.rect().height(), 300.0f);
    ExpectRect(items[0]->screenRect(), {{30, 160}, {480, 260}}, "keeps its width (450 from the first pass)");

    // Layouts also rebuild by themselves in the next frame: a new item joins the list.
    items[0]->SetSizeDelta({100, 100});
    AddBox("Item3", {0, 0}, {100, 20}, &list.gameObject());
    Frame();
    EXPECT_FLOAT_EQ(list.rect().height(), 330.0f);
    ExpectRect(items[0]->screenRect(), {{205, 190}, {305, 290}}, "centred in the inner width");
}

TEST_F(LayoutTest, DrawListIsInTopDownPixelsWithGroupAlphaAndTints) {
    GameObject& panel = AddPanel("Panel", {0, 0}, {200, 100});
    panel.GetComponent<ui::Image>()->SetColor({1, 0, 0, 1});
    auto& group = panel.AddComponent<ui::CanvasGroup>();
    group.SetAlpha(0.5f);
    GameObject& child = AddPanel("Child", {0, 0}, {20, 20}, &panel);
    child.GetComponent<ui::Image>()->SetColor({0, 1, 0, 0.5f});

    const engine::ui::DrawList& list = ui::BuildDrawList(scene(), {1080, 1920});
    ASSERT_EQ(list.quads.size(), 2u);
    const ui::Quad& back = list.quads[0];
    EXPECT_EQ(back.min, Vector2(440, 910));  // y measured from the top: 1920 - 1010
    EXPECT_EQ(back.max, Vector2(640, 1010));
    EXPECT_FLOAT_EQ(back.color.r, 1.0f);
    EXPECT_FLOAT_EQ(back.color.a, 0.5f);
    EXPECT_EQ(back.image, nullptr);
    EXPECT_FLOAT_EQ(list.quads[1].color.a, 0.25f);  // its own alpha times the group's

    // A rounded rectangle is nine slices of one generated corner image; a circle one quad.
    panel.GetComponent<ui::Image>()->SetShape(ui::ImageShape::RoundedRect);
    child.GetComponent<ui::Image>()->SetShape(ui::ImageShape::Circle);
    const auto& shaped = ui::BuildDrawList(scene(), {1080, 1920});
    ASSERT_EQ(shaped.quads.size(), 10u);
    for (int i = 0; i < 9; ++i) {
        ASSERT_NE(shaped.quads[static_cast<std::size_t>(i)].image, nullptr);
        EXPECT_EQ(shaped.quads[static_cast<std::size_t>(i)].image, shaped.quads[0].image);
    }
    EXPECT_EQ(shaped.quads[0].min, Vector2(440, 994));  // the bottom-left corner slice, 16 px radius
    EXPECT_EQ(shaped.quads[0].max, Vector2(456, 1010));
    EXPECT_NE(shaped.quads[9].image, shaped.quads[0].image);

    // An arrow turns with its object (a label's distance arrow); the sliced panel stays upright.
    child.GetComponent<ui::Image>()->SetShape(ui::ImageShape::Arrow);
    child.transform().SetLocalRotation(engine::math::Euler({0, 0, 90}));
    const auto& turned = ui::BuildDrawList(scene(), {1080, 1920});
    ASSERT_EQ(turned.quads.size(), 10u);
    EXPECT_NEAR(turned.quads[9].rotation, engine::math::Pi / 2.0f, 1e-4f);
    EXPECT_EQ(turned.quads[0].rotation, 0.0f);
    // The arrow's picture: solid at the middle of its left edge and near its tip, clear in the
    // right-hand corners.
    const ui::Image2D& arrow = *turned.quads[9].image;
    auto alpha = [&](int x, int y) {
        return arrow.rgba[(static_cast<std::size_t>(y) * arrow.width + x) * 4 + 3];
    };
    const int n = arrow.width;
    EXPECT_EQ(alpha(1, n / 2), 255);
    EXPECT_GT(alpha(n - 3, n / 2), 128);
    EXPECT_EQ(alpha(n - 1, 0), 0);
    EXPECT_EQ(alpha(n - 1, n - 1), 0);
}

// The event system keeps what it found on each canvas between frames (rectangles, groups,
// graphics). Every kind of change to the tree must still reach drawing and hit testing: the draw
// list and the hits after the change are those a fresh read of the tree gives, and differ from
// those before it.
TEST(CanvasTreeTest, EveryKindOfTreeChangeReachesDrawingAndHitTesting) {
    struct Screen {
        Screen() : engine(support::BareConfig()) {
            canvasObject = &scene().CreateGameObject("Canvas");
            canvasObject->AddComponent<ui::Canvas>();
            back = &Box("Back", {0, 0}, {400, 400}, *canvasObject);
            front = &Box("Front", {50, 0}, {100, 100}, *canvasObject);
            hidden = &Box("Hidden", {0, 50}, {60, 60}, *canvasObject);
            hidden->SetActive(false);
            plain = &scene().CreateGameObject("Plain", &canvasObject->transform());
            inPlain = &Box("InPlain", {-50, 0}, {80, 80}, *plain);
            bare = &scene().CreateGameObject("Bare", &canvasObject->transform());
            bare->AddComponent<ui::Image>().SetColor({0, 0, 1, 0.5f});
            Frame();
            Draw();
        }
        engine::Scene& scene() { return engine.scene(); }
        GameObject& Box(const std::string& name, Vector2 position, Vector2 size, GameObject& parent) {
            GameObject& object = scene().CreateGameObject(name, &parent.transform());
            auto& rect = object.AddComponent<ui::RectTransform>();
            rect.SetAnchoredPosition(position);
            rect.SetSizeDelta(size);
            object.AddComponent<ui::Image>();
            return object;
        }
        void Frame() { engine.Frame(1.0f / 60.0f); }
        const ui::DrawList& Draw() { return ui::BuildDrawList(scene(), engine.input().screenSize()); }
        // The quads and the names under the pointer at the centre, and left and right of it.
        std::string Seen() {
            std::string seen;
            for (const ui::Quad& q : Draw().quads) {
                seen += fmt::format("[{},{} {},{} {:.3f},{:.3f},{:.3f},{:.3f}]", q.min.x, q.min.y, q.max.x,
                                    q.max.y, q.color.r, q.color.g, q.color.b, q.color.a);
            }
            for (const float x : {-50.0f, 0.0f, 50.0f}) {
                seen += " |";
                for (ui::Graphic* hit : ui::RaycastAll(scene(), {540 + x, 960})) {
                    seen += " " + hit->gameObject().name();
                }
            }
            return seen;
        }
        engine::Engine engine;
        GameObject* canvasObject = nullptr;
        GameObject* back = nullptr;
        GameObject* front = nullptr;
        GameObject* hidden = nullptr;
        GameObject* plain = nullptr;
        GameObject* inPlain = nullptr;
        GameObject* bare = nullptr;
    };
    struct Case {
        const char* name;
        std::function<void(Screen&)> change;
        std::function<void(Screen&)> prepare = nullptr;  // drawn once before the change
    };
    // A canvas drawn first (under the others) that a canvas above it turns into an ordinary
    // rectangle, drawn with that one.
    auto underCanvas = [](Screen& s) {
        GameObject& sub = s.scene().CreateGameObject("Sub", &s.scene().CreateGameObject("Top").transform());
        sub.AddComponent<ui::Canvas>().SetSortingOrder(-1);
        s.Box("OnSub", {0, 0}, {700, 700}, sub);
    };
    auto top = [](Screen& s) -> GameObject& { return *s.scene().Find("Top"); };
    const Case cases[] = {
        {"a canvas added above another", [&](Screen& s) { top(s).AddComponent<ui::Canvas>(); }, underCanvas},
        {"the canvas above another destroyed",
         [&](Screen& s) { s.scene().Destroy(*top(s).GetComponent<ui::Canvas>()); },
         [&](Screen& s) {
             underCanvas(s);
             top(s).AddComponent<ui::Canvas>();
         }},
        {"an image added", [](Screen& s) { s.plain->AddComponent<ui::Image>(); }},
        {"an image destroyed", [](Screen& s) { s.scene().Destroy(*s.front->GetComponent<ui::Image>()); }},
        {"an image replaced by a text",
         [](Screen& s) {
             s.scene().Destroy(*s.front->GetComponent<ui::Image>());
             s.front->AddComponent<ui::Text>().SetText("x");
         }},
        {"an object with images destroyed", [](Screen& s) { s.scene().Destroy(*s.plain); }},
        {"an object without interface components destroyed", [](Screen& s) { s.scene().Destroy(*s.bare); }},
        {"an object created",
         [](Screen& s) {
             s.Box("New", {0, -50}, {30, 30}, *s.front);
         }},
        {"an object switched on", [](Screen& s) { s.hidden->SetActive(true); }},
        {"an object switched off", [](Screen& s) { s.plain->SetActive(false); }},
        {"a graphic disabled", [](Screen& s) { s.back->GetComponent<ui::Image>()->SetEnabled(false); }},
        {"a graphic no longer hit",
         [](Screen& s) { s.front->GetComponent<ui::Image>()->SetRaycastTarget(false); }},
        {"a rectangle added", [](Screen& s) { s.bare->AddComponent<ui::RectTransform>(); }},
        {"a rectangle destroyed",
         [](Screen& s) { s.scene().Destroy(*s.front->GetComponent<ui::RectTransform>()); }},
        {"a canvas group added", [](Screen& s) { s.plain->AddComponent<ui::CanvasGroup>().SetAlpha(0.5f); }},
        {"an object moved under another",
         [](Screen& s) { s.front->transform().SetParent(&s.plain->transform(), false); }},
        {"the drawing order", [](Screen& s) { s.back->transform().SetAsLastSibling(); }},
        {"an object moved out of the canvas",
         [](Screen& s) { s.front->transform().SetParent(nullptr, false); }},
        {"a second canvas inside the first",
         [](Screen& s) {
             GameObject& other = s.scene().CreateGameObject("Other");
             other.AddComponent<ui::Canvas>();
             s.Box("OnOther", {0, 0}, {500, 500}, other);
             s.Frame();
             other.transform().SetParent(&s.plain->transform(), false);
         }},
    };
    for (const Case& test : cases) {
        Screen screen;
        if (test.prepare) {
            test.prepare(screen);
            screen.Frame();
        }
        const std::string before = screen.Seen();
        test.change(screen);
        screen.Frame();
        const std::string after = screen.Seen();
        // Read afresh: a new event system, which every canvas joins again in its next Update.
        screen.scene().Destroy(EventSystemOf(screen.scene()).gameObject());
        screen.Frame();
        screen.Frame();
        const std::string fresh = screen.Seen();
        EXPECT_EQ(after, fresh) << test.name;
        EXPECT_NE(before, fresh) << test.name << ": the change shows nothing; it tests nothing";
    }
}

TEST(ImageSpriteTest, SpritesFromContentDrawWholeSlicedOrNotAtAll) {
    ContentRoot content;
    std::filesystem::create_directories(content.root() / "ui" / "sprites");
    // 8x4 pixels, the left half red, the right half blue.
    std::vector<unsigned char> pixels(8 * 4 * 4, 255);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            unsigned char* p = &pixels[static_cast<std::size_t>((y * 8 + x) * 4)];
            p[0] = x < 4 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 4 ? 0 : 255;
        }
    }
    const std::string file = (content.root() / "ui" / "sprites" / "flag.png").string();
    ASSERT_NE(stbi_write_png(file.c_str(), 8, 4, 4, pixels.data(), 8 * 4), 0);

    engine::EngineConfig config = support::BareConfig();
    config.contentDir = content.root();
    engine::Engine engine(config);
    GameObject& canvas = engine.scene().CreateGameObject("Canvas");
    canvas.AddComponent<ui::Canvas>();
    GameObject& flag = engine.scene().CreateGameObject("Flag", &canvas.transform());
    auto& rect = flag.AddComponent<ui::RectTransform>();
    rect.SetSizeDelta({200, 200});
    auto& image = flag.AddComponent<ui::Image>();
    image.SetSprite("ui/sprites/flag");

    const auto& whole = ui::BuildDrawList(engine.scene(), {1080, 1920});
    ASSERT_EQ(whole.quads.size(), 1u);
    const ui::Image2D* sprite = whole.quads[0].image;
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width, 8);
    EXPECT_EQ(sprite->height, 4);
    EXPECT_EQ(sprite->rgba[0], 255);
    EXPECT_EQ(sprite->rgba[(7) * 4 + 2], 255);
    EXPECT_EQ(whole.quads[0].max - whole.quads[0].min, Vector2(200, 200));

    image.SetPreserveAspect(true);  // 2:1 inside a square: full width, half height, centred
    const auto& fitted = ui::BuildDrawList(engine.scene(), {1080, 1920});
    EXPECT_EQ(fitted.quads[0].min, Vector2(440, 910));
    EXPECT_EQ(fitted.quads[0].max, Vector2(640, 1010));

    // Sliced: the 2-pixel side borders keep their size at any rectangle size.
    image.SetType(ui::ImageType::Sliced);
    image.SetSpriteBorder({2, 1, 2, 1});
    const auto& sliced = ui::BuildDrawList(engine.scene(), {1080, 1920});
    ASSERT_EQ(sliced.quads.size(), 9u);
    EXPECT_EQ(sliced.quads[0].max - sliced.quads[0].min, Vector2(2, 1));
    EXPECT_FLOAT_EQ(sliced.quads[0].uvMax.x, 0.25f);
    EXPECT_EQ(sliced.quads[4].max - sliced.quads[4].min, Vector2(196, 198));

    // A sprite that cannot be read draws nothing and is reported once.
    engine::LogCapture log;
    image.SetSprite("ui/sprites/missing");
    EXPECT_TRUE(ui::BuildDrawList(engine.scene(), {1080, 1920}).quads.empty());
    ui::BuildDrawList(engine.scene(), {1080, 1920});
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "missing.png"));
}

// --- layouts rebuilt only when dirty ---

// A screen whose lists have settled: Canvas/Safe (the safe area)/Panel/List, a vertical list of
// A, B, a nested list fitted to its items I0 and I1, C, a hidden H and Plain (no rectangle yet);
// and Panel/Other, a box whose two children no group places yet. One engine per screen, so that
// a table of cases can build a fresh one for each.
struct ListScreen {
    ListScreen() : engine(support::BareConfig()) {
        canvasObject = &scene().CreateGameObject("Canvas");
        canvas = &canvasObject->AddComponent<ui::Canvas>();
        auto& safe = AddBox("Safe", {0, 0}, {0, 0}, canvasObject);
        safe.SetAnchors({0, 0}, {1, 1});
        safe.gameObject().AddComponent<ui::SafeArea>();
        panel = &AddBox("Panel", {0, 0}, {0, 0}, &safe.gameObject());
        panel->SetAnchors({0, 0}, {1, 1});
        list = &AddBox("List", {0, -50}, {-100, 1400}, &panel->gameObject());
        list->SetAnchors({0, 1}, {1, 1});
        list->SetPivot({0.5f, 1});
        group = &list->gameObject().AddComponent<ui::VerticalLayoutGroup>();
        group->SetPadding({10, 20, 30, 0});
        group->SetSpacing(5);
        GameObject& l = list->gameObject();
        a = &AddBox("A", {0, 0}, {200, 100}, &l);
        b = &AddBox("B", {0, 0}, {200, 150}, &l);
        inner = &AddBox("Inner", {0, 0}, {200, 10}, &l);
        innerGroup = &inner->gameObject().AddComponent<ui::VerticalLayoutGroup>();
        innerGroup->SetFitHeightToChildren(true);
        i0 = &AddBox("I0", {0, 0}, {50, 40}, &inner->gameObject());
        AddBox("I1", {0, 0}, {50, 60}, &inner->gameObject());
        c = &AddBox("C", {0, 0}, {200, 80}, &l);
        hidden = &AddBox("H", {0, 0}, {200, 70}, &l);
        hidden->gameObject().SetActive(false);
        plain = &scene().CreateGameObject("Plain", &l.transform());
        other = &AddBox("Other", {0, -500}, {600, 400}, &panel->gameObject());
        AddBox("O0", {100, 100}, {80, 30}, &other->gameObject());
        AddBox("O1", {-100, -100}, {90, 50}, &other->gameObject());
    }

    engine::Scene& scene() { return engine.scene(); }
    engine::Input& input() { return engine.input(); }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            engine.Frame(1.0f / 60.0f);
        }
    }
    void Draw() { ui::BuildDrawList(scene(), input().screenSize()); }
    // A centred box of `size` at `position` from its parent's centre.
    ui::RectTransform& AddBox(const std::string& name, Vector2 position, Vector2 size, GameObject* parent) {
        auto& rect = scene().CreateGameObject(name, &parent->transform()).AddComponent<ui::RectTransform>();
        rect.SetAnchoredPosition(position);
        rect.SetSizeDelta(size);
        return rect;
    }

    // Where every rectangle of the screen lies, by path (a missing object reads as NaN).
    std::vector<Rect> Snapshot() {
        static const char* const paths[] = {"Safe",
                                            "Safe/Panel",
                                            "Safe/Panel/List",
                                            "Safe/Panel/List/A",
                                            "Safe/Panel/List/B",
                                            "Safe/Panel/List/Inner",
                                            "Safe/Panel/List/Inner/I0",
                                            "Safe/Panel/List/Inner/I1",
                                            "Safe/Panel/List/C",
                                            "Safe/Panel/List/H",
                                            "Safe/Panel/List/Plain",
                                            "Safe/Panel/List/D",
                                            "Safe/Panel/Other/O0",
                                            "Safe/Panel/Other/O1",
                                            "Safe/B"};
        std::vector<Rect> rects;
        for (const char* path : paths) {
            engine::Transform* found = canvasObject->transform().Find(path);
            auto* rect = found != nullptr ? found->gameObject().GetComponent<ui::RectTransform>() : nullptr;
            const float nan = std::nanf("");
            rects.push_back(rect != nullptr ? rect->screenRect() : Rect{Vector2(nan), Vector2(nan)});
        }
        return rects;
    }

    engine::Engine engine;
    GameObject* canvasObject = nullptr;
    ui::Canvas* canvas = nullptr;
    ui::RectTransform* panel = nullptr;
    ui::RectTransform* list = nullptr;
    ui::VerticalLayoutGroup* group = nullptr;
    ui::RectTransform* a = nullptr;
    ui::RectTransform* b = nullptr;
    ui::RectTransform* inner = nullptr;
    ui::VerticalLayoutGroup* innerGroup = nullptr;
    ui::RectTransform* i0 = nullptr;
    ui::RectTransform* c = nullptr;
    ui::RectTransform* hidden = nullptr;
    GameObject* plain = nullptr;
    ui::RectTransform* other = nullptr;
};

bool Same(const std::vector<Rect>& x, const std::vector<Rect>& y) {
    constexpr float tolerance = 1e-3f;
    auto near = [](float p, float q) {
        return (std::isnan(p) && std::isnan(q)) || std::abs(p - q) <= tolerance;
    };
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!near(x[i].min.x, y[i].min.x) || !near(x[i].min.y, y[i].min.y) || !near(x[i].max.x, y[i].max.x) ||
            !near(x[i].max.y, y[i].max.y)) {
            return false;
        }
    }
    return true;
}

// Runs a change once, in its LateUpdate: after the event system's Update, before drawing.
class LateChange : public engine::Behaviour {
public:
    std::function<void()> change;
    void LateUpdate() override {
        if (change) {
            std::exchange(change, nullptr)();
        }
    }
};

// Each kind of change, made after the layouts settled, must reach them: the rectangles after the
// next frame are those a full rebuild gives, and differ from those right after the change (so the
// change needed a rebuild). Each runs three ways: between frames with the layout read headless
// (no drawing) or after drawing, and during the frame after the event system's Update, read after
// drawing.
TEST(DirtyLayoutTest, EveryKindOfChangeAfterTheFirstFrameReachesTheLayout) {
    using Screen = ListScreen;
    struct Case {
        const char* name;
        std::function<void(Screen&)> prepare;  // before the first frame
        std::function<void(Screen&)> change;
        // Headless, a change that takes effect late (a destruction at the end of the frame, the
        // safe area in its own Update, which may run after the event system's) reaches the layout
        // one frame later, as it always did.
        int headlessFrames = 1;
        bool duringFrame = true;  // false: applied in a component's Update, so not within the frame
    };
    const Case cases[] = {
        {"an item's height", nullptr,
         [](Screen& t) {
             t.a->SetSizeDelta({t.a->sizeDelta().x, 170});
         }},
        {"an item's size through SetSize", nullptr,
         [](Screen& t) {
             t.b->SetSize({10, 30});
         }},
        {"an item moved by code is put back", nullptr,
         [](Screen& t) {
             t.a->SetAnchoredPosition({300, 300});
         }},
        {"an item moved by its local position", nullptr,
         [](Screen& t) {
             t.c->SetLocalPosition({0, 0});
         }},
        {"an item's pivot", nullptr,
         [](Screen& t) {
             t.b->SetPivot({0, 0});
         }},
        {"an item's anchors", nullptr,
         [](Screen& t) {
             t.c->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
         }},
        {"an item switched off", nullptr, [](Screen& t) { t.b->gameObject().SetActive(false); }},
        {"an item switched on", nullptr, [](Screen& t) { t.hidden->gameObject().SetActive(true); }},
        {"an item added", nullptr,
         [](Screen& t) {
             t.AddBox("D", {0, 0}, {200, 90}, &t.list->gameObject());
         }},
        {"an item destroyed", nullptr, [](Screen& t) { t.scene().Destroy(t.b->gameObject()); }, 2},
        {"an item's rectangle destroyed", nullptr, [](Screen& t) { t.scene().Destroy(*t.b); }, 2},
        {"a rectangle added to a child", nullptr,
         [](Screen& t) {
             t.plain->AddComponent<ui::RectTransform>().SetSizeDelta({200, 45});
         }},
        {"an item moved into the nested list", nullptr,
         [](Screen& t) { t.b->transform().SetParent(&t.inner->transform(), false); }},
        {"an item moved out of the lists", nullptr,
         [](Screen& t) { t.b->transform().SetParent(t.panel->transform().parent(), false); }},
        {"the items' order", nullptr, [](Screen& t) { t.c->transform().SetSiblingIndex(0); }},
        {"a nested item's height", nullptr,
         [](Screen& t) {
             t.i0->SetSizeDelta({50, 140});
         }},
        {"the spacing", nullptr, [](Screen& t) { t.group->SetSpacing(25); }},
        {"the padding", nullptr,
         [](Screen& t) {
             t.group->SetPadding({40, 0, 60, 0});
         }},
        {"the alignment", nullptr,
         [](Screen& t) { t.group->SetChildAlignment(ui::TextAnchor::MiddleCenter); }},
        {"child width control switched on",
         [](Screen& t) {
             t.group->SetChildControlWidth(false);
             t.group->SetChildAlignment(ui::TextAnchor::UpperCenter);
         },
         [](Screen& t) { t.group->SetChildControlWidth(true); }},
        {"the list fitted to its items", nullptr, [](Screen& t) { t.group->SetFitHeightToChildren(true); }},
        {"a list switched on", [](Screen& t) { t.group->SetEnabled(false); },
         [](Screen& t) { t.group->SetEnabled(true); }},
        {"a list's object switched on", [](Screen& t) { t.list->gameObject().SetActive(false); },
         [](Screen& t) { t.list->gameObject().SetActive(true); }},
        {"a layout group added", nullptr,
         [](Screen& t) { t.other->gameObject().AddComponent<ui::VerticalLayoutGroup>(); }},
        {"the list's own width", nullptr,
         [](Screen& t) {
             t.list->SetSizeDelta({-300, 1400});
         }},
        {"an ancestor's width", nullptr,
         [](Screen& t) {
             t.panel->SetSizeDelta({-200, 0});
         }},
        {"the canvas's reference size", nullptr,
         [](Screen& t) {
             t.canvas->SetReferenceResolution({720, 1280});
         }},
        {"the canvas's match on a square screen",
         [](Screen& t) {
             t.input().SetScreenSize({1080, 1080});
         },
         [](Screen& t) { t.canvas->SetMatchWidthOrHeight(1.0f); }},
        {"the screen's size", nullptr,
         [](Screen& t) {
             t.input().SetScreenSize({1080, 1080});
         }},
        {"the safe area", nullptr,
         [](Screen& t) {
             t.input().SetSafeArea({{100, 0}, {980, 1920}});
         },
         2, false},
    };
    enum class Mode { BetweenFramesHeadless, BetweenFramesDrawn, DuringTheFrame };
    for (const Case& test : cases) {
        for (const Mode mode :
             {Mode::BetweenFramesHeadless, Mode::BetweenFramesDrawn, Mode::DuringTheFrame}) {
            if (mode == Mode::DuringTheFrame && !test.duringFrame) {
                continue;
            }
            const std::string what =
                std::string(test.name) + (mode == Mode::BetweenFramesHeadless ? " (headless)"
                                          : mode == Mode::BetweenFramesDrawn  ? " (drawn)"
                                                                              : " (in the frame)");
            ListScreen t;
            if (test.prepare) {
                test.prepare(t);
            }
            t.Frame(2);
            t.Draw();
            std::vector<Rect> changed;
            if (mode == Mode::DuringTheFrame) {
                auto& late = t.scene().CreateGameObject("Late").AddComponent<LateChange>();
                late.change = [&] {
                    test.change(t);
                    changed = t.Snapshot();
                };
                t.Frame();
                t.Draw();
            } else {
                test.change(t);
                changed = t.Snapshot();
                t.Frame(mode == Mode::BetweenFramesHeadless ? test.headlessFrames : 1);
                if (mode == Mode::BetweenFramesDrawn) {
                    t.Draw();
                }
            }
            const std::vector<Rect> after = t.Snapshot();
            ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*t.panel);
            const std::vector<Rect> rebuilt = t.Snapshot();
            EXPECT_TRUE(Same(after, rebuilt)) << what << ": the layout missed the change";
            EXPECT_FALSE(Same(changed, rebuilt))
                << what << ": the change alone already shows; it tests nothing";
        }
    }
}

// The event system keeps the list of groups to rebuild from one rebuild to the next. A group
// that stopped taking part (switched off, or its object) must not place its items when another
// change (an item's height) calls for a rebuild: its items stay where it last put them.
TEST(DirtyLayoutTest, AListThatStoppedTakingPartLeavesItsItemsWhereTheyAre) {
    const std::function<void(ListScreen&)> ways[] = {
        [](ListScreen& t) { t.innerGroup->SetEnabled(false); },
        [](ListScreen& t) { t.inner->gameObject().SetActive(false); },
    };
    for (std::size_t way = 0; way < std::size(ways); ++way) {
        ListScreen t;
        t.Frame(2);
        ui::RectTransform& i1 = *t.canvasObject->transform()
                                     .Find("Safe/Panel/List/Inner/I1")
                                     ->gameObject()
                                     .GetComponent<ui::RectTransform>();
        const float below = t.inner->screenRect().max.y - i1.screenRect().max.y;  // under the list's top
        const Rect bBefore = t.b->screenRect();
        ways[way](t);
        t.i0->SetSizeDelta({50, 140});
        t.a->SetSizeDelta({200, 170});
        t.Frame();
        EXPECT_NE(t.b->screenRect().min, bBefore.min) << way << ": the outer list was rebuilt";
        EXPECT_EQ(t.inner->screenRect().max.y - i1.screenRect().max.y, below)
            << way << ": the inner list placed its items";
    }
}

// A list scrolled inside a mask: entries are cut at the mask's edges when drawn (texture cut with
// them), entries wholly outside draw nothing, and a press outside the mask never reaches them.
TEST_F(LayoutTest, AMaskClipsDrawingAndPressesToItsRectangle) {
    ui::RectTransform& viewport = AddBox("Viewport", {0, 0}, {400, 300});
    viewport.gameObject().AddComponent<ui::RectMask2D>();
    // Three 200-tall entries: half above the viewport's top, across its bottom, wholly below.
    GameObject* entries[3];
    const float centres[3] = {150.0f, -100.0f, -300.0f};
    for (int i = 0; i < 3; ++i) {
        entries[i] =
            &AddPanel("Entry" + std::to_string(i), {0, centres[i]}, {400, 200}, &viewport.gameObject());
    }
    const ui::DrawList& list = ui::BuildDrawList(scene(), {1080, 1920});
    ASSERT_EQ(list.quads.size(), 2u) << "the third entry lies wholly below the mask";
    // Screen y runs down in the draw list: the viewport spans 810..1110.
    EXPECT_FLOAT_EQ(list.quads[0].min.y, 810.0f) << "the first entry is cut at the mask's top";
    EXPECT_FLOAT_EQ(list.quads[0].max.y, 910.0f);
    EXPECT_FLOAT_EQ(list.quads[0].uvMin.y, 0.5f) << "its texture is cut by the same half";
    EXPECT_FLOAT_EQ(list.quads[1].min.y, 960.0f);
    EXPECT_FLOAT_EQ(list.quads[1].max.y, 1110.0f) << "the second is cut at the mask's bottom";
    EXPECT_FLOAT_EQ(list.quads[1].uvMax.y, 0.75f);

    const auto hitsAt = [&](float y) { return ui::RaycastAll(scene(), {540, y}); };
    ASSERT_EQ(hitsAt(900).size(), 1u);
    EXPECT_EQ(&hitsAt(900).front()->gameObject(), entries[1]) << "inside the mask";
    EXPECT_TRUE(hitsAt(1150).empty()) << "the first entry's part above the mask takes no press";
    EXPECT_TRUE(hitsAt(700).empty()) << "nor does the third entry below it";

    viewport.gameObject().GetComponent<ui::RectMask2D>()->SetEnabled(false);
    EXPECT_EQ(ui::BuildDrawList(scene(), {1080, 1920}).quads.size(), 3u) << "a disabled mask clips nothing";
}

}  // namespace
}  // namespace uitest
