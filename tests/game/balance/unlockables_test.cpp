// The unlockables library: the unlock rules, stored masks and lists, catalogues over a mask, and the
// debug tester's keys.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/persistence/Prefs.h"
#include "game/Balance/Unlockables.h"
#include "game/Game.h"
#include "tests/support/Engine.h"
#include "tests/support/TempDir.h"

namespace Kesto::Balance {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks the unlock rules, the stored masks, the catalogues over them and the key-driven tester.
// Building and Skin make bare items in code, while the restart and tester tests use the game's own
// catalogues. A catalogue lets an Unlocker decide whether an item may be unlocked, moves the item
// between its locked and unlocked lists, and writes the change through its mask into prefs, where
// Stored reads it back. CatalogueTest builds on StoredListTest, so both work over one engine with
// its store and captured log.
std::shared_ptr<UnlockableBuilding> Building(const std::string& name, int stages = 1) {
    auto building = std::make_shared<UnlockableBuilding>();
    building->name = name;
    building->stagesToUnlock = stages;
    return building;
}

std::shared_ptr<UnlockableSkin> Skin(const std::string& name, int price) {
    auto skin = std::make_shared<UnlockableSkin>();
    skin->name = name;
    skin->_unlockPrice = price;
    return skin;
}

// Keeps the order of the items, so expectations on names also check the order of unlocking and
// locking.
std::vector<std::string> Names(const std::vector<UnlockableBase*>& items) {
    std::vector<std::string> names;
    for (const UnlockableBase* item : items) {
        names.push_back(item->name);
    }
    return names;
}

// Each rule against each kind of item: whether it agrees, and what is left of what pays.
TEST(UnlockerTest, EachRuleJudgesOnlyItsOwnKindAndUsesUpWhatPays) {
    const auto building = Building("tower", 2);
    const auto skin = Skin("skin1", 10);
    struct Case {
        const char* what;
        std::string rule;  // "money", "stages" or "always"
        int resource;
        UnlockableBase* item;
        bool agrees;
        int left;
    };
    // Having exactly the price or requirement is not enough: 10 against a price of 10 is refused,
    // while 11 agrees and leaves 11 - 10 = 1. Stages are used up whole: 3 against a requirement of
    // 2 leaves 0, not 1. A refusal, for the amount or the kind of item, leaves the resource as it
    // was.
    const Case cases[] = {
        {"money equal to the price", "money", 10, skin.get(), false, 10},
        {"money above the price", "money", 11, skin.get(), true, 1},
        {"money for a building", "money", 100, building.get(), false, 100},
        {"stages equal to the requirement", "stages", 2, building.get(), false, 2},
        {"stages above the requirement", "stages", 3, building.get(), true, 0},
        {"stages for a skin", "stages", 50, skin.get(), false, 50},
        {"always, a building", "always", 0, building.get(), true, 0},
        {"always, a skin", "always", 0, skin.get(), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rules carry their resource and change it, so each case gets new ones. The casts
        // below give the branches the one base type the reference binds to.
        MoneyUnlocker money(c.resource);
        PassedStagesUnlocker stages(c.resource);
        AlwaysTrueUnlocker always;
        Unlocker& rule = c.rule == "money"    ? static_cast<Unlocker&>(money)
                         : c.rule == "stages" ? static_cast<Unlocker&>(stages)
                                              : static_cast<Unlocker&>(always);
        // Through the item, as the catalogue's callers ask.
        EXPECT_EQ(c.item->TryUnlock(rule), c.agrees);
        if (c.rule == "money") {
            EXPECT_EQ(money.AvailableMoney, c.left);
        } else if (c.rule == "stages") {
            EXPECT_EQ(stages.PassedStages, c.left);
        }
    }
}

// An engine with an in-memory store; its log is captured.
class StoredListTest : public ::testing::Test {
protected:
    engine::Prefs& store() { return engine.prefs(); }
    // Loads through DataSaver, so a call also writes its log note; the next test relies on that
    // when it looks for the loaded message.
    std::vector<std::int32_t> Stored(const std::string& name) {
        std::vector<std::int32_t> list;
        DataSaver::loadMaskFromPP(list, name);
        return list;
    }

    engine::Engine engine{support::BareConfig()};
    engine::LogCapture log;
};

TEST_F(StoredListTest, DataSaverStoresCountAndElementsAndReadsThemBack) {
    // The count goes under m_Count and the elements under m_ and their index, from 0. A default of
    // -1 tells a missing count from a stored one.
    DataSaver::saveMaskToPP({7, -3, 12}, "m");
    EXPECT_EQ(store().GetInt("m_Count", -1), 3);
    EXPECT_EQ(store().GetInt("m_1", 0), -3);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "m data saved to PP"));
    EXPECT_THAT(Stored("m"), ElementsAre(7, -3, 12));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "m data loaded from PP"));

    // A shorter list leaves the keys past its end as they were; they are not read back.
    DataSaver::saveMaskToPP({5}, "m");
    EXPECT_EQ(store().GetInt("m_2", 0), 12);
    EXPECT_THAT(Stored("m"), ElementsAre(5));

    // An element missing from the store reads as 0.
    store().SetInt("gap_Count", 2);
    store().SetInt("gap_1", 9);
    EXPECT_THAT(Stored("gap"), ElementsAre(0, 9));

    // Filled beforehand, because a name with no stored count must empty the list and not leave 1
    // and 2 in it.
    std::vector<std::int32_t> list{1, 2};
    DataSaver::loadMaskFromPP(list, "never");
    EXPECT_THAT(list, IsEmpty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "never data is not in PP, default returned"));
}

