// The screens around a stage on the real game scene: the start screen (name, skins), the score
// menu's scenarios, statistics and rate-us rule, and the end-of-stage deals with their prices,
// texts and button states. The level flow's part is played by the tests: they set the menu's
// flags and activate it as the flow does.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/StandIns.h"
#include "engine/ui/UI.h"
#include "game/Ads/AdvertManager.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Ship.h"
#include "game/Game.h"
#include "game/Skins/SkinCollector.h"
#include "game/Skins/SkinSystem.h"
#include "game/UI/Money.h"
#include "game/UI/ScoreMenu.h"
#include "game/UI/StartScreen.h"
#include "game/UI/UpgradeEndStage.h"
#include "game/Upgrades/IUpgradable.h"
#include "game/Utility/ShipDisplayer.h"
#include "tests/support/Engine.h"

namespace Kesto::UI::testing {
namespace {

using Ads::AdvertManager;

class ScreensTest : public ::testing::Test {
protected:
    ScreensTest() {
        // The advert state is static and outlives any one engine, so it is cleared before the new
        // engine exists as well as in the destructor.
        AdvertManager::ResetState();
        engine::EngineConfig config = support::ContentConfig();
        // With a virtual clock and a fixed start, stored dates and timed waits come out the same
        // on any machine and at any hour.
        config.platform.virtualClock = true;
        config.platform.clockStart = "2026-03-01 10:00:00";
        config.platform.adShowSeconds = 0.0f;  // an advert stays up until the test closes it
        config.platform.config.adSdkKey = "key";
        config.platform.config.rewardedAdUnitId = "2a2f796790addcf8";
        config.platform.config.storePageUrl = "https://store.example.com/apps/driftholm";
        _engine = std::make_unique<engine::Engine>(std::move(config));
        RegisterGame(_engine->content());
        // LoadScene passes an index; this builder turns it into a content path and builds that
        // scene. It has to be in place before Open loads scene 1.
        _engine->SetSceneBuilder(
            [](engine::Engine& e, int index) { e.content().BuildScene(e.content().ScenePath(index)); });
        AdvertManager::StartSdk();
    }
    // The advert state is cleared while the engine is still alive, then the engine goes.
    // GlobalLock is static too, so it is set back to true afterwards; a value left by one test
    // would otherwise carry into the next one in the process.
    ~ScreensTest() override {
        AdvertManager::ResetState();
        _engine.reset();
        Core::MovementSystem::GlobalLock = true;
    }

    // The game scene with its first frames behind it; adverts loaded.
    void Open() {
        engine().LoadScene(1);
        Seconds(1.2);
    }
    engine::Engine& engine() { return *_engine; }
    engine::Prefs& prefs() { return engine().prefs(); }
    engine::StandInPlatform& platform() { return *engine().platform().standIn(); }
    void Frames(int n) { support::Frames(engine(), n); }
    void Seconds(double s) { support::Seconds(engine(), s); }

    // Returns a reference, so a missing object cannot be handed back as null. ADD_FAILURE is used
    // since the ASSERT macros need a void function, and the throw then ends the test at the bad
    // path.
    engine::GameObject& At(const std::string& path) {
        engine::GameObject* object = engine().scene().Find(path);
        if (object == nullptr) {
            ADD_FAILURE() << "no object at " << path;
            throw std::runtime_error(path);
        }
        return *object;
    }
    engine::ui::Button& ButtonAt(const std::string& path) {
        return *At(path).GetComponent<engine::ui::Button>();
    }
    engine::ui::Text& TextAt(const std::string& path) { return *At(path).GetComponent<engine::ui::Text>(); }
    bool Shown(const std::string& path) { return At(path).activeInHierarchy(); }
    // A press as the harness makes it: refused when the button cannot be pressed.
    bool Click(const std::string& path) {
        // The && keeps Click from being called on a button that is not interactable. The result is
        // taken before the frame below runs, since that frame may change the button's state or
        // hide it.
        const bool clicked = ButtonAt(path).IsInteractable() && ButtonAt(path).Click();
        Frames(1);
        return clicked;
    }
    // The player watches the advert on screen to its end.
    void WatchAdvert() {
        // A failed ASSERT here leaves this helper but not the calling test, which goes on with its
        // own checks.
        ASSERT_TRUE(platform().ads().Finish());
        Frames(2);
    }

    StartScreen& start() { return *At("Canvas/StartScreen").GetComponent<StartScreen>(); }
    ScoreMenu& menu() { return *At("Canvas/ScoreMenu").GetComponent<ScoreMenu>(); }
    UpgradeEndStage& panel() { return *engine().scene().FindObjectOfType<UpgradeEndStage>(true); }
    Core::Ship& player() { return *engine().scene().FindWithTag("Player")->GetComponent<Core::Ship>(); }
    Battle::IUpgradable& stats() { return player().GetSystem<Battle::IUpgradable>(); }

