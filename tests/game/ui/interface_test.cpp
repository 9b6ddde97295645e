// The game scene's interface on the real template (prefabs/ui/hud): stored settings restored on
// start, the settings panel's pause, the reset confirmation, the terms consent, the back key, the
// level path list and the fit to a phone's safe area.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Device.h"
#include "engine/platform/Platform.h"
#include "engine/platform/StandIns.h"
#include "engine/presentation/Particles.h"
#include "engine/ui/UI.h"
#include "game/Ads/AdvertManager.h"
#include "game/GameDump.h"
#include "game/UI/InGameUI.h"
#include "game/UI/Money.h"
#include "game/UI/Terms.h"
#include "tests/game/core/GameFixture.h"

namespace Kesto::UI::testing {
namespace {

using Strings = std::vector<std::string>;

// Shared ground for the tests below. Each one stores the settings it needs, opens the interface
// and then works on it through object paths under Canvas. The helpers that press something run one
// frame afterwards, so an assertion that follows sees the outcome.
class InterfaceTest : public Kesto::testing::GameFixture {
protected:
    // The listener's volume is static and outlives the engine of a single test. Tests here leave
    // it at 0, so it goes back to full before another test runs.
    ~InterfaceTest() override { engine::AudioListener::SetVolume(1.0f); }

    engine::Prefs& prefs() { return engine.prefs(); }
    // The interface as a scene makes it, with its first frame behind it.
    void Open() {
        // Whatever the interface reads on start has to be stored before this call. It adds to the
        // current scene without emptying it, so a test that opens twice calls ClearForLoad in
        // between.
        Spawn("prefabs/ui/hud", 0, 0);
        Frames(1);
    }
    engine::GameObject& At(const std::string& path) {
        engine::GameObject* object = engine.scene().Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    engine::ui::Toggle& ToggleAt(const std::string& path) {
        return *At(path).GetComponent<engine::ui::Toggle>();
    }
    // A tap on the control at `path`, as the harness's click makes it.
    void Click(const std::string& path) {
        engine::GameObject& object = At(path);
        // A hidden control counts as a failure, so a test has to open the panel first, as a player
        // would. The ASSERT macros leave only this helper: the calling test carries on after a
        // failed tap, and the frame below is skipped.
        ASSERT_TRUE(object.activeInHierarchy()) << path << " is hidden";
        if (auto* button = object.GetComponent<engine::ui::Button>()) {
            ASSERT_TRUE(button->Click()) << path;
        } else {
            ASSERT_TRUE(object.GetComponent<engine::ui::Toggle>()->Click()) << path;
        }
        Frames(1);
    }
    void Escape() {
        engine.input().PressKey("Escape");
        Frames(1);
    }
    static Strings Screens() { return ActiveScreens(); }
};

TEST_F(InterfaceTest, EachToggleShowsItsStoredSettingOnStartAndKeepsIt) {
    struct Case {
        const char* key;
        const char* toggle;
    };
    // Three keys with two stored values each make six fresh starts. The keys are stored inverted:
    // 0 is a toggle that is on, 1 a toggle that is off.
    for (const Case& c : {Case{"Sound", "Canvas/Settings/Sound"}, Case{"Vibro", "Canvas/Settings/Vibro"},
                          Case{"Water", "Canvas/Settings/Water"}}) {
        for (const int stored : {0, 1}) {
            SCOPED_TRACE(std::string(c.key) + " stored " + std::to_string(stored));
            // The interface of the previous round goes before its keys do, and the one key under
            // test is stored before the next interface starts and reads it.
            engine.scene().ClearForLoad();
            prefs().DeleteAll();
            prefs().SetInt(c.key, stored);
            Open();
            EXPECT_EQ(ToggleAt(c.toggle).isOn(), stored == 0) << "1 means off";
            // The default of -1 tells a missing key from a stored 0. A toggle set from code must
            // not act like a tap here, because a tap would flip the key.
            EXPECT_EQ(prefs().GetInt(c.key, -1), stored) << "restoring the toggle leaves the key as stored";
            for (const char* other : {"Sound", "Vibro", "Water"}) {
                if (std::string(other) != c.key) {
                    EXPECT_FALSE(prefs().HasKey(other)) << other << " is not written by starting";
                }
            }
        }
    }
}

TEST_F(InterfaceTest, AStoredMuteHoldsOnePhysicsStepAfterCreation) {
    prefs().SetInt("Sound", 1);
    // Starting from full volume means that the 0 read below can only come from the stored mute.
    // The extra tenth of a second shows that nothing turns the sound back up after the first
    // frame.
    engine::AudioListener::SetVolume(1.0f);
    Open();
    Seconds(0.1);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.0f);
}

TEST_F(InterfaceTest, TogglesFlipTheirKeysAndTheVolumeFollowsTheSoundToggle) {
    // With this key at 1 the terms panel stays closed on start, so the settings are the only panel
    // in play. Many tests below begin the same way.
    prefs().SetInt("TermsServiceShow", 1);
    Open();
    Click("Canvas/HUD/Settings");
    Click("Canvas/Settings/Sound");
    Click("Canvas/Settings/Vibro");
    Click("Canvas/Settings/Water");
    // A missing key would read as 0 here, so a 1 proves that the tap wrote it. After the second
    // tap the default becomes -1 for the same reason: the 0 must really be stored.
    EXPECT_EQ(prefs().GetInt("Sound", 0), 1);
    EXPECT_EQ(prefs().GetInt("Vibro", 0), 1);
    EXPECT_EQ(prefs().GetInt("Water", 0), 1);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.0f);
    Click("Canvas/Settings/Sound");
    EXPECT_EQ(prefs().GetInt("Sound", -1), 0);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.0f);

