#pragma once

// The panel before a level: the level numbers and the stages passed, the island's name (it floats
// above the player's island), the eight colour skins, the reinforcement offer and the start
// control. Skin 0 is always unlocked; every other skin unlocks for a rewarded advert and stays
// unlocked. Choosing a skin repaints the player's island at once.
//
// Starting switches to the in-game interface: the steering joystick and the tap-to-play hint
// show, the start screen goes and the in-game-only interface appears.

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/Balance/LevelManager.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
}  // namespace engine
namespace engine::ui {
class Button;
class CanvasGroup;
class InputField;
class Slider;
class Text;
}  // namespace engine::ui
namespace Kesto::Core {
class Ship;
}
namespace Kesto::Utility {
class ShipDisplayer;
}

namespace Kesto::UI {

class ScoreMenu;

// One skin button's looks: its selection frame and its lock.
struct Skin {
    engine::Ref<engine::GameObject> Selekted;
    engine::Ref<engine::GameObject> Locked;
    // The button itself: a locked skin needs an advert, so it cannot be pressed without a network.
    engine::Ref<engine::ui::Button> Button;

    static void Fields(engine::Fields<Skin>& f);
};

class StartScreen : public engine::Behaviour {
public:
    static constexpr const char* NameKey = "Name";
    static constexpr const char* ActiveSkinKey = "ActiveSkin";
    static constexpr const char* UnlockedSkinKey = "UnlockedSkin";  // followed by the skin index
    static constexpr const char* ExtraMoneyKey = "ExtraMoney";
    static constexpr const char* DefaultName = "Player";

    // Every accepted island name, after it is stored. The developer console's secret-name check
    // listens here (or, in content, beside this screen on the name field's end of editing).
    static inline engine::Event<const std::string&> OnNameEdited;

    int stage = 0;

    // "UnlockedSkin3" for skin 3.
    static std::string UnlockedKey(int skin);
    static bool IsUnlocked(int skin);
    // A fresh island's name: "Player" and four digits, each from 0 to 8.
    static std::string RandomName();
    // The name a typed text gives: itself, or "Player" when it is empty or only white space.
    static std::string AcceptedName(const std::string& typed);

    void NameEdit(const std::string& inputName);
    void ChangeSkin(int i);
    void StartGame();
    void StartScr();
    void CallBossOnMenu();
    void PlaySound(const std::shared_ptr<const engine::AudioClip>& clip);

    ScoreMenu* scoreMenu() const { return _scoreMenu.get(); }
    const std::vector<Skin>& skins() const { return Skins; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Fields(engine::Fields<StartScreen>& f);

private:
    void SkinActivation();
    void ApplySkin(int i);
    Core::Ship* player();
    Utility::ShipDisplayer* displayer();
    void ShowName(const std::string& name);

    std::vector<Skin> Skins;
    engine::Ref<engine::AudioSource> audio;
    engine::AssetRef<engine::AudioClip> PurchaseSound;
    engine::Ref<engine::ui::Slider> Progress;
    engine::Ref<engine::ui::Text> Clevel;
    engine::Ref<engine::ui::Text> Nlevel;
    engine::Ref<engine::ui::InputField> Name;
    engine::Ref<Utility::ShipDisplayer> Displayer;
    engine::Ref<ScoreMenu> _scoreMenu;
    std::vector<engine::Ref<engine::GameObject>> Stages;
    engine::Ref<engine::GameObject> Joystick;
    engine::Ref<engine::GameObject> Loop;
    engine::Ref<engine::GameObject> OnlyInGameUI;
    engine::Ref<engine::GameObject> BossText;
    engine::Ref<Core::Ship> Player;
    // The reinforcement offer: an advert, so it needs a network.
    engine::Ref<engine::ui::Button> Reinforcement;
    engine::EventToken _stageStartToken{};
};

// Switches its canvas group off while the device has no network: the controls under it play an
// advert, which cannot come without one. Their own interactable flags stay theirs.
class NeedsConnection : public engine::Behaviour {
public:
    void Awake() override;
    void Update() override;
    static void Fields(engine::Fields<NeedsConnection>& f) {}

private:
    engine::Ref<engine::ui::CanvasGroup> _group;
};

// A notice that goes away by itself `_seconds` of game time after it shows (the boss announcement).
class HideAfter : public engine::Behaviour {
public:
    void OnEnable() override;
    static void Fields(engine::Fields<HideAfter>& f);

private:
    float _seconds = 3.0f;
};

// Registers the screens' components and the actions content wires to them.
void RegisterScreens(engine::Content& content);

}  // namespace Kesto::UI