    // The level flow's end of a stage: flags, activation, statistics; then the scenario plays out.
    void EndStage(bool win, int stage, double playSeconds = 3.0) {
        // The menu is switched off first so that SetActive(true) is a real change from off to on,
        // even when an earlier EndStage left it showing. Stage and flags are set in between, so
        // they are ready when it activates; the statistics follow after.
        ScoreMenu& m = menu();
        m.gameObject().SetActive(false);
        m.stage = stage;
        m.SetWin(win);
        // Both flags are written on each call, so a win after a loss, or the reverse, cannot
        // inherit the earlier outcome.
        m.SetLose(!win);
        m.gameObject().SetActive(true);
        m.SetStats(player());
        // Pass 0.0 to look at the menu as it first appears, before the scenario has moved
        // anything. The default of 3 seconds lets the bar fill and the buttons unlock.
        Seconds(playSeconds);
    }
    // Returns the parameters of each matching record as JSON text, in recorded order. Records
    // without a name count as having an empty one. The tests here use the number of entries, to
    // show that an action was reported once or not at all.
    std::vector<std::string> Events(const std::string& name) {
        std::vector<std::string> found;
        for (const auto& record : platform().analytics().records()) {
            if (record.value("name", "") == name) {
                found.push_back(record["params"].dump());
            }
        }
        return found;
    }

private:
    std::unique_ptr<engine::Engine> _engine;
};

// --- the deals ---

TEST_F(ScreensTest, HealthAndDamagePricesAndTextsGrowWithEachPurchaseAndSetAbsoluteModifiers) {
    Open();
    struct Case {
        const char* offer;
        // A pointer to member lets the one loop body read either modifier from the player's stats.
        float (Battle::IUpgradable::*modifier)() const;
    };
    for (const Case& c :
         {Case{"Health", &Battle::IUpgradable::HealtyMod}, Case{"Damage", &Battle::IUpgradable::DamageMod}}) {
        SCOPED_TRACE(c.offer);
        // 60 is 10 + 20 + 30, the first three prices, so the third purchase leaves exactly 0 and
        // the fourth, at 40, cannot be paid. The Damage round starts again at +20% and 10, which
        // shows that the two offers count their purchases separately.
        Money::SetSoftCurrency(60);
        EndStage(true, 1);
        const std::string path = std::string("Canvas/ScoreMenu/Upgrades/") + c.offer;
        EXPECT_EQ(TextAt(path + "/Value").text(), "+20%");
        EXPECT_EQ(TextAt(path + "/Price").text(), "10");
        // Each purchase pays the price shown and sets 1.1 + n x 0.1; the next price and text follow.
        const std::vector<std::tuple<int, float, const char*, const char*>> steps = {
            {50, 1.2f, "+30%", "20"}, {30, 1.3f, "+40%", "30"}, {0, 1.4f, "+50%", "40"}};
        // For the first step, the price of 10 takes 60 down to 50, the modifier becomes 1.1 + 1 x
        // 0.1 = 1.2 as the +20% text promised, and the offer moves on to +30% for 20. The modifier
        // is replaced, not multiplied: the second purchase gives 1.3, not 1.2 x 1.3.
        for (const auto& [money, modifier, text, price] : steps) {
            ASSERT_TRUE(Click(path));
            EXPECT_EQ(Money::SoftCurrency(), money);
            EXPECT_FLOAT_EQ((stats().*c.modifier)(), modifier);
            EXPECT_EQ(TextAt(path + "/Value").text(), text);
            EXPECT_EQ(TextAt(path + "/Price").text(), price);
        }
        // Out of money: the price hides, the advert icon shows, and the offer stays pressable.
        EXPECT_FALSE(Shown(path + "/Price"));
        EXPECT_TRUE(Shown(path + "/Advert"));
        EXPECT_TRUE(ButtonAt(path).IsInteractable());
    }
}

// The deals are checked on their own, with no scene opened. Each starts with its first cost and
// text after Init and counts one use per DealAction.
TEST_F(ScreensTest, DealKindsPlacementsAndFirstOffers) {
    struct Case {
        std::unique_ptr<UpgradeDeal> deal;
        const char* placement;
        int cost;
        const char* text;
    };
    // A cost of INT_MAX puts the extra unit and the revive beyond any wallet used here, so they
    // are reached through an advert.
    Case cases[] = {{std::make_unique<MoreHpDeal>(), "call_hp_upgrade", 10, "+20%"},
                    {std::make_unique<MoreDpDeal>(), "call_dp_upgrade", 10, "+20%"},
                    {std::make_unique<ExtraUnitDeal>(), "call_more_unit", INT_MAX, "+4"},
                    {std::make_unique<ReviveDeal>(), "revive_player_by_ad", INT_MAX, "-"}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.placement);
        c.deal->Init();
        EXPECT_EQ(c.deal->PlacemantName(), c.placement);
        EXPECT_EQ(c.deal->Cost(), c.cost);
        EXPECT_EQ(c.deal->DispalayText(), c.text);
        EXPECT_FALSE(c.deal->isUseAds);
        c.deal->DealAction(nullptr);  // no ship: only the counter moves
        EXPECT_EQ(c.deal->Counter, 1);
    }
    ReviveDeal revive;
    std::vector<int> raised;
    // The listener is added before Init, so this also requires Init to keep listeners that are
    // already there.
    revive.ExtraUnitAction().Add([&](int n) { raised.push_back(n); });
    revive.Init();
    revive.DealAction(nullptr);
    EXPECT_EQ(raised, std::vector<int>{0}) << "the revive raises its event with 0";
}

TEST_F(ScreensTest, AnOfferGrantedByAnAdvertIsLockedUntilTheNextWonStage) {
    Open();
    // An empty wallet makes the press on Health go to an advert instead of a purchase.
    Money::SetSoftCurrency(0);
    EndStage(true, 1);
    ASSERT_TRUE(Click("Canvas/ScoreMenu/Upgrades/Health"));
    EXPECT_EQ(AdvertManager::CurrentAdPlacement, "call_hp_upgrade");
    EXPECT_EQ(Events("video_ads_available").size(), 1u);
    EXPECT_FLOAT_EQ(stats().HealtyMod(), 1.0f) << "nothing before the advert closes";
    WatchAdvert();
    EXPECT_FLOAT_EQ(stats().HealtyMod(), 1.2f);
    EXPECT_EQ(TextAt("Canvas/ScoreMenu/Upgrades/Health/Value").text(), "+30%");
    EXPECT_FALSE(ButtonAt("Canvas/ScoreMenu/Upgrades/Health").IsInteractable());
    EXPECT_TRUE(ButtonAt("Canvas/ScoreMenu/Upgrades/Damage").IsInteractable())
        << "only the granted offer locks";
    EXPECT_TRUE(menu().isGetBonus);
    EXPECT_EQ(Money::SoftCurrency(), 0);

    // Money arriving does not unlock it within this menu.
    Money::Add(100);
    // Button and price states are refreshed as frames run, so a change of money needs a frame
    // before it can be checked.
    Frames(1);
    EXPECT_FALSE(ButtonAt("Canvas/ScoreMenu/Upgrades/Health").IsInteractable());
    EXPECT_TRUE(Shown("Canvas/ScoreMenu/Upgrades/Health/Price")) << "the price follows the wallet";

    // A new won stage clears the lock. One health upgrade has been granted by now, so the next
    // costs 20, and the 100 added above covers it.
    EndStage(true, 2);
    EXPECT_TRUE(ButtonAt("Canvas/ScoreMenu/Upgrades/Health").IsInteractable());
}

TEST_F(ScreensTest, WithoutANetworkOnlyAffordableMoneyOffersCanBePressed) {
    Open();
    // The network goes only after Open has let the adverts load, so a loaded advert does not make
    // an offer pressable while offline.
    platform().device().SetOffline(true);
    struct Case {
        int money;
        bool health, units;
    };
    // With 0 neither money offer can be paid. With 10 the wallet equals the first price exactly,
    // which is enough. Units stays locked in both cases because no amount here buys it.
    for (const Case& c : {Case{0, false, false}, Case{10, true, false}}) {
        SCOPED_TRACE(c.money);
        Money::SetSoftCurrency(c.money);
        EndStage(true, 1);
        EXPECT_EQ(ButtonAt("Canvas/ScoreMenu/Upgrades/Health").IsInteractable(), c.health);
        EXPECT_EQ(ButtonAt("Canvas/ScoreMenu/Upgrades/Damage").IsInteractable(), c.health);
        EXPECT_EQ(ButtonAt("Canvas/ScoreMenu/Upgrades/Units").IsInteractable(), c.units);
    }
    // The network coming back while the menu shows makes the advert offers pressable.
    platform().device().SetOffline(false);
    Frames(1);
    EXPECT_TRUE(ButtonAt("Canvas/ScoreMenu/Upgrades/Units").IsInteractable());
}

TEST_F(ScreensTest, ExtraSoldiersAreAlwaysAnAdvertAndGrowByOneEachTime) {
    Open();
    Money::SetSoftCurrency(1000000);
    std::vector<int> counts;
    // Added once, before the first menu opens, so the listener has to survive the menu being
    // switched off and on for each of the three stages.
    panel().OnExtraUnits->Add([&](int n) { counts.push_back(n); });
    // One advert per stage, because an offer granted by an advert stays locked until the next won
    // stage.
    for (int stage = 1; stage <= 3; ++stage) {
        EndStage(true, stage);
        EXPECT_FALSE(Shown("Canvas/ScoreMenu/Upgrades/Units/Price")) << "its price is never shown";
        EXPECT_TRUE(Shown("Canvas/ScoreMenu/Upgrades/Units/Advert"));
        ASSERT_TRUE(Click("Canvas/ScoreMenu/Upgrades/Units"));
        EXPECT_EQ(AdvertManager::CurrentAdPlacement, "call_more_unit");
        WatchAdvert();
        Seconds(1.2);  // the next advert loads
    }
    // The first grant gives the 4 soldiers of the opening "+4" text, and each later one gives one
    // more than the last.
    EXPECT_EQ(counts, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(Money::SoftCurrency(), 1000000) << "never paid with money";
}

TEST_F(ScreensTest, TheMoneyRewardAfterTheFifthStagePaysOneHundredForAnAdvert) {
    Open();
    Money::SetSoftCurrency(5);
    // Stage 5 is the last of a level: a win there swaps the upgrade offers for the money reward.
    EndStage(true, 5);
    EXPECT_TRUE(Shown("Canvas/ScoreMenu/RewardMoney"));
    EXPECT_FALSE(Shown("Canvas/ScoreMenu/Upgrades"));
    EXPECT_EQ(TextAt("Canvas/ScoreMenu/RewardMoney/Amount").text(), "100$");
    ASSERT_TRUE(Click("Canvas/ScoreMenu/RewardMoney"));
    EXPECT_TRUE(menu().isGetBonus) << "set at the press, before the advert ends";
    EXPECT_FALSE(ButtonAt("Canvas/ScoreMenu/RewardMoney").IsInteractable()) << "one reward per menu";
    EXPECT_EQ(AdvertManager::CurrentAdPlacement, "more_money_on_end_stage");
    WatchAdvert();
    // The 5 already in the wallet plus the reward of 100. The money arrives with the end of the
    // advert, unlike the bonus flag, which was set at the press.
    EXPECT_EQ(Money::SoftCurrency(), 105);
}

// --- the start screen ---

TEST_F(ScreensTest, AFreshInstallNamesTheIslandAndShowsOnlySkinZeroUnlocked) {
    Open();
    const std::string name = prefs().GetString("Name", "");
    // "Player" is 6 characters and 4 digits follow, which makes 10. This is an ASSERT because the
    // substr calls below rely on the length.
    ASSERT_EQ(name.size(), 10u) << name;
    EXPECT_EQ(name.substr(0, 6), "Player");
    for (char digit : name.substr(6)) {
        EXPECT_TRUE(digit >= '0' && digit <= '8') << name;
    }
    EXPECT_EQ(At("Canvas/StartScreen/Name").GetComponent<engine::ui::InputField>()->text(), name);
    // Without this flag the test would pass if no label belonged to the player, since the check
    // inside the loop would not run.
    bool labelled = false;
    for (auto* label : engine().scene().FindObjectsOfType<Utility::ShipDisplayer>()) {
        if (label->ship() == &player()) {
            EXPECT_EQ(label->nameText(), name) << "the name floats above the island";
            labelled = true;
        }
    }
    EXPECT_TRUE(labelled);
    EXPECT_EQ(prefs().GetInt("UnlockedSkin0", 0), 1);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(prefs().GetInt("ExtraMoney", -1), 0);
    for (int i = 0; i < 8; ++i) {
        const std::string skin = "Canvas/StartScreen/Skins/Skin" + std::to_string(i);
        EXPECT_EQ(Shown(skin + "/Selected"), i == 0) << skin;
        EXPECT_EQ(Shown(skin + "/Locked"), i != 0) << skin;
    }
}

TEST_F(ScreensTest, ALockedSkinUnlocksForAnAdvertAndAnUnlockedOneChangesWithoutOne) {
    Open();
    const std::string skin3 = "Canvas/StartScreen/Skins/Skin3";
    // Given up while waiting: the previous skin stays.
    platform().ads().SetMode(engine::AdsMode::NoFill);
    // With no advert to show, the press is still accepted and the request waits. Closing the wait
    // must leave the active skin, the lock and the selection mark as they were.
    ASSERT_TRUE(Click(skin3));
    AdvertManager::CloseWaitingAd();
    Frames(1);
    EXPECT_EQ(prefs().GetInt("ActiveSkin", 0), 0);
    EXPECT_TRUE(Shown(skin3 + "/Locked"));
    EXPECT_TRUE(Shown("Canvas/StartScreen/Skins/Skin0/Selected"));

    platform().ads().SetMode(engine::AdsMode::Fill);
    Seconds(1.2);
    ASSERT_TRUE(Click(skin3));
    EXPECT_EQ(AdvertManager::CurrentAdPlacement, "unlock_skin_ads");
    WatchAdvert();
    EXPECT_EQ(prefs().GetInt("UnlockedSkin3", 0), 1);
    EXPECT_EQ(prefs().GetInt("ActiveSkin", 0), 3);
    EXPECT_FALSE(Shown(skin3 + "/Locked"));
    EXPECT_TRUE(Shown(skin3 + "/Selected"));
    EXPECT_FALSE(Shown("Canvas/StartScreen/Skins/Skin0/Selected"));
    EXPECT_EQ(Skins::ShipSkin::GetSkin(player()).SkinMaterialID, 3);
    // A count of one also shows that the attempt given up above was not reported as an unlock.
    EXPECT_EQ(Events("skin_unlock").size(), 1u);

    // Back to skin 0: at once, without an advert.
    const std::string placementBefore = AdvertManager::CurrentAdPlacement;
    // Counted before the press and compared after it, so the advert watched for skin 3 does not
    // disturb the check.
    const auto advertsBefore = Events("video_ads_started").size();
    ASSERT_TRUE(Click("Canvas/StartScreen/Skins/Skin0"));
    EXPECT_EQ(Skins::ShipSkin::GetSkin(player()).SkinMaterialID, 0);
    EXPECT_EQ(Skins::ShipSkin::GetSkin(player()).RaftMaterial, Skins::SkinCollector::GetColor(0));
    // A default of -1 here proves that 0 was written. The earlier check, with a default of 0, also
    // accepted a missing key.
    EXPECT_EQ(prefs().GetInt("ActiveSkin", -1), 0);
    EXPECT_EQ(Events("video_ads_started").size(), advertsBefore);
    EXPECT_EQ(Events("skin_unlock").size(), 1u);
}

TEST_F(ScreensTest, LockedSkinsAndTheReinforcementCannotBePressedOffline) {
    Open();
    platform().device().SetOffline(true);
    // The buttons pick up the change of network as a frame runs, in both directions.
    Frames(1);
    EXPECT_TRUE(ButtonAt("Canvas/StartScreen/Skins/Skin0").IsInteractable())
        << "an unlocked skin needs no advert";
    EXPECT_FALSE(ButtonAt("Canvas/StartScreen/Skins/Skin1").IsInteractable());
    EXPECT_FALSE(ButtonAt("Canvas/StartScreen/Reinforcement").IsInteractable());
    platform().device().SetOffline(false);
    Frames(1);
    EXPECT_TRUE(ButtonAt("Canvas/StartScreen/Skins/Skin1").IsInteractable());
    EXPECT_TRUE(ButtonAt("Canvas/StartScreen/Reinforcement").IsInteractable());
}

TEST_F(ScreensTest, AnEmptyOrBlankNameBecomesPlayer) {
    // AcceptedName is static and needs no scene. Spaces and tabs decide whether a name is blank,
    // but they are not trimmed from a name that is kept.
    EXPECT_EQ(StartScreen::AcceptedName(""), "Player");
    EXPECT_EQ(StartScreen::AcceptedName("  \t "), "Player");
    EXPECT_EQ(StartScreen::AcceptedName(" Tide "), " Tide ") << "a name is kept as typed";
    Open();
    std::vector<std::string> heard;
    // OnNameEdited is static and this listener holds a reference to the local list, so it must be
    // removed before the test returns. The Clear at the end does that, dropping any other
    // listeners with it.
    StartScreen::OnNameEdited.Add([&](const std::string& n) { heard.push_back(n); });
    auto& field = *At("Canvas/StartScreen/Name").GetComponent<engine::ui::InputField>();
    for (const std::string typed : {"Tidewatch", "   ", ""}) {
        SCOPED_TRACE("'" + typed + "'");
        // Activate, set and deactivate stand for a player opening the field, typing and leaving
        // it. The name is checked after the edit has ended and a frame has run.
        field.ActivateInputField();
        field.SetText(typed);
        field.DeactivateInputField();
        Frames(1);
        const std::string expected = typed == "Tidewatch" ? typed : "Player";
        EXPECT_EQ(prefs().GetString("Name", ""), expected);
        EXPECT_EQ(field.text(), expected);
    }
    // Listeners receive the accepted name, not the typed text, and are told again even when the
    // result is the same "Player" as before.
    EXPECT_EQ(heard, (std::vector<std::string>{"Tidewatch", "Player", "Player"}));
    StartScreen::OnNameEdited.Clear();
}

TEST_F(ScreensTest, StartingShowsTheGameInterfaceAndHidesTheStartScreen) {
    Open();
    EXPECT_FALSE(Shown("JoystickCanvas"));
    EXPECT_FALSE(Shown("GeneratorCanvas"));
    ASSERT_TRUE(Click("Canvas/StartScreen/Start"));
    EXPECT_FALSE(Shown("Canvas/StartScreen"));
    EXPECT_TRUE(Shown("JoystickCanvas"));
    EXPECT_TRUE(Shown("GeneratorCanvas"));
    EXPECT_TRUE(Shown("Canvas/InGameHints/PlayHint"));
    // Called directly, in place of the game reaching the boss, to show the timed notice.
    start().CallBossOnMenu();
    EXPECT_TRUE(Shown("Canvas/InGameHints/BossText"));
    Seconds(3.1);
    EXPECT_FALSE(Shown("Canvas/InGameHints/BossText")) << "the notice goes by itself";
}

// --- the score menu ---

// The stored level counts from 0; both level bars show the player's numbers, as the HUD's label
// does: the level being played and the next one.
TEST_F(ScreensTest, TheLevelBarsShowTheLevelBeingPlayedAndTheNextFromOne) {
    for (const auto& [stored, current, next] : std::vector<std::tuple<int, const char*, const char*>>{
             {0, "1", "2"}, {2, "3", "4"}, {9, "10", "11"}}) {
        SCOPED_TRACE(stored);
        // Set before Open, because each round loads the scene afresh and the bars must take their
        // numbers from the new value.
        prefs().SetInt("Level", stored);
        Open();
        EXPECT_EQ(TextAt("Canvas/StartScreen/LevelBar/Current/Number").text(), current);
        EXPECT_EQ(TextAt("Canvas/StartScreen/LevelBar/Next/Number").text(), next);
        EXPECT_EQ(TextAt("Canvas/HUD/Level/Text").text(), std::string("LEVEL ") + current);
        // Showing the score menu does not move the stored level on, so its bar has to agree with
        // the start screen's.
        EndStage(true, 1);
        EXPECT_EQ(TextAt("Canvas/ScoreMenu/LevelBar/Current/Number").text(), current);
        EXPECT_EQ(TextAt("Canvas/ScoreMenu/LevelBar/Next/Number").text(), next);
    }
}

// The in-game overlays (the boss bar and stage count, the steering hint, the labels' hint) never
// show through a menu: hidden while the score menu or the settings are up, back once they close.
TEST_F(ScreensTest, TheInGameOverlaysHideUnderEveryMenuAndComeBackAfter) {
    prefs().SetInt("TermsServiceShow", 1);  // the terms were answered on an earlier launch
    prefs().SetInt("TermsServiceAccept", 1);
    Open();
    ASSERT_TRUE(Click("Canvas/StartScreen/Start"));
    // The overlays are hidden through their CanvasGroup's alpha, so Shown, which looks at whether
    // the object is active, cannot tell.
    const auto alpha = [&](const char* path) {
        return At(path).GetComponent<engine::ui::CanvasGroup>()->alpha();
    };
    const char* overlays[] = {"GeneratorCanvas", "Canvas/InGameHints", "Canvas/HUD/LabelHint"};
    for (const char* overlay : overlays) {
        EXPECT_EQ(alpha(overlay), 1.0f) << overlay;
    }
    ASSERT_TRUE(Shown("Canvas/InGameHints/PlayHint"));
    // Half a second is enough: the overlays must be gone soon after the menu appears, without
    // waiting for its scenario to finish.
    EndStage(true, 1, 0.5);
    for (const char* overlay : overlays) {
        EXPECT_EQ(alpha(overlay), 0.0f) << overlay << " under the score menu";
    }
    // The score menu is closed before the settings open, so the hiding checked next is due to the
    // settings alone.
    At("Canvas/ScoreMenu").SetActive(false);
    Frames(1);
    At("Canvas/Settings").SetActive(true);
    Frames(1);
    EXPECT_EQ(alpha("GeneratorCanvas"), 0.0f) << "under the settings";
    At("Canvas/Settings").SetActive(false);
    Frames(1);
    for (const char* overlay : overlays) {
        EXPECT_EQ(alpha(overlay), 1.0f) << overlay << " back once no menu is up";
    }
}

TEST_F(ScreensTest, TheScoreAndTheWinSuffixes) {
    struct Score {
        int size, army, influence;
        long long score;
    };
    // army x 5 + influence x 2.5 + size x 10, halves away from zero
    for (const Score& s : {Score{0, 0, 0, 0}, Score{1, 0, 1, 13}, Score{3, 2, 5, 53}, Score{2, 3, 5, 48},
                           Score{4, 9, 13, 118}}) {
        // Each case but the zeros lands on a half: size 3, army 2, influence 5 gives 30 + 10 +
        // 12.5 = 52.5, so 53. Rounding halves to even would give 52 there, and 12 instead of 13
        // for the second case.
        EXPECT_EQ(StageScore(s.size, s.army, s.influence), s.score)
            << s.size << " " << s.army << " " << s.influence;
    }
    Open();
    struct Case {
        bool win, bonusTaken;
        const char* size;
        const char* army;
        const char* influence;
    };
    // The orange plus marks appear on a win whose bonus has not been taken. A win with the bonus
    // taken and a loss both show plain numbers.
    for (const Case& c : {Case{true, false, "4<color=#FC880C>+1</color>", "2<color=#FC880C>+4</color>",
                               "5<color=#FC880C>+20</color>"},
                          Case{true, true, "4", "2", "5"}, Case{false, false, "4", "2", "5"}}) {
        SCOPED_TRACE(std::to_string(c.win) + std::to_string(c.bonusTaken));
        menu().SetWin(c.win);
        menu().isGetBonus = c.bonusTaken;
        menu().SetStats(3, 2, 5);
        EXPECT_EQ(TextAt("Canvas/ScoreMenu/Stats/Size/Value").text(), c.size) << "the size counts one more";
        EXPECT_EQ(TextAt("Canvas/ScoreMenu/Stats/Army/Value").text(), c.army);
        EXPECT_EQ(TextAt("Canvas/ScoreMenu/Stats/Influence/Value").text(), c.influence);
        // The score uses the size as passed, not the size shown: 3 gives 53, while the displayed 4
        // would give 63.
        EXPECT_EQ(TextAt("Canvas/ScoreMenu/Stats/Score/Value").text(), "53");
    }
}

TEST_F(ScreensTest, AWinAtTheFirstStageFillsTheBarAndLightsItsMarkerAtTheEnd) {
    Open();
    EndStage(true, 1, 0.0);
    auto& progress = *At("Canvas/ScoreMenu/LevelBar/Progress").GetComponent<engine::ui::Slider>();
    EXPECT_FLOAT_EQ(progress.value(), 0.0f);
    for (int k = 0; k < 5; ++k) {
        EXPECT_FALSE(Shown("Canvas/ScoreMenu/LevelBar/Stages/Stage" + std::to_string(k)));
    }
    EXPECT_FALSE(ButtonAt("Canvas/ScoreMenu/Next").IsInteractable()) << "not before the bar has filled";
    EXPECT_FALSE(Shown("Canvas/ScoreMenu/Restart"));
    EXPECT_TRUE(Shown("Canvas/ScoreMenu/Upgrades"));
    Seconds(3.0);
    // One stage of five fills a fifth of the bar.
    EXPECT_FLOAT_EQ(progress.value(), 0.2f);
    EXPECT_TRUE(Shown("Canvas/ScoreMenu/LevelBar/Stages/Stage0"));
    EXPECT_TRUE(Shown("Canvas/ScoreMenu/Shine"));
    EXPECT_TRUE(ButtonAt("Canvas/ScoreMenu/Next").IsInteractable());
    EXPECT_FALSE(menu().Win()) << "cleared as the scenario ends";
    // shownWin still holds the outcome after Win has been cleared, so it is the one to ask once
    // the scenario is over.
    EXPECT_TRUE(menu().shownWin());
}

TEST_F(ScreensTest, ALossMarksTheLostStageDrainsTheBarAndStopsTime) {
    Open();
    struct Case {
        int stage;
        float scale;
    };
    for (const Case& c : {Case{2, 2.0f}, Case{4, 1.0f}}) {
        SCOPED_TRACE(c.stage);
        // The first case leaves the time scale at 0. Setting it back to 1 makes the zero checked
        // below the work of this case.
        engine().time().timeScale = 1.0f;
        EndStage(false, c.stage);
        const std::string marker = "Canvas/ScoreMenu/LevelBar/Stages/Stage" + std::to_string(c.stage);
        for (int k = 0; k < 5; ++k) {
            // A loss marks the stage by its index from 0, so stage 2 marks Stage2. A win passes
            // the number of stages won instead, so winning stage 1 lights Stage0.
            EXPECT_EQ(Shown("Canvas/ScoreMenu/LevelBar/Stages/Stage" + std::to_string(k)), k == c.stage);
        }
        EXPECT_FLOAT_EQ(At(marker).transform().localScale().x, c.scale) << "the fifth stage keeps its look";
        EXPECT_EQ(TextAt("Canvas/ScoreMenu/Title").text(), "DEFEAT");
        EXPECT_TRUE(Shown("Canvas/ScoreMenu/Restart"));
        EXPECT_TRUE(Shown("Canvas/ScoreMenu/Revive"));
        EXPECT_FALSE(Shown("Canvas/ScoreMenu/Upgrades"));
        EXPECT_FLOAT_EQ(engine().time().timeScale, 0.0f);
    }
}

// The rule takes the current time as an argument, so its limits can be tested to the hour without
// an engine clock. A level of 0 is the player's first.
TEST_F(ScreensTest, TheRateUsRule) {
    const engine::DateTime now = *engine::DateTime::Parse("2026-03-10 12:00:00");
    struct Case {
        const char* name;
        int stage, rateUs, level;
        std::optional<std::string> lastOpen;
        bool opens;
    };
    // The three-day limit is inclusive: from 10 March 12:00, a last request on 7 March at 12:00 is
    // exactly three days old and allows another, while 13:00 is an hour short. A date that cannot
    // be parsed counts as never asked.
    const std::vector<Case> cases = {
        {"never asked", 5, 0, 1, std::nullopt, true},
        {"not the last stage", 4, 0, 1, std::nullopt, false},
        {"already rated", 5, 1, 3, std::nullopt, false},
        {"first level", 5, 0, 0, std::nullopt, false},
        {"asked 2 days 23 hours ago", 5, 0, 2, "2026-03-07 13:00:00", false},
        {"asked 3 days ago", 5, 0, 2, "2026-03-07 12:00:00", true},
        {"unreadable date", 5, 0, 2, "07/03/2026 12:00", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShouldOpenRateUs(c.stage, c.rateUs, c.level, c.lastOpen, now), c.opens) << c.name;
    }
}

TEST_F(ScreensTest, TheRateUsPanelOpensAfterTheFifthStageAtMostEveryThreeDays) {
    // Level 0 would keep the panel shut whatever the stage, so the player is put on the second
    // level.
    prefs().SetInt("Level", 1);
    Open();
    EndStage(true, 5);
    ASSERT_TRUE(Shown("Canvas/RateUs"));
    const std::string opened = prefs().GetString("LastOpen", "");
    // The first 14 characters, such as "2026-03-01 10:", cover the date and hour; minutes and
    // seconds may differ, since time passes between the opening and this check. An empty stored
    // value would make substr(14) throw.
    EXPECT_EQ(opened, platform().device().Now().ToString().substr(0, 14) + opened.substr(14)) << opened;
    // Closing without rating leaves RateUs unset, so the panel may return once three days have
    // passed.
    ASSERT_TRUE(Click("Canvas/RateUs/Close"));
    EXPECT_FALSE(Shown("Canvas/RateUs"));

    EndStage(true, 5);
    EXPECT_FALSE(Shown("Canvas/RateUs")) << "asked minutes ago";
    // 3 x 86400 seconds is three full days on the device's clock, added to the little time that
    // has already passed since the first opening.
    platform().device().Advance(3 * 86400.0);
    EndStage(true, 5);
    ASSERT_TRUE(Shown("Canvas/RateUs"));

    ASSERT_TRUE(Click("Canvas/RateUs/Card/Stars/Star4"));
    EXPECT_EQ(Events("rate_us").size(), 2u) << "to the analytics SDK and the engine service";
    EXPECT_TRUE(Shown("Canvas/RateUs/Card/Stars/Star4/Lit"));
    EXPECT_FALSE(Shown("Canvas/RateUs/Card/Stars/Star5/Lit"));
    ASSERT_TRUE(Click("Canvas/RateUs/Rate"));
    EXPECT_EQ(prefs().GetInt("RateUs", 0), 1);
    EXPECT_EQ(platform().device().openedUrlCount(), 1);
    EXPECT_FALSE(Shown("Canvas/RateUs"));
    platform().device().Advance(30 * 86400.0);
    // Thirty days is well past the three-day limit, so the stored rating is what keeps the panel
    // closed here.
    EndStage(true, 5);
    EXPECT_FALSE(Shown("Canvas/RateUs")) << "never again once rated";
}

}  // namespace
}  // namespace Kesto::UI::testing
