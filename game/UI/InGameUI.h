#pragma once

// The always-present interface of the game scene: the money display, the settings panel with its
// three stored toggles (sound, vibration, water look), the reset confirmation, the advert-loading
// overlay (its close control is Ads::CloseAdScreenButton), the level label, a haptic tick for buttons and the
// fitting of canvases to the safe area.

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"

namespace engine {
class AudioClip;
class AudioSource;
class Content;
class GameObject;
}  // namespace engine
namespace engine::ui {
class RectTransform;
class Text;
class Toggle;
}  // namespace engine::ui

namespace Kesto::UI {

// The scene's interface. Other parts of the game reach it through Instance() (the latest created).
//
// The three settings are stored inverted: "Sound", "Vibro" and "Water" are 1 when the feature is
// off (sound muted, haptics off, the alternative water look chosen), and their toggles show off.
// Opening the settings panel pauses the game (time scale 0) and closing it resumes at the scale
// the game ran at before.
class InGameUI : public engine::Behaviour {
public:
    static inline const std::string SoundKey = "Sound";
    static inline const std::string VibroKey = "Vibro";
    static inline const std::string WaterKey = "Water";

    static InGameUI* Instance() { return _instance.get(); }

    engine::Event<> OnSettingsOpened;
    engine::Event<> OnSettingsClosed;

    // The wallet display shows the stored money as a plain number.
    void UpdateMoney();
    // The same for the scene's interface, where there is one.
    static void RefreshMoney() {
        if (InGameUI* ui = Instance()) {
            ui->UpdateMoney();
        }
    }
    // Collected floating money: the wallet grows by `count` and the display follows.
    void TakeChest(int count);
    // The three toggles' handlers: each flips its stored key and applies it.
    void SoundChange();
    void VibroChange();
    void BeauityWater();
    void SettingsOpen();
    void SettingsClose();
    // The reset control only asks; Reset itself runs from the confirmation's yes.
    void AskReset();
    void CancelReset();
    // Deletes every stored key (progress, money, skins, settings) and loads the game scene afresh.
    void Reset();
    // The progress file the panel writes and reads, in the data folder: the player takes it to
    // another device and puts it in that device's data folder.
    static inline const std::string ProgressFileName = "driftholm-progress.json";
    // Writes every stored key to the progress file; the panel's note says where, or why not.
    void ExportProgress();
    // Replaces the store with the progress file's keys and loads the game scene afresh, where the
    // panel opens again to say so. A missing, foreign, damaged or newer file changes nothing and
    // the note says why.
    void ImportProgress();
    // The import itself, of the progress file in the data folder; the note names it `shownAs`. (In
    // the browser the page runs it once the player has picked a file.)
    void ImportProgressFile(const std::string& shownAs);
    // The note under the export and import controls ("" when none shows).
    std::string transferNote() const;
    void PlaySound(std::shared_ptr<const engine::AudioClip> clip);
    void StartGame();

    // The names of the panels shown now ("settings", "resetConfirm", "adLoading"), in that order.
    void ActiveScreens(std::vector<std::string>& out) const;
    bool settingsOpen() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Fields(engine::Fields<InGameUI>& f);

private:
    static inline engine::Ref<InGameUI> _instance;
    // The file an import has just read: the scene it reloads into opens the panel to say so.
    static inline std::string _importedFrom;

    void ShowTransferNote(const std::string& key, const std::string& file);
    engine::Routine ShowImported(std::string file);

    engine::Ref<engine::GameObject> SettingsMenu;
    engine::Ref<engine::GameObject> ResetConfirm;
    engine::Ref<engine::GameObject> AdsLoadingGameobject;
    std::vector<engine::Ref<engine::GameObject>> Water;
    engine::Ref<engine::ui::Text> MoneyText;
    engine::Ref<engine::ui::Toggle> Sound;
    engine::Ref<engine::ui::Toggle> Vibro;
    engine::Ref<engine::ui::Toggle> WaterToggle;
    // Checked while reduce motion is on (stored "ReduceMotion" 1), unlike the three above.
    engine::Ref<engine::ui::Toggle> ReduceMotionToggle;
    // Where the panel says what an export or an import did.
    engine::Ref<engine::ui::Text> TransferNote;
    bool _pauseWhileSettings = true;
    engine::Ref<engine::AudioSource> audio;

    float _timeScaleBeforeSettings = 1.0f;
    bool _paused = false;
    engine::EventToken _moneyToken{};
    engine::EventToken _loadScreenToken{};
};

// The level label: the localized "LEVEL" and the number of the level being played ("LEVEL 3").
class LevelDisplayer : public engine::Behaviour {
public:
    // "{0} {1}": the word and the stored "Level" + 1.
    static std::string Format(const std::string& word, int storedLevel);
    void Start() override;
    static void Fields(engine::Fields<LevelDisplayer>& f);

private:
    engine::Ref<engine::ui::Text> _levelText;
};

// The tick a button gives under the finger.
class VibrationUI {
public:
    void OnVibration();
};

// Fits its rectangle to the screen's safe area, so what it holds stays clear of notches and
// rounded corners: anchors = the area's corners over the screen size.
class CanvasHelper : public engine::Behaviour {
public:
    void Awake() override { Fit(); }
    // A window that changes size or a phone that turns moves the safe area too.
    void Update() override { Fit(); }
    static void Fields(engine::Fields<CanvasHelper>& f) {}

private:
    void Fit();
    engine::Ref<engine::ui::RectTransform> _rect;
    engine::Vector4 _fitted{-1.0f};
    engine::Vector2 _fittedScreen{-1.0f};
};

// Registers the interface's components and the actions content wires to them.
void RegisterInterface(engine::Content& content);

}  // namespace Kesto::UI
