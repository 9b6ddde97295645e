// The shop screen's building cards and the building offer at the end of a level, in the real game
// scene: what each card shows, the card's advert unlock, the list's scrolling, and the offer's two
// ways out, wired to the level flow as the scene wires them.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/StandIns.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "game/Ads/AdvertManager.h"
#include "game/Balance/LevelManager.h"
#include "game/Balance/PPSave.h"
#include "game/Balance/UnlockableEntities.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Raft.h"
#include "game/Game.h"
#include "game/UI/NewTowerMenu.h"
#include "game/UI/ScoreMenu.h"
#include "game/UI/TowerUnlockList.h"
#include "tests/support/Engine.h"

namespace Kesto::UI {
namespace {

using Balance::LevelManager;
using Balance::Personality;
using Balance::PPSave;
using Balance::UnlockableEntities;

// The game from the boot scene, over a store that already holds `prefs`. Adverts play a second and
// pay.
class ShopTest : public ::testing::Test {
protected:
    void Boot(const std::vector<std::pair<std::string, int>>& prefs = {}) {
        _engine.reset();  // a test may boot again
        Ads::AdvertManager::ResetState();
        PPSave::Forget();
        engine::EngineConfig config = support::ContentConfig();
        config.platform.adShowSeconds = 1.0f;
        config.platform.config.adSdkKey = "key";
        config.platform.config.rewardedAdUnitId = "2a2f796790addcf8";
        _engine = std::make_unique<engine::Engine>(std::move(config));
        RegisterGame(_engine->content());
        for (const auto& [key, value] : prefs) {
            _engine->prefs().SetInt(key, value);
        }
        _engine->SetSceneBuilder(
            [](engine::Engine& e, int index) { e.content().BuildScene(e.content().ScenePath(index)); });
        _engine->LoadScene(0);
        Frames(3);
    }
    void TearDown() override {
        _engine.reset();
        PPSave::Forget();
        Ads::AdvertManager::ResetState();
    }