    // Every tap ticks, except while the stored "Vibro" switches haptics off.
    auto& haptics = engine.platform().standIn()->haptics();
    // Drops the ticks of the taps made while vibration was still on, leaving only those that
    // follow.
    haptics.ClearPlayed();
    Click("Canvas/Settings/Water");
    EXPECT_TRUE(haptics.played().empty()) << "vibration is off";
    Click("Canvas/Settings/Vibro");  // its tick comes before the switch, still unfelt
    Click("Canvas/Settings/Close");
    // Of the three taps, Water and Vibro come while the stored key is still 1 and leave no record.
    // Only Close comes after the switch, hence exactly one entry.
    EXPECT_EQ(haptics.played(), Strings{"Selection"});
}

// Reduce motion reaches the camera shake and the particle bursts the moment it is switched, not
// only when the next scene's camera reads the stored key.
TEST_F(InterfaceTest, ReduceMotionTakesEffectAtOnce) {
    prefs().SetInt("TermsServiceShow", 1);
    Open();
    Click("Canvas/HUD/Settings");
    Click("Canvas/Settings/ReduceMotion");
    EXPECT_EQ(prefs().GetInt("ReduceMotion", 0), 1);
    EXPECT_TRUE(engine::MotionSettings::reduceMotion);
    // The second tap checks the way back, and it also leaves the static flag false for the tests
    // that run later in the same process.
    Click("Canvas/Settings/ReduceMotion");
    EXPECT_EQ(prefs().GetInt("ReduceMotion", -1), 0);
    EXPECT_FALSE(engine::MotionSettings::reduceMotion);
}

TEST_F(InterfaceTest, TheSettingsPanelPausesTheGameAndClosingResumesAtTheFormerScale) {
    prefs().SetInt("TermsServiceShow", 1);
    Open();
    // A scale other than 1 tells resuming at the remembered value from simply resetting to normal
    // speed.
    engine.time().timeScale = 0.5f;
    Click("Canvas/HUD/Settings");
    EXPECT_EQ(Screens(), Strings{"settings"});
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    Click("Canvas/Settings/Close");
    EXPECT_TRUE(Screens().empty());
    EXPECT_EQ(engine.time().timeScale, 0.5f);
}

