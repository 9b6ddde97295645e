// The game's building unlock order as it loads, and the rules `driftholm validate` holds building
// unlock assets to.

#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/persistence/Prefs.h"
#include "game/Balance/PPSave.h"
#include "game/Balance/UnlockableBuilding.h"
#include "game/Balance/Unlockables.h"
#include "game/TileSpecialization/BuildingBehaviour.h"
#include "game/World/Node.h"
#include "tests/game/core/GameFixture.h"
#include "tests/game/utility/TempContent.h"

namespace Kesto::testing {
namespace {

using Balance::BuildingUnlockOrder;
using ::testing::UnorderedElementsAreArray;

// PPSave is a single store for the whole process, so the one a test creates is dropped here, or
// the next test would be handed a store built from this test's order and level. The body runs
// before GameFixture is torn down, while the engine is still there.
class UnlockContentTest : public GameFixture {
protected:
    ~UnlockContentTest() override { Balance::PPSave::Forget(); }
};

TEST_F(UnlockContentTest, TheOrderHoldsEachOfTheSevenBuildingRaftsOnce) {
    // The asset is read from the game's real content, so adding, renaming or dropping a building
    // there has to be matched by the names and counts below.
    const auto order = engine.content().GetAsset<BuildingUnlockOrder>("balance/unlocks/order");
    std::set<std::string> names;
    std::set<std::int32_t> ids;
    for (const auto& entry : order->Buildings) {
        // An empty reference ends the test at once, since the lines after it read through the
        // entry.
        ASSERT_TRUE(entry);
        SCOPED_TRACE(entry->name);
        names.insert(entry->name);
        ids.insert(entry->UnicUnlockableIdentificator());
        EXPECT_EQ(engine::PrefabPath(entry->RaftPrefab), "prefabs/rafts/" + entry->name);
        EXPECT_TRUE(engine.content().TemplateRootHas<TileSpecialization::SpecBehaviour>(entry->RaftPrefab));
        EXPECT_TRUE(engine.content().TemplateRootHas<World::NodeableToObject>(entry->RaftPrefab))
            << "a loose building raft knows its placement node";
        // Counted within one scene, which a completed level reloads: one offer per completed level.
        EXPECT_EQ(entry->RequiredPassedStageCount(), 5);
    }
    // Names are compared as a set, so this check leaves the order free; the order itself decides
    // what each level gives.
    EXPECT_EQ(names, (std::set<std::string>{"tower", "barracks", "magnet", "medicine", "weaponary", "fan",
                                            "turret"}));
    // Identifiers are hashes of the names, so two different names could still collide: seven names
    // with only six identifiers would make two buildings share their stored keys.
    EXPECT_EQ(ids.size(), 7u);
}

TEST_F(UnlockContentTest, TheGamesOrderOpensTheStoreAndTheLevelRuleFollowsIt) {
    // The level must be stored before Instance is called, because the enemies' share is worked out
    // when the store is created. Level 2 gives them entries 0 and 1 and leaves entry 2 as the next
    // to unlock.
    engine.prefs().SetInt("Level", 2);
    const auto order = engine.content().GetAsset<BuildingUnlockOrder>("balance/unlocks/order");
    Balance::PPSave& save = Balance::PPSave::Instance(*order);
    EXPECT_EQ(save.GetAllUBCount(), 7);
    const auto& enemies = save.GetUnlocked(Balance::Personality::Enemies);
    ASSERT_EQ(enemies.size(), 2u);
    EXPECT_EQ(enemies[0], order->Buildings[0].get());
    EXPECT_EQ(enemies[1], order->Buildings[1].get());
    EXPECT_EQ(save.NextToUnlock(), order->Buildings[2].get());
}

// An authored mask list is only a default for the editor: the stored list replaces it, and an
// empty one when nothing is stored.
TEST(UnlockMaskContentTest, TheStoredListReplacesTheAuthoredOne) {
    TempContent dir(false);
    dir.Write("balance/m.json", R"({"type": "UnlockMask", "name": "m", "_mask": [1, 2]})");
    dir.Write("balance/n.json", R"({"type": "UnlockMask", "name": "n", "_mask": [1, 2]})");
    engine::Engine engine(dir.Config());
    RegisterGame(engine.content());
    // The list is stored under the mask's name before either asset is loaded. Mask n then holds 2
    // and 3, so the authored 1 is gone rather than merged in; mask m has nothing stored and loses
    // its authored 1 as well.
    Balance::DataSaver::saveMaskToPP({2, 3}, "n");
    EXPECT_FALSE(engine.content().GetAsset<Balance::UnlockMask>("balance/m")->Contains(1));
    auto n = engine.content().GetAsset<Balance::UnlockMask>("balance/n");
    EXPECT_FALSE(n->Contains(1));
    EXPECT_TRUE(n->Contains(3));
}

// Nine files yield ten errors, because the order file breaks two rules. The match ignores the
// sequence but is exact, so an additional error from any content in the directory fails the test
// too.
TEST(UnlockValidationTest, EveryBrokenRuleIsReportedWithFileAndPointer) {
    TempContent dir(true);
    // The prefab is a valid building raft, so the name alone is at fault.
    dir.Write("balance/unlocks/renamed.json", R"({"type": "UnlockableBuilding", "name": "tower",
        "RaftPrefab": "prefabs/rafts/tower"})");
    // This prefab is no raft at all, while the next one is a raft without a building; the two
    // cases have separate messages.
    dir.Write("balance/unlocks/soldier.json", R"({"type": "UnlockableBuilding", "name": "soldier",
        "RaftPrefab": "prefabs/units/soldier"})");
    dir.Write("balance/unlocks/plain.json", R"({"type": "UnlockableBuilding", "name": "plain",
        "RaftPrefab": "prefabs/rafts/raft"})");
    dir.Write("balance/unlocks/nothing.json", R"({"type": "UnlockableBuilding", "name": "nothing"})");
    // The values 6 here and 0 in the next file lie just outside the two ends of the allowed range
    // 1 to 5.
    dir.Write("balance/unlocks/late.json", R"({"type": "UnlockableBuilding", "name": "late",
        "RaftPrefab": "prefabs/rafts/fan", "stagesToUnlock": 6})");
    dir.Write("balance/unlocks/never.json", R"({"type": "UnlockableBuilding", "name": "never",
        "RaftPrefab": "prefabs/rafts/fan", "stagesToUnlock": 0})");
    // A renamed mask would look for its stored list under another key, so masks are held to their
    // file names as buildings are.
    dir.Write("balance/unlockables/moved_mask.json", R"({"type": "UnlockMask", "name": "skins_mask"})");
    // The missing mask is the only complaint expected here: a list without a name passes.
    dir.Write("balance/unlockables/maskless.json", R"({"type": "UnlockablesList",
        "Skins": ["balance/unlockables/skins/skin0"]})");
    // Pointers count from zero: the empty string is entry 2, and the second fan is reported at
    // entry 3, the later of the pair, with entry 0 named as the one it repeats.
    dir.Write("balance/unlocks/twice.json", R"({"type": "BuildingUnlockOrder", "Buildings": [
        "balance/unlocks/fan", "balance/unlocks/tower", "", "balance/unlocks/fan"]})");

    engine::Engine engine(dir.Config());
    RegisterGame(engine.content());
    std::vector<std::string> errors;
    // Validation gathers its findings and returns them together, so one broken file does not hide
    // the others.
    for (const engine::ContentError& error : engine.content().ValidateAll()) {
        errors.push_back(error.ToString());
    }
    const std::string unlocks = "content/balance/unlocks/";
    EXPECT_THAT(errors,
                UnorderedElementsAreArray(std::vector<std::string>{
                    unlocks + "renamed.json: /name: the name must be the file's name 'renamed' (the stored "
                              "unlocks are keyed by a hash of it), not 'tower'",
                    unlocks + "soldier.json: /RaftPrefab: 'prefabs/units/soldier' is not a raft template",
                    unlocks + "plain.json: /RaftPrefab: 'prefabs/rafts/raft' carries no building",
                    unlocks + "nothing.json: /RaftPrefab: needs the raft template that carries the building",
                    unlocks + "late.json: /stagesToUnlock: must be 1 to 5 (the passed stages count within "
                              "one level), not 6",
                    unlocks + "never.json: /stagesToUnlock: must be 1 to 5 (the passed stages count within "
                              "one level), not 0",
                    "content/balance/unlockables/moved_mask.json: /name: the name must be the file's name "
                    "'moved_mask' (the stored mask is keyed by it), not 'skins_mask'",
                    "content/balance/unlockables/maskless.json: /_unlockMask: needs the mask that stores "
                    "which items are unlocked",
                    unlocks + "twice.json: /Buildings/2: needs a building (an UnlockableBuilding asset)",
                    unlocks + "twice.json: /Buildings/3: 'fan' has the same identifier as entry 0: each "
                              "building may come once in the order",
                }));
}

}  // namespace
}  // namespace Kesto::testing