TEST_F(StoredListTest, AMaskReadsTheStoredListOnFirstUseAndStoresEveryChange) {
    UnlockMask mask;
    // The name is the prefix of the mask's keys, so it must be set before the first use. The list
    // is stored after the mask is made but before Contains, which is the use that loads it.
    mask.name = "mask";
    DataSaver::saveMaskToPP({4, 5}, "mask");
    EXPECT_TRUE(mask.Contains(5));
    mask.MarkAsUnlocked(6);
    mask.MarkAsUnlocked(6);
    EXPECT_THAT(Stored("mask"), ElementsAre(4, 5, 6)) << "once, however often it is marked";
    mask.MarkAsLocked(4);
    EXPECT_THAT(Stored("mask"), ElementsAre(5, 6));
    EXPECT_THAT(std::vector<std::int32_t>(mask.begin(), mask.end()), ElementsAre(5, 6));

    // A lock of something not in the mask still writes the mask.
    store().DeleteKey("mask_Count");
    mask.MarkAsLocked(99);
    // With the count key deleted Stored would give an empty list, so reading 5 and 6 shows that
    // the count was written again.
    EXPECT_THAT(Stored("mask"), ElementsAre(5, 6));
}

TEST_F(StoredListTest, ClearingAMaskNeverLoadedStoresItEmpty) {
    DataSaver::saveMaskToPP({1, 2, 3}, "old");
    UnlockMask mask;
    mask.name = "old";
    mask.ClearMask();
    // The count must be stored as 0 and not just be absent, hence the default of -1.
    EXPECT_EQ(store().GetInt("old_Count", -1), 0);
    EXPECT_FALSE(mask.Contains(1)) << "the stored list is gone, not read back";
}

// A catalogue of three buildings and two skins over one mask.
class CatalogueTest : public StoredListTest {
protected:
    // Buildings come before skins in Unlockables(), so indexes 0 to 4 are A, B, C, S and T. Each
    // skin costs 10. The mask is named here, before a test can make it load or store.
    CatalogueTest() {
        for (const char* name : {"A", "B", "C"}) {
            _buildings.push_back(Building(name));
            list.Buildings.emplace_back(_buildings.back());
        }
        for (const char* name : {"S", "T"}) {
            _skins.push_back(Skin(name, 10));
            list.Skins.emplace_back(_skins.back());
        }
        _mask->name = "catalogue";
        list._unlockMask = engine::AssetRef<UnlockMask>(_mask);
    }
    UnlockableBase& Item(int i) { return *list.Unlockables()[static_cast<std::size_t>(i)]; }
    std::int32_t Id(int i) { return Item(i).UnicUnlockableIdentificator(); }