TEST_F(InterfaceTest, ResetAsksFirstAndOnlyYesDeletesEveryKey) {
    prefs().SetInt("TermsServiceShow", 1);
    prefs().SetInt("Money", 250);
    prefs().SetInt("Level", 4);
    prefs().SetString("Name", "Nova");
    Open();
    Click("Canvas/HUD/Settings");
    Click("Canvas/Settings/Reset");
    // The list runs from the lowest panel to the topmost, so the confirmation comes after the
    // settings it was opened from.
    EXPECT_EQ(Screens(), (Strings{"settings", "resetConfirm"}));
    EXPECT_EQ(prefs().GetInt("Money", 0), 250) << "one tap on reset wipes nothing";
    Click("Canvas/ResetConfirm/No");
    EXPECT_EQ(Screens(), Strings{"settings"});
    EXPECT_EQ(prefs().GetInt("Level", 0), 4);
    // No only closes the confirmation: the keys stay and no scene load is requested.
    EXPECT_FALSE(engine.sceneLoadPending());

    Click("Canvas/Settings/Reset");
    // Pressed directly, not through Click, because Click would run a frame. The emptied store and
    // the pending load are to be seen as the press leaves them.
    engine::ui::Button& yes = *At("Canvas/ResetConfirm/Yes").GetComponent<engine::ui::Button>();
    ASSERT_TRUE(yes.Click());
    EXPECT_TRUE(prefs().All().empty()) << "progress, money, name and the terms answer are gone";
    EXPECT_TRUE(engine.sceneLoadPending()) << "the game scene loads afresh";
    // The open settings panel had set the scale to 0. Without this reset the new scene would begin
    // frozen.
    EXPECT_EQ(engine.time().timeScale, 1.0f) << "and not paused";
}

TEST_F(InterfaceTest, TheTermsPanelShowsUntilAnsweredAndTheAnswerReachesTheAdvertsAtEveryLaunch) {
    // The adverts belong to the platform and not to the scene, so their consent flag survives
    // ClearForLoad. That is why it is set by hand further down.
    engine::AdMediation& ads = engine.platform().ads();
    Open();
    EXPECT_EQ(Screens(), Strings{"terms"}) << "first launch";

    Click("Canvas/Terms/Deny");
    EXPECT_EQ(Screens(), Strings{"terms"}) << "a denial leaves the panel open";
    EXPECT_FALSE(ads.userConsent());
    // A denial is stored as an answer: 0 for accepted and 1 for shown. The second key is what
    // keeps the panel closed at the next launch, even though this launch leaves it open.
    EXPECT_EQ(prefs().GetInt("TermsServiceAccept", -1), 0);
    EXPECT_EQ(prefs().GetInt("TermsServiceShow", -1), 1);

    // The next launch: no panel, no consent.
    engine.scene().ClearForLoad();
    Open();
    EXPECT_TRUE(Screens().empty());
    EXPECT_FALSE(ads.userConsent());

    // Accepting (a fresh install) closes the panel, and every later launch reports consent.
    engine.scene().ClearForLoad();
    // With the keys gone the shown mark is gone too, so the panel returns as on a first launch and
    // Accept can be tapped.
    prefs().DeleteAll();
    Open();
    Click("Canvas/Terms/Accept");
    EXPECT_TRUE(Screens().empty());
    EXPECT_TRUE(ads.userConsent());
    // Consent is withdrawn in the adverts only, while the stored answer stays. If it is true again
    // after the next start, that start must have read the answer and passed it on.
    ads.SetUserConsent(false);
    engine.scene().ClearForLoad();
    Open();
    EXPECT_TRUE(Screens().empty());
    EXPECT_TRUE(ads.userConsent());
}

