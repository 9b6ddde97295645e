#pragma once

// The panel shown when a stage ends. The level flow sets Win or Lose and `stage`, activates the
// panel and then fills the statistics (SetStats with the player's ship). Activation plays one of
// two timed scenarios:
// - a won stage: the "stage clear" title, the level bar one fifth further, the finished stage's
//   marker lit, the upgrade offers (or after the fifth stage the money reward), the continue
//   button after a short pause, and maybe the rate-us panel;
// - a lost stage: the "defeat" title, the lost stage's marker in red, the bar drained, restart and
//   revive, and finally game time stopped until the flow revives the player or reloads.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/platform/Device.h"
#include "game/Balance/LevelManager.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
}  // namespace engine
namespace engine::ui {
class Button;
class CanvasGroup;
class Slider;
class Text;
}  // namespace engine::ui
namespace Kesto::Core {
class Ship;
}

namespace Kesto::UI {

class UpgradeEndStage;

// The suffixes a won stage adds to the statistics (display only).
inline constexpr const char* SizeBonusText = "<color=#FC880C>+1</color>";
inline constexpr const char* ArmyBonusText = "<color=#FC880C>+4</color>";
inline constexpr const char* InfluenceBonusText = "<color=#FC880C>+20</color>";

// The score of a stage: armycount x 5 + influence x 2.5 + size x 10 in single precision, rounded
// to the nearest whole number with halves away from zero.
long long StageScore(int size, int armycount, int influence);

// The rate-us rule, apart from the panel: the last stage of a level was won (stage > 4), the
// player has not followed the rate link, at least one level is complete, and three whole days
// passed since the panel last opened (or it never did). `lastOpen` is the stored text, if any;
// a text that does not read as a date counts as long past.
bool ShouldOpenRateUs(int stage, int rateUs, int level, const std::optional<std::string>& lastOpen,
                      const engine::DateTime& now);

class ScoreMenu : public engine::Behaviour, public Balance::IScoreMenu {
public:
    static constexpr const char* RateUsKey = "RateUs";
    static constexpr const char* LastOpenKey = "LastOpen";

    int stage = 0;
    bool isGetBonus = false;

    engine::Ref<engine::ui::Button> NextButton;
    engine::Ref<engine::ui::Button> RewardMoney;
    engine::Ref<engine::ui::Button> RewardRevive;
    engine::Ref<UpgradeEndStage> RewardBonus;

    // The level flow sets these before it activates the menu: Win after a won stage (cleared by
    // the win scenario as it ends), Lose after a lost one.
    bool Win() const override { return _win; }
    bool Lose() const override { return _lose; }
    void SetWin(bool value) override { _win = value; }
    void SetLose(bool value) override { _lose = value; }
    void SetStage(int value) override { stage = value; }
    void SetReviveInteractable(bool value) override;
    // The revive is bought through the upgrade panel, by advert.
    void BuyRevive(Balance::IReviveDeal& deal) override;
    void MarkBonusGranted() override { isGetBonus = true; }

    // Fills the statistics from the player's ship and reports the result to the engine analytics
    // service ("Win" while the ship has a unit, "Lose" otherwise).
    void SetStats(Core::Ship& player) override;
    void SetStats(int size, int armycount, int influence);
    // Level bar and markers as `stage` says, without animation.
    void StartScreen();
    void MoneyReward();
    void OpenRateUs();
    void CloseRateUs();
    // The panel's rate control: the store page opens and the panel never shows again.
    void RateUsOpen();
    // The panel's score controls.
    void SendRateUsData(int score);

    // The score shown for the last statistics.
    long long score() const { return _score; }
    // Which scenario the panel showed when it was last activated (Win is cleared as the win
    // scenario ends; these are not).
    bool shownWin() const { return _shownWin; }
    bool shownLose() const { return _shownLose; }
    bool rateUsOpen() const;

    void Awake() override;
    void OnEnable() override;

    static void Fields(engine::Fields<ScoreMenu>& f);

private:
    engine::Routine ScenarioWin();
    engine::Routine ScenarioLose();
    engine::Routine SetSliderValue(int stageComplead);
    void ChooseRewardPanel();
    void RateUsRule();
    void MarkerLook(engine::GameObject& marker, const std::string& sprite, float r, float g, float b,
                    float scale);
    void Play(const engine::AssetRef<engine::AudioClip>& clip);
    void SetProgress(float value);
    void FinishScenario();
    // The menu's body animation once it can be pressed: the next button pops (its Entrance).
    void PopNextButton();

    engine::Ref<engine::ui::Text> Title;
    engine::Ref<engine::ui::Text> Clevel;
    engine::Ref<engine::ui::Text> Nlevel;
    engine::Ref<engine::ui::Text> Score;
    engine::Ref<engine::ui::Text> SizeText;
    engine::Ref<engine::ui::Text> ArmyCountText;
    engine::Ref<engine::ui::Text> InfluenceText;
    engine::Ref<engine::ui::Slider> Progress;
    std::vector<engine::Ref<engine::GameObject>> Stages;
    engine::Ref<engine::AudioSource> audio;
    engine::AssetRef<engine::AudioClip> WinSound;
    engine::AssetRef<engine::AudioClip> LoseSound;
    engine::AssetRef<engine::AudioClip> ProgressSound;
    engine::AssetRef<engine::AudioClip> GetStage;
    engine::AssetRef<engine::AudioClip> NewLevel;
    engine::Ref<engine::GameObject> RateUsMenu;
    engine::Ref<engine::ui::Text> XRewardMoneyText;
    std::string LoseSprite;
    engine::Ref<engine::GameObject> Restart;
    engine::Ref<engine::ui::CanvasGroup> ScoreMenuObj;
    engine::Ref<engine::GameObject> Shine;
    engine::Ref<engine::GameObject> Flag;
    engine::Ref<engine::ui::Text> NewTowerPercent;
    engine::Ref<engine::ui::Slider> NewTowerLine;

    bool _win = false;
    bool _lose = false;
    long long _score = 0;
    bool _shownWin = false;
    bool _shownLose = false;
};

// The rate-us panel's controls: each forwards to the score menu of the scene.
class RateUsPanel : public engine::Behaviour {
public:
    void Rate();
    void Close();
    // A star: the score goes to the analytics and the stars up to it light.
    void Score(int score);

    static void Fields(engine::Fields<RateUsPanel>& f);

private:
    ScoreMenu* Menu();
    engine::Ref<ScoreMenu> _menu;
    std::vector<engine::Ref<engine::GameObject>> _stars;  // the lit picture of each star, 1 to n
};

}  // namespace Kesto::UI