    UnlockablesList list;
    std::shared_ptr<UnlockMask> _mask = std::make_shared<UnlockMask>();

private:
    std::vector<std::shared_ptr<UnlockableBuilding>> _buildings;
    std::vector<std::shared_ptr<UnlockableSkin>> _skins;
};

TEST_F(CatalogueTest, TheThreeWaysToUnlockAndToLockKeepListsAndMaskInStep) {
    EXPECT_THAT(Names(list.Unlockables()), ElementsAre("A", "B", "C", "S", "T"));
    EXPECT_EQ(list.Length(), 5);
    AlwaysTrueUnlocker always;
    UnlockableBase* unlocked = nullptr;

    EXPECT_TRUE(list.TryUnlockByIndex(2, always, unlocked));
    EXPECT_EQ(unlocked, &Item(2));
    EXPECT_TRUE(list.TryUnlockByIdentificator(Id(0), always, unlocked));
    EXPECT_EQ(unlocked, &Item(0));
    EXPECT_TRUE(list.TryUnlockByInstance(Item(3), always));
    // Unlocked items are listed in the order they were unlocked, and the stored identifiers follow
    // it; those still locked keep the catalogue's order.
    EXPECT_THAT(Names(list.Unlocked()), ElementsAre("C", "A", "S"));
    EXPECT_THAT(Names(list.LockedYet()), ElementsAre("B", "T"));
    EXPECT_THAT(Stored("catalogue"), ElementsAre(Id(2), Id(0), Id(3)));
    EXPECT_TRUE(list.IsUnlockedByIndex(0));
    EXPECT_TRUE(list.IsUnlockedByIdentificator(Id(2)));
    EXPECT_FALSE(list.IsUnlockedByInstance(Item(1)));

    // Refusals and strangers leave everything as it was.
    MoneyUnlocker poor(10);
    // Item 4 costs 10 and the wallet holds just 10, so the rule refuses, and the pointer, which
    // still held A, must become null.
    EXPECT_FALSE(list.TryUnlockByIndex(4, poor, unlocked));
    EXPECT_EQ(unlocked, nullptr);
    EXPECT_FALSE(list.TryUnlockByIdentificator(12345, always, unlocked));
    EXPECT_EQ(unlocked, nullptr);
    const auto stranger = Building("Z");
    // This rule agrees to any item, so the refusal comes from the stranger not being in the list.
    EXPECT_FALSE(list.TryUnlockByInstance(*stranger, always));
    EXPECT_FALSE(list.Contains(*stranger));
    EXPECT_THAT(Names(list.LockedYet()), ElementsAre("B", "T"));

    // Indexes refer to the whole catalogue: 2 is C, although C stands first among the unlocked.
    // Locked items go to the end of the locked list, so C, A and S follow B and T, and locking S
    // twice adds it once.
    list.LockByIndex(2);
    list.LockByIdentificator(Id(0));
    list.LockByInstance(Item(3));
    list.LockByInstance(Item(3));
    EXPECT_THAT(Names(list.Unlocked()), IsEmpty());
    EXPECT_THAT(Names(list.LockedYet()), ElementsAre("B", "T", "C", "A", "S"));
    EXPECT_THAT(Stored("catalogue"), IsEmpty());
}

TEST_F(CatalogueTest, ResetsUnlockEverythingOnceOrLockEverything) {
    AlwaysTrueUnlocker always;
    UnlockableBase* unlocked = nullptr;
    list.TryUnlockByIndex(1, always, unlocked);
    list.ResetAllToUnlocked();
    // B was unlocked before the reset, so it stays in front and is not added again. Locking
    // everything below restores the catalogue's order, unlike locking items one by one.
    EXPECT_THAT(Names(list.Unlocked()), ElementsAre("B", "A", "C", "S", "T"));
    EXPECT_THAT(list.LockedYet(), IsEmpty());
    EXPECT_EQ(Stored("catalogue").size(), 5u);

    list.ResetAllToLocked();
    EXPECT_THAT(list.Unlocked(), IsEmpty());
    EXPECT_THAT(Names(list.LockedYet()), ElementsAre("A", "B", "C", "S", "T"));
    EXPECT_EQ(store().GetInt("catalogue_Count", -1), 0);
}