TEST_F(InterfaceTest, TheBackKeyClosesTheTopmostPanelThenAsksBeforeQuitting) {
    prefs().SetInt("TermsServiceShow", 1);
    Open();
    Click("Canvas/HUD/Settings");
    Click("Canvas/Settings/Reset");
    Escape();
    EXPECT_EQ(Screens(), Strings{"settings"}) << "the confirmation, on top, goes first";
    Escape();
    EXPECT_TRUE(Screens().empty());
    // Closing by key has to end the pause just as the Close button does.
    EXPECT_EQ(engine.time().timeScale, 1.0f);

    Escape();
    EXPECT_TRUE(At("Canvas/QuitNotice").activeSelf()) << "no panel open: the notice, not a quit";
    EXPECT_FALSE(engine.platform().device().quitRequested());
    // A little over the notice's two seconds, so it has certainly gone. The next press therefore
    // counts as a first one and shows the notice again. The one after it comes a second later,
    // within the limit, and quits.
    Seconds(2.2);
    EXPECT_FALSE(At("Canvas/QuitNotice").activeSelf()) << "the notice goes after two seconds";
    Escape();
    EXPECT_FALSE(engine.platform().device().quitRequested()) << "a press after the notice went asks again";
    Seconds(1.0);
    Escape();
    EXPECT_TRUE(engine.platform().device().quitRequested()) << "the second press within two seconds quits";
}

TEST_F(InterfaceTest, TheBackKeySkipsAReceiverThatCannotAct) {
    prefs().SetInt("TermsServiceShow", 1);
    Open();
    Click("Canvas/HUD/Settings");
    Click("Canvas/Settings/Reset");
    // The back key normally answers the confirmation with No. Once that button is locked, the key
    // must go on to the next panel down and not be lost. The empty list afterwards shows that
    // closing the settings takes the confirmation with it.
    At("Canvas/ResetConfirm/No").GetComponent<engine::ui::Button>()->SetInteractable(false);
    Escape();
    EXPECT_TRUE(Screens().empty()) << "the locked No is passed over: the settings' Close takes the key";
}

TEST_F(InterfaceTest, TheLevelLabelShowsTheLevelBeingPlayed) {
    // The stored level counts from 0 and the label from 1, so a stored 2 reads as level 3.
    prefs().SetInt("Level", 2);
    Open();
    EXPECT_EQ(At("Canvas/HUD/Level/Text").GetComponent<engine::ui::Text>()->text(), "LEVEL 3");
    EXPECT_EQ(LevelDisplayer::Format("NIVEAU", 0), "NIVEAU 1");
}

TEST_F(InterfaceTest, TheLevelPathListShowsTheEntryItsPositionRuleNames) {
    // The offset is the height times (11 - entry) / 11. With a height of 1100 each entry is worth
    // 100, so entry 5 gives 600, entry 0 the full height and entry 11 nothing.
    EXPECT_FLOAT_EQ(ShopScreenDelta::Offset(1100, 11), 0.0f);
    EXPECT_FLOAT_EQ(ShopScreenDelta::Offset(1100, 0), 1100.0f);
    EXPECT_FLOAT_EQ(ShopScreenDelta::Offset(1100, 5), 600.0f);
    EXPECT_FLOAT_EQ(ShopScreenDelta::Offset(1100, -3), 1100.0f) << "clamped to entry 0";
    EXPECT_FLOAT_EQ(ShopScreenDelta::Offset(1100, 40), 0.0f) << "clamped to entry 11";

    prefs().SetInt("TermsServiceShow", 1);
    Open();
    engine::GameObject& list = Spawn("prefabs/ui/level_path", 0, 0);
    // The list is its own template and has to hang under the HUD before the path below can find
    // its content. The frame that follows lets the layout size it.
    list.transform().SetParent(&At("Canvas/HUD").transform(), false);
    Frames(1);
    auto& content = *At("Canvas/HUD/LevelPath/Content").GetComponent<engine::ui::RectTransform>();
    auto& delta = *list.GetComponent<ShopScreenDelta>();
    struct Case {
        int level;
        int entry;
    };
    // Levels below 5 show entry 5, levels from 5 to 11 their own entry, and higher ones entry 11.
    // Level 9, for example, puts the content at 1350 * 2 / 11, about 245.5, and level 20 puts it
    // at 0.
    for (const Case c : {Case{0, 5}, Case{3, 5}, Case{5, 5}, Case{6, 6}, Case{9, 9}, Case{20, 11}}) {
        prefs().SetInt("Level", c.level);
        // The level is read at this call, so the key has to be stored first. One list can then
        // serve all the cases.
        delta.StandartView();
        EXPECT_NEAR(content.rect().height(), 1350.0f, 0.01f) << "twelve entries, spacing and padding";
        EXPECT_NEAR(content.localPosition().y, 1350.0f * (11 - c.entry) / 11.0f, 0.01f)
            << "level " << c.level;
    }
    // The player drags the list: the content follows the finger, and stops where the view's centre
    // would leave it.
    prefs().SetInt("Level", 0);
    delta.StandartView();
    auto& scroll = *list.GetComponent<engine::ui::ScrollRect>();
    const float start = scroll.scrollOffset();
    EXPECT_NEAR(start, 1350.0f * 6 / 11.0f, 0.01f);
    const engine::Vector2 centre{540, 960};  // the reference screen: canvas units are pixels
    // The pointer is placed before it goes down, so the drag starts at the centre. Each later move
    // gets a frame of its own, in which the list follows it.
    engine.input().SetPointerPosition(centre);
    engine.input().SetPointerDown(true);
    Frames(1);
    engine.input().SetPointerPosition(centre + engine::Vector2(0, 120));
    Frames(1);
    // The start is about 736.4, so a finger 120 higher gives about 856.4. At 900 above the centre
    // the sum would be about 1636.4, which is held at 1350. At 900 below, it would be negative and
    // is held at 0.
    EXPECT_NEAR(scroll.scrollOffset(), start + 120.0f, 0.01f);
    engine.input().SetPointerPosition(centre + engine::Vector2(0, 900));
    Frames(1);
    EXPECT_NEAR(scroll.scrollOffset(), 1350.0f, 0.01f) << "the content's bottom reached the centre";
    engine.input().SetPointerPosition(centre - engine::Vector2(0, 900));
    Frames(1);
    EXPECT_NEAR(scroll.scrollOffset(), 0.0f, 0.01f) << "its top reached the centre";
    engine.input().SetPointerDown(false);
    Frames(1);
}

