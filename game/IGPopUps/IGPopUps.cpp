/*
 * Turns a world point, an icon and a text into a short animated notice on the canvas. The static
 * Show and ShowGain calls find the registered instance, pick a preset and hand both to Play, which
 * projects the point through the main camera, takes a widget from the pool, resets it and starts
 * its flight. The registered instance is shared static state: Awake or Instance sets it and
 * OnDestroy clears it. Initialise builds the pool once, whichever of Awake, Instance or TakeSample
 * reaches it first.
 */
#include "game/IGPopUps/IGPopUps.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/IGPopUps/IGPopUpSample.h"

namespace Kesto::PopUps {

// --- the scene's instance ---

IGPopUps& IGPopUps::Instance() {
    if (IGPopUps* registered = _instance.get()) {
        return *registered;
    }
    // Without a running engine there is no scene to search, so the result is null and ends in the
    // error below.
    IGPopUps* found = engine::Engine::HasCurrent()
                          ? engine::Engine::Current().scene().FindObjectOfType<IGPopUps>()
                          : nullptr;
    if (found == nullptr) {
        throw engine::Error("There is no popup system in this scene, add one!");
    }
    // When this object's Awake runs later it finds itself registered, passes the check for a
    // second system, and its Initialise returns at once.
    _instance = found;
    found->Initialise();
    return *found;
}

IGPopUps* IGPopUps::Current() {
    return _instance.get();
}

// Unlike Instance this does not search the scene, so Show fails until Awake or Instance has
// registered a system.
IGPopUps& IGPopUps::Registered() {
    IGPopUps* registered = _instance.get();
    if (registered == nullptr) {
        throw engine::Error("Null singltone! There is no popup system in the scene!");
    }
    return *registered;
}

void IGPopUps::Awake() {
    // Checked before the assignment, so a refused second system leaves the first one registered.
    if (_instance && _instance.get() != this) {
        throw engine::Error("There are two popup systems in this scene! Shold be only one.");
    }
    _instance = this;
    Initialise();
}

void IGPopUps::OnDestroy() {
    // A second system that Awake refused must not unregister the first when it is destroyed.
    if (_instance.get() == this) {
        _instance.reset();
    }
}

// --- the pool ---

void IGPopUps::Initialise() {
    if (_initialised) {
        return;
    }
    // Set before the work, so the pool object is not created twice. If Clone throws below, the
    // flag stays set, and the next TakeSample meets an empty pool and tries Clone itself.
    _initialised = true;
    _pool.clear();
    // A negative size counts as zero here; cast directly to size_t it would ask for an enormous
    // reservation. The loop below then makes no widgets.
    _pool.reserve(static_cast<std::size_t>(std::max(_poolSize, 0)));
    engine::Transform* canvas = _canvasToDisplayIn ? &_canvasToDisplayIn->transform() : &transform();
    engine::GameObject& poolObject = scene().CreateGameObject("IGPopUpsPool", canvas);
    poolObject.SetLayer(canvas->gameObject().layer());
    // The pool spans the canvas, so that a widget finds its screen pixel in the pool's rectangle.
    auto& rect = poolObject.AddComponent<engine::ui::RectTransform>();
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    // Must be set before the loop, because Clone puts each widget under this parent.
    _poolParent = &poolObject.transform();
    for (std::int32_t i = 0; i < _poolSize; ++i) {
        _pool.emplace_back(&Clone());
    }
}

// Makes one hidden widget under the pool's parent. It does not enter it in _pool: the caller
// decides whether it is appended or replaces a destroyed one.
IGPopUpSample& IGPopUps::Clone() {
    if (!_popUpSample) {
        throw engine::Error("IGPopUps needs a pop-up template (_popUpSample)");
    }
    engine::GameObject& widget = engine().content().Instantiate(_popUpSample, _poolParent.get());
    auto* sample = widget.GetComponent<IGPopUpSample>();
    if (sample == nullptr) {
        throw engine::Error("The pop-up template has no IGPopUpSample on its root");
    }
    sample->Hide();
    return *sample;
}

// Hands out widgets in rotation and moves the index on. With 3 widgets and the index at 2, it
// returns widget 2 and the next index is (2 + 1) % 3 = 0.
IGPopUpSample& IGPopUps::TakeSample() {
    Initialise();
    if (_pool.empty()) {
        // A pool made empty takes a widget all the same rather than dividing by nothing.
        _pool.emplace_back(&Clone());
        _currentPoolSample = 0;
    }
    // The index stays within the pool: it is either 0 or a remainder of the pool's size, and the
    // pool does not shrink once it is filled.
    const auto index = static_cast<std::size_t>(_currentPoolSample);
    if (!_pool[index]) {
        _pool[index] = &Clone();  // destroyed by someone else: made again
    }
    IGPopUpSample& current = *_pool[index];
    // Only the widget whose turn it is gets asked, even if others are free. With 10 widgets and
    // number 4 busy, an eleventh is added and returned, and the index goes back to 0.
    if (_expandPoolOnOwerflow && current.Busy()) {
        // Growing: the new widget takes this pop-up and the rotation starts again from the first.
        IGPopUpSample& added = Clone();
        _pool.emplace_back(&added);
        _currentPoolSample = 0;
        return added;
    }
    // Without growing the next widget is taken even if busy: its flight starts again.
    _currentPoolSample = (_currentPoolSample + 1) % static_cast<std::int32_t>(_pool.size());
    return current;
}

int IGPopUps::inFlight() const {
    return static_cast<int>(std::count_if(_pool.begin(), _pool.end(),
                                          [](const auto& sample) { return sample && sample->Busy(); }));
}

IGPopUpSample* IGPopUps::sample(int index) const {
    // Null stands both for an index out of range and for a widget that has been destroyed.
    return index >= 0 && index < poolCount() ? _pool[static_cast<std::size_t>(index)].get() : nullptr;
}

const IGPopUpPresets& IGPopUps::presets() const {
    // Static, so the returned reference stays valid when no library is set.
    static const IGPopUpPresets none;
    const IGPopUpPresets* library = _presetsLibrary.get();
    return library != nullptr ? *library : none;
}

// --- showing ---

void IGPopUps::Play(engine::Vector3 worldPosition, const IGPopUpPreset& layout, const PopUpIcon& icon,
                    std::string_view text) {
    engine::Camera* camera = engine::Camera::main();
    // Without a camera a pop-up starts in the middle of the screen.
    const engine::Vector2 middle = engine().input().screenSize() * 0.5f;
    const engine::Vector3 screen =
        camera != nullptr ? camera->WorldToScreenPoint(worldPosition) : engine::Vector3(middle, 0.0f);
    // Added after the projection, so the shift on the screen is the same however far away the
    // world point is.
    const engine::Vector2 offset = layout.localOffset;
    if (_simulateInLocalSpace) {
        IGPopUpSample& sample = TakeSample();
        sample.ResetForNewCall({screen.x + offset.x, screen.y + offset.y, 0.0f}, icon, text,
                               layout.customIconRotation);
        sample.Animate(layout.flyDuration, layout.animationArea, layout.flyVerticalSpeedCurve,
                       layout.flyHorizontalSpeedCurve, layout.sizeCurve, layout.alphaCurve);
        return;
    }
    IGPopUpSample& sample = TakeSample();
    // Keeps the projected z, which ScreenToWorldPoint needs to undo the projection. A point
    // projected to (400, 300, 12) with the offset (0, 50) starts at (400, 350, 12).
    const engine::Vector3 start(screen.x + offset.x, screen.y + offset.y, screen.z);
    sample.ResetForNewCall(start, icon, text, layout.customIconRotation);
    // The flight's world start already contains the offset. Without a camera it is the plain world
    // point.
    const engine::Vector3 worldStart = camera != nullptr ? camera->ScreenToWorldPoint(start) : worldPosition;
    sample.Animate(worldStart, layout.flyDuration, layout.animationArea, layout.flyVerticalSpeedCurve,
                   layout.flyHorizontalSpeedCurve, layout.sizeCurve, layout.alphaCurve);
}

void IGPopUps::Show(const engine::Transform& anchor, const PopUpIcon& icon, std::string_view text) {
    Show(anchor.position(), icon, text);
}

void IGPopUps::Show(const engine::Transform& anchor, PresetType type, std::string_view text) {
    Show(anchor.position(), type, text);
}

void IGPopUps::Show(const engine::Transform& anchor, const IGPopUpPreset& preset) {
    Show(anchor.position(), preset);
}

void IGPopUps::Show(engine::Vector3 worldPosition, const PopUpIcon& icon, std::string_view text) {
    IGPopUps& popUps = Registered();
    if (!popUps.disable) {
        // Only the default preset's layout and flight are used; its own icon and text are not.
        popUps.Play(worldPosition, popUps.presets().Default(), icon, text);
    }
}

void IGPopUps::Show(engine::Vector3 worldPosition, PresetType type, std::string_view text) {
    IGPopUps& popUps = Registered();
    if (!popUps.disable) {
        const IGPopUpPreset& preset = popUps.presets().GetPreset(type);
        popUps.Play(worldPosition, preset, preset.icon, text);
    }
}

void IGPopUps::Show(engine::Vector3 worldPosition, const IGPopUpPreset& preset) {
    IGPopUps& popUps = Registered();
    if (!popUps.disable) {
        popUps.Play(worldPosition, preset, preset.icon, preset.text);
    }
}

void IGPopUps::ShowGain(PresetType type, int amount, engine::Vector3 worldPosition) {
    const IGPopUps* popUps = Current();
    if (popUps != nullptr && !popUps->disable) {
        ShowGain(popUps->presets().GetPreset(type), amount, worldPosition);
    }
}

void IGPopUps::ShowGain(const IGPopUpPreset& preset, int amount, engine::Vector3 worldPosition) {
    IGPopUps* popUps = Current();
    if (popUps == nullptr || popUps->disable) {
        return;
    }
    // Formatted on the stack: showing a gain allocates no text.
    std::array<char, 24> buffer{};
    // Widened before the sign is turned, since negating the lowest int would overflow: -2147483648
    // becomes 2147483648.
    const long long magnitude = amount < 0 ? -static_cast<long long>(amount) : amount;
    const auto written =
        fmt::format_to_n(buffer.data(), buffer.size(), "{} {}", amount < 0 ? '-' : '+', magnitude);
    // The longest text, "- 2147483648", has 12 characters, so nothing is cut and written.size
    // stays within the buffer. The view points into that local buffer and is valid only until this
    // function returns.
    popUps->Play(worldPosition, preset, preset.icon, std::string_view(buffer.data(), written.size));
}

int IGPopUps::InFlight() {
    const IGPopUps* popUps = Current();
    return popUps != nullptr ? popUps->inFlight() : 0;
}

// Lists the settings only; the pool, its parent, the index and the initialised flag are made at
// run time.
void IGPopUps::Fields(engine::Fields<IGPopUps>& f) {
    f.Field("disable", &IGPopUps::disable);
    f.Field("_presetsLibrary", &IGPopUps::_presetsLibrary);
    f.Field("_popUpSample", &IGPopUps::_popUpSample);
    f.Field("_poolSize", &IGPopUps::_poolSize);
    f.Field("_expandPoolOnOwerflow", &IGPopUps::_expandPoolOnOwerflow);
    f.Field("_canvasToDisplayIn", &IGPopUps::_canvasToDisplayIn);
    f.Field("_simulateInLocalSpace", &IGPopUps::_simulateInLocalSpace);
}

// --- the test bench ---

void IGPopUpsTester::Update() {
    const engine::Input& input = engine().input();
    const engine::Transform* anchor = origin.get();
    if (anchor == nullptr) {
        anchor = &transform();
    }
    // The three keys are tested separately, so several pressed in one frame each show a pop-up.
    // Keys 2 and 3 go straight to Show, which throws when no pop-up system is registered.
    if (input.GetKeyDown("Alpha1") && preset) {
        preset->ShowThisPreset(*anchor);
    }
    if (input.GetKeyDown("Alpha2")) {
        IGPopUps::Show(*anchor, sprite, text);
    }
    if (input.GetKeyDown("Alpha3")) {
        IGPopUps::Show(*anchor, PresetType::Attack, "War!!");
    }
}

void IGPopUpsTester::Fields(engine::Fields<IGPopUpsTester>& f) {
    f.Field("preset", &IGPopUpsTester::preset);
    f.Field("sprite", &IGPopUpsTester::sprite);
    f.Field("text", &IGPopUpsTester::text);
    f.Field("origin", &IGPopUpsTester::origin);
}

}  // namespace Kesto::PopUps
