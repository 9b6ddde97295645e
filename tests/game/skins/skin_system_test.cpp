#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "tests/game/skins/SkinsFixture.h"

namespace Kesto::Skins::testing {
namespace {

using engine::Material;

class SkinSystemTest : public SkinsFixture {};

// The stored choice colours the player's island, its soldiers and its flag; every enemy made
// alongside takes one of the seven other skins, never the player's.
TEST_F(SkinSystemTest, PlayerTakesTheStoredSkinAndEnemiesNeverDo) {
    for (const int active : {0, 3, 7}) {
        SCOPED_TRACE("ActiveSkin " + std::to_string(active));
        SetActiveSkin(active);
        Core::Ship& player = SpawnShip("prefabs/ships/player", 0, 20.0f * static_cast<float>(active));
        Units::Unit& soldier = Aboard(player, 0, 20.0f * static_cast<float>(active));
        Frames(1);  // the flag starts
        const SkinSystem& skin = ShipSkin::GetSkin(player);
        EXPECT_EQ(skin.SkinMaterialID, active);
        EXPECT_EQ(skin.RaftMaterial, RaftSkin(active));
        EXPECT_EQ(skin.UnitMaterial, UnitSkin(active));
        EXPECT_EQ(Rails(player), Only(RaftSkin(active), 4));
        EXPECT_EQ(Uniform(soldier), Only(UnitSkin(active), 1));
        auto* flag = player.gameObject().transform().Find("Flag/Visual");
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(flag->GetComponent<engine::MeshRenderer>()->material(), RaftSkin(active));

        Core::Ship& enemy = SpawnShip("prefabs/ships/enemy", 40.0f, 20.0f * static_cast<float>(active));
        EXPECT_NE(ShipSkin::GetSkin(enemy).SkinMaterialID, active);
        EXPECT_EQ(Rails(enemy), Only(RaftSkin(ShipSkin::GetSkin(enemy).SkinMaterialID), 4));

        std::set<int> seen;
        for (int i = 0; i < 60; ++i) {
            const int id =
                ShipSkin::GetSkin(SkinnedShip<RandomSkinToShip>(1, 100.0f + 4.0f * i)).SkinMaterialID;
            EXPECT_NE(id, active);
            EXPECT_GE(id, 0);
            EXPECT_LT(id, SkinCollector::SkinCount);
            seen.insert(id);
        }
        EXPECT_EQ(seen.size(), 7u) << "every other skin turns up";
    }
}

TEST_F(SkinSystemTest, NoStoredChoiceMeansTheFirstSkin) {
    engine.prefs().DeleteKey(PlayerSkin::ActiveSkinKey);
    Core::Ship& player = SkinnedShip<PlayerSkin>(2);
    EXPECT_EQ(ShipSkin::GetSkin(player).SkinMaterialID, 0);
    EXPECT_EQ(Rails(player), Only(RaftSkin(0), 8));
}

// A stored choice beyond the table (a store written by a later version with more skins) fails the
// set-up and leaves the island in its template's colours; enemies still get a skin of the table.
TEST_F(SkinSystemTest, AStoredSkinOutsideTheTableFailsAndChangesNothing) {
    SetActiveSkin(9);
    auto& ship = engine.scene().CreateGameObject("Ship").AddComponent<Core::Ship>();
    ship.AddSystem<Units::UnitSystem>();
    AddRafts(ship, 1);
    ship.AddSystem<SkinSystem>();
    EXPECT_EQ(ErrorOf([&] { ship.AddSystem<PlayerSkin>(); }), "No raft skin with index 9");
    EXPECT_EQ(ShipSkin::GetSkin(ship).SkinMaterialID, 0);
    EXPECT_EQ(ShipSkin::GetSkin(ship).RaftMaterial, nullptr);
    EXPECT_EQ(Rails(ship), Only(Named("RaftSkinDefault"), 4));

    const int enemy = ShipSkin::GetSkin(SkinnedShip<RandomSkinToShip>(1, 10.0f)).SkinMaterialID;
    EXPECT_GE(enemy, 0);
    EXPECT_LT(enemy, SkinCollector::SkinCount);
    EXPECT_NE(enemy, 9 % SkinCollector::SkinCount);
}

TEST_F(SkinSystemTest, ALooseRaftJoiningTakesTheShipsColourAtOnce) {
    SetActiveSkin(5);
    Core::Ship& player = SpawnShip();
    Frames(1);
    Core::Raft& loose = SpawnRaft(2.1f, 0.0f);
    EXPECT_EQ(Rails(loose), Only(Named("RaftSkinDefault"), 4));
    for (int i = 0; i < 10 && player.Rafts.size() < 2; ++i) {
        Frames(1);
    }
    ASSERT_EQ(player.Rafts.size(), 2u);
    EXPECT_EQ(Rails(loose), Only(RaftSkin(5), 4));
}

// Soldiers join in the ship's uniform; the fallen turn neutral at once, hidden or overboard,
// while the ship and its other soldiers keep the skin; picked up by another ship, a soldier
// wears that ship's uniform.
TEST_F(SkinSystemTest, FallenSoldiersTurnNeutralAndTakeTheUniformOfTheShipThatPicksThemUp) {
    SetActiveSkin(2);
    Core::Ship& ship = SkinnedShip<PlayerSkin>(3);
    Units::Infantry& standing = Aboard(ship);
    Units::Infantry& hidden = Aboard(ship);
    EXPECT_EQ(hidden.unitMaterial(), UnitSkin(2));
    hidden.SetHealty(0.0f);
    EXPECT_EQ(hidden.unitMaterial(), Named("UnitSkinDefault"));

    Units::Infantry& floating = ThrownOverboard(ship);
    EXPECT_EQ(Uniform(floating), Only(Named("UnitSkinDefault"), 1));
    EXPECT_EQ(Uniform(standing), Only(UnitSkin(2), 1));
    EXPECT_EQ(ShipSkin::GetSkin(ship).UnitMaterial, UnitSkin(2));

    SetActiveSkin(6);
    Core::Ship& other = SkinnedShip<PlayerSkin>(1, 30.0f);
    ASSERT_TRUE(floating.TryConnectTo(Roster(other), *other.Rafts.front()));
    EXPECT_EQ(Uniform(floating), Only(UnitSkin(6), 1));
    floating.SetHealty(0.0f);
    EXPECT_EQ(floating.unitMaterial(), Named("UnitSkinDefault"));
}

// Defeat greys the rails and the buildings' raft colour, not the soldiers, and raises no repaint
// event; coming back restores the skin on both.
TEST_F(SkinSystemTest, ADefeatedIslandGoesNeutralAndShowsItsSkinWhenItRises) {
    SetActiveSkin(4);
    Core::Ship& ship = SkinnedShip<PlayerSkin>(2);
    auto& building = ship.Rafts[1]->gameObject().AddComponent<RedrawerProbe>();
    Units::Infantry& soldier = Aboard(ship);
    int repaints = 0;
    ship.OnShipMaterialChanged.Add([&] { ++repaints; });
    ship.isEnable = true;

    ship.Disable();
    EXPECT_EQ(Rails(ship), Only(Named("RaftSkinDefault"), 8));
    EXPECT_EQ(building.given, std::vector<Material*>{Named("RaftSkinDefault")});
    EXPECT_EQ(Uniform(soldier), Only(UnitSkin(4), 1));
    EXPECT_EQ(ShipSkin::GetSkin(ship).SkinMaterialID, 4);

    ship.Enable();
    EXPECT_EQ(Rails(ship), Only(RaftSkin(4), 8));
    EXPECT_EQ(building.given, (std::vector<Material*>{Named("RaftSkinDefault"), RaftSkin(4)}));
    EXPECT_EQ(repaints, 0);
}

// The enemy template as it is: its defeat breaks the island apart, and every piece, the ones that
// drift off and the ones that go down, shows the neutral rails.
TEST_F(SkinSystemTest, ABrokenUpEnemyLeavesOnlyNeutralRafts) {
    SetActiveSkin(0);
    Core::Ship& enemy = SpawnShip("prefabs/ships/enemy", 0, 0);
    AddRafts(enemy, 5);
    ShipSkin::GetSkin(enemy).Paint();
    Frames(1);
    const int skin = ShipSkin::GetSkin(enemy).SkinMaterialID;
    ASSERT_EQ(enemy.Rafts.size(), 6u);
    EXPECT_EQ(Rails(enemy), Only(RaftSkin(skin), 24));

    enemy.Disable();
    int adrift = 0;
    for (const auto& raft : enemy.Rafts) {
        adrift += raft->transform().parent() == nullptr ? 1 : 0;
        EXPECT_EQ(Rails(*raft), Only(Named("RaftSkinDefault"), 4));
    }
    EXPECT_GT(adrift, 0) << "some rafts drift off";
}

// The ship's list keeps the rafts it let drift off. One that another island collected wears that
// island's colours when the first one rises; one that still floats stays neutral.
TEST_F(SkinSystemTest, RaftsThatLeftTheIslandKeepTheirColoursWhenItRises) {
    SetActiveSkin(1);
    Core::Ship& ship = SkinnedShip<PlayerSkin>(3);
    ship.isEnable = true;
    ship.Disable();
    Core::Raft& adrift = *ship.Rafts[1];
    Core::Raft& collected = *ship.Rafts[2];
    adrift.transform().SetParent(nullptr, true);
    SetActiveSkin(3);
    Core::Ship& other = SkinnedShip<PlayerSkin>(1, 30.0f);
    collected.transform().SetParent(&other.transform(), true);
    ShipSkin::GetSkin(other).ConnectRaftAction(*other.Rafts.front(), collected);

    ship.Enable();
    EXPECT_EQ(Rails(*ship.Rafts[0]), Only(RaftSkin(1), 4));
    EXPECT_EQ(Rails(adrift), Only(Named("RaftSkinDefault"), 4));
    EXPECT_EQ(Rails(collected), Only(RaftSkin(3), 4));
}

// The start screen changes the player's skin at run time: everything repaints once, buildings
// through the ship's repaint event.
TEST_F(SkinSystemTest, AChangedSkinRepaintsRailsSoldiersFlagAndBuildings) {
    SetActiveSkin(0);
    Core::Ship& player = SpawnShip();
    Units::Unit& soldier = Aboard(player);
    auto& building = player.Rafts.front()->gameObject().AddComponent<RedrawerProbe>();
    int repaints = 0;
    player.OnShipMaterialChanged.Add([&] {
        ++repaints;
        building.AddMaterials(player);
    });
    Frames(1);

    SkinSystem& skin = ShipSkin::GetSkin(player);
    skin.SkinMaterialID = 7;
    skin.RaftMaterial = RaftSkin(7);
    skin.UnitMaterial = UnitSkin(7);
    skin.Paint();
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(Rails(player), Only(RaftSkin(7), 4));
    EXPECT_EQ(Uniform(soldier), Only(UnitSkin(7), 1));
    EXPECT_EQ(building.given, std::vector<Material*>{RaftSkin(7)});
    auto* flag = player.gameObject().transform().Find("Flag/Visual");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->GetComponent<engine::MeshRenderer>()->material(), RaftSkin(7));
}

// A unit's colour is sub-mesh 0 of the renderers on its object and its active descendants; the
// details keep their material and a switched-off part keeps its colour.
TEST_F(SkinSystemTest, SetUnitMaterialReachesActiveDescendantsOnly) {
    struct Case {
        const char* prefab;
        const char* switchedOff;  // a descendant that is inactive while the unit is recoloured
        std::size_t renderers;    // with colour, the switched-off part left out
    };
    const Case cases[] = {
        {"prefabs/units/soldier", nullptr, 1},
        {"prefabs/units/turret", nullptr, 2},
        {"prefabs/units/turret", "Head", 1},
        {"prefabs/units/soldier", "Visual", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefab) + " without " + (c.switchedOff ? c.switchedOff : "nothing"));
        auto& unit = *Spawn(c.prefab, 0, 0).GetComponent<Units::Unit>();
        engine::GameObject* off = nullptr;
        if (c.switchedOff != nullptr) {
            off = &unit.transform().Find(c.switchedOff)->gameObject();
            off->SetActive(false);
        }
        unit.SetUnitMaterial(UnitSkin(3));
        std::size_t painted = 0;
        for (auto* r : unit.GetComponentsInChildren<engine::MeshRenderer>(true)) {
            ASSERT_EQ(r->materials().size(), 2u);
            EXPECT_EQ(r->materials()[1], Named("Detail")) << "details keep their material";
            const bool inOff = off != nullptr && r->transform().IsChildOf(off->transform());
            if (inOff) {
                EXPECT_NE(r->material(), UnitSkin(3)) << r->gameObject().name();
            } else {
                EXPECT_EQ(r->material(), UnitSkin(3)) << r->gameObject().name();
                ++painted;
            }
        }
        EXPECT_EQ(painted, c.renderers);
        if (off != nullptr) {
            off->SetActive(true);
        }
        const std::vector<Material*> after = Uniform(unit);
        unit.SetUnitMaterial(nullptr);  // no skin table: nothing changes
        EXPECT_EQ(Uniform(unit), after);
        engine.scene().Destroy(unit.gameObject());
        Frames(1);
    }
}

TEST_F(SkinSystemTest, SetUpNeedsTheSkinSystemAndTheRoster) {
    struct Case {
        const char* name;
        bool skin;
        bool roster;
    };
    for (const Case c : {Case{"no skin system", false, true}, Case{"no roster", true, false}}) {
        SCOPED_TRACE(c.name);
        SetActiveSkin(5);
        auto& ship = engine.scene().CreateGameObject("Ship").AddComponent<Core::Ship>();
        if (c.roster) {
            ship.AddSystem<Units::UnitSystem>();
        }
        if (c.skin) {
            ship.AddSystem<SkinSystem>();
        }
        EXPECT_EQ(ErrorOf([&] { ship.AddSystem<PlayerSkin>(); }), "No such system in ship");
        EXPECT_EQ(ErrorOf([&] { ship.AddSystem<RandomSkinToShip>(); }), "No such system in ship");
        if (!c.skin) {
            EXPECT_EQ(ErrorOf([&] { ShipSkin::GetSkin(ship); }), "No such system in ship");
        } else {
            EXPECT_EQ(ShipSkin::GetSkin(ship).SkinMaterialID, 0) << "a failed set-up changes nothing";
        }
    }
}

}  // namespace
}  // namespace Kesto::Skins::testing