TEST_F(InterfaceTest, TheAdvertLoadingOverlayFollowsTheWaitingScreenAndItsCloseGivesUp) {
    prefs().SetInt("TermsServiceShow", 1);
    Open();
    // Raising the event by hand plays the part of an advert that is being waited for, so no advert
    // is needed.
    Ads::AdvertManager::OnLoadScreenStateChange.Raise(true);
    EXPECT_EQ(Screens(), Strings{"adLoading"});
    int closed = 0;
    // The event is static while the handler refers to a local count, so the handler must not be
    // called once this test has ended.
    Ads::AdvertManager::OnClose.Add([&] { ++closed; });
    Click("Canvas/AdLoading/Close");
    EXPECT_TRUE(Screens().empty());
    EXPECT_EQ(closed, 1) << "the waiting offer hears that the player gave up";

    // A reloaded scene keeps one listener: the overlay of the scene before is not switched.
    engine.scene().ClearForLoad();
    Open();
    Ads::AdvertManager::OnLoadScreenStateChange.Raise(true);
    EXPECT_EQ(Screens(), Strings{"adLoading"});
    Ads::AdvertManager::OnLoadScreenStateChange.Raise(false);
    EXPECT_TRUE(Screens().empty());
    Ads::AdvertManager::ResetState();
}

TEST_F(InterfaceTest, TheMoneyDisplayFollowsTheWallet) {
    prefs().SetInt("Money", 40);
    Open();
    // Looks the label up anew on each call. No frame runs between the changes and the readings
    // below, so the display has to be refreshed during the change itself.
    const auto shown = [&] { return At("Canvas/HUD/Money/Text").GetComponent<engine::ui::Text>()->text(); };
    EXPECT_EQ(shown(), "40");
    InGameUI::Instance()->TakeChest(25);
    EXPECT_EQ(shown(), "65");
    // The price is exactly what the wallet holds, 40 + 25 = 65. The purchase is allowed and leaves
    // 0.
    EXPECT_TRUE(Money::TryBuyForMoney(65));
    EXPECT_EQ(shown(), "0");
}