    engine::Engine& engine() { return *_engine; }
    void Frames(int n) { support::Frames(engine(), n); }
    void Seconds(double s) { support::Seconds(engine(), s); }
    engine::GameObject& At(const std::string& path) {
        engine::GameObject* object = engine().scene().Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    bool Shown(const std::string& path) {
        engine::GameObject* object = engine().scene().Find(path);
        return object != nullptr && object->activeInHierarchy();
    }
    std::string TextAt(const std::string& path) { return At(path).GetComponent<engine::ui::Text>()->text(); }
    // Presses the button at `path` as the harness does; false when it cannot be pressed.
    bool Click(const std::string& path) {
        engine::GameObject* object = engine().scene().Find(path);
        return object != nullptr && object->GetComponent<engine::ui::Button>()->Click();
    }
    std::string Card(int i) { return "Canvas/Shop/Cards/Card" + std::to_string(i); }
    bool Has(Personality side, const std::string& name) {
        for (const auto* building : PPSave::Existing()->GetUnlocked(side)) {
            if (building->name == name) {
                return true;
            }
        }
        return false;
    }
    // The building rafts on the sea and on the player's island, by object name.
    std::vector<std::string> BuildingRafts() {
        std::vector<std::string> names;
        for (const Core::Raft* raft : engine().scene().FindObjectsOfType<Core::Raft>()) {
            if (raft->gameObject().name() != "Raft") {
                names.push_back(raft->gameObject().name());
            }
        }
        return names;
    }
    // Wins stages up to and including the fifth, continuing after each but the last.
    void WinLevel() {
        LevelManager& manager = *LevelManager::Instance();
        manager.StartGame();
        for (int stage = 0; stage <= LevelManager::LastStage; ++stage) {
            LevelManager::CallWinState();
            if (stage < LevelManager::LastStage) {
                manager.OnNextStage();
            }
            Frames(1);
        }
    }

    std::unique_ptr<engine::Engine> _engine;
};

// With two levels done, the medicine tent owned and the armoury and barracks the enemies' (the
// first two by the level rule, the barracks given), each card shows one state, in the order.
TEST_F(ShopTest, EveryCardShowsItsBuildingAndState) {
    Boot({{"Level", 2},
          {PPSave::PlayerKey(Balance::StableHash("medicine")), 1},
          {PPSave::EnemiesKey(Balance::StableHash("barracks")), 1}});
    const auto* save = PPSave::Existing();
    ASSERT_NE(save, nullptr);
    const auto& order = save->UnlockOrder();
    LevelManager::Instance()->StartGame();
    LevelManager::CallWinState();  // one stage of this level passed
    ASSERT_TRUE(Click("Canvas/HUD/Shop"));
    Frames(1);
    EXPECT_EQ(engine().time().timeScale, 0.0f) << "the shop pauses the game";

    struct Expected {
        const char* name;
        const char* state;  // owned, available, next, later
        bool enemies;
        const char* caption;  // the level caption, or the progress of the next building
    };
    const Expected cards[] = {
        {"Medical tent", "owned", false, ""},  {"Armoury", "available", true, ""},
        {"Barracks", "next", true, "1/5"},     {"Fan", "later", false, "LEVEL 4"},
        {"Magnet", "later", false, "LEVEL 5"}, {"Turret", "later", false, "LEVEL 6"},
        {"Tower", "later", false, "LEVEL 7"},
    };
    const auto* list = TowerUnlockList::Live();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cardCount(), 7);
    for (int i = 0; i < 7; ++i) {
        const Expected& c = cards[i];
        SCOPED_TRACE(c.name);
        const std::string card = Card(i);
        const std::string state = c.state;
        // In the English table, as the device's language is.
        EXPECT_EQ(TextAt(card + "/Name"), c.name);
        EXPECT_EQ(At(card + "/IconBack/Icon").GetComponent<engine::ui::Image>()->sprite(),
                  order[static_cast<std::size_t>(i)]->UiIcon);
        const engine::Color tint = At(card + "/IconBack/Icon").GetComponent<engine::ui::Image>()->color();
        EXPECT_EQ(tint.r == 1.0f, state == "owned") << "only an owned building shows in colour";
        EXPECT_EQ(Shown(card + "/Unlocked"), state == "owned");
        EXPECT_EQ(Shown(card + "/Unlock"), state == "available");
        EXPECT_EQ(Shown(card + "/Locked"), state == "next" || state == "later");
        EXPECT_EQ(Shown(card + "/Locked/Progress"), state == "next");
        EXPECT_EQ(Shown(card + "/EnemiesTag"), c.enemies);
        if (state == "next") {
            EXPECT_EQ(TextAt(card + "/Locked/Progress/Count"), c.caption);
            EXPECT_EQ(TextAt(card + "/Locked/Level"), "LEVEL 3");
        } else if (state == "later") {
            EXPECT_EQ(TextAt(card + "/Locked/Level"), c.caption);
        }
    }
    ASSERT_TRUE(Click(Card(3)));
    EXPECT_TRUE(Shown(Card(3) + "/Selection"));
    EXPECT_EQ(TextAt("Canvas/Shop/Details/Text"), "<color=#F5C242>Fan</color>  Your island sails faster.");
    ASSERT_TRUE(Click("Canvas/Shop/Close"));
    EXPECT_EQ(engine().time().timeScale, 1.0f) << "closing gives the time scale back";
}

// A card's advert: the player gets the building, the enemies nothing, the card fades to owned and
// offers nothing more, and the building's raft is laid beside the island.
TEST_F(ShopTest, ACardsAdvertUnlocksForThePlayerAloneAndDeliversItsRaft) {
    Boot({{"Level", 1}});
    ASSERT_TRUE(Click("Canvas/HUD/Shop"));
    Frames(1);
    ASSERT_TRUE(Shown(Card(0) + "/Unlock"));
    ASSERT_TRUE(Click(Card(0) + "/Unlock"));
    Seconds(4.0);  // the advert plays and pays; the card fades in a second more
    EXPECT_TRUE(Has(Personality::Player, "medicine"));
    EXPECT_FALSE(engine().prefs().HasKey("deub_-1578770915")) << "no delayed share for the enemies";
    EXPECT_FALSE(Shown(Card(0) + "/Unlock"));
    EXPECT_TRUE(Shown(Card(0) + "/Unlocked"));
    EXPECT_EQ(At(Card(0) + "/IconBack/Icon").GetComponent<engine::ui::Image>()->color(),
              (engine::Color{1.0f, 1.0f, 1.0f, 1.0f}));
    const auto* card = At(Card(0)).GetComponent<TowerCard>();
    EXPECT_EQ(card->state().OnButtonClick.Count(), 0u) << "the card can start no second unlock";
    EXPECT_EQ(BuildingRafts(), std::vector<std::string>{"Medicine"}) << "its raft is beside the island";
    ASSERT_TRUE(Click("Canvas/Shop/Close"));
}

// Cards that overhang the list scroll it as far as the last card and no further; a press that
// travels is a scroll, not a click.
TEST_F(ShopTest, TheListScrollsAsFarAsItsCardsReachAndADragIsNotAClick) {
    Boot();
    ASSERT_TRUE(Click("Canvas/HUD/Shop"));
    Frames(1);
    auto& list = *At("Canvas/Shop/Cards").GetComponent<TowerUnlockList>();
    auto* view = At("Canvas/Shop/Cards").GetComponent<engine::ui::RectTransform>();
    EXPECT_EQ(list.MaxScrollOffset(), 0.0f) << "seven cards fit the phone's list";
    view->SetSizeDelta({view->sizeDelta().x, view->sizeDelta().y - 800.0f});  // a short screen
    Frames(1);
    const float reach = list.MaxScrollOffset();
    EXPECT_NEAR(reach, 8.0f + 7 * 150.0f + 6 * 14.0f + 8.0f - view->rect().height(), 0.01f);
    list.SetScrollOffset(1.0e6f);
    EXPECT_EQ(list.scrollOffset(), reach);
    auto* last = At(Card(6)).GetComponent<engine::ui::RectTransform>();
    EXPECT_NEAR(last->anchoredPosition().y, -(8.0f + 6 * 164.0f) + reach, 0.01f);
    list.SetScrollOffset(-50.0f);
    EXPECT_EQ(list.scrollOffset(), 0.0f);

    // A drag from the middle of card 1 upwards by 100 units.
    auto* button = At(Card(1)).GetComponent<ListButton>();
    const engine::Vector2 from = At(Card(1)).GetComponent<engine::ui::RectTransform>()->screenRect().center();
    const float pixels = 100.0f * view->screenRect().height() / view->rect().height();
    engine::ui::PointerEvent drag{from + engine::Vector2(0.0f, pixels), from};
    ASSERT_TRUE(button->OnPointerDown(drag));
    button->OnPointerDrag(drag);
    button->OnPointerUp(drag, true);
    EXPECT_NEAR(list.scrollOffset(), 100.0f, 0.5f);
    EXPECT_EQ(list.selected(), nullptr) << "the drag picked no card";
    engine::ui::PointerEvent tap{from, from};
    ASSERT_TRUE(button->OnPointerDown(tap));
    button->OnPointerUp(tap, true);
    EXPECT_EQ(list.selected(), At(Card(1)).GetComponent<TowerCard>()) << "a tap picks it";
}

// A new player's fifth won stage makes the medicine tent due; continuing shows the offer instead
// of reloading, with the building, its picture and its description.
TEST_F(ShopTest, TheFirstLevelEndsWithTheOfferOfTheFirstBuilding) {
    Boot();
    LevelManager& manager = *LevelManager::Instance();
    manager.StartGame();
    for (int stage = 0; stage < LevelManager::LastStage; ++stage) {
        LevelManager::CallWinState();
        manager.OnNextStage();
        Frames(1);
    }
    EXPECT_EQ(UnlockableEntities::Live()->passedStagesCount(), 4) << "each won stage counts";
    EXPECT_FALSE(manager.isReadyOpenTower());
    LevelManager::CallWinState();
    EXPECT_TRUE(manager.isReadyOpenTower()) << "due at the fifth, before the player continues";
    manager.OnNextStage();
    Frames(3);
    ASSERT_NE(NewTowerMenu::Shown(), nullptr);
    EXPECT_FALSE(Shown("Canvas/ScoreMenu"));
    EXPECT_EQ(NewTowerMenu::Shown()->building()->name, "medicine");
    EXPECT_EQ(At("Canvas/TowerOffer/Icon").GetComponent<engine::ui::Image>()->sprite(),
              "icon:prefabs/rafts/medicine");
    EXPECT_EQ(At("Canvas/TowerOffer/Info").transform().childCount(), 1) << "the description panel";
    EXPECT_EQ(engine().prefs().GetInt("Level", 0), 1) << "the level is counted already";
    EXPECT_TRUE(Shown("Canvas/TowerOffer/Take"));
    EXPECT_TRUE(Shown("Canvas/TowerOffer/Skip"));
}

// Take: the enemies' share is arranged at once, the player's comes with the advert, and the
// paid advert leads back to the level flow, which reloads the scene: the raft waits there.
TEST_F(ShopTest, TakingTheOfferForAnAdvertGivesThePlayerTheBuildingAndReloads) {
    Boot();
    WinLevel();
    LevelManager::Instance()->OnNextStage();
    Frames(1);
    ASSERT_TRUE(Click("Canvas/TowerOffer/Take"));
    EXPECT_EQ(engine().prefs().GetInt("deub_-1578770915", 0), UnlockableEntities::EnemiesUnlockDelay);
    EXPECT_FALSE(Has(Personality::Player, "medicine"));
    Seconds(4.0);  // the advert plays and pays
    EXPECT_TRUE(Has(Personality::Player, "medicine"));
    EXPECT_FALSE(Has(Personality::Enemies, "medicine"));
    EXPECT_EQ(NewTowerMenu::Shown(), nullptr) << "the game scene was built again";
    ASSERT_NE(LevelManager::Instance(), nullptr);
    Seconds(1.0);
    EXPECT_EQ(BuildingRafts(), std::vector<std::string>{"Medicine"});
}

// Skip: the enemies have the building at once, the player does not, and the scene reloads.
TEST_F(ShopTest, SkippingTheOfferGivesTheBuildingToTheEnemiesAtOnce) {
    Boot();
    WinLevel();
    LevelManager::Instance()->OnNextStage();
    Frames(1);
    ASSERT_TRUE(Click("Canvas/TowerOffer/Skip"));
    EXPECT_TRUE(Has(Personality::Enemies, "medicine"));
    EXPECT_FALSE(Has(Personality::Player, "medicine"));
    Frames(2);
    EXPECT_EQ(NewTowerMenu::Shown(), nullptr);
    EXPECT_TRUE(Shown("Canvas/HUD/Shop/Badge")) << "the enemies have a building the player lacks";
    EXPECT_EQ(TextAt("Canvas/HUD/Shop/Badge/Count"), "1");
    EXPECT_TRUE(BuildingRafts().empty());
}

// An advert-paid building is a bonus of the stage: the score menu shown leaves off its plus marks.
TEST_F(ShopTest, AnAdvertPaidBuildingMarksTheScoreMenusBonus) {
    Boot({{"Level", 1}});
    LevelManager::Instance()->StartGame();
    LevelManager::CallWinState();
    auto* menu = At("Canvas/ScoreMenu").GetComponent<ScoreMenu>();
    EXPECT_FALSE(menu->isGetBonus);
    UnlockableEntities::UnlockBuildingByAds(
        *PPSave::Existing()->UnlockOrder()[0], [] {}, false);
    EXPECT_TRUE(menu->isGetBonus);
}

// The offer on its own: a building without a description panel shows only its picture and name,
// and a second building replaces the first one's panel.
TEST_F(ShopTest, TheOffersPanelFollowsTheBuildingShown) {
    Boot();
    auto* offer = At("Canvas/TowerOffer").GetComponent<NewTowerMenu>();
    offer->SetBuildingByName("fan");
    offer->SetBuildingByName("tower");
    Frames(1);
    EXPECT_EQ(offer->building()->name, "tower");
    ASSERT_EQ(At("Canvas/TowerOffer/Info").transform().childCount(), 1);
    EXPECT_EQ(TextAt("Canvas/TowerOffer/Info/Info/Text"), "A watchtower whose gun joins every battle.");
    Balance::UnlockableBuilding bare;
    bare.name = "bare";
    bare.UiIcon = "icon:prefabs/rafts/raft";
    offer->SetBuilding(bare);
    Frames(1);
    EXPECT_EQ(At("Canvas/TowerOffer/Info").transform().childCount(), 0);
    EXPECT_EQ(At("Canvas/TowerOffer/Icon").GetComponent<engine::ui::Image>()->sprite(),
              "icon:prefabs/rafts/raft");
}

// Once the order is used up, a won stage hides the score menu's new-building bar: there is none to
// come.
TEST_F(ShopTest, WithEveryBuildingOfferedTheScoreMenuShowsNoNewBuildingBar) {
    for (const int level : {6, 7}) {
        SCOPED_TRACE(level);
        Boot({{"Level", level}});
        LevelManager::Instance()->StartGame();
        LevelManager::CallWinState();
        Frames(1);
        EXPECT_TRUE(Shown("Canvas/ScoreMenu"));
        EXPECT_EQ(Shown("Canvas/ScoreMenu/NewBuilding"), level < 7) << "the order holds seven";
    }
}

}  // namespace
}  // namespace Kesto::UI
