// The weighted bag: picks follow the running sums, one draw from the shared random source per pick,
// and the sums are computed whenever a bag is read from content.

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/Units/Unit.h"
#include "game/Utility/Bag.h"
#include "tests/game/core/GameFixture.h"
#include "tests/game/utility/TempContent.h"

namespace Kesto::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::StrEq;
using ::testing::ThrowsMessage;
using Bag = Utility::Bag<engine::GameObject>;

// Three distinct templates of the game to tell the picks apart.
class BagTest : public GameFixture {
protected:
    Bag Make(const std::vector<float>& weights) {
        Bag bag;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            bag.list.push_back({0.0f, 0.0f, weights[i], items[i]});
        }
        bag.Reorder();
        return bag;
    }
    int IndexOf(const engine::PrefabRef& item) const {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i] == item) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    std::vector<engine::PrefabRef> items{engine.content().GetPrefab("prefabs/rafts/raft"),
                                         engine.content().GetPrefab("prefabs/units/soldier"),
                                         engine.content().GetPrefab("prefabs/units/turret")};
};

TEST_F(BagTest, ReorderWritesRunningSumsAndTheTotalIntoEveryEntry) {
    const Bag bag = Make({1, 0, 3});
    EXPECT_EQ(bag.accumulatedWeight, 4.0f);
    EXPECT_EQ(bag.Count(), 3);
    std::vector<float> sums;
    for (const auto& entry : bag.list) {
        sums.push_back(entry.AccumulatedWeight);
        EXPECT_EQ(entry.BagWeight, 4.0f);
    }
    EXPECT_THAT(sums, ElementsAre(1.0f, 1.0f, 4.0f));
}

TEST_F(BagTest, APickIsTheFirstEntryWhoseRunningSumReachesTheDrawTimesTheTotal) {
    struct Case {
        std::vector<float> weights;
        float r;
        int picked;
    };
    const Case cases[] = {
        // Sums 1, 1, 4: a threshold up to 1 takes the first, above it the third; the 0 never wins.
        {{1, 0, 3}, 0.0f, 0},
        {{1, 0, 3}, 0.25f, 0},  // threshold exactly 1: the first sum reaches it
        {{1, 0, 3}, 0.26f, 2},
        {{1, 0, 3}, 0.5f, 2},
        // r = 1: the threshold is the total, and the first sum equal to it wins, not a later 0.
        {{1, 0, 3}, 1.0f, 2},
        {{2, 2, 0}, 1.0f, 1},
        // A total of 0: every sum reaches the threshold 0, so the first is always picked.
        {{0, 0}, 0.0f, 0},
        {{0, 0}, 0.7f, 0},
        {{0, 0}, 1.0f, 0},
        // A leading 0 is picked only by a draw of exactly 0.
        {{0, 1}, 0.0f, 0},
        {{0, 1}, 0.01f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "weights " << ::testing::PrintToString(c.weights) << ", r " << c.r);
        EXPECT_EQ(IndexOf(Make(c.weights).PickAt(c.r)), c.picked);
    }
}

TEST_F(BagTest, GetRandomDrawsOnceFromTheEnginesSharedSource) {
    const Bag bag = Make({1, 0, 3});
    engine.random().Seed(11);
    engine::Random same(11);
    std::vector<int> counts(3, 0);
    for (int i = 0; i < 200; ++i) {
        const engine::PrefabRef picked = bag.GetRandom();
        EXPECT_EQ(picked, bag.PickAt(same.value()));  // the very draw the engine's source gave
        ++counts[static_cast<std::size_t>(IndexOf(picked))];
    }
    EXPECT_EQ(counts[1], 0);  // weight 0 after a weighted entry
    EXPECT_GT(counts[0], 20);
    EXPECT_GT(counts[2], 100);                                   // 3 in 4
    EXPECT_EQ(engine.random().NextUInt32(), same.NextUInt32());  // nothing drawn besides
}