TEST_F(InterfaceTest, HintsGoAwayAsTheirRulesSay) {
    // The upgrade hint shows only during the first level.
    for (const int level : {0, 1, 7}) {
        // Each level gets an empty scene and its key before the component exists, because the hint
        // decides when it starts.
        engine.scene().ClearForLoad();
        prefs().SetInt("Level", level);
        engine::GameObject& hint = engine.scene().CreateGameObject("UpgradeTutorial");
        hint.AddComponent<UpgradeTutorial>();
        Frames(1);
        EXPECT_EQ(hint.activeSelf(), level == 0) << "level " << level;
    }
    // The tap-to-play hint goes at the first press.
    engine::GameObject& tap = engine.scene().CreateGameObject("TapToPlay");
    tap.AddComponent<LoopObj>();
    // Two frames without a press show that the hint does not go away by itself.
    Frames(2);
    EXPECT_TRUE(tap.activeSelf());
    engine.input().SetPointerDown(true);
    Frames(1);
    EXPECT_FALSE(tap.activeSelf());
}

// Builds its own engine without the fixture, because the address comes from the content's
// config.json and that has to be in the configuration before the engine is made from it.
TEST(TermsPolicyTest, ThePolicyLinkOpensTheAddressOfTheConfiguration) {
    engine::EngineConfig config = support::ContentConfig();
    config.platform.config = engine::Config::Load(config.contentDir / "config.json");
    engine::Engine game(std::move(config));
    // The template contains the game's own components, so these are registered before it is
    // instantiated.
    RegisterGame(game.content());
    game.content().Instantiate(game.content().GetPrefab("prefabs/ui/hud"), {}, engine::math::Identity);
    support::Frames(game, 1);
    ASSERT_TRUE(game.scene().Find("Canvas/Terms/Policy")->GetComponent<engine::ui::Button>()->Click());
    EXPECT_EQ(game.platform().standIn()->device().lastOpenedUrl(),
              "https://www.example.com/driftholm/privacy-policy");
    EXPECT_EQ(ActiveScreens(), Strings{"terms"}) << "reading the policy answers nothing";
}

TEST_F(InterfaceTest, TheDayCountLogsWholeDaysSinceTheLastRatePromptOnlyWhenItReads) {
    engine::GameObject& object = engine.scene().CreateGameObject("Days");
    NewTerms& days = object.AddComponent<NewTerms>();
    const engine::DateTime now = engine.platform().device().Now();
    struct Case {
        const char* stored;  // null: no key
        const char* logged;  // null: nothing logged
    };
    // Three days and ten minutes back. The surplus keeps the count at three whole days even if the
    // clock moves a little during the test. The string is a named variable because the case below
    // only points into it.
    const std::string threeDaysAgo = now.AddSeconds(-3 * 86400 - 600).ToString();
    for (const Case c :
         {Case{nullptr, nullptr}, Case{"yesterday", nullptr}, Case{threeDaysAgo.c_str(), "days1 3"}}) {
        prefs().DeleteAll();
        if (c.stored != nullptr) {
            prefs().SetString("LastOpen", c.stored);
        }
        // Capturing starts after the key is stored, so the entries are those of the call alone. A
        // missing key and an unreadable date must both leave it empty.
        engine::LogCapture log;
        days.Time();
        if (c.logged == nullptr) {
            EXPECT_TRUE(log.entries().empty()) << (c.stored ? c.stored : "no key");
        } else {
            // A readable date gives two entries: the count first, then the same prefix with
            // nothing after it.
            ASSERT_EQ(log.entries().size(), 2u);
            EXPECT_EQ(log.entries()[0].message, c.logged);
            EXPECT_EQ(log.entries()[1].message, "days1 ");
        }
    }
}

TEST_F(InterfaceTest, ThePlainBackKeyHandlingQuitsAtOnceAndLogsTheOtherKeys) {
    // This component stands alone, without the interface, so no panel or notice comes between the
    // key and the quit.
    engine.scene().CreateGameObject("Buttons").AddComponent<PhoneRealButtonsObserver>();
    engine::LogCapture log;
    engine.input().PressKey("Tab");
    Frames(1);
    engine.input().PressKey("Return");
    Frames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "TAB button pressed."));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Return button pressed."));
    EXPECT_FALSE(engine.platform().device().quitRequested());
    Escape();
    EXPECT_TRUE(engine.platform().device().quitRequested()) << "one press is enough here";
}

