/*
 * Checks that the store of unlocked buildings keeps its lists in memory and its keys in Prefs in
 * step, for the player and the enemies alike. The first call of PPSave::Instance builds the store
 * from an order, the saved keys and the level; later calls return that same store, so a test saves
 * its starting state first and calls Forget before it wants a fresh one. Unlocks and locks then
 * change lists and keys, and stage passes turn stored delays into unlocks. Most tests keep Prefs
 * in memory; the last uses a real database to see which changes are flushed.
 */
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/Platform.h"
#include "game/Balance/PPSave.h"
#include "game/Balance/UnlockableBuilding.h"
#include "tests/support/Engine.h"
#include "tests/support/Errors.h"
#include "tests/support/TempDir.h"

namespace Kesto::Balance {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A store over an order of five buildings A to E made in code, in an engine with an in-memory
// key-value store. Each test is a program run of its own: the run's store is forgotten after it.
class UnlockStoreTest : public ::testing::Test {
protected:
    // The name is set before anything asks for the identifier, which is computed from it once and
    // then kept.
    UnlockStoreTest() {
        for (const char* name : {"A", "B", "C", "D", "E"}) {
            auto building = std::make_shared<UnlockableBuilding>();
            building->name = name;
            _buildings.push_back(building);
            order.emplace_back(building);
        }
    }
    // Runs before the members are destroyed, so the store goes while the engine and the order
    // still exist.
    ~UnlockStoreTest() override { PPSave::Forget(); }

    // Creates the store on the first call and afterwards only returns it. Values read at creation,
    // such as the level, must be in Prefs before the first Open, and Player() and Enemies() count
    // as one too.
    PPSave& Open() { return PPSave::Instance(order); }
    // Takes a letter from 'A' to 'E' and turns it into an index, so 'C' is 2; another letter would
    // read outside the vector.
    const UnlockableBuilding& B(char name) const { return *_buildings[static_cast<std::size_t>(name - 'A')]; }
    std::int32_t Id(char name) const { return B(name).UnicUnlockableIdentificator(); }
    // Spells the stored key by hand as prefix plus signed decimal identifier, so the tests check
    // the key format without relying on PPSave's own key functions.
    std::string Key(const char* prefix, char name) const { return prefix + std::to_string(Id(name)); }
    engine::Prefs& store() { return engine.prefs(); }
    // Joins the names in list order. As they are single letters, "DB" says both that two buildings
    // are unlocked and that D came first.
    static std::string Names(const std::vector<const UnlockableBuilding*>& list) {
        std::string names;
        for (const UnlockableBuilding* b : list) {
            names += b->name;
        }
        return names;
    }
    std::string Player() { return Names(Open().GetUnlocked(Personality::Player)); }
    std::string Enemies() { return Names(Open().GetUnlocked(Personality::Enemies)); }
    // Every key of the order's buildings left in the store.
    std::vector<std::string> OrderKeys() {
        // Compares each stored key with the twenty possible ones, five buildings times four
        // prefixes, so keys such as Level or Money are passed over. The result follows the
        // sequence in which Prefs lists its keys.
        std::vector<std::string> keys;
        for (const auto& [key, value] : store().All()) {
            for (char name = 'A'; name <= 'E'; ++name) {
                for (const char* prefix : {"pub_", "eub_", "dpub_", "deub_"}) {
                    if (key == Key(prefix, name)) {
                        keys.push_back(key);
                    }
                }
            }
        }
        return keys;
    }

