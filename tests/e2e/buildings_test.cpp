#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/Run.h"

namespace {

using e2e::Sim;
using e2e::TempDir;
using nlohmann::json;

std::vector<json> Dumps(const std::string& script, const std::string& seed = "1") {
    TempDir dir;
    const auto result = Sim(script, dir, "--scene sandbox --seed " + seed);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.Dumps();
}

std::vector<std::string> Names(const json& list) {
    return list.get<std::vector<std::string>>();
}

// Building rafts spawned against the sandbox's player ship (one raft at the origin) join it and
// each does its job: fans speed it up, the tent and the store raise its modifiers, the turret
// post's unit comes aboard, and the magnet pulls in a loose soldier within reach but not one
// beyond it.
TEST(BuildingsE2ETest, BuildingRaftsJoinThePlayersShipAndWork) {
    const auto dumps = Dumps(
        "frames 1\n"
        "spawn prefabs/rafts/fan 2.1 0\nframes 5\ndump\n"
        "spawn prefabs/rafts/fan 4.2 0\nframes 5\ndump\n"
        "spawn prefabs/rafts/medicine -2.1 0\nspawn prefabs/rafts/weaponary 0 2.1\nframes 5\ndump\n"
        "spawn prefabs/rafts/turret 0 -2.1\nframes 5\ndump\n"
        "spawn prefabs/rafts/magnet -4.2 0\nframes 5\n"
        "spawn prefabs/units/soldier -4.2 7\nspawn prefabs/units/soldier -4.2 -11\nframes 1\ndump\n"
        "wait 10\ndump\n");
    ASSERT_EQ(dumps.size(), 6u);
    struct Expect {
        std::vector<std::string> buildings;
        double speed;
        double healthMod;
        double damageMod;
        int units;
        int looseUnits;
    };
    const Expect expects[] = {
        {{"fan"}, 6.0, 1.0, 1.0, 0, 0},
        {{"fan", "fan"}, 7.0, 1.0, 1.0, 0, 0},
        {{"fan", "fan", "medicine", "weaponary"}, 7.0, 1.1, 1.1, 0, 0},
        {{"fan", "fan", "medicine", "weaponary", "turret"}, 7.0, 1.1, 1.1, 1, 0},
        {{"fan", "fan", "medicine", "weaponary", "turret", "magnet"}, 7.0, 1.1, 1.1, 1, 2},
        {{"fan", "fan", "medicine", "weaponary", "turret", "magnet"}, 7.0, 1.1, 1.1, 2, 1},
    };
    for (std::size_t i = 0; i < dumps.size(); ++i) {
        SCOPED_TRACE("dump " + std::to_string(i));
        const json& player = dumps[i]["player"];
        const Expect& e = expects[i];
        EXPECT_EQ(Names(player["buildings"]), e.buildings);
        EXPECT_EQ(player["speed"], e.speed);
        EXPECT_EQ(player["healthMod"], e.healthMod);
        EXPECT_EQ(player["damageMod"], e.damageMod);
        EXPECT_EQ(player["units"], e.units);
        EXPECT_EQ(dumps[i]["looseUnits"], e.looseUnits);
        EXPECT_TRUE(dumps[i]["looseBuildings"].empty());
        for (const json& state : player["buildingStates"]) {
            EXPECT_EQ(state["working"], true) << state;
            EXPECT_EQ(state["colour"], "RaftSkin0") << state;
        }
    }
}

// A loose building raft is listed, idle and neutral; a barracks that joined a ship with health puts
// a soldier aboard after every 10 s and keeps at most two of its own.
TEST(BuildingsE2ETest, ABarracksPutsASoldierAboardEveryTenSecondsUpToTwo) {
    const auto dumps = Dumps(
        "frames 1\nspawn prefabs/rafts/barracks 12 12\nframes 1\ndump\n"
        "spawn prefabs/units/soldier 0 0\nspawn prefabs/rafts/barracks 2.1 0\nframes 5\ndump\n"
        "wait 9.8\ndump\nwait 0.4\ndump\nwait 10\ndump\nwait 30\ndump\n");
    ASSERT_EQ(dumps.size(), 6u);
    EXPECT_EQ(Names(dumps[0]["looseBuildings"]), std::vector<std::string>{"barracks"});
    const json& loose = dumps[0]["looseBuildingStates"][0];
    EXPECT_EQ(loose["working"], false);
    EXPECT_EQ(loose["colour"], "RaftSkinDefault");
    EXPECT_EQ(loose["position"], json::array({12.0, 0.0, 12.0}));

    const int units[] = {0, 1, 1, 2, 3, 3};
    for (std::size_t i = 1; i < dumps.size(); ++i) {
        SCOPED_TRACE("dump " + std::to_string(i) + " at " + dumps[i]["time"].dump());
        EXPECT_EQ(Names(dumps[i]["player"]["buildings"]), std::vector<std::string>{"barracks"});
        EXPECT_EQ(dumps[i]["player"]["units"], units[i]);
        EXPECT_EQ(dumps[i]["looseUnits"], 0) << "every soldier it makes comes aboard";
    }
}

// The player's tower shows its turret while the player fights an enemy that carries a fan and a
// tent. The enemy loses: its buildings stop working and turn neutral, its fan's bonus goes, and
// the buildings it let drift off work again for the player, who sails on and collects them. With
// this seed both building rafts drift off ahead of the player.
TEST(BuildingsE2ETest, ADefeatedIslandsBuildingsTurnNeutralAndWorkAgainForTheirCollector) {
    std::string s = "frames 1\nspawn prefabs/rafts/tower 2.1 0\nframes 3\n";
    for (int i = 0; i < 8; ++i) {
        s += "spawn prefabs/units/soldier 0 0\n";
    }
    s += "frames 3\nspawn prefabs/ships/enemy 1 2.6\n";
    for (const char* raft :
         {"raft 1 4.65", "raft 3.05 4.65", "raft -1.05 4.65", "fan 3.05 2.6", "medicine -1.05 2.6"}) {
        s += std::string("spawn prefabs/rafts/") + raft + "\n";
    }
    s += "frames 3\ndump\nstick 0 1\n";
    for (int i = 0; i < 250; ++i) {
        if (i == 4) {
            s += "stick 0 0\n";
        }
        s += "frames 6\ndump\n";
    }
    s += "stick 0 1\nwait 2\nstick 0 0\nwait 1\ndump\n";
    const auto dumps = Dumps(s, "8");
    ASSERT_EQ(dumps.size(), 252u);

    const json& before = dumps.front();
    const json& enemy = before["ships"][0];
    EXPECT_EQ(Names(enemy["buildings"]), (std::vector<std::string>{"fan", "medicine"}));
    EXPECT_EQ(enemy["speed"], 6.0);
    EXPECT_EQ(enemy["healthMod"], 1.1);
    for (const json& state : enemy["buildingStates"]) {
        EXPECT_EQ(state["working"], true);
        EXPECT_EQ(state["colour"], "RaftSkin" + enemy["skin"].dump()) << "the enemy's colours";
    }
    EXPECT_EQ(before["player"]["buildingStates"][0]["turretShown"], false);

    bool fought = false;
    std::size_t over = 0;
    for (std::size_t i = 1; i + 1 < dumps.size(); ++i) {
        const json& player = dumps[i]["player"];
        const bool battle = player["battles"] == 1;
        fought = fought || battle;
        EXPECT_EQ(player["buildingStates"][0]["turretShown"], battle) << "at " << dumps[i]["time"];
        if (over == 0 && dumps[i]["ships"][0]["alive"] == false) {
            over = i;
        }
    }
    ASSERT_TRUE(fought);
    ASSERT_GT(over, 0u) << "the enemy never lost";

    const json& beaten = dumps[over + 1];
    EXPECT_EQ(beaten["ships"][0]["speed"], 5.0) << "the fan took its bonus back";
    EXPECT_EQ(Names(beaten["looseBuildings"]), (std::vector<std::string>{"fan", "medicine"}));
    for (const json& state : beaten["looseBuildingStates"]) {
        EXPECT_EQ(state["working"], false);
        EXPECT_EQ(state["colour"], "RaftSkinDefault");
    }

    const json& last = dumps.back();
    EXPECT_TRUE(last["looseBuildings"].empty());
    EXPECT_EQ(Names(last["player"]["buildings"]), (std::vector<std::string>{"tower", "medicine", "fan"}));
    EXPECT_EQ(last["player"]["speed"], 6.0);
    EXPECT_EQ(last["player"]["healthMod"], 1.1);
    for (const json& state : last["player"]["buildingStates"]) {
        EXPECT_EQ(state["working"], true) << state;
        EXPECT_EQ(state["colour"], "RaftSkin0") << state;
    }
}

}  // namespace