TEST_F(BagTest, WhenNothingQualifiesThePickLogsThresholdAndTotalAndGivesNoTemplate) {
    struct Case {
        const char* what;
        Bag bag;
        float r;
        const char* message;
    };
    Bag stale = Make({1});
    stale.accumulatedWeight = 4.0f;  // sums that no longer reach the total
    const Case cases[] = {
        {"empty", Bag{}, 0.5f, "Error 0/0"},
        {"stale sums", stale, 0.5f, "Error 2/4"},
        {"stale sums, r = 1", stale, 1.0f, "Error 4/4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        EXPECT_EQ(c.bag.PickAt(c.r), nullptr);
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.entries()[0].level, engine::LogLevel::Error);
        EXPECT_EQ(log.entries()[0].message, c.message);
    }
    engine::LogCapture log;
    EXPECT_EQ(Bag{}.GetRandom(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Error 0/0"));
}

TEST_F(BagTest, GetFirstIsTheFirstEntryWhateverItsWeightAndNeedsOne) {
    EXPECT_EQ(Make({0, 5}).GetFirst(), items[0]);
    EXPECT_THAT([] { Bag{}.GetFirst(); },
                ThrowsMessage<engine::Error>(StrEq("GetFirst needs a bag with at least one entry")));
}

// A component holding a bag, as the barracks holds its soldiers.
class BagHolder : public engine::Behaviour {
public:
    Bag Units;
    static void Fields(engine::Fields<BagHolder>& f) { f.Field("Units", &BagHolder::Units); }
};

TEST(BagFieldTest, AComponentsBagHasItsSumsWhenBuiltAndAgainWhenAnOverrideReplacesIt) {
    TempContent dir(false);
    dir.Write("prefabs/a.json", "{}");
    dir.Write("prefabs/b.json", "{}");
    dir.Write("prefabs/holder.json", R"({"components": [{"type": "BagHolder", "Units": {"list": [
        {"Weight": 1, "Item": "prefabs/a"}, {"Weight": 3, "Item": "prefabs/b"}]}}]})");
    dir.Write("prefabs/variant.json", R"({"prefab": "prefabs/holder", "overrides": {"BagHolder": {"Units":
        {"list": [{"Weight": 2, "Item": "prefabs/b"}, {"Weight": 0.5, "Item": "prefabs/a"}]}}}})");
    engine::Engine engine(dir.Config());
    engine.content().RegisterComponent<BagHolder>("BagHolder");
    engine::LogCapture log;
    const auto sums = [&](const std::string& path) {
        const Bag& bag = engine.content().InstantiateAs<BagHolder>(engine.content().GetPrefab(path)).Units;
        std::vector<float> out;
        for (const auto& entry : bag.list) {
            out.push_back(entry.AccumulatedWeight);
            EXPECT_EQ(entry.BagWeight, bag.accumulatedWeight);
        }
        out.push_back(bag.accumulatedWeight);
        return out;
    };
    EXPECT_THAT(sums("prefabs/holder"), ElementsAre(1.0f, 4.0f, 4.0f));
    EXPECT_THAT(sums("prefabs/variant"), ElementsAre(2.0f, 2.5f, 2.5f));
    EXPECT_TRUE(log.entries().empty());
}

// A barracks-like holder of unit templates, checking its bag as the buildings do.
class UnitBagHolder : public engine::Behaviour {
public:
    Utility::Bag<Units::Unit> Units;
    static void Fields(engine::Fields<UnitBagHolder>& f) { f.Field("Units", &UnitBagHolder::Units); }
    void Check(engine::CheckContext& check) const { Units.Check(check, "/Units", "unit"); }
};

TEST(BagFieldTest, ValidationRejectsAComponentsBagEntryOfTheWrongKindOrWeight) {
    TempContent dir(true);
    dir.Write("prefabs/holder.json", R"({"components": [{"type": "UnitBagHolder", "Units": {"list": [
        {"Weight": 1, "Item": "prefabs/units/soldier"}, {"Weight": -1, "Item": "prefabs/rafts/raft"},
        {"Weight": 1}]}}]})");
    engine::Engine engine(dir.Config());
    RegisterGame(engine.content());
    engine.content().RegisterComponent<UnitBagHolder>("UnitBagHolder");
    std::vector<std::string> errors;
    for (const engine::ContentError& error : engine.content().ValidateAll()) {
        errors.push_back(error.ToString());
    }
    const std::string at = "content/prefabs/holder.json: /components/0/Units/list/";
    EXPECT_THAT(errors, ElementsAre(at + "1/Weight: a weight is 0 or more, not -1",
                                    at + "1/Item: 'prefabs/rafts/raft' is not a unit template",
                                    at + "2/Item: needs a unit template"));
}

}  // namespace
}  // namespace Kesto::testing
