#include "game/UI/InGameUI.h"

#include <fmt/format.h>

#include <utility>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/persistence/Prefs.h"
#include "engine/persistence/StoreFile.h"
#include "engine/platform/Device.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UI.h"
#include "game/Ads/AdvertManager.h"
#include "game/Localization/LocalizationManager.h"
#include "game/UI/Accessibility.h"
#include "game/UI/Money.h"
#include "game/UI/ScreenStyle.h"
#include "game/UI/Terms.h"
#include "game/Utility/Sounder.h"
#include "game/World/VibroMaster.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// A browser's player picks the progress file to import with the browser's own file chooser, which
// opens only in answer to a touch or click (scripts/web/pre.js). The page writes the picked file to
// the fixed path and calls driftholm_progress_picked, between two frames, to import it.
// clang-format off
EM_JS(void, DriftholmPickProgressFile, (const char* path), {
    if (Module['driftholmPickFile']) Module['driftholmPickFile'](UTF8ToString(path));
});
// clang-format on
#endif

namespace Kesto::UI {

namespace {

engine::Prefs& Store() {
    return engine::Engine::Current().prefs();
}

// The mute comes one physics step after creation, so that it holds whatever else sets the volume
// while the scene is made.
engine::Routine SoundOff() {
    co_await engine::WaitForFixedUpdate();
    engine::AudioListener::SetVolume(0.0f);
}

bool Shown(const engine::Ref<engine::GameObject>& object) {
    return object && object->activeInHierarchy();
}

}  // namespace

// --- InGameUI ---

void InGameUI::Fields(engine::Fields<InGameUI>& f) {
    f.Field("SettingsMenu", &InGameUI::SettingsMenu);
    f.Field("ResetConfirm", &InGameUI::ResetConfirm);
    f.Field("AdsLoadingGameobject", &InGameUI::AdsLoadingGameobject);
    f.Field("Water", &InGameUI::Water);
    f.Field("MoneyText", &InGameUI::MoneyText);
    f.Field("Sound", &InGameUI::Sound);
    f.Field("Vibro", &InGameUI::Vibro);
    f.Field("WaterToggle", &InGameUI::WaterToggle);
    f.Field("ReduceMotionToggle", &InGameUI::ReduceMotionToggle);
    f.Field("TransferNote", &InGameUI::TransferNote);
    f.Field("_pauseWhileSettings", &InGameUI::_pauseWhileSettings);
}

void InGameUI::Awake() {
    // The toggles apply their setting when switched; the listeners go first so that restoring a
    // stored "off" below runs them, as a tap would.
    if (Sound) {
        Sound->onValueChanged.Add([this](bool) { SoundChange(); });
    }
    if (Vibro) {
        Vibro->onValueChanged.Add([this](bool) { VibroChange(); });
    }
    if (WaterToggle) {
        WaterToggle->onValueChanged.Add([this](bool) { BeauityWater(); });
    }

    // 1. The advert manager's waiting screen shows as this scene's overlay. Its event outlives the
    // scene: the listener of the previous scene goes.
    Ads::AdvertManager::OnLoadScreenStateChange.Clear();
    _loadScreenToken = Ads::AdvertManager::OnLoadScreenStateChange.Add([this](bool shown) {
        if (AdsLoadingGameobject) {
            AdsLoadingGameobject->SetActive(shown);
        }
    });

    engine::Prefs& prefs = Store();
    // 2. Sound: switching the toggle off flips the key to 0; it is written back, and the mute
    // routine makes sure the volume ends at 0.
    if (prefs.GetInt(SoundKey, 0) == 1) {
        if (Sound) {
            Sound->SetIsOn(false);
        }
        StartRoutine(SoundOff());
        prefs.SetInt(SoundKey, 1);
    } else {
        engine::AudioListener::SetVolume(1.0f);
    }
    // 3. Vibration.
    if (prefs.GetInt(VibroKey, 0) == 1) {
        if (Vibro) {
            Vibro->SetIsOn(false);
        }
        prefs.SetInt(VibroKey, 1);
    }
    // 4.
    _instance = this;
    audio = GetComponent<engine::AudioSource>();
    // 5.
    engine::Log::Info("{0}", engine::AudioListener::volume());
    engine::Log::Info("PP{0}", prefs.GetInt(SoundKey, 0));
    // 6. Water look.
    if (prefs.GetInt(WaterKey, 0) == 1) {
        if (WaterToggle) {
            WaterToggle->SetIsOn(false);
        }
        prefs.SetInt(WaterKey, 1);
    }

    // 7. Reduce motion: the toggle shows the stored choice and stores whatever it is switched to.
    if (ReduceMotionToggle) {
        ReduceMotionToggle->SetIsOnWithoutNotify(Accessibility::ReduceMotion());
        ReduceMotionToggle->onValueChanged.Add([](bool on) { Accessibility::SetReduceMotion(on); });
    }

    _moneyToken = Money::OnMoneyChanged.Add([this] { UpdateMoney(); });
    UpdateMoney();
}

void InGameUI::Start() {
    if (!_importedFrom.empty()) {
        StartRoutine(ShowImported(std::exchange(_importedFrom, std::string())));
    }
}

// A frame after the scene started, once the level flow has set the game's pace: the panel pauses it.
engine::Routine InGameUI::ShowImported(std::string file) {
    co_await engine::NextFrame();
    SettingsOpen();
    ShowTransferNote("IMPORT_DONE", file);
}

void InGameUI::OnDestroy() {
    Money::OnMoneyChanged.Remove(_moneyToken);
    Ads::AdvertManager::OnLoadScreenStateChange.Remove(_loadScreenToken);
    if (_paused) {
        engine().time().timeScale = _timeScaleBeforeSettings;
    }
}

void InGameUI::UpdateMoney() {
    if (MoneyText) {
        MoneyText->SetText(std::to_string(Money::SoftCurrency()));
    }
}

void InGameUI::TakeChest(int count) {
    Money::Add(count);  // raises the wallet's change, which refreshes the display
}

void InGameUI::SoundChange() {
    Utility::SoundSetting::SoundChange();
}

void InGameUI::VibroChange() {
    engine::Prefs& prefs = Store();
    prefs.SetInt(VibroKey, prefs.GetInt(VibroKey, 0) != 1 ? 1 : 0);
    prefs.Save("settings");
}

void InGameUI::BeauityWater() {
    if (Water.size() >= 2 && Water[0] && Water[1]) {
        for (const auto& look : Water) {
            if (look) {
                look->SetActive(!look->activeSelf());
            }
        }
    }
    engine::Prefs& prefs = Store();
    const int value = prefs.GetInt(WaterKey, 0) == 0 ? 1 : 0;
    prefs.SetInt(WaterKey, value);
    prefs.Save("settings");
    engine::Log::Info("Swotch water {0}", value);
}

void InGameUI::SettingsOpen() {
    if (SettingsMenu) {
        SettingsMenu->SetActive(true);
    }
    if (TransferNote) {
        TransferNote->gameObject().SetActive(false);  // what an earlier export said is old news
    }
    if (_pauseWhileSettings && !_paused) {
        _timeScaleBeforeSettings = engine().time().timeScale;
        engine().time().timeScale = 0.0f;
        _paused = true;
    }
    OnSettingsOpened.Raise();
}

void InGameUI::SettingsClose() {
    if (SettingsMenu) {
        SettingsMenu->SetActive(false);
    }
    if (ResetConfirm) {
        ResetConfirm->SetActive(false);
    }
    if (_paused) {
        engine().time().timeScale = _timeScaleBeforeSettings;
        _paused = false;
    }
    OnSettingsClosed.Raise();
}

void InGameUI::AskReset() {
    if (ResetConfirm) {
        ResetConfirm->SetActive(true);
    }
}

void InGameUI::CancelReset() {
    if (ResetConfirm) {
        ResetConfirm->SetActive(false);
    }
}

void InGameUI::Reset() {
    engine::Prefs& prefs = Store();
    prefs.DeleteAll();
    prefs.Save("reset");
    engine::Log::Info("Reset");
    // The fresh scene starts unpaused, as on a new install.
    engine().time().timeScale = 1.0f;
    _paused = false;
    engine().LoadScene(1);
}

// The note's text: the table's sentence with the file's place where it says {0}.
void InGameUI::ShowTransferNote(const std::string& key, const std::string& file) {
    if (!TransferNote) {
        return;
    }
    std::string text = Localization::LocalizationManager::Localize(key);
    if (const auto at = text.find("{0}"); at != std::string::npos) {
        text.replace(at, 3, file);
    }
    TransferNote->SetText(text);
    TransferNote->gameObject().SetActive(true);
}

std::string InGameUI::transferNote() const {
    return TransferNote && TransferNote->gameObject().activeInHierarchy() ? TransferNote->text()
                                                                          : std::string();
}

void InGameUI::ExportProgress() {
    const std::filesystem::path file = engine().config().dataDir / ProgressFileName;
    engine::Prefs& prefs = Store();
    prefs.Save("export");
    const engine::StoreFileResult result = engine::ExportStore(prefs, file);
    if (!result) {
        engine::Log::Error("Progress export: {0}", result.message);
        ShowTransferNote("EXPORT_FAILED", file.string());
        return;
    }
    engine::Log::Info("Progress export: {0}", result.message);
    const bool offered = engine().platform().device().OfferFile(file);
    ShowTransferNote(offered ? "EXPORT_OFFERED" : "EXPORT_DONE", file.string());
}

void InGameUI::ImportProgress() {
    const std::filesystem::path file = engine().config().dataDir / ProgressFileName;
#ifdef __EMSCRIPTEN__
    // The player's files are out of the game's reach: the page asks for one first.
    DriftholmPickProgressFile(file.c_str());
#else
    ImportProgressFile(file.string());
#endif
}

void InGameUI::ImportProgressFile(const std::string& shownAs) {
    const std::filesystem::path file = engine().config().dataDir / ProgressFileName;
    const engine::StoreFileResult result = engine::ImportStore(Store(), file);
    if (!result) {
        engine::Log::Warning("Progress import: {0}", result.message);
        const char* key = "IMPORT_FAILED";
        switch (result.problem) {
            case engine::StoreFileProblem::Missing:
                key = "IMPORT_MISSING";
                break;
            case engine::StoreFileProblem::Foreign:
                key = "IMPORT_FOREIGN";
                break;
            case engine::StoreFileProblem::Damaged:
                key = "IMPORT_DAMAGED";
                break;
            case engine::StoreFileProblem::Newer:
                key = "IMPORT_NEWER";
                break;
            default:
                break;
        }
        ShowTransferNote(key, shownAs);
        return;
    }
    engine::Log::Info("Progress import: {0}", result.message);
    // Everything in the scene read the old store: it is made again from the new one, as after a
    // reset, unpaused.
    _importedFrom = shownAs;
    engine().time().timeScale = 1.0f;
    _paused = false;
    engine().LoadScene(1);
}

void InGameUI::PlaySound(std::shared_ptr<const engine::AudioClip> clip) {
    if (audio && clip) {
        audio->PlayOneShot(std::move(clip));
    }
}

void InGameUI::StartGame() {
    gameObject().SetActive(false);
}

bool InGameUI::settingsOpen() const {
    return Shown(SettingsMenu);
}

void InGameUI::ActiveScreens(std::vector<std::string>& out) const {
    if (Shown(SettingsMenu)) {
        out.emplace_back("settings");
    }
    if (Shown(ResetConfirm)) {
        out.emplace_back("resetConfirm");
    }
    if (Shown(AdsLoadingGameobject)) {
        out.emplace_back("adLoading");
    }
}

// --- LevelDisplayer ---

void LevelDisplayer::Fields(engine::Fields<LevelDisplayer>& f) {
    f.Field("_levelText", &LevelDisplayer::_levelText);
}

std::string LevelDisplayer::Format(const std::string& word, int storedLevel) {
    return fmt::format("{0} {1}", word, static_cast<long long>(storedLevel) + 1);
}

void LevelDisplayer::Start() {
    if (!_levelText) {
        return;
    }
    _levelText->SetText(
        Format(Localization::LocalizationManager::Localize("LEVEL"), Store().GetInt("Level", 0)));
}

// --- VibrationUI ---

void VibrationUI::OnVibration() {
    World::VibroMaster::UseHaptic(World::HapticTypes::Selection);
}

// --- CanvasHelper ---

void CanvasHelper::Fit() {
    if (!_rect) {
        _rect = GetComponent<engine::ui::RectTransform>();
    }
    engine::ui::RectTransform* rect = _rect.get();
    if (rect == nullptr) {
        return;
    }
    const engine::Input& input = engine().input();
    const engine::Vector2 screen = input.screenSize();
    const engine::ScreenRect area = input.safeArea();
    const engine::Vector4 fitted{area.min.x, area.min.y, area.max.x, area.max.y};
    if (fitted == _fitted && screen == _fittedScreen) {
        return;
    }
    _fitted = fitted;
    _fittedScreen = screen;
    const auto [anchorMin, anchorMax] = engine::ui::SafeArea::Anchors(screen, area);
    rect->SetAnchors(anchorMin, anchorMax);
}

// --- registration ---

void RegisterInterface(engine::Content& content) {
    content.RegisterComponent<InGameUI>("InGameUI");
    content.RegisterComponent<LevelDisplayer>("LevelDisplayer");
    content.RegisterComponent<CanvasHelper>("CanvasHelper");
    RegisterSmallScreens(content);
    RegisterAccessibility(content);
    RegisterScreenStyle(content);

    engine::ui::ActionTable& actions = engine::ui::Actions(content);
    actions.Register("InGameUI.SettingsOpen", &InGameUI::SettingsOpen);
    actions.Register("InGameUI.SettingsClose", &InGameUI::SettingsClose);
    actions.Register("InGameUI.AskReset", &InGameUI::AskReset);
    actions.Register("InGameUI.CancelReset", &InGameUI::CancelReset);
    actions.Register("InGameUI.Reset", &InGameUI::Reset);
    actions.Register("InGameUI.ExportProgress", &InGameUI::ExportProgress);
    actions.Register("InGameUI.ImportProgress", &InGameUI::ImportProgress);
    actions.Register("InGameUI.StartGame", &InGameUI::StartGame);
    // Any button may tick: the call needs no component on its target.
    actions.RegisterOnObject(
        "VibrationUI.OnVibration", engine::ui::ActionTable::Kind::None,
        [](engine::GameObject&, const engine::ui::ActionValue&) { VibrationUI().OnVibration(); });
}

}  // namespace Kesto::UI

#ifdef __EMSCRIPTEN__
// `name` is the picked file's name on the player's device: the note names it.
extern "C" EMSCRIPTEN_KEEPALIVE void driftholm_progress_picked(const char* name) {
    if (Kesto::UI::InGameUI* ui = Kesto::UI::InGameUI::Instance()) {
        ui->ImportProgressFile(name != nullptr && *name != '\0' ? name
                                                                : Kesto::UI::InGameUI::ProgressFileName);
    }
}
#endif
