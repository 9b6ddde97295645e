/*
 * Pins a screen label to a point of the world. Show creates the object under the overlay, fills in
 * its start and text, places it once and leaves its end to a delayed Destroy. From then on Update
 * adds to the age and Place works out position and opacity afresh from that age, so no error
 * builds up from frame to frame.
 */
#include "game/World/MoneyPop.h"

#include <algorithm>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"

namespace Kesto::World {

MoneyPop* MoneyPop::Show(engine::Engine& engine, const engine::PrefabRef& prefab,
                         engine::Vector3 worldPosition, int count) {
    if (!prefab) {
        return nullptr;
    }
    engine::GameObject* holder = engine.scene().FindWithTag("HolderStats");
    // Both are checked before anything is created, so a scene that cannot show the pop has nothing
    // to undo.
    if (holder == nullptr || engine::Camera::main() == nullptr) {
        return nullptr;
    }
    engine::GameObject& object = engine.content().Instantiate(prefab, &holder->transform());
    auto* pop = object.GetComponent<MoneyPop>();
    // An object without this component would never be moved or faded, so it is removed again.
    if (pop == nullptr) {
        engine.scene().Destroy(object);
        return nullptr;
    }
    pop->_start = worldPosition;
    pop->_shown = Label(count);
    if (pop->_text) {
        pop->_text->SetText(pop->_shown);
    }
    pop->_rect = object.GetComponent<engine::ui::RectTransform>();
    // Placed at age 0 right away, so that it does not wait at the template's position for its
    // first Update.
    pop->Place();
    engine.scene().Destroy(object, pop->_lifetime);
    return pop;
}

std::string MoneyPop::Label(int count) {
    return "+" + std::to_string(count);
}

engine::Vector3 MoneyPop::anchor() const {
    // A lifetime of zero counts as finished, which avoids dividing by it. With lift 1, rise 2 and
    // lifetime 1, the pop stands 1 + 2 x 0.5 = 2 units up at age 0.5.
    const float t = _lifetime > 0.0f ? std::clamp(_age / _lifetime, 0.0f, 1.0f) : 1.0f;
    return _start + engine::Vector3(0.0f, _lift + _rise * t, 0.0f);
}

void MoneyPop::Update() {
    _age += time().deltaTime;
    Place();
}

void MoneyPop::Place() {
    const engine::Camera* camera = engine::Camera::main();
    auto* parent = transform().parent() != nullptr
                       ? transform().parent()->gameObject().GetComponent<engine::ui::RectTransform>()
                       : nullptr;
    if (camera != nullptr && _rect && parent != nullptr) {
        // The overlay spans the screen: a viewport point maps to an offset from its centre.
        const engine::Vector3 viewport = camera->WorldToViewportPoint(anchor());
        const engine::Vector2 size = parent->rect().size();
        // Viewport coordinates run from 0 to 1, so 0.5 is the centre: (0.75, 0.5) on a parent of
        // 1000 x 600 gives the offset (250, 0).
        _rect->SetLocalPosition(engine::Vector2((viewport.x - 0.5f) * size.x, (viewport.y - 0.5f) * size.y));
    }
    // Full strength for the first half of its life, then it fades out.
    const float t = _lifetime > 0.0f ? std::clamp(_age / _lifetime, 0.0f, 1.0f) : 1.0f;
    // At t = 0.25 this is 1.5, cut to 1; at 0.75 it is 0.5, and at 1 it is 0.
    const float alpha = std::clamp(2.0f * (1.0f - t), 0.0f, 1.0f);
    if (_group) {
        _group->SetAlpha(alpha);
    } else if (_text) {
        engine::Color color = _text->color();
        color.a = alpha;
        _text->SetColor(color);
    }
}

void MoneyPop::Fields(engine::Fields<MoneyPop>& f) {
    f.Field("_text", &MoneyPop::_text);
    f.Field("_group", &MoneyPop::_group);
    f.Field("_lifetime", &MoneyPop::_lifetime);
    f.Field("_lift", &MoneyPop::_lift);
    f.Field("_rise", &MoneyPop::_rise);
}

}  // namespace Kesto::World
