/*
 * Runs the panel shown at the end of a stage, together with the rate-us panel it can open. The
 * level flow stores the outcome flag and `stage` first; OnEnable then reads them and starts the
 * matching routine, which works through timed steps while a second routine fills the tower
 * progress line. SetStats comes after activation and adds the bonus suffixes only while the win
 * flag is still up, and ScenarioWin takes that flag down near its end. The saved level, the date
 * of the last rating request and the followed-link mark live in Prefs. Scene references may be
 * empty, so they are tested before use.
 */
#include "game/UI/ScoreMenu.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/Config.h"
#include "engine/platform/Platform.h"
#include "engine/presentation/Animator.h"
#include "engine/ui/UI.h"
#include "game/Analytics/AnalyticsEvents.h"
#include "game/Core/Ship.h"
#include "game/Localization/LocalizationManager.h"
#include "game/UI/InGameUI.h"
#include "game/UI/ScreenStyle.h"
#include "game/UI/UpgradeEndStage.h"
#include "game/Units/ShipStats.h"
#include "game/World/VibroMaster.h"

namespace Kesto::UI {

namespace {

engine::Prefs& Store() {
    return engine::Engine::Current().prefs();
}

// The headline's colours: gold for a cleared stage, red for a defeat.
constexpr engine::Color WinTitleColor{1.0f, 0.824f, 0.247f, 1.0f};
constexpr engine::Color LoseTitleColor{1.0f, 0.353f, 0.322f, 1.0f};

// The marker colour of a finished stage: (255, 199, 48).
constexpr engine::Color MarkerGold{1.0f, 0.78039217f, 0.1882353f, 1.0f};

// Returns the target itself once it is within one step, so a value never overshoots and then
// swings around it. From 0.6 towards 0.8 in steps of 0.004, the target is reached after about 50
// calls.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) {
        return target;
    }
    return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace

long long StageScore(int size, int armycount, int influence) {
    // Size 2, army 7 and influence 3 give 35 + 7.5 + 20 = 62.5, which rounds to 63.
    const float score = static_cast<float>(armycount) * 5.0f + static_cast<float>(influence) * 2.5f +
                        static_cast<float>(size) * 10.0f;
    return std::llround(score);
}

bool ShouldOpenRateUs(int stage, int rateUs, int level, const std::optional<std::string>& lastOpen,
                      const engine::DateTime& now) {
    // Stage 5 is the first to pass. RateUsOpen stores the 1 that ends the requests for good, and
    // the saved level counts from 0, so a value below 1 means the first level is still being
    // played.
    if (stage <= 4 || rateUs == 1 || level < 1) {
        return false;
    }
    if (!lastOpen) {
        return true;
    }
    const std::optional<engine::DateTime> last = engine::DateTime::Parse(*lastOpen);
    if (!last) {
        // Written by another clock format: long past, and the panel may ask again.
        return true;
    }
    // Whole-number division drops the started day: 2 days and 23 hours are 255600 seconds and
    // count as 2, so the panel stays shut until 259200 seconds have passed. A clock set back gives
    // a negative count, which also keeps it shut.
    const long long days = (now.SecondsSinceEpoch() - last->SecondsSinceEpoch()) / 86400;
    engine::Log::Info("days {0}", days);
    return days >= 3;
}

// Ties the names used in scene data to the members. The outcome flags are not listed, so they
// change only through SetWin, SetLose and the end of ScenarioWin.
void ScoreMenu::Fields(engine::Fields<ScoreMenu>& f) {
    f.Field("Title", &ScoreMenu::Title);
    f.Field("Clevel", &ScoreMenu::Clevel);
    f.Field("Nlevel", &ScoreMenu::Nlevel);
    f.Field("Score", &ScoreMenu::Score);
    f.Field("SizeText", &ScoreMenu::SizeText);
    f.Field("ArmyCountText", &ScoreMenu::ArmyCountText);
    f.Field("InfluenceText", &ScoreMenu::InfluenceText);
    f.Field("Progress", &ScoreMenu::Progress);
    f.Field("Stages", &ScoreMenu::Stages);
    f.Field("stage", &ScoreMenu::stage);
    f.Field("audio", &ScoreMenu::audio);
    f.Field("WinSound", &ScoreMenu::WinSound);
    f.Field("LoseSound", &ScoreMenu::LoseSound);
    f.Field("ProgressSound", &ScoreMenu::ProgressSound);
    f.Field("GetStage", &ScoreMenu::GetStage);
    f.Field("NewLevel", &ScoreMenu::NewLevel);
    f.Field("NextButton", &ScoreMenu::NextButton);
    f.Field("RateUsMenu", &ScoreMenu::RateUsMenu);
    f.Field("XRewardMoneyText", &ScoreMenu::XRewardMoneyText);
    f.Field("RewardBonus", &ScoreMenu::RewardBonus);
    f.Field("RewardMoney", &ScoreMenu::RewardMoney);
    f.Field("RewardRevive", &ScoreMenu::RewardRevive);
    f.Field("LoseSprite", &ScoreMenu::LoseSprite);
    f.Field("Restart", &ScoreMenu::Restart);
    f.Field("ScoreMenuObj", &ScoreMenu::ScoreMenuObj);
    f.Field("Shine", &ScoreMenu::Shine);
    f.Field("Flag", &ScoreMenu::Flag);
    f.Field("NewTowerPercent", &ScoreMenu::NewTowerPercent);
    f.Field("NewTowerLine", &ScoreMenu::NewTowerLine);
}

void ScoreMenu::Awake() {
    // The rate-us panel is a screen of its own beside the menu; a scene that does not name it
    // gets the one it holds.
    if (!RateUsMenu) {
        if (RateUsPanel* panel = gameObject().scene().FindObjectOfType<RateUsPanel>(true)) {
            RateUsMenu = &panel->gameObject();
        }
    }
}

void ScoreMenu::OnEnable() {
    // Copied before the routines start, because ScenarioWin clears `_win` while shownWin() must go
    // on telling which scenario was shown.
    _shownWin = _win;
    _shownLose = _lose;
    // 1, 2: each scenario's first step runs at once.
    if (_win) {
        StartRoutine(ScenarioWin());
    }
    if (_lose) {
        StartRoutine(ScenarioLose());
    }
    // 3.
    if (!_win && !_lose) {
        StartScreen();
    }
    // 4.
    // The stored level counts from 0; the bar shows the player's numbers, as the HUD's "LEVEL 1"
    // does: the level being played, then the next one.
    const int level = Store().GetInt("Level", 0);
    // Widened before adding, so that even the largest stored int cannot overflow.
    if (Clevel) {
        Clevel->SetText(std::to_string(static_cast<long long>(level) + 1));
    }
    if (Nlevel) {
        Nlevel->SetText(std::to_string(static_cast<long long>(level) + 2));
    }
    // 5, 6.
    isGetBonus = false;
    // `stage` is passed by value, so the tower line keeps the target of this activation even if
    // `stage` changes while the routine runs.
    StartRoutine(SetSliderValue(stage));
}

void ScoreMenu::SetProgress(float value) {
    if (Progress) {
        Progress->SetValue(value);
    }
}

void ScoreMenu::Play(const engine::AssetRef<engine::AudioClip>& clip) {
    if (audio && clip) {
        audio->PlayOneShot(clip.shared());
    }
}

// Stage 3 gives a bar at 0.6 and lights markers 0, 1 and 2. The markers are switched off first, so
// none stays lit from an earlier and higher stage.
void ScoreMenu::StartScreen() {
    SetProgress(static_cast<float>(stage) * 0.2f);
    for (const auto& marker : Stages) {
        if (marker) {
            marker->SetActive(false);
        }
    }
    for (int i = 0; i < stage && i < static_cast<int>(Stages.size()); ++i) {
        if (Stages[static_cast<std::size_t>(i)]) {
            Stages[static_cast<std::size_t>(i)]->SetActive(true);
        }
    }
}

// The alpha is fixed at 1, so a faded marker becomes opaque. A marker without an Image still gets
// the scale.
void ScoreMenu::MarkerLook(engine::GameObject& marker, const std::string& sprite, float r, float g, float b,
                           float scale) {
    if (auto* image = marker.GetComponent<engine::ui::Image>()) {
        image->SetSprite(sprite);
        image->SetColor({r, g, b, 1.0f});
    }
    marker.transform().SetLocalScale({scale, scale, scale});
}

// Both scenarios end their bar animation here: the group takes input again and its Animator is
// switched on. Nothing else in this class makes the group interactable, so a scenario that skipped
// this call could leave the menu unresponsive.
void ScoreMenu::FinishScenario() {
    if (ScoreMenuObj) {
        ScoreMenuObj->SetInteractable(true);
        ScoreMenuObj->SetBlocksRaycasts(true);
        if (auto* animator = ScoreMenuObj->gameObject().GetComponent<engine::Animator>()) {
            animator->SetEnabled(true);
        }
    }
}

// Entrance::Play starts from the first pose on any call, so a pop that is already running begins
// again. A button without an Entrance simply stays as it is.
void ScoreMenu::PopNextButton() {
    if (NextButton) {
        if (auto* entrance = NextButton->gameObject().GetComponent<Entrance>()) {
            entrance->Play();
        }
    }
}

// Offers one of two rewards: the money after stage 5, the upgrades up to stage 4. The other panel
// is hidden in the same call, so a choice left from an earlier activation does not remain beside
// the new one.
void ScoreMenu::ChooseRewardPanel() {
    if (stage > 4) {
        if (RewardMoney) {
            RewardMoney->gameObject().SetActive(true);
            // Needed because MoneyReward locks this button after a claim; without it the next
            // level's reward could not be pressed.
            RewardMoney->SetInteractable(true);
        }
        if (RewardBonus) {
            RewardBonus->gameObject().SetActive(false);
        }
        if (XRewardMoneyText && RewardBonus) {
            // The amount comes from the upgrade panel although its object has just been
            // deactivated, so RewardedMoney() must work while that panel is hidden. An amount of
            // 50 reads "50$".
            XRewardMoneyText->SetText(fmt::format("{}$", RewardBonus->RewardedMoney()));
        }
    } else {
        if (RewardMoney) {
            RewardMoney->gameObject().SetActive(false);
        }
        if (RewardBonus) {
            RewardBonus->gameObject().SetActive(true);
            RewardBonus->UpdateText();
            RewardBonus->UpdateStatus();
        }
    }
}

// Everything up to the first co_await runs inside OnEnable, so the panel is already dressed for a
// win when it first shows. `stage` is read again after the waits for the sound, the marker and the
// rate-us rule, so it must keep its value until the routine ends.
engine::Routine ScoreMenu::ScenarioWin() {
    // 1. The revive belongs to a lost stage only.
    if (Restart) {
        Restart->SetActive(false);
    }
    if (RewardRevive) {
        RewardRevive->gameObject().SetActive(false);
    }
    if (Shine) {
        Shine->SetActive(false);  // it lights when the bar has filled
    }
    // Comes before ChooseRewardPanel, which refreshes the upgrade panel's text and status; in the
    // other order they would be drawn from the state before the reset.
    if (RewardBonus) {
        RewardBonus->ResetAdsWatch();
    }
    InGameUI::RefreshMoney();
    if (NextButton) {
        // Locked until the last step, so the player cannot leave while the bar is still filling.
        NextButton->SetInteractable(false);
    }
    ChooseRewardPanel();
    engine::Log::Info("Stage{0}", stage);
    if (Title) {
        Title->SetText(Localization::LocalizationManager::Localize("STAGECLEAR"));
        Title->SetColor(WinTitleColor);
    }
    Play(WinSound);

    // 2. Every marker takes the look of the next one (the last the first's), in gold, at rest.
    const std::size_t n = Stages.size();
    // Going upwards, marker 0 takes marker 1's picture before marker 1 takes that of marker 2.
    // Scale 1 also undoes the doubled size that ScenarioLose gives to a lost stage's marker.
    for (std::size_t k = 0; k < n; ++k) {
        engine::GameObject* marker = Stages[k].get();
        if (marker == nullptr) {
            continue;
        }
        marker->SetActive(false);
        std::string sprite;
        if (engine::GameObject* next = Stages[(k + 1) % n].get()) {
            if (auto* image = next->GetComponent<engine::ui::Image>()) {
                sprite = image->sprite();
            }
        }
        MarkerLook(*marker, sprite, MarkerGold.r, MarkerGold.g, MarkerGold.b, 1.0f);
    }
    // 3. Every finished stage but the newest.
    for (int k = 0; k <= stage - 2 && k < static_cast<int>(n); ++k) {
        // For stage 3 this lights markers 0 and 1; marker 2 waits for the bar to fill. Stage 1
        // lights none here.
        if (Stages[static_cast<std::size_t>(k)]) {
            Stages[static_cast<std::size_t>(k)]->SetActive(true);
        }
    }
    // 4.
    World::VibroMaster::UseHaptic(World::HapticTypes::Success);
    // 5.
    float counter = 0.0f;
    const float duration = 0.75f;
    // Five stages share the bar, so each is worth 0.2. Stage 3 starts the animation at 0.4 and
    // ends it at 0.6.
    const float target = static_cast<float>(stage) * 0.2f;
    engine::Log::Info("{0}", target);
    SetProgress(target - 0.2f);
    // 6.
    co_await engine::WaitForSeconds(0.75);
    Play(ProgressSound);
    // 7.
    while (counter < duration) {
        // The loop counts passes, not measured time: about 75 passes of 0.004 could cover 0.3, so
        // the 0.2 is done after about 50 and the bar rests for the remainder. SetProgress(target)
        // below removes any rounding difference.
        if (Progress) {
            Progress->SetValue(MoveTowards(Progress->value(), target, 0.004f));
        }
        counter += 0.01f;
        co_await engine::WaitForSeconds(0.01);
    }
    // 8.
    Play(stage == 5 ? NewLevel : GetStage);
    // A won stage is counted from 1 here, so its marker sits at `stage - 1`; the range test covers
    // a scene with fewer markers than stages.
    if (stage >= 1 && stage <= static_cast<int>(n) && Stages[static_cast<std::size_t>(stage - 1)]) {
        Stages[static_cast<std::size_t>(stage - 1)]->SetActive(true);
    }
    if (Shine) {
        Shine->SetActive(true);
    }
    if (stage > 4 && Flag) {
        Flag->SetActive(false);
    }
    SetProgress(target);
    // From here on SetStats shows plain numbers without the bonus suffixes, and a later activation
    // does not replay the win unless SetWin is called again.
    _win = false;
    FinishScenario();
    RateUsRule();
    // 9.
    co_await engine::WaitForSeconds(0.8);
    // The button is activated before the pop, so its Entrance belongs to an active object when it
    // plays. The rest of the menu has been usable since FinishScenario, 0.8 seconds earlier.
    if (NextButton) {
        NextButton->gameObject().SetActive(true);
        NextButton->SetInteractable(true);
    }
    PopNextButton();
}

// Here `stage` is the index of the lost stage, counted from 0, while in a win it counts the stages
// finished: a loss with stage 2 marks the third marker, a win with stage 2 the second. `_lose` is
// left set when the routine ends, so the caller has to lower it with SetLose before a different
// outcome is shown.
engine::Routine ScoreMenu::ScenarioLose() {
    // 1.
    if (Flag) {
        Flag->SetActive(false);
    }
    const bool markerInRange = stage >= 0 && stage < static_cast<int>(Stages.size());
    // The first four markers turn red at double size; the fifth, index 4, keeps its own look.
    if (stage <= 3 && markerInRange && Stages[static_cast<std::size_t>(stage)]) {
        MarkerLook(*Stages[static_cast<std::size_t>(stage)], LoseSprite, 1.0f, 0.0f, 0.0f, 2.0f);
    }
    // 2.
    if (Title) {
        Title->SetText(Localization::LocalizationManager::Localize("DEFEAT"));
        Title->SetColor(LoseTitleColor);
    }
    if (Shine) {
        Shine->SetActive(false);
    }
    if (Restart) {
        Restart->SetActive(true);
    }
    if (RewardRevive) {
        RewardRevive->gameObject().SetActive(true);
    }
    if (RewardMoney) {
        RewardMoney->gameObject().SetActive(false);
    }
    if (RewardBonus) {
        RewardBonus->gameObject().SetActive(false);
    }
    if (NextButton) {
        NextButton->SetInteractable(true);
    }
    Play(LoseSound);
    // 3.
    for (const auto& marker : Stages) {
        if (marker) {
            marker->SetActive(false);
        }
    }
    // After the sweep above, the lost stage's marker is the only one left lit.
    if (markerInRange && Stages[static_cast<std::size_t>(stage)]) {
        Stages[static_cast<std::size_t>(stage)]->SetActive(true);
    }
    // 4.
    engine::Log::Info("{0}", stage);
    float counter = 0.0f;
    const float duration = 1.0f;
    // The bar starts as if the lost stage had been finished, 0.6 for stage 2, and then runs back.
    const float value = static_cast<float>(stage + 1) * 0.2f;
    engine::Log::Info("{0}", value);
    SetProgress(value);
    // 5.
    while (counter < duration) {
        // About 100 passes of 0.004 take off roughly 0.4. A bar that started at 0.6 is therefore
        // near 0.2 when the loop ends, and the SetProgress(0.0f) that follows takes it the rest of
        // the way.
        if (Progress) {
            Progress->SetValue(MoveTowards(Progress->value(), 0.0f, 0.004f));
        }
        counter += 0.01f;
        co_await engine::WaitForSeconds(0.01);
    }
    // 6.
    FinishScenario();
    PopNextButton();
    SetProgress(0.0f);
    co_await engine::WaitForSeconds(1.0);
    // 7. Paused until the level flow revives the player or reloads the scene.
    engine().time().timeScale = 0.0f;
}

// Moves the tower line towards stageComplead / 5, so 3 leads to 60%. A pass covers the fraction
// `t` of the distance that remains, and `t` grows by 0.01 per second of game time. The steps
// compound: at 60 frames a second the gap is under 1% after about 4 seconds, although the loop
// itself lasts until `t` reaches 1, about 100 seconds.
engine::Routine ScoreMenu::SetSliderValue(int stageComplead) {
    co_await engine::WaitForSeconds(0.5);
    const float target = static_cast<float>(stageComplead) / 5.0f;
    float t = 0.0f;
    // No percent from 0 upwards equals -1, so the first pass writes the text even when the line
    // stands at 0.
    long long shownPercent = -1;
    do {
        if (NewTowerLine) {
            const float current = NewTowerLine->value();
            NewTowerLine->SetValue(current + (target - current) * std::clamp(t, 0.0f, 1.0f));
            // The text changes only when the whole percent does.
            const long long percent = std::llround(static_cast<double>(NewTowerLine->value()) * 100.0);
            if (NewTowerPercent && percent != shownPercent) {
                shownPercent = percent;
                NewTowerPercent->SetText(fmt::format("{}%", percent));
            }
        }
        co_await engine::NextFrame();
        t += engine().time().deltaTime * 0.01f;
    } while (t < 1.0f);
}

// A ship without ShipStats is shown and reported with zeros. The analytics get the raw size, while
// the panel shows it one higher.
void ScoreMenu::SetStats(Core::Ship& player) {
    int size = 0;
    int units = 0;
    int influence = 0;
    if (player.HasSystem<Units::ShipStats>()) {
        player.GetSystem<Units::ShipStats>().GetShipStats(size, units, influence);
    }
    SetStats(size, units, influence);
    Ads::AnalyticsEvents::StageStatistics(size, units);
}

// The score uses the raw size and the text uses size + 1, so size 0 reads "1" and adds nothing to
// the score. `_score` is kept even when there is no Score text to show it.
void ScoreMenu::SetStats(int size, int armycount, int influence) {
    std::string sizeText = std::to_string(static_cast<long long>(size) + 1);
    std::string armyText = std::to_string(armycount);
    std::string influenceText = std::to_string(influence);
    _score = StageScore(size, armycount, influence);
    if (Score) {
        Score->SetText(std::to_string(_score));
    }
    // The suffixes change only the texts; `_score` is already worked out without them. Once
    // MoneyReward or MarkBonusGranted has set isGetBonus, the next call shows plain numbers, until
    // OnEnable resets the flag.
    if (!isGetBonus && _win) {
        sizeText += SizeBonusText;
        armyText += ArmyBonusText;
        influenceText += InfluenceBonusText;
    }
    if (SizeText) {
        SizeText->SetText(std::move(sizeText));
    }
    if (ArmyCountText) {
        ArmyCountText->SetText(std::move(armyText));
    }
    if (InfluenceText) {
        InfluenceText->SetText(std::move(influenceText));
    }
}

void ScoreMenu::SetReviveInteractable(bool value) {
    if (RewardRevive) {
        RewardRevive->SetInteractable(value);
    }
}

// A deal of another kind, or a scene without the upgrade panel, leaves the call without effect,
// and the caller is not told.
void ScoreMenu::BuyRevive(Balance::IReviveDeal& deal) {
    // The level flow's revive deal is the one this panel's kind makes (see RegisterScreens).
    if (auto* upgrade = dynamic_cast<UpgradeDeal*>(&deal); upgrade != nullptr && RewardBonus) {
        RewardBonus->BuyUpgrade(*upgrade);
    }
}

// Locking the button stops a second claim for the same stage; ChooseRewardPanel unlocks it when
// the reward is next offered.
void ScoreMenu::MoneyReward() {
    if (RewardBonus) {
        RewardBonus->CallExtraMoney();
    }
    isGetBonus = true;
    if (RewardMoney) {
        RewardMoney->SetInteractable(false);
    }
}

void ScoreMenu::RateUsRule() {
    engine::Prefs& prefs = Store();
    std::optional<std::string> lastOpen;
    // A missing key has to stay an empty optional, since that is how ShouldOpenRateUs recognises a
    // panel that has never opened.
    if (prefs.HasKey(LastOpenKey)) {
        lastOpen = prefs.GetString(LastOpenKey, "");
    }
    const engine::DateTime now = engine().platform().device().Now();
    if (ShouldOpenRateUs(stage, prefs.GetInt(RateUsKey, 0), prefs.GetInt("Level", 0), lastOpen, now)) {
        OpenRateUs();
        // The date is stored on opening, not on an answer, so closing the panel without rating
        // also starts the three-day wait. The text must stay readable to DateTime::Parse, because
        // an unreadable one counts as long past.
        prefs.SetString(LastOpenKey, now.ToString());
    }
}

void ScoreMenu::OpenRateUs() {
    if (RateUsMenu) {
        RateUsMenu->SetActive(true);
    }
}

void ScoreMenu::CloseRateUs() {
    if (RateUsMenu) {
        RateUsMenu->SetActive(false);
    }
}

bool ScoreMenu::rateUsOpen() const {
    return RateUsMenu && RateUsMenu->activeInHierarchy();
}

// Following the link is what counts, whether or not a rating is left. The events are flushed and
// the mark is stored before the store page opens, as the player may not come back to the game
// afterwards.
void ScoreMenu::RateUsOpen() {
    Ads::AnalyticsEvents::Flush();
    Store().SetInt(RateUsKey, 1);
    engine().platform().device().OpenURL(engine().platform().config().storePageUrl);
    if (RateUsMenu) {
        RateUsMenu->SetActive(false);
    }
}

void ScoreMenu::SendRateUsData(int score) {
    Ads::AnalyticsEvents::RateUs(score);
}

// --- RateUsPanel ---

void RateUsPanel::Fields(engine::Fields<RateUsPanel>& f) {
    f.Field("_menu", &RateUsPanel::_menu);
    f.Field("_stars", &RateUsPanel::_stars);
}

// Looks the menu up on first use and keeps it. The result is null in a scene without a ScoreMenu,
// so callers need a fallback.
ScoreMenu* RateUsPanel::Menu() {
    if (!_menu) {
        _menu = gameObject().scene().FindObjectOfType<ScoreMenu>(true);
    }
    return _menu.get();
}

void RateUsPanel::Rate() {
    if (ScoreMenu* menu = Menu()) {
        menu->RateUsOpen();
    } else {
        // With no menu to forward to, the panel only hides itself: no link opens and no mark is
        // stored.
        gameObject().SetActive(false);
    }
}

void RateUsPanel::Close() {
    if (ScoreMenu* menu = Menu()) {
        menu->CloseRateUs();
    } else {
        gameObject().SetActive(false);
    }
}

void RateUsPanel::Score(int score) {
    // A score of 3 lights stars 0 to 2 and darkens the others, so a lower second choice corrects
    // the picture. Each press is reported when there is a menu, so changing the choice sends
    // another event.
    for (std::size_t i = 0; i < _stars.size(); ++i) {
        if (_stars[i]) {
            _stars[i]->SetActive(static_cast<int>(i) < score);
        }
    }
    if (ScoreMenu* menu = Menu()) {
        menu->SendRateUsData(score);
    }
}

}  // namespace Kesto::UI