// The dump's interfaceFaults, which the screenshot gallery checks: a control pushed into the notch
// and a text too long for its box are named, a hidden one and a backdrop that dims the notch are not;
// so are two controls laid over each other, and a panel is judged once it has arrived.
TEST_F(InterfaceTest, TheDumpNamesTextsThatOverflowAndGraphicsOutsideTheSafeArea) {
    // Size and safe area are set before the interface opens. The area ends at 2268 of 2400, which
    // leaves 132 pixels for the notch, and it begins 102 above the bottom edge.
    engine.input().SetScreenSize({1080, 2400});
    engine.input().SetSafeArea({{0, 102}, {1080, 2268}});
    Open();
    At("Canvas/Settings").SetActive(true);
    Frames(60);
    // Makes a new dump at each call, so every check reads the faults as they stand after the
    // latest change and frame.
    const auto faults = [&] {
        nlohmann::ordered_json dump;
        Kesto::DumpInterfaceFaults(engine, dump);
        return dump["interfaceFaults"];
    };
    EXPECT_EQ(faults()["textOverflow"], nlohmann::ordered_json::array());
    EXPECT_EQ(faults()["outsideSafeArea"], nlohmann::ordered_json::array())
        << "the backdrop covers the notch";

    auto& money = *At("Canvas/HUD/Money").GetComponent<engine::ui::RectTransform>();
    // The money display sits near the top, so a shift of 200 upwards carries it past the safe
    // area.
    money.SetAnchoredPosition(money.anchoredPosition() + engine::Vector2(0, 200));
    auto& label = *At("Canvas/Settings/Reset/Label").GetComponent<engine::ui::Text>();
    // A label may shrink its font to fit its box. Raising the minimum to the present size rules
    // that out, so the long text has to overflow.
    label.SetMinFontSize(label.fontSize());
    label.SetText("Reset every bit of progress, the money, the skins and the settings, at once");
    Frames(1);
    const auto outside = faults()["outsideSafeArea"];
    // Searched for, not compared as a whole list, because other graphics may be named alongside
    // the one that was moved.
    EXPECT_NE(std::find(outside.begin(), outside.end(), "Canvas/HUD/Money"), outside.end()) << outside.dump();
    EXPECT_EQ(faults()["textOverflow"], nlohmann::ordered_json::array({"Canvas/Settings/Reset/Label"}));

    // Export laid over Import: the two are named together.
    EXPECT_EQ(faults()["overlapping"], nlohmann::ordered_json::array());
    auto& exportButton = *At("Canvas/Settings/Export").GetComponent<engine::ui::RectTransform>();
    const engine::Vector2 exportAt = exportButton.anchoredPosition();
    // The small offset makes the buttons overlap without coinciding. The pair is expected once,
    // not a second time in reverse order.
    exportButton.SetAnchoredPosition(
        At("Canvas/Settings/Import").GetComponent<engine::ui::RectTransform>()->anchoredPosition() +
        engine::Vector2(40, 20));
    Frames(1);
    EXPECT_EQ(faults()["overlapping"],
              nlohmann::ordered_json::array({"Canvas/Settings/Export | Canvas/Settings/Import"}));
    // Back in its place, so that the overlap plays no part in the remaining checks.
    exportButton.SetAnchoredPosition(exportAt);

    // A panel on its way in is judged once it has arrived.
    auto& close = *At("Canvas/Settings/Close").GetComponent<engine::ui::RectTransform>();
    close.SetAnchoredPosition(close.anchoredPosition() + engine::Vector2(0, 2000));
    // Switching the panel off and on starts its entrance again. One frame later it is still
    // arriving, and the misplaced Close must go unnamed until the 60 frames below have passed.
    At("Canvas/Settings").SetActive(false);
    At("Canvas/Settings").SetActive(true);
    Frames(1);
    const auto arriving = faults()["outsideSafeArea"];
    EXPECT_EQ(std::find(arriving.begin(), arriving.end(), "Canvas/Settings/Close"), arriving.end())
        << arriving.dump();
    Frames(60);
    const auto arrived = faults()["outsideSafeArea"];
    EXPECT_NE(std::find(arrived.begin(), arrived.end(), "Canvas/Settings/Close"), arrived.end())
        << arrived.dump();

    // The misplaced objects stay where they are. The HUD turns fully transparent and the settings
    // are switched off, which takes the money display, the long label and Close out of view. Both
    // lists must then be empty.
    At("Canvas/HUD").AddComponent<engine::ui::CanvasGroup>().SetAlpha(0.0f);
    At("Canvas/Settings").SetActive(false);
    Frames(1);
    EXPECT_EQ(faults()["outsideSafeArea"], nlohmann::ordered_json::array()) << "nothing of it is drawn";
    EXPECT_EQ(faults()["textOverflow"], nlohmann::ordered_json::array());
}

