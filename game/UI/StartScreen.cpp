/*
 * Runs the panel shown before a level and hands over to the in-game interface when the first stage
 * starts. Awake wires the name field and skin buttons, OnEnable refills the panel from the stored
 * preferences whenever it is shown, and Start subscribes to the level flow's stage start. A skin
 * press goes through ChangeSkin to ApplySkin, at once for an unlocked skin or from the advert's
 * reward for a locked one. The preferences carry the name, the active skin and the unlocks between
 * runs. Below the screen come two small helper behaviours and the registration that lets content
 * refer to these components and actions by name.
 */
#include "game/UI/StartScreen.h"

#include <algorithm>
#include <cctype>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/persistence/Prefs.h"
#include "engine/ui/UI.h"
#include "game/Ads/AdvertManager.h"
#include "game/Analytics/AnalyticsEvents.h"
#include "game/Balance/Generator.h"
#include "game/Core/Ship.h"
#include "game/Skins/SkinSystem.h"
#include "game/UI/InGameUI.h"
#include "game/UI/ScoreMenu.h"
#include "game/UI/UpgradeEndStage.h"
#include "game/Utility/ShipDisplayer.h"

namespace Kesto::UI {

namespace {

engine::Prefs& Store() {
    return engine::Engine::Current().prefs();
}

// An empty text counts as blank too, because all_of is true for an empty range. The parameter is
// an unsigned char because isspace is undefined for negative values, which the bytes of a UTF-8
// name could otherwise give.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

void Skin::Fields(engine::Fields<Skin>& f) {
    f.Field("Selekted", &Skin::Selekted);
    f.Field("Locked", &Skin::Locked);
    f.Field("Button", &Skin::Button);
}

std::string StartScreen::UnlockedKey(int skin) {
    return UnlockedSkinKey + std::to_string(skin);
}

// A key that was never written reads as 0, so a skin is locked until something stores 1. Skin 0
// gets no special case here: SkinActivation stores its 1.
bool StartScreen::IsUnlocked(int skin) {
    return Store().GetInt(UnlockedKey(skin), 0) == 1;
}

std::string StartScreen::RandomName() {
    // Its own generator, seeded from the run: a name is a look, and drawing it from the shared
    // source would change where the first stage's islands sail on a fresh install.
    engine::Engine& engine = engine::Engine::Current();
    // The same run seed gives the same name, since nothing else feeds this generator.
    engine::Random random(engine.config().seed * 0x2545F4914F6CDD1Dull + 7u);
    std::string name = DefaultName;
    for (int i = 0; i < 4; ++i) {
        name += static_cast<char>('0' + random.Range(0, 9));
    }
    return name;
}

// A text with any visible character is returned untouched, spaces around it included: " Bob "
// stays " Bob ", while "   " becomes "Player".
std::string StartScreen::AcceptedName(const std::string& typed) {
    return Blank(typed) ? std::string(DefaultName) : typed;
}

// The strings are the names content uses and need not match the member: "scoreMenu" fills
// _scoreMenu. Changing a string breaks content that still uses the old one.
void StartScreen::Fields(engine::Fields<StartScreen>& f) {
    f.Field("Skins", &StartScreen::Skins);
    f.Field("PurchaseSound", &StartScreen::PurchaseSound);
    f.Field("Progress", &StartScreen::Progress);
    f.Field("stage", &StartScreen::stage);
    f.Field("Clevel", &StartScreen::Clevel);
    f.Field("Nlevel", &StartScreen::Nlevel);
    f.Field("Name", &StartScreen::Name);
    f.Field("Displayer", &StartScreen::Displayer);
    f.Field("scoreMenu", &StartScreen::_scoreMenu);
    f.Field("Stages", &StartScreen::Stages);
    f.Field("Joystick", &StartScreen::Joystick);
    f.Field("Loop", &StartScreen::Loop);
    f.Field("OnlyInGameUI", &StartScreen::OnlyInGameUI);
    f.Field("BossText", &StartScreen::BossText);
    f.Field("Player", &StartScreen::Player);
    f.Field("Reinforcement", &StartScreen::Reinforcement);
}

void StartScreen::Awake() {
    // The score menu is a screen beside this one; a scene that does not name it gets the one it
    // holds.
    if (!_scoreMenu) {
        _scoreMenu = gameObject().scene().FindObjectOfType<ScoreMenu>(true);
    }
    if (Name) {
        Name->onEndEdit.Add([this](const std::string& text) { NameEdit(text); });
    }
    for (std::size_t i = 0; i < Skins.size(); ++i) {
        if (Skins[i].Button) {
            // The index is captured by value, so every button keeps its own number after the loop
            // has ended.
            Skins[i].Button->onClick.Add([this, i] { ChangeSkin(static_cast<int>(i)); });
        }
    }
}

// Looks the ship up by tag when content named none and keeps the result. It can return null, in
// which case the next call searches again, so callers check the pointer.
Core::Ship* StartScreen::player() {
    if (!Player) {
        if (engine::GameObject* object = gameObject().scene().FindWithTag("Player")) {
            Player = object->GetComponent<Core::Ship>();
        }
    }
    return Player.get();
}

// Finds the player's label in two steps: first under the ship itself, then among the scene's
// labels for the one whose ship() is the player's. The second step is needed once the label has
// left its island. The result is kept; null means that no label was found yet, and a later call
// tries again.
Utility::ShipDisplayer* StartScreen::displayer() {
    if (!Displayer) {
        Core::Ship* ship = player();
        // The label starts under its island and moves to the labels' canvas when the ship starts.
        if (ship != nullptr) {
            Displayer = ship->GetComponentInChildren<Utility::ShipDisplayer>(true);
        }
    }
    if (!Displayer) {
        Core::Ship* ship = player();
        for (Utility::ShipDisplayer* label :
             gameObject().scene().FindObjectsOfType<Utility::ShipDisplayer>(true)) {
            if (ship != nullptr && label->ship() == ship) {
                Displayer = label;
                break;
            }
        }
    }
    return Displayer.get();
}

void StartScreen::ShowName(const std::string& name) {
    if (Utility::ShipDisplayer* label = displayer()) {
        label->SetName(name);
    }
}

void StartScreen::Start() {
    Store().SetInt(ExtraMoneyKey, 0);
    InGameUI::RefreshMoney();
    audio = GetComponent<engine::AudioSource>();
    // The island's label is made when its ship starts, after this screen first showed: it takes
    // the name now.
    ShowName(Name ? Name->text() : Store().GetString(NameKey, DefaultName));
    // However the level starts (the start control, the reinforcement advert's reward), its first
    // stage switches to the in-game interface.
    if (Balance::LevelManager* flow = Balance::LevelManager::Instance()) {
        // The handler holds a Ref and not a bare pointer, so it can tell when the screen is gone.
        // The activeSelf test limits it to the first stage: StartGame switches this object off,
        // and later stage starts then do nothing until the screen is shown again.
        _stageStartToken = flow->OnStageStart.Add([self = engine::Ref<StartScreen>(this)] {
            if (StartScreen* screen = self.get(); screen != nullptr && screen->gameObject().activeSelf()) {
                screen->StartGame();
            }
        });
    }
}

void StartScreen::OnDestroy() {
    // The level flow may already be gone when the scene is torn down, and then there is nothing to
    // unsubscribe from.
    if (Balance::LevelManager* flow = Balance::LevelManager::Instance()) {
        flow->OnStageStart.Remove(_stageStartToken);
    }
}

void StartScreen::OnEnable() {
    engine::Prefs& prefs = Store();
    // 1.
    if (Name && Blank(Name->text())) {
        // Set without notifying, so that filling the field does not count as an edit by the
        // player.
        Name->SetTextWithoutNotify(DefaultName);
    }
    // 2.
    SkinActivation();
    // 3.
    if (OnlyInGameUI) {
        OnlyInGameUI->SetActive(false);
    }
    // 4.
    StartScr();
    // 5.
    // The stored level counts from 0; the bar shows the player's numbers, as the HUD's "LEVEL 1"
    // does: the level being played, then the next one.
    const int level = prefs.GetInt("Level", 0);
    if (Clevel) {
        // A stored level of 4 shows as 5 here and 6 in the next label. Widening before the
        // addition keeps the largest int from overflowing.
        Clevel->SetText(std::to_string(static_cast<long long>(level) + 1));
    }
    if (Nlevel) {
        Nlevel->SetText(std::to_string(static_cast<long long>(level) + 2));
    }
    // 6.
    if (!prefs.HasKey(NameKey)) {
        // Written before the name is read back below, so a fresh install shows its random name and
        // not the plain default.
        prefs.SetString(NameKey, RandomName());
    }
    // 7.
    const std::string stored = prefs.GetString(NameKey, DefaultName);
    if (Name) {
        Name->SetTextWithoutNotify(stored);
    }
    ShowName(Name ? Name->text() : stored);
    // Sets the buttons' pressable state now instead of leaving it as it was until the next frame.
    Update();
}

void StartScreen::Update() {
    // A locked skin and the reinforcement are adverts: without a network they cannot be pressed.
    const bool online = Ads::AdvertManager::isConnect();
    for (std::size_t i = 0; i < Skins.size(); ++i) {
        if (engine::ui::Button* button = Skins[i].Button.get()) {
            // The lock object's active flag stands for the unlock here, so SkinActivation has to
            // set the locks before this is read. A skin without a lock object counts as locked: it
            // can be pressed only while online.
            button->SetInteractable(online || (Skins[i].Locked && !Skins[i].Locked->activeSelf()));
        }
    }
    if (Reinforcement) {
        Reinforcement->SetInteractable(online);
    }
}

void StartScreen::SkinActivation() {
    engine::Prefs& prefs = Store();
    // Has to come before the locks are set below, or skin 0 would show as locked on a fresh
    // install.
    prefs.SetInt(UnlockedKey(0), 1);
    for (const Skin& skin : Skins) {
        if (skin.Selekted) {
            skin.Selekted->SetActive(false);
        }
    }
    const int active = prefs.GetInt(ActiveSkinKey, 0);
    // The stored index may not fit the skins this scene lists. With an index outside the list no
    // frame is lit, as all of them were cleared above.
    if (active >= 0 && active < static_cast<int>(Skins.size()) &&
        Skins[static_cast<std::size_t>(active)].Selekted) {
        Skins[static_cast<std::size_t>(active)].Selekted->SetActive(true);
    }
    for (std::size_t i = 0; i < Skins.size(); ++i) {
        if (Skins[i].Locked) {
            Skins[i].Locked->SetActive(!IsUnlocked(static_cast<int>(i)));
        }
    }
}

// Takes the number of passed stages from the score menu, or keeps its own value when there is
// none, and shows it on the bar and the markers.
void StartScreen::StartScr() {
    if (ScoreMenu* menu = _scoreMenu.get()) {
        stage = menu->stage;
    }
    if (Progress) {
        // One fifth of the bar per stage: 3 passed stages give 0.6 and 5 give 1.
        Progress->SetValue(static_cast<float>(stage) * 0.2f);
    }
    for (const auto& marker : Stages) {
        if (marker) {
            marker->SetActive(false);
        }
    }
    // All markers were switched off first, so a count lower than last time also shows correctly. A
    // count above the number of markers lights them all.
    for (int i = 0; i < stage && i < static_cast<int>(Stages.size()); ++i) {
        if (Stages[static_cast<std::size_t>(i)]) {
            Stages[static_cast<std::size_t>(i)]->SetActive(true);
        }
    }
}

// Replaces a blank name with the default, in the field too, so the field shows what is stored. The
// event comes last, so its listeners find the new name already saved and on the label.
void StartScreen::NameEdit(const std::string& inputName) {
    const std::string name = AcceptedName(inputName);
    if (name != inputName && Name) {
        Name->SetTextWithoutNotify(name);
    }
    Store().SetString(NameKey, name);
    Store().Save("name");
    engine::Log::Info("{0}", Store().GetString(NameKey, ""));
    ShowName(name);
    OnNameEdited.Raise(name);
}

void StartScreen::ChangeSkin(int i) {
    if (IsUnlocked(i)) {
        ApplySkin(i);
        return;
    }
    engine::Ref<StartScreen> self(this);
    // The reward can arrive after this screen is gone. The unlock is therefore stored without
    // touching the screen, and only the switch to the new skin depends on it still being there.
    Ads::AdvertManager::OnReward.Assign([self, i](const engine::AdReward&) {
        engine::Log::Info("Get skin for ad");
        Store().SetInt(UnlockedKey(i), 1);
        if (StartScreen* screen = self.get()) {
            screen->ApplySkin(i);
        }
        Ads::AnalyticsEvents::SkinUnlock(i);
    });
    // Shown after the handler is set, so that a reward finds it in place.
    Ads::AdvertManager::ShowRewardAd(Ads::Placements::UnlockSkinAds);
}

// Makes skin i the active one for both paths of ChangeSkin. The purchase sound therefore plays for
// a skin that was already unlocked as well.
void StartScreen::ApplySkin(int i) {
    Store().SetInt(ActiveSkinKey, i);
    Store().Save("skin");  // an unlock bought with an advert is kept with it
    for (const Skin& skin : Skins) {
        if (skin.Selekted) {
            skin.Selekted->SetActive(false);
        }
    }
    if (i >= 0 && i < static_cast<int>(Skins.size())) {
        const Skin& skin = Skins[static_cast<std::size_t>(i)];
        if (skin.Selekted) {
            skin.Selekted->SetActive(true);
        }
        if (skin.Locked) {
            skin.Locked->SetActive(false);
        }
    }
    InGameUI::RefreshMoney();
    if (PurchaseSound) {
        PlaySound(PurchaseSound.shared());
    }
    if (Core::Ship* ship = player()) {
        Skins::ApplySkin(*ship, i);
    }
}

void StartScreen::StartGame() {
    engine::Log::Info("StartGame");
    if (Loop) {
        Loop->SetActive(true);
    }
    if (Joystick) {
        Joystick->SetActive(true);
    }
    // Besides hiding the panel, this is what makes the stage-start handler ignore later stages.
    // OnEnable undoes the next step by hiding the in-game interface when the panel returns.
    gameObject().SetActive(false);
    if (OnlyInGameUI) {
        OnlyInGameUI->SetActive(true);
    }
}

void StartScreen::CallBossOnMenu() {
    if (BossText) {
        BossText->SetActive(true);
    }
}

void StartScreen::PlaySound(const std::shared_ptr<const engine::AudioClip>& clip) {
    // The audio source is fetched in Start, so a call before that plays nothing.
    if (audio && clip) {
        audio->PlayOneShot(clip);
    }
}

// --- NeedsConnection ---

void NeedsConnection::Awake() {
    _group = GetComponent<engine::ui::CanvasGroup>();
}

void NeedsConnection::Update() {
    if (engine::ui::CanvasGroup* group = _group.get()) {
        // Asked every frame, so the controls come back as soon as the network does.
        group->SetInteractable(Ads::AdvertManager::isConnect());
    }
}

// --- HideAfter ---

void HideAfter::Fields(engine::Fields<HideAfter>& f) {
    f.Field("_seconds", &HideAfter::_seconds);
}

void HideAfter::OnEnable() {
    // Showing the notice again restarts its full time. With 3 seconds, a call left from a showing
    // at 0 would otherwise hide a notice shown again at 2 after one second.
    CancelInvoke("Hide");
    Invoke(
        "Hide", [this] { gameObject().SetActive(false); }, _seconds);
}

// --- registration ---

void RegisterScreens(engine::Content& content) {
    content.RegisterComponent<StartScreen>("StartScreen");
    content.RegisterComponent<ScoreMenu>("ScoreMenu");
    content.RegisterComponent<RateUsPanel>("RateUsPanel");
    content.RegisterComponent<UpgradeEndStage>("UpgradeEndStage");
    content.RegisterComponent<NeedsConnection>("NeedsConnection");
    content.RegisterComponent<HideAfter>("HideAfter");

    // Actions are looked up by these strings, so a renamed method must keep its string or the
    // content that uses it has to change too.
    engine::ui::ActionTable& actions = engine::ui::Actions(content);
    actions.Register("StartScreen.StartGame", &StartScreen::StartGame);
    actions.Register("StartScreen.ChangeSkin", &StartScreen::ChangeSkin);
    actions.Register("StartScreen.NameEdit", &StartScreen::NameEdit);
    actions.Register("StartScreen.CallBossOnMenu", &StartScreen::CallBossOnMenu);
    actions.Register("ScoreMenu.MoneyReward", &ScoreMenu::MoneyReward);
    actions.Register("ScoreMenu.OpenRateUs", &ScoreMenu::OpenRateUs);
    actions.Register("ScoreMenu.CloseRateUs", &ScoreMenu::CloseRateUs);
    actions.Register("ScoreMenu.RateUsOpen", &ScoreMenu::RateUsOpen);
    actions.Register("ScoreMenu.SendRateUsData", &ScoreMenu::SendRateUsData);
    actions.Register("RateUsPanel.Rate", &RateUsPanel::Rate);
    actions.Register("RateUsPanel.Close", &RateUsPanel::Close);
    actions.Register("RateUsPanel.Score", &RateUsPanel::Score);
    actions.Register("UpgradeEndStage.CallMoreUnit", &UpgradeEndStage::CallMoreUnit);
    actions.Register("UpgradeEndStage.CallHpUpgrade", &UpgradeEndStage::CallHpUpgrade);
    actions.Register("UpgradeEndStage.CallDpUpgrade", &UpgradeEndStage::CallDpUpgrade);
    // The generator's help at the end of a stage, which the extra-units offer calls.
    actions.Register("Generator.HelpOnEndStage", &Balance::Generator::HelpOnEndStage);

    // The level flow's revive is this screen's deal, bought through the upgrade panel.
    Balance::LevelManager::MakeReviveDeal = [] { return std::make_unique<ReviveDeal>(); };
}

}  // namespace Kesto::UI
