// What the autopilot sees: it keeps a chart of where in the scene the components it reads live
// and copies what did not change from one chart to the nex After any change of the scene its
// look must find what a walk over the whole scene finds, in the same order.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Bot.h"
#include "game/World/Pickups.h"
#include "tests/game/units/UnitsFixture.h"

namespace driftholm {
namespace {

using Kesto::Core::Raft;
using Kesto::Core::Ship;
using Kesto::Units::Infantry;
using Kesto::Units::Unit;
using Kesto::World::MoneyDebris;

template <class T>
std::vector<const T*> Whole(const engine::Scene& scene) {
    std::vector<const T*> found;
    for (T* each : scene.FindObjectsOfType<T>()) {
        found.push_back(each);
    }
    return found;
}

class BotSightTest : public Kesto::Units::testing::UnitsFixture {
protected:
    void SetUp() override {
        player = &BareShip(3);
        enemy = &BareShip(3, nullptr, 20.0f);
        for (int i = 0; i < 2; ++i) {
            soldiers.push_back(&Aboard(*player));
            soldiers.push_back(&Aboard(*enemy));
        }
        loose = &SpawnRaft(10.0f, 10.0f);
        chest = &Spawn("prefabs/world/chest", -10.0f, 5.0f);
        Frames(1);
    }
    void ExpectSeesTheWholeScene(const std::string& after) {
        SCOPED_TRACE(after);
        const engine::Scene& scene = engine.scene();
        // Twice: the second look reads the chart the first one lef
        for (int look = 0; look < 2; ++look) {
            const Bot::Sight& sight = bot.Look();
            EXPECT_EQ(sight.ships, Whole<Ship>(scene));
            EXPECT_EQ(sight.rafts, Whole<Raft>(scene));
            EXPECT_EQ(sight.units, Whole<Unit>(scene));
            EXPECT_EQ(sight.chests, Whole<MoneyDebris>(scene));
        }
    }
    // An object deep in a soldier's model: a change there leaves every object above it charted
    // as before but the ones on its way up.
    static engine::Transform& DeepIn(const Unit& soldier) {
        const engine::Transform* at = &soldier.transform();
        while (at->childCount() > 0) {
            at = &at->GetChild(at->childCount() - 1);
        }
        return const_cast<engine::Transform&>(*at);
    }

    Bot bot{engine, [](const std::string&) { return false; }, 1};
    Ship* player = nullptr;
    Ship* enemy = nullptr;
    std::vector<Infantry*> soldiers;
    Raft* loose = nullptr;
    engine::GameObject* chest = nullptr;
};

TEST_F(BotSightTest, ALookFindsWhatTheWholeSceneHoldsAfterEveryChange) {
    ExpectSeesTheWholeScene("the first look");
    ASSERT_GT(soldiers.front()->transform().childCount(), 0);
    struct Case {
        const char* change;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"a loose raft put deep in a soldier's model",
         [this] { loose->transform().SetParent(&DeepIn(*soldiers[0])); }},
        {"a soldier moved to the other ship's last raft",
         [this] { soldiers[0]->transform().SetParent(&enemy->Rafts.back()->transform()); }},
        {"the first raft put after the others",
         [this] { player->Rafts.front()->transform().SetAsLastSibling(); }},
        {"the enemy's third child put first", [this] { enemy->transform().GetChild(2).SetAsFirstSibling(); }},
        {"a chest made under a raft of the enemy",
         [this] {
             Spawn("prefabs/world/chest", 0.0f, 0.0f).transform().SetParent(&enemy->Rafts[1]->transform());
         }},
        {"the chest at sea put into another soldier's model",
         [this] { chest->transform().SetParent(&DeepIn(*soldiers[1])); }},
        {"a soldier destroyed",
         [this] {
             engine.scene().Destroy(soldiers[3]->gameObject());
             Frames(1);
         }},
        {"a raft with the chest inside switched off",
         [this] { enemy->Rafts[1]->gameObject().SetActive(false); }},
        {"a soldier's model switched off",
         [this] { soldiers[1]->transform().GetChild(0).gameObject().SetActive(false); }},
        {"the raft switched on again", [this] { enemy->Rafts[1]->gameObject().SetActive(true); }},
        {"a raft made under a soldier's model, then a ship made",
         [this] {
             SpawnRaft(3.0f, 3.0f).transform().SetParent(&DeepIn(*soldiers[2]));
             BareShip(1, nullptr, -20.0f);
         }},
        {"the soldier holding a raft thrown overboard",
         [this] {
             soldiers[2]->transform().SetParent(nullptr);
             Frames(1);
         }},
    };
    for (const Case& c : cases) {
        c.make();
        ExpectSeesTheWholeScene(c.change);
    }
}

}  // namespace
}  // namespace driftholm
