/*
 * Tests how skin materials are looked up and applied, then checks the game's own data against two
 * rules. The fixture-based tests start with a collector already spawned by the SkinsFixture
 * constructor, and they add to it, destroy it or read materials beside it. Lookups are static and
 * go through one shared instance, so creating or destroying a collector changes what later calls
 * return. The last test needs no engine and reads the scene files straight from disk.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/game/skins/SkinsFixture.h"

namespace Kesto::Skins::testing {
namespace {

using engine::Material;

class SkinCollectorTest : public SkinsFixture {};

TEST_F(SkinCollectorTest, TheLatestCollectorServesAndAnIndexOutsideTheTableIsAnError) {
    EXPECT_EQ(SkinCollector::GetColor(0), RaftSkin(0));
    EXPECT_EQ(SkinCollector::GetColorUnit(7), UnitSkin(7));
    EXPECT_EQ(SkinCollector::GetDefaultSkin(), Named("RaftSkinDefault"));
    EXPECT_EQ(SkinCollector::GetDefaultSkinUnit(), Named("UnitSkinDefault"));
    EXPECT_EQ(ErrorOf([] { SkinCollector::GetColor(8); }), "No raft skin with index 8");
    EXPECT_EQ(ErrorOf([] { SkinCollector::GetColorUnit(-1); }), "No unit skin with index -1");

    // This collector is added in code with no materials, so even index 0 is an error. That shows
    // lookups don't fall back to the fixture's filled table.
    auto& latest = engine.scene().CreateGameObject("Other").AddComponent<SkinCollector>();
    EXPECT_EQ(SkinCollector::Instance(), &latest);
    EXPECT_EQ(ErrorOf([] { SkinCollector::GetColor(0); }), "No raft skin with index 0");
    engine.scene().Destroy(latest.gameObject());
    Frames(1);
    // The fixture's collector is still in the scene, yet it does not become the instance again.
    EXPECT_EQ(SkinCollector::Instance(), nullptr);
}

// Without a table (a bare test scene) islands keep the colours of their templates.
TEST_F(SkinCollectorTest, WithoutACollectorShipsKeepTheirTemplateColours) {
    engine.scene().Destroy(SkinCollector::Instance()->gameObject());
    Frames(1);
    Core::Ship& player = SpawnShip();
    Units::Unit& soldier = Aboard(player);
    EXPECT_EQ(Rails(player), Only(Named("RaftSkinDefault"), 4));
    EXPECT_EQ(Uniform(soldier), Only(Named("UnitSkinDefault"), 1));
    // Death and defeat normally switch to the neutral materials, so both are run here to show that
    // a missing table neither raises an error nor changes the rails.
    soldier.SetHealty(0.0f);
    player.isEnable = true;
    player.Disable();
    EXPECT_EQ(Rails(*player.Rafts.front()), Only(Named("RaftSkinDefault"), 4));
}

TEST_F(SkinCollectorTest, AMaterialPointerReplacesOneSlotAndKeepsTheOthers) {
    auto& object = engine.scene().CreateGameObject("Tent");
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    renderer.SetMaterials({Named("Wood"), Named("RaftSkinDefault"), Named("Detail")});
    SkinMaterialPointer pointer{&renderer, 1};
    pointer.Redraw(RaftSkin(2));
    EXPECT_EQ(renderer.materials(), (std::vector<Material*>{Named("Wood"), RaftSkin(2), Named("Detail")}));
    // A null material leaves the slot as it was, so slot 1 still holds skin 2.
    pointer.Redraw(nullptr);
    EXPECT_EQ(renderer.materials()[1], RaftSkin(2));

    SkinMaterialPointer{nullptr, 0}.Redraw(RaftSkin(3));  // a pointer without a renderer does nothing
    // The renderer has three materials, slots 0 to 2, so 3 is the first index past the end.
    EXPECT_EQ(ErrorOf([&] {
                  SkinMaterialPointer{&renderer, 3}.Redraw(RaftSkin(3));
              }),
              "Material slot 3 is not on the renderer of Tent");
}

// CIE lightness (L*) of a colour, 0 (black) to 100 (white).
double Lightness(const engine::Color& c) {
    // Undoes the sRGB curve, because luminance must be summed in linear light. A mid grey of 0.5
    // becomes about 0.214, which gives a lightness near 53.
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double y = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    return y > 0.008856 ? 116.0 * std::cbrt(y) - 16.0 : 903.3 * y;
}

// Skins are told apart by more than hue: skins next to each other on the start screen's list
// (and the last beside the first) differ clearly in lightness.
TEST_F(SkinCollectorTest, NeighbouringSkinsDifferInLightness) {
    constexpr double MinStep = 15.0;
    for (const char* kind : {"RaftSkin", "UnitSkin"}) {
        SCOPED_TRACE(kind);
        std::vector<double> l;
        for (int i = 0; i < SkinCollector::SkinCount; ++i) {
            l.push_back(Lightness(Named(kind + std::to_string(i))->color));
        }
        for (int i = 0; i < SkinCollector::SkinCount; ++i) {
            // The remainder wraps the last skin round to the first: with eight skins, 7 is
            // compared with 0.
            const int next = (i + 1) % SkinCollector::SkinCount;
            EXPECT_GE(std::abs(l[i] - l[next]), MinStep) << "skins " << i << " and " << next;
        }
    }
}

// Every scene that places a ship places the skin table before it, so that the ship's colours are
// there when its systems are made.
TEST(SkinScenes, EveryShipFindsTheSkinTableInPlace) {
    int scenesWithShips = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(DRIFTHOLM_SOURCE_DIR) + "/content/scenes")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path());
        const auto json = nlohmann::json::parse(in);
        bool table = false;
        for (const auto& object : json["objects"]) {
            const std::string prefab = object.value("prefab", "");
            table = table || prefab == "prefabs/skins/skin_collector";
            if (prefab.rfind("prefabs/ships/", 0) == 0) {
                EXPECT_TRUE(table) << object.value("name", prefab) << " comes before the skin table";
                ++scenesWithShips;
                // One ship per scene is enough: a table placed before the first ship also comes
                // before the later ones. The counter therefore counts scenes, not ships.
                break;
            }
        }
    }
    // Keeps the test from passing emptily if no scene matched the ship prefix.
    EXPECT_GE(scenesWithShips, 2);
}

}  // namespace
}  // namespace Kesto::Skins::testing