TEST_F(CatalogueTest, RandomPicksComeFromTheRightSide) {
    engine::Random random(7);
    EXPECT_EQ(list.GetRandomFromUnlocked(random), nullptr);
    AlwaysTrueUnlocker always;
    UnlockableBase* unlocked = nullptr;
    for (int i : {0, 1, 2, 4}) {
        list.TryUnlockByIndex(i, always, unlocked);
    }
    // With one item left locked, a random unlock can only be that one, and no rule is asked.
    list.UnlockRandom(unlocked, random);
    EXPECT_EQ(unlocked, &Item(3));
    EXPECT_TRUE(list.IsUnlockedByInstance(Item(3)));
    EXPECT_THAT(list.LockedYet(), IsEmpty());
    // Nothing is left locked, so the pointer, which still held item 3, is set to null.
    list.UnlockRandom(unlocked, random);
    EXPECT_EQ(unlocked, nullptr);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(list.IsUnlockedByInstance(*list.GetRandomFromUnlocked(random)));
    }
}

TEST_F(CatalogueTest, VerifyingDropsTheStoredIdentifiersOfItemsNoLongerListed) {
    const std::int32_t gone = StableHash("deleted item");
    // Stored before the mask is first used, since that is when it reads the store. Item 0 is
    // listed and survives, while gone belongs to no listed item. The check reads the store, so the
    // shorter list must have been written back.
    DataSaver::saveMaskToPP({Id(0), gone}, "catalogue");
    list.VerifyMaskForMissedData();
    EXPECT_THAT(Stored("catalogue"), ElementsAre(Id(0)));
}

// The game's catalogues, unlocked in one program run and read in the next from the same store.
TEST(UnlockablesRestartTest, TheGamesCataloguesKeepTheirUnlocksAcrossARestart) {
    // Declared before both engines so that the directory outlives them. They share one config and
    // so open the same store.
    support::TempDir dir;
    engine::EngineConfig config = support::ContentConfig();
    config.openStore = true;
    config.dataDir = dir.path();
    {
        engine::Engine engine(config);
        RegisterGame(engine.content());
        const auto skins = engine.content().GetAsset<UnlockablesList>("balance/unlockables/skins");
        const auto buildings = engine.content().GetAsset<UnlockablesList>("balance/unlockables/buildings");
        ASSERT_EQ(skins->Length(), 8);
        ASSERT_EQ(buildings->Length(), 7);
        MoneyUnlocker wallet(1000);
        UnlockableBase* unlocked = nullptr;
        ASSERT_TRUE(skins->TryUnlockByIndex(3, wallet, unlocked));
        // The cast holds because the item came from the skins catalogue. The wallet of 1000 must
        // exceed the price, as an equal sum is refused.
        EXPECT_EQ(wallet.AvailableMoney, 1000 - static_cast<UnlockableSkin*>(unlocked)->MoneyUnlockCost());
        AlwaysTrueUnlocker always;
        ASSERT_TRUE(buildings->TryUnlockByIndex(1, always, unlocked));
        // Saved explicitly, then the block ends the first engine before the second opens the same
        // directory. The second run has to fetch its catalogues anew.
        engine.prefs().Save();
    }
    engine::Engine engine(config);
    RegisterGame(engine.content());
    const auto skins = engine.content().GetAsset<UnlockablesList>("balance/unlockables/skins");
    const auto buildings = engine.content().GetAsset<UnlockablesList>("balance/unlockables/buildings");
    EXPECT_THAT(Names(skins->Unlocked()), ElementsAre("skin3"));
    EXPECT_THAT(Names(buildings->Unlocked()), ElementsAre(buildings->Unlockables()[1]->name));
    EXPECT_EQ(skins->LockedYet().size(), 7u);
}

