// The player's island must be told apart from every other island by a player who cannot tell red
// from green. A stage with all eight skins at once (the player's island in one, seven enemy islands
// in the others, each island one raft as at a stage's start) is drawn offscreen at phone size and
// seen through a simulated deuteranopia filter; the flag on the player's first raft must still
// stand out there, on the player's island and nowhere else. Each of the eight skins takes its
// turn as the player's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/render/Render.h"
#include "engine/render/gl/GlBackend.h"
#include "game/Core/Ship.h"
#include "game/Game.h"
#include "game/Skins/OwnerFlag.h"
#include "game/Skins/SkinCollector.h"
#include "game/Skins/SkinSystem.h"
#include "tests/support/Engine.h"

namespace Kesto::Skins::testing {
namespace {

constexpr int Width = 540;  // a phone's picture, halved
constexpr int Height = 960;

using Rgb = std::array<float, 3>;

float ToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float ToScreen(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// What a viewer without working green cones sees (full deuteranopia), applied in linear light.
Rgb Deuteranope(const std::uint8_t* p) {
    static constexpr float M[3][3] = {{0.367322f, 0.860646f, -0.227968f},
                                      {0.280085f, 0.672501f, 0.047413f},
                                      {-0.011820f, 0.042940f, 0.968881f}};
    const float in[3] = {ToLinear(p[0] / 255.0f), ToLinear(p[1] / 255.0f), ToLinear(p[2] / 255.0f)};
    Rgb out{};
    for (int r = 0; r < 3; ++r) {
        out[static_cast<std::size_t>(r)] =
            255.0f * ToScreen(M[r][0] * in[0] + M[r][1] * in[1] + M[r][2] * in[2]);
    }
    return out;
}

float Distance(const Rgb& a, const Rgb& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

class ColourBlindTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        engine = std::make_unique<engine::Engine>(support::ContentConfig());
        RegisterGame(engine->content());
        engine->content().BuildScene("scenes/sandbox");
        support::Frames(*engine, 2);
        std::string error;
        renderer = engine::CreateOffscreenRenderer(*engine, Width, Height, error);
        if (!renderer) {
            GTEST_SKIP() << "no offscreen rendering here: " << error;
        }
    }

    std::vector<std::uint8_t> Take() {
        renderer->Render();
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(renderer->backend().ReadPixels(w, h, rgba));
        EXPECT_EQ(w, Width);
        EXPECT_EQ(h, Height);
        return rgba;
    }

    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::Renderer> renderer;
};

TEST_P(ColourBlindTest, ThePlayersFlagStandsOutOnlyOnThePlayersIsland) {
    const int playerSkin = GetParam();
    engine::Scene& scene = engine->scene();
    Core::Ship* player = nullptr;
    for (Core::Ship* ship : scene.FindObjectsOfType<Core::Ship>()) {
        if (ship->CompareTag("Player")) {
            player = ship;
        }
    }
    ASSERT_NE(player, nullptr);
    ApplySkin(*player, playerSkin);

    // Seven islands around the player's, in the seven other skins: the whole palette in view.
    const std::array<engine::Vector3, 7> spots{{{-5.0f, 0, 7.0f},
                                                {0.0f, 0, 8.0f},
                                                {5.0f, 0, 7.0f},
                                                {-5.0f, 0, 1.0f},
                                                {5.0f, 0, 1.0f},
                                                {-4.0f, 0, -5.0f},
                                                {4.0f, 0, -5.0f}}};
    std::vector<Core::Ship*> enemies;
    for (int i = 0, skin = 0; i < 7; ++i, ++skin) {
        if (skin == playerSkin) {
            ++skin;
        }
        engine::Content& content = engine->content();
        auto& object = content.Instantiate(content.GetPrefab("prefabs/ships/enemy"),
                                           player->WorldPosition() + spots[static_cast<std::size_t>(i)],
                                           engine::math::Identity);
        enemies.push_back(object.GetComponent<Core::Ship>());
        support::Frames(*engine, 1);
        ApplySkin(*enemies.back(), skin);
    }
    support::Frames(*engine, 1);

    const auto flags = player->GetComponentsInChildren<OwnerFlag>(false);
    ASSERT_EQ(flags.size(), 1u) << "one flag, on the player's first raft";
    for (const Core::Ship* enemy : enemies) {
        EXPECT_TRUE(enemy->GetComponentsInChildren<OwnerFlag>(true).empty()) << "no other island flies it";
    }

    // The flag's own pixels: what changes when it is taken down.
    const std::vector<std::uint8_t> with = Take();
    flags.front()->gameObject().SetActive(false);
    const std::vector<std::uint8_t> without = Take();
    flags.front()->gameObject().SetActive(true);

    long pixels = 0;
    double contrast = 0.0, cx = 0.0, cy = 0.0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 4;
            const std::uint8_t* a = &with[at];
            const std::uint8_t* b = &without[at];
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 24) {
                continue;
            }
            ++pixels;
            // How far the flag, seen by a deuteranope, stands off what lies behind it.
            contrast += Distance(Deuteranope(a), Deuteranope(b));
            cx += x;
            cy += y;
        }
    }
    ASSERT_GT(pixels, 120) << "the flag is big enough to see at phone size";
    contrast /= static_cast<double>(pixels);
    cx /= static_cast<double>(pixels);
    cy /= static_cast<double>(pixels);
    EXPECT_GT(contrast, 60.0) << "the flag stands out through the filter";

    // The flag's picture lies on the player's island, nearer to it than to any other island.
    const engine::Camera* camera = engine::Camera::MainOf(scene);
    ASSERT_NE(camera, nullptr);
    const auto onPicture = [&](engine::Vector3 world) {
        const engine::Vector3 s = camera->WorldToViewportPoint(world);
        return engine::Vector2(s.x * Width, (1.0f - s.y) * Height);
    };
    const engine::Vector2 flag(static_cast<float>(cx), static_cast<float>(cy));
    const float toPlayer = glm::length(flag - onPicture(player->WorldPosition()));
    EXPECT_LT(toPlayer, 0.12f * Height);
    for (const Core::Ship* enemy : enemies) {
        EXPECT_LT(toPlayer, glm::length(flag - onPicture(enemy->WorldPosition())));
    }
}

INSTANTIATE_TEST_SUITE_P(EverySkin, ColourBlindTest, ::testing::Range(0, SkinCollector::SkinCount),
                         [](const ::testing::TestParamInfo<int>& skin) {
                             return "Skin" + std::to_string(skin.param);
                         });

}  // namespace
}  // namespace Kesto::Skins::testing
