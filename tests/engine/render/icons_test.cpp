// Icons of templates drawn from their models, as the interface's images name them ("icon:...").
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Render.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/ui/Graphics.h"
#include "game/Game.h"
#include "tests/support/Engine.h"

namespace engine::testing {
namespace {

class IconsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>(support::ContentConfig());
        Kesto::RegisterGame(engine->content());
        engine->content().BuildScene("scenes/icons");
        support::Frames(*engine, 2);
    }
    ui::Image& CardIcon(int card) {
        GameObject* icon = engine->scene().Find("Canvas/Cards/Card" + std::to_string(card) + "/Icon");
        return *icon->GetComponent<ui::Image>();
    }

    std::unique_ptr<Engine> engine;
};

// Without a backend that keeps pictures (headless, no screenshot) nothing is drawn, nothing is
// built in the scene for it, and the image waits, showing nothing.
TEST_F(IconsTest, TheNullBackendDrawsNoIconAndTheImageWaitsForOne) {
    Renderer renderer(*engine, std::make_unique<NullRenderBackend>());
    EXPECT_EQ(CardIcon(4).spriteImage(), nullptr);
    renderer.Render();
    EXPECT_EQ(TemplateIcons::Get("prefabs/rafts/magnet"), nullptr);
    EXPECT_EQ(CardIcon(4).spriteImage(), nullptr);
    EXPECT_EQ(engine->scene().Find("IconStage"), nullptr);
}

// The scene's eight cards each name a raft's icon: one frame of an offscreen renderer draws them
// all, each a square picture of its raft on a transparent background, and the screenshot that
// follows is the renderer's own size again.
TEST_F(IconsTest, AnOffscreenRendererDrawsEachRequestedIconOnceOnATransparentSquare) {
    std::string error;
    std::unique_ptr<Renderer> renderer = CreateOffscreenRenderer(*engine, 540, 960, error);
    if (!renderer) {
        GTEST_SKIP() << "no offscreen rendering here: " << error;
    }
    // The images ask as the interface draws them (here without an interface hook on the renderer).
    for (int card = 0; card < 8; ++card) {
        EXPECT_EQ(CardIcon(card).spriteImage(), nullptr) << "not drawn before a frame";
    }
    renderer->Render();
    for (const char* raft :
         {"medicine", "weaponary", "barracks", "fan", "magnet", "turret", "tower", "raft"}) {
        SCOPED_TRACE(raft);
        const ui::Image2D* icon = TemplateIcons::Get(std::string("prefabs/rafts/") + raft);
        ASSERT_NE(icon, nullptr);
        ASSERT_EQ(icon->width, TemplateIcons::Size);
        ASSERT_EQ(icon->height, TemplateIcons::Size);
        const auto alpha = [&](int x, int y) {
            return icon
                ->rgba[(static_cast<std::size_t>(y) * TemplateIcons::Size + static_cast<std::size_t>(x)) * 4 +
                       3];
        };
        EXPECT_EQ(alpha(2, 2), 0) << "the corners are background";
        EXPECT_EQ(alpha(TemplateIcons::Size / 2, TemplateIcons::Size / 2), 255)
            << "the raft fills the middle";
        // The raft fits inside the margin: no row or column at the picture's edge is covered.
        int covered = 0;
        for (int i = 0; i < TemplateIcons::Size; ++i) {
            covered += alpha(i, 0) + alpha(0, i) + alpha(i, TemplateIcons::Size - 1) +
                       alpha(TemplateIcons::Size - 1, i);
        }
        EXPECT_EQ(covered, 0);
    }
    EXPECT_EQ(CardIcon(6).spriteImage(), TemplateIcons::Get("prefabs/rafts/tower"));
    EXPECT_NE(TemplateIcons::Get("prefabs/rafts/tower"), TemplateIcons::Get("prefabs/rafts/fan"));
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(renderer->backend().ReadPixels(width, height, rgba));
    EXPECT_EQ(width, 540);
    EXPECT_EQ(height, 960);
    EXPECT_EQ(rgba[3], 255) << "a screenshot stays opaque";

    // A template that does not exist is reported once and never drawn.
    LogCapture log;
    EXPECT_EQ(TemplateIcons::Get("prefabs/rafts/nothing"), nullptr);
    renderer->Render();
    renderer->Render();
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(TemplateIcons::Get("prefabs/rafts/nothing"), nullptr);
}

}  // namespace
}  // namespace engine::testing