// The tester on an object of a scene with the game's catalogues, driven key by key.
TEST(TesterTest, EachKeyDoesItsCommandAndSaysSo) {
    engine::Engine engine(support::ContentConfig());
    RegisterGame(engine.content());
    engine::LogCapture log;
    engine::GameObject& object = engine.scene().CreateGameObject("Tester");
    Tester& tester = object.AddComponent<Tester>();
    tester._unlockableBuildings = engine::AssetRef<UnlockablesList>(
        engine.content().GetAsset<UnlockablesList>("balance/unlockables/buildings"));
    tester._unlockableSkins = engine::AssetRef<UnlockablesList>(
        engine.content().GetAsset<UnlockablesList>("balance/unlockables/skins"));
    UnlockablesList& buildings = *tester._unlockableBuildings;
    const std::string first = buildings.Unlockables()[0]->name;
    const std::string second = buildings.Unlockables()[1]->name;
    const auto stranger = Building("stranger");
    const auto skin0 = engine.content().GetAsset<UnlockableSkin>("balance/unlockables/skins/skin0");
    ASSERT_EQ(skin0->MoneyUnlockCost(), 0) << "the first skin is free";
    support::Frames(engine, 1);

    struct Step {
        const char* key;
        std::function<void()> before;
        std::string says;
    };
    // The steps share one tester and depend on their order: the first building is locked, unlocked
    // and locked again, while later unlocks stay until Alpha0 clears them. skin0 costs 0, so a
    // wallet of 0 equals the price and is refused, and 1 is enough.
    const std::vector<Step> steps = {
        {"Alpha6", {}, first + " is locked."},
        {"Alpha1", {}, first + " unlocked by index."},
        {"Alpha6", {}, first + " is unlocked."},
        {"Alpha5", {}, first + " locked."},
        {"Alpha6", {}, first + " is locked."},
        {"Alpha2",
         [&] { tester._unlockableIdentificator = buildings.Unlockables()[1]->UnicUnlockableIdentificator(); },
         second + " unlocked by identificator."},
        {"Alpha2", [&] { tester._unlockableIdentificator = 12345; },
         "There is no unlockable with such identificator in unlockablesList."},
        {"Alpha3", [&] { tester._unlockableBuilding = engine::AssetRef<UnlockableBuilding>(stranger); },
         "There is no such unlockable in unlockablesList."},
        {"Alpha3",
         [&] {
             // Unlike the stranger made in code, this building belongs to the tester's catalogue,
             // so it is found although it is fetched by a path of its own.
             tester._unlockableBuilding = engine::AssetRef<UnlockableBuilding>(
                 engine.content().GetAsset<UnlockableBuilding>("balance/unlocks/tower"));
         },
         "tower unlocked by instance."},
        {"Alpha4", [&] { tester._myMoney = 0; },
         "Not enough money to unlock or this unlockable can't be unlocked by money."},
        {"Alpha4", [&] { tester._myMoney = 1; }, "skin0 unlocked by money."},
        {"Alpha0", {}, "Unlock save cleared."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.key) + ": " + step.says);
        // Steps without preparation hold an empty std::function, and calling one would throw.
        if (step.before) {
            step.before();
        }
        // Cleared after the preparation and before the key, so what is read below comes from this
        // key's frame.
        log.Clear();
        engine.input().PressKey(step.key);
        support::Frames(engine, 1);
        std::vector<std::string> said;
        for (const engine::LogEntry& entry : log.entries()) {
            // Matches the words the DataSaver notes have in common. A tester message containing
            // them would be dropped too, so none of the expected ones may.
            if (entry.message.find("data ") == std::string::npos) {  // the mask's own store notes
                said.push_back(entry.message);
            }
        }
        EXPECT_THAT(said, ElementsAre(step.says));
        support::Frames(engine, 1);  // the key is down on one frame only
    }
    // Buying skin0 took 0 of the 1, and Alpha0 clears unlocks but leaves the wallet alone.
    EXPECT_EQ(tester._myMoney, 1);
    EXPECT_THAT(buildings.Unlocked(), IsEmpty());
    EXPECT_THAT(tester._unlockableSkins->Unlocked(), IsEmpty());
    // Stored as empty rather than missing, which would read as -1.
    EXPECT_EQ(engine.prefs().GetInt("skins_mask_Count", -1), 0);
}

}  // namespace
}  // namespace Kesto::Balance