    engine::Engine engine{support::BareConfig()};
    std::vector<engine::AssetRef<UnlockableBuilding>> order;

private:
    // What B() reads, held apart from order, so a test can append to the order without changing
    // which building a letter means.
    std::vector<std::shared_ptr<UnlockableBuilding>> _buildings;
};

// --- identifiers ---

TEST(UnlockableIdentifierTest, IsTheFnv1aHashOfTheNameAndNeverChanges) {
    struct Case {
        const char* text;
        std::uint32_t hash;
    };
    // The published FNV-1a test values, then the names of the game's building assets: their keys
    // are in players' stores, so these numbers must hold in every build.
    const Case cases[] = {
        {"", 0x811c9dc5u},         {"a", 0xe40c292cu},         {"foobar", 0xbf9cf968u},
        {"tower", 0x54c74462u},    {"barracks", 0xd1ed70feu},  {"magnet", 0x003a87bfu},
        {"medicine", 0xa1e5de1du}, {"weaponary", 0x346f3ffdu}, {"fan", 0xa8f7fa72u},
        {"turret", 0xfb2aa4b7u},
    };
    for (const Case& c : cases) {
        // Both sides are compared as unsigned because the identifier is a signed number with the
        // same bits: 0xe40c292c is 3826002220 unsigned and -468965076 signed.
        EXPECT_EQ(static_cast<std::uint32_t>(StableHash(c.text)), c.hash) << '"' << c.text << '"';
        // A new building for each case, since one that has given its identifier would keep it
        // after being renamed.
        UnlockableBuilding building;
        building.name = c.text;
        EXPECT_EQ(building.UnicUnlockableIdentificator(), static_cast<std::int32_t>(c.hash));
    }
    EXPECT_EQ(PPSave::PlayerKey(StableHash("a")), "pub_-468965076") << "a negative identifier keeps its sign";
    EXPECT_EQ(PPSave::EnemiesDelayKey(StableHash("tower")), "deub_1422345314");
}

TEST(UnlockableIdentifierTest, IsComputedOnceAndKept) {
    UnlockableBuilding building;
    building.name = "tower";
    const std::int32_t first = building.UnicUnlockableIdentificator();
    // Had the hash been taken again, the new name would give another identifier and the building
    // would lose touch with its stored keys.
    building.name = "renamed";
    EXPECT_EQ(building.UnicUnlockableIdentificator(), first) << "cached in memory for the asset's life";
}

// --- creation ---

TEST_F(UnlockStoreTest, CreationReadsBothSidesAndGivesTheEnemiesTheFirstLevelsOfTheOrder) {
    struct Case {
        const char* what;
        int level;
        // The letter is held as an int and cast back where a key is built. The prefix "pub0" is
        // not a real one: it marks a "pub_" key stored with the value 0.
        std::vector<std::pair<std::string, int>> stored;  // prefix and building, "pub_B" as {"pub_", 'B'}
        const char* player;
        const char* enemies;
        std::vector<char> eubWritten;  // buildings that got "eub_" = 1 at creation
    };
    // Buildings given by the level are worked out anew and not written, so the two-level case
    // expects no "eub_" key. A building the player owns is written for the enemies, which is why C
    // stays theirs whatever the level. Level 9 is capped at the five buildings there are.
    const Case cases[] = {
        {"a fresh install", 0, {}, "", "", {}},
        {"two completed levels", 2, {}, "", "AB", {}},
        {"the player's building is the enemies' for good", 0, {{"pub_", 'C'}}, "C", "C", {'C'}},
        {"given to the enemies, plus the level rule", 1, {{"eub_", 'D'}}, "", "AD", {}},
        {"a 0 is locked", 0, {{"pub0", 'A'}}, "", "", {}},
        {"levels past the end give everything", 9, {{"pub_", 'E'}}, "E", "ABCDE", {'E'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forget comes first, or the store of the previous case would be returned with its old
        // lists. The keys are then written before Player() below creates the new store.
        PPSave::Forget();
        store().DeleteAll();
        store().SetInt("Level", c.level);
        for (const auto& [prefix, name] : c.stored) {
            if (prefix == "pub0") {
                store().SetInt(Key("pub_", static_cast<char>(name)), 0);
            } else {
                store().SetInt(Key(prefix.c_str(), static_cast<char>(name)), 1);
            }
        }
        EXPECT_EQ(Player(), c.player);
        EXPECT_EQ(Enemies(), c.enemies);
        for (char name = 'A'; name <= 'E'; ++name) {
            // A key the case stored itself is there without creation having written it, so it is
            // allowed for separately.
            const bool given = std::any_of(c.stored.begin(), c.stored.end(), [&](const auto& s) {
                return s.first == "eub_" && s.second == name;
            });
            const bool written = std::count(c.eubWritten.begin(), c.eubWritten.end(), name) > 0;
            EXPECT_EQ(store().HasKey(Key("eub_", name)), written || given) << name;
        }
        // Locked is the order's size less the unlocked: with "C" unlocked, 5 - 1 = 4. The string's
        // length serves as the count because each name is one letter.
        EXPECT_EQ(Open().GetLockedCount(Personality::Player),
                  5 - static_cast<int>(std::string(c.player).size()));
    }
}

TEST_F(UnlockStoreTest, OneStorePerRunWhateverOrderLaterCallersHold) {
    PPSave& first = Open();
    auto other = std::make_shared<UnlockableBuilding>();
    other->name = "other";
    // This order holds a single building, so a count of 5 below shows that the argument was
    // ignored once a store existed.
    PPSave& second =
        PPSave::Instance(std::vector<engine::AssetRef<UnlockableBuilding>>{engine::AssetRef(other)});
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.GetAllUBCount(), 5);
    EXPECT_EQ(PPSave::Existing(), &first);
}

TEST_F(UnlockStoreTest, AnOrderWithTheSameBuildingTwiceMakesNoStore) {
    // B comes a second time as entry 5. Its two entries would share the same keys, so creation
    // throws and leaves no half-built store behind; Existing only looks and does not create one.
    order.push_back(order[1]);
    EXPECT_THAT([&] { Open(); }, support::ThrowsError("share the identifier"));
    EXPECT_EQ(PPSave::Existing(), nullptr);
}

TEST_F(UnlockStoreTest, ItsConsoleCommandShowsBothLists) {
    // B goes to the player and so to the enemies as well, while level 1 gives the enemies A: one
    // name in the first list, two in the second.
    store().SetInt(Key("pub_", 'B'), 1);
    store().SetInt("Level", 1);
    Open();
    // Capture starts after the store is open, so the expected lines are those of the command
    // alone.
    engine::LogCapture log;
    const auto result = engine.platform().console().Run("call.showsave");
    ASSERT_TRUE(result) << result.message;
    EXPECT_THAT(support::Messages(log, engine::LogLevel::Info),
                ElementsAre("Console: call.showsave", "Player unlock list[1]: \nB\n",
                            "Enemies unlock list[2]: \nA\nB\n"));
    const auto commands = engine.platform().console().Commands();
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [](const auto& c) { return c.name == "call.showsave"; });
    ASSERT_NE(found, commands.end());
    EXPECT_EQ(found->description, "Show cashed save");
}

// --- unlocking and locking ---

TEST_F(UnlockStoreTest, UnlocksAppendInTheOrderTheyHappenAndOnlyOnce) {
    PPSave& save = Open();
    save.UnlockBuilding(Personality::Player, B('D'));
    save.UnlockBuilding(Personality::Player, B('B'));
    save.UnlockBuilding(Personality::Player, B('D'));
    // With All each side is handled by itself: the player already has B and keeps its place, while
    // the enemies gain it.
    save.UnlockBuilding(Personality::All, B('B'));
    EXPECT_EQ(Player(), "DB") << "no second D, and B stays where it was";
    EXPECT_EQ(Enemies(), "B");
    EXPECT_EQ(store().GetInt(Key("pub_", 'D')), 1);
    EXPECT_EQ(store().GetInt(Key("eub_", 'B')), 1);
    EXPECT_FALSE(store().HasKey(Key("eub_", 'D')));
    EXPECT_TRUE(save.IsUnlocked(Personality::Player, B('D')));
    EXPECT_FALSE(save.IsUnlocked(Personality::Enemies, B('D')));
    EXPECT_EQ(save.GetUnlockedCount(Personality::Player), 2);
    EXPECT_EQ(save.GetLockedCount(Personality::Enemies), 4);

    // The list is appended as given, E before A, behind the B the enemies already have.
    save.UnlockBuildings(Personality::Enemies, {&B('E'), &B('A')});
    EXPECT_EQ(Enemies(), "BEA");
}

TEST_F(UnlockStoreTest, ALockEitherDeletesTheKeyOrStoresZero) {
    PPSave& save = Open();
    save.UnlockBuildings(Personality::All, {&B('A'), &B('B'), &B('C')});
    save.LockBuilding(Personality::Player, B('A'));
    // The third argument chooses between deleting the key, the default, and keeping it with a 0.
    // Both read as locked.
    save.LockBuilding(Personality::All, B('B'), false);
    EXPECT_EQ(Player(), "C");
    EXPECT_EQ(Enemies(), "AC");
    EXPECT_FALSE(store().HasKey(Key("pub_", 'A'))) << "cleared";
    // The fallback of -1 tells a missing key from a stored 0, which GetInt could not show with a
    // fallback of 0.
    EXPECT_EQ(store().GetInt(Key("eub_", 'A'), -1), 1) << "the other side keeps it";
    EXPECT_EQ(store().GetInt(Key("pub_", 'B'), -1), 0) << "kept as a 0";
    EXPECT_EQ(store().GetInt(Key("eub_", 'B'), -1), 0);
    EXPECT_FALSE(save.IsUnlocked(Personality::Enemies, B('B')));

    save.LockBuildings(Personality::Enemies, {&B('A'), &B('C')});
    EXPECT_EQ(Enemies(), "");
    // The player still has C and the enemies have nothing. The result is 0 and not 1, because only
    // buildings the enemies have and the player lacks are counted.
    EXPECT_EQ(save.AbsUnlockedCountDifference(), 0);
}

TEST_F(UnlockStoreTest, ABuildingOutsideTheOrderCannotBeUnlockedLockedOrAskedAbout) {
    PPSave& save = Open();
    // It has a valid identifier of its own, so it is refused for being absent from the order. Even
    // the query throws instead of answering false.
    UnlockableBuilding stranger;
    stranger.name = "stranger";
    const char* message = "'stranger' is not in the building unlock order";
    EXPECT_THAT([&] { save.UnlockBuilding(Personality::Player, stranger); }, support::ThrowsExactly(message));
    EXPECT_THAT([&] { save.LockBuilding(Personality::Enemies, stranger); }, support::ThrowsExactly(message));
    EXPECT_THAT([&] { save.IsUnlocked(Personality::Player, stranger); }, support::ThrowsExactly(message));
    // The refusal comes before anything is written, so no key is left that the order could not
    // account for.
    EXPECT_FALSE(store().HasKey(PPSave::PlayerKey(stranger.UnicUnlockableIdentificator())));
}

// --- delays ---

TEST_F(UnlockStoreTest, ADelayedUnlockCountsDownPassedStages) {
    struct Case {
        const char* what;
        Personality side;
        int delay;
        std::vector<int> left;  // the stored delay after each pass; -1: deleted and unlocked
    };
    // A delay of 3 is stored as 2, then 1, and the third pass deletes it and unlocks. Delays of 0
    // and -4 do not unlock at once: they too wait for a pass, and the first one is enough.
    const Case cases[] = {
        {"three stages for the enemies", Personality::Enemies, 3, {2, 1, -1}},
        {"one stage for the player", Personality::Player, 1, {-1}},
        {"no wait unlocks at the next pass", Personality::Player, 0, {-1}},
        {"a negative wait too", Personality::Enemies, -4, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PPSave::Forget();
        store().DeleteAll();
        PPSave& save = Open();
        save.UnlockBuildingWithDelay(c.side, Id('C'), c.delay);
        const std::string key = Key(c.side == Personality::Player ? "dpub_" : "deub_", 'C');
        // The delay is stored as given, negative or not. The fallback 99 is none of the delays
        // used, so a missing key cannot pass for a match.
        EXPECT_EQ(store().GetInt(key, 99), c.delay);
        EXPECT_FALSE(save.IsUnlocked(c.side, B('C'))) << "nothing yet";
        for (std::size_t pass = 0; pass < c.left.size(); ++pass) {
            save.OnStagePassed();
            const bool done = c.left[pass] < 0;
            EXPECT_EQ(store().HasKey(key), !done) << "pass " << pass;
            if (!done) {
                EXPECT_EQ(store().GetInt(key), c.left[pass]);
            }
            EXPECT_EQ(save.IsUnlocked(c.side, B('C')), done) << "pass " << pass;
        }
        // A delay set for one side must not unlock the building for the other.
        const Personality other = c.side == Personality::Player ? Personality::Enemies : Personality::Player;
        EXPECT_FALSE(save.IsUnlocked(other, B('C')));
    }
}

TEST_F(UnlockStoreTest, DelaysForBothSidesAndOverwrittenDelays) {
    PPSave& save = Open();
    // All writes one key for each side, and from then on the two count down independently.
    save.UnlockBuildingWithDelay(Personality::All, Id('A'), 2);
    EXPECT_EQ(store().GetInt(Key("dpub_", 'A')), 2);
    EXPECT_EQ(store().GetInt(Key("deub_", 'A')), 2);
    // Replaces the player's 2 with 1 and leaves the enemies' 2 alone, so the first pass unlocks A
    // for the player and the second for the enemies.
    save.UnlockBuildingWithDelay(Personality::Player, Id('A'), 1);
    save.OnStagePassed();
    EXPECT_EQ(Player(), "A") << "the later, shorter delay won";
    EXPECT_EQ(Enemies(), "");
    save.OnStagePassed();
    EXPECT_EQ(Enemies(), "A");
    // Both delay keys are gone once they have run out; only the two unlock keys remain.
    EXPECT_THAT(OrderKeys(), ElementsAre(Key("eub_", 'A'), Key("pub_", 'A')));
}

TEST_F(UnlockStoreTest, AllPendingDelaysOfASideCanBeTakenAtOnce) {
    PPSave& save = Open();
    save.UnlockBuildingWithDelay(Personality::Enemies, Id('B'), 5);
    save.UnlockBuildingWithDelay(Personality::Player, Id('D'), 5);

    // Takes D without waiting for its five passes and reads the player's delays only.
    save.UnlockAllDelayedBuildings(Personality::Player);
    EXPECT_EQ(Player(), "D");
    EXPECT_EQ(Enemies(), "") << "the enemies' delay waits on";
    EXPECT_TRUE(store().HasKey(Key("deub_", 'B')));

    // B was delayed for the enemies alone, yet All gives it to the player too, who gets it after
    // the D taken earlier.
    save.UnlockAllDelayedBuildings(Personality::All);
    EXPECT_EQ(Player(), "DB") << "with All either side's delay gives the building to both";
    EXPECT_EQ(Enemies(), "B");
    EXPECT_FALSE(store().HasKey(Key("deub_", 'B')));
}

// --- queries ---

TEST_F(UnlockStoreTest, QueriesRefuseBothSidesAtOnce) {
    // Changes accept All because they can be applied to each side in turn. A query has one answer
    // to give, and the two sides may differ, so it throws.
    PPSave& save = Open();
    const auto side = Personality::All;
    EXPECT_THAT(
        [&] { save.GetUnlockedCount(side); },
        support::ThrowsExactly(
            "Can't return count of unlocked buildings for Personality.All, choose another category."));
    EXPECT_THAT([&] { save.GetLockedCount(side); },
                support::ThrowsExactly(
                    "Can't return count of locked buildings for Personality.All, choose another category."));
    EXPECT_THAT(
        [&] { save.IsUnlocked(side, B('A')); },
        support::ThrowsExactly("Can't return statement for Personality.All, choose another category."));
    EXPECT_THAT([&] { save.GetUnlocked(side); },
                support::ThrowsExactly(
                    "Can't return unlocked buildings list for Personality.All, choose another category."));
}

TEST_F(UnlockStoreTest, TheDifferenceCountsWhatOnlyTheEnemiesHave) {
    PPSave& save = Open();
    // The enemies have A, B and C, the player B and E. Only A and C count, giving 2; E, which the
    // player alone has, adds nothing, and the plain difference in size would be 1.
    save.UnlockBuildings(Personality::Enemies, {&B('A'), &B('B'), &B('C')});
    save.UnlockBuilding(Personality::Player, B('B'));
    save.UnlockBuilding(Personality::Player, B('E'));
    EXPECT_EQ(save.AbsUnlockedCountDifference(), 2);
}

TEST_F(UnlockStoreTest, NextToUnlockIsTheBuildingAtTheLevelsIndex) {
    PPSave& save = Open();
    for (const int level : {0, 3, 4, 5, 6}) {
        // The level changes while the store is open and the answer follows, so it is read at each
        // call and not kept from creation. The index is the level itself: 4 gives E, and 5 is
        // already past the end.
        store().SetInt("Level", level);
        const UnlockableBuilding* next = save.NextToUnlock();
        if (level < 5) {
            ASSERT_NE(next, nullptr) << level;
            EXPECT_EQ(next->name, std::string(1, static_cast<char>('A' + level)));
        } else {
            EXPECT_EQ(next, nullptr) << "level " << level << " is past the order";
        }
    }
}

// --- clearing and logging ---

TEST_F(UnlockStoreTest, ClearLeavesNothingOfTheOrderInTheStore) {
    // Between them the starting state and the calls below leave all four kinds of key: "pub_" for
    // E and C, "eub_" for E, "deub_" for D and "dpub_" for A. Clear therefore has to remove each
    // kind.
    store().SetInt("Level", 2);
    store().SetInt(Key("pub_", 'E'), 1);
    store().SetInt("Money", 40);
    PPSave& save = Open();
    save.UnlockBuilding(Personality::Player, B('C'));
    save.UnlockBuildingWithDelay(Personality::Enemies, Id('D'), 3);
    save.UnlockBuildingWithDelay(Personality::Player, Id('A'), 2);
    // Makes sure there is something to clear, or the empty result later would prove nothing.
    ASSERT_FALSE(OrderKeys().empty());

    save.Clear();

    EXPECT_EQ(save.GetUnlockedCount(Personality::Player), 0);
    EXPECT_EQ(save.GetUnlockedCount(Personality::Enemies), 0);
    EXPECT_THAT(OrderKeys(), IsEmpty());
    EXPECT_EQ(save.GetAllUBCount(), 5) << "the order itself stays";
    EXPECT_EQ(save.UnlockOrder().front()->name, "A");
    EXPECT_EQ(store().GetInt("Money"), 40) << "only the store's own keys go";
    EXPECT_FALSE(save.IsUnlocked(Personality::Enemies, B('A'))) << "the level rule is not applied again";
}

TEST_F(UnlockStoreTest, DebugLoggingNamesTheSideAndTheBuilding) {
    // Set before the store is opened, so that the store starts out logging.
    store().SetInt("ue_d", 1);
    PPSave& save = Open();
    engine::LogCapture log;
    save.UnlockBuilding(Personality::All, B('A'));
    save.LockBuilding(Personality::Enemies, B('A'));
    // The switch itself is logged both ways, even when turning logging off. The unlock of B that
    // follows leaves no line, which shows the mode took effect.
    PPSave::SetDebugMode(false);
    save.UnlockBuilding(Personality::Player, B('B'));
    PPSave::SetDebugMode(true);
    save.LockBuilding(Personality::Player, B('B'));
    EXPECT_THAT(support::Messages(log, engine::LogLevel::Info),
                ElementsAre("All unlock A", "Enemies lock A", "Save debug disabled", "Save debug enabled",
                            "Player lock B"));
}

TEST_F(UnlockStoreTest, LoggingIsOffWithoutTheKey) {
    // The test above ends with logging switched on; a new store without the key must start quiet
    // all the same.
    PPSave& save = Open();
    engine::LogCapture log;
    save.UnlockBuilding(Personality::All, B('A'));
    EXPECT_THAT(support::Messages(log), IsEmpty());
}

// What reaches the disk, and when: single changes that ask for it, list operations, a stage pass
// that changed something and bulk delayed unlocks flush; a delay alone and quiet changes do not.
TEST(UnlockStoreSaveTest, ChangesReachTheDiskAtTheStoresFlushPoints) {
    // Declared before the engine, so the directory object outlives the engine that has its
    // database in there.
    support::TempDir dir;
    engine::EngineConfig config = support::BareConfig();
    config.openStore = true;
    config.dataDir = dir.path();
    engine::Engine engine(config);
    std::vector<std::shared_ptr<UnlockableBuilding>> buildings;
    std::vector<engine::AssetRef<UnlockableBuilding>> order;
    for (const char* name : {"A", "B"}) {
        buildings.push_back(std::make_shared<UnlockableBuilding>());
        buildings.back()->name = name;
        order.emplace_back(buildings.back());
    }
    const UnlockableBuilding& a = *buildings[0];
    const UnlockableBuilding& b = *buildings[1];
    const auto onDisk = [&](const std::string& key) {
        // Opens the file through a second Prefs, which sees what has been written out and not the
        // changes still waiting in the engine's own store.
        return engine::Prefs(dir.path() / "prefs.sqlite").HasKey(key);
    };
    const std::string pubA = PPSave::PlayerKey(a.UnicUnlockableIdentificator());
    const std::string eubB = PPSave::EnemiesKey(b.UnicUnlockableIdentificator());
    const std::string dpubB = PPSave::PlayerDelayKey(b.UnicUnlockableIdentificator());
    PPSave& save = PPSave::Instance(order);

    save.UnlockBuilding(Personality::Player, a, false);
    EXPECT_FALSE(onDisk(pubA)) << "asked not to save";
    // A save flushes everything pending, so the unlock of A held back above reaches the disk along
    // with this one.
    save.UnlockBuilding(Personality::Enemies, b);
    EXPECT_TRUE(onDisk(pubA));
    EXPECT_TRUE(onDisk(eubB));

    // The third argument deletes the key and the fourth holds back the flush, so the file still
    // shows the old key.
    save.LockBuilding(Personality::Player, a, true, false);
    EXPECT_TRUE(onDisk(pubA)) << "the delete waits for the next flush";
    // A list operation flushes even for one building and takes the waiting delete of A with it.
    save.LockBuildings(Personality::Enemies, {&b});
    EXPECT_FALSE(onDisk(pubA));
    EXPECT_FALSE(onDisk(eubB));

    save.UnlockBuildingWithDelay(Personality::Player, b.UnicUnlockableIdentificator(), 2);
    EXPECT_FALSE(onDisk(dpubB)) << "a delay alone is not flushed";
    // Brings the delay from 2 to 1; this is a change, so it is flushed, and the key appears on
    // disk for the first time.
    save.OnStagePassed();
    EXPECT_TRUE(onDisk(dpubB)) << "the countdown is";
    // Ends the remaining wait: the delay key is removed and the unlock key written, both on disk
    // by the time the call returns.
    save.UnlockAllDelayedBuildings(Personality::Player);
    EXPECT_FALSE(onDisk(dpubB));
    EXPECT_TRUE(onDisk(PPSave::PlayerKey(b.UnicUnlockableIdentificator())));
    // There is no fixture here to do this, so the store is dropped by hand before the engine goes
    // out of scope.
    PPSave::Forget();
}

}  // namespace
}  // namespace Kesto::Balance
