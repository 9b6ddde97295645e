#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/IGPopUps/IGPopUpPreset.h"

namespace engine {
class Transform;
}
namespace engine::ui {
class Canvas;
}

namespace Kesto::PopUps {

class IGPopUpSample;

// The scene's pop-ups: small icon-and-text notices ("+ 1" with a coin) that appear at a point of
// the world, fly a short path on the screen while they scale and fade, and vanish. One per scene,
// on the overlay canvas that shows them; it keeps a pool of ready-made widgets, cloned from a
// template when it wakes, and plays each pop-up from a preset.
//
// Pop-ups fly in screen space (the start point is projected once, so a pop-up stays where it
// appeared on the screen while the camera moves) or follow their world point (projected again
// every frame).
//
// Game code shows what the player gained with one call, which does nothing in a scene without
// pop-ups (tests, tools):
//
//     IGPopUps::ShowGain(PresetType::Money, 25, chest.WorldPosition());   // "+ 25" with a coin
class IGPopUps : public engine::Behaviour {
public:
    // When set, every Show does nothing.
    bool disable = false;

    // The registered instance; if none, the first in the scene, registered and initialised then;
    // without one fails with "There is no popup system in this scene, add one!".
    static IGPopUps& Instance();
    // The registered instance or null.
    static IGPopUps* Current();

    // Each fails with "Null singltone! There is no popup system in the scene!" when no instance is
    // registered and does nothing while `disable` is set. The anchor is read once, at the call.
    // The default preset's layout and flight with this icon and text:
    static void Show(const engine::Transform& anchor, const PopUpIcon& icon, std::string_view text);
    // The type's preset (its icon) with this text:
    static void Show(const engine::Transform& anchor, PresetType type, std::string_view text);
    // The preset with its own icon and text:
    static void Show(const engine::Transform& anchor, const IGPopUpPreset& preset);
    // The same from a world point instead of an anchor object.
    static void Show(engine::Vector3 worldPosition, const PopUpIcon& icon, std::string_view text);
    static void Show(engine::Vector3 worldPosition, PresetType type, std::string_view text);
    static void Show(engine::Vector3 worldPosition, const IGPopUpPreset& preset);

    // What the player gained, as "+ amount" with the type's preset at a world point. Unlike Show
    // it does nothing in a scene without pop-ups, so that gameplay code may call it anywhere.
    static void ShowGain(PresetType type, int amount, engine::Vector3 worldPosition);
    // The same with a preset of its own (a look no type stands for).
    static void ShowGain(const IGPopUpPreset& preset, int amount, engine::Vector3 worldPosition);
    // The registered instance's pop-ups in flight; 0 without one (the harness's dump).
    static int InFlight();

    // Plays one pop-up: `layout`'s offset and flight with this icon and text.
    void Play(engine::Vector3 worldPosition, const IGPopUpPreset& layout, const PopUpIcon& icon,
              std::string_view text);
    // The widget for the next pop-up (see the pool's rule in the source).
    IGPopUpSample& TakeSample();

    const IGPopUpPresets& presets() const;
    int poolCount() const { return static_cast<int>(_pool.size()); }
    int currentPoolSample() const { return _currentPoolSample; }
    int inFlight() const;
    IGPopUpSample* sample(int index) const;
    bool simulateInLocalSpace() const { return _simulateInLocalSpace; }
    void SetSimulateInLocalSpace(bool value) { _simulateInLocalSpace = value; }
    void SetExpandPoolOnOwerflow(bool value) { _expandPoolOnOwerflow = value; }

    // Registers this instance (a second one fails with "There are two popup systems in this
    // scene! Shold be only one.") and fills the pool.
    void Awake() override;
    void OnDestroy() override;

    static void Fields(engine::Fields<IGPopUps>& f);

private:
    static inline engine::Ref<IGPopUps> _instance;

    static IGPopUps& Registered();
    void Initialise();
    IGPopUpSample& Clone();

    engine::AssetRef<IGPopUpPresets> _presetsLibrary;
    engine::PrefabRef _popUpSample;  // the widget template
    std::int32_t _poolSize = 10;
    bool _expandPoolOnOwerflow = false;
    engine::Ref<engine::ui::Canvas> _canvasToDisplayIn;
    bool _simulateInLocalSpace = true;
    engine::Ref<engine::Transform> _poolParent;
    std::int32_t _currentPoolSample = 0;
    std::vector<engine::Ref<IGPopUpSample>> _pool;
    bool _initialised = false;
};

// A developer's test bench for pop-ups: each frame, key 1 shows `preset` at `origin`, key 2 shows
// `sprite` and `text`, key 3 the Attack preset with "War!!".
class IGPopUpsTester : public engine::Behaviour {
public:
    engine::AssetRef<IGPopUpPreset> preset;
    PopUpIcon sprite;
    std::string text;
    engine::Ref<engine::Transform> origin;  // the bench's own object when empty

    void Update() override;

    static void Fields(engine::Fields<IGPopUpsTester>& f);
};

}  // namespace Kesto::PopUps