// Every control of every panel lies inside the safe area, at the reference phone, a tall phone with
// a notch and rounded corners, and a tablet.
TEST_F(InterfaceTest, EveryControlLiesInsideTheSafeAreaOnEachScreenShape) {
    struct Shape {
        engine::Vector2 screen;
        engine::ScreenRect area;
    };
    // Each shape pairs a screen with its safe area, given as lower left and upper right corners.
    // The last one is inset on all four sides, 40 pixels left and right and 60 above and below, so
    // every edge gets tested.
    const Shape shapes[] = {
        {{1080, 1920}, {{0, 0}, {1080, 1920}}},
        {{1080, 2400}, {{0, 102}, {1080, 2268}}},  // 132 px notch on top, 102 px gesture bar below
        {{1536, 2048}, {{0, 0}, {1536, 2048}}},
        {{1536, 2048}, {{40, 60}, {1496, 1988}}},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::to_string(static_cast<int>(shape.screen.x)) + "x" +
                     std::to_string(static_cast<int>(shape.screen.y)));
        engine.scene().ClearForLoad();
        engine.input().SetScreenSize(shape.screen);
        engine.input().SetSafeArea(shape.area);
        Open();
        // The panels are switched on together, which normal play would not do, to measure them in
        // one pass. The score menu is listed along with its offers because a child is active in
        // the hierarchy only if its parents are.
        for (const char* panel : {"Settings", "ResetConfirm", "Terms", "AdLoading", "QuitNotice", "ScoreMenu",
                                  "ScoreMenu/RewardMoney", "ScoreMenu/Revive", "ScoreMenu/Restart", "RateUs",
                                  "Shop", "TowerOffer"}) {
            At(std::string("Canvas/") + panel).SetActive(true);
        }
        Frames(60);  // a second: the panels' entrances, which move them a little, have ended
        // Counted so that the loop cannot pass by finding too little: a panel that failed to open
        // would lower the sum, which is 48 on every shape.
        int controls = 0;
        for (auto* selectable : At("Canvas").GetComponentsInChildren<engine::ui::Selectable>(false)) {
            const engine::ui::Rect r = selectable->GetComponent<engine::ui::RectTransform>()->screenRect();
            ++controls;
            const std::string where = engine::ui::ScenePath(selectable->gameObject());
            // Half a pixel of tolerance on each side allows for rounding in the layout and
            // scaling.
            EXPECT_GE(r.min.x, shape.area.min.x - 0.5f) << where;
            EXPECT_GE(r.min.y, shape.area.min.y - 0.5f) << where;
            EXPECT_LE(r.max.x, shape.area.max.x + 0.5f) << where;
            EXPECT_LE(r.max.y, shape.area.max.y + 0.5f) << where;
        }
        // Sixteen of the interface (the settings' text size, reduce motion, export and import among them);
        // the start screen's start, name, reinforcement and eight skins; the score menu's four buttons and
        // three offers; the rate-us panel's five stars and two buttons; the three progress bars (not
        // pressable, but laid out all the same); the HUD's shop button, the shop's Close and the building
        // offer's two.
        EXPECT_EQ(controls, 16 + 11 + 7 + 7 + 3 + 2 + 2) << "the controls the harness reaches";
    }
}

}  // namespace
}  // namespace Kesto::UI::testing
