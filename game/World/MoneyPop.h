#pragma once

#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {
namespace ui {
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace ui
}  // namespace engine

namespace Kesto::World {

// The short "+N" that rises and fades over collected money. It sits on the ship labels' overlay
// (the object tagged "HolderStats"), follows a point of the sea as it rises, and is gone after its
// lifetime. A scene without that overlay or without a camera shows none.
class MoneyPop : public engine::Behaviour {
public:
    // Places one pop from `prefab` over `worldPosition`; null when it cannot be shown.
    static MoneyPop* Show(engine::Engine& engine, const engine::PrefabRef& prefab,
                          engine::Vector3 worldPosition, int count);

    // "+25".
    static std::string Label(int count);

    const std::string& text() const { return _shown; }
    float age() const { return _age; }
    float lifetime() const { return _lifetime; }
    // The sea point it stands over now: `_lift` above where the money was, climbing `_rise` more
    // over its lifetime.
    engine::Vector3 anchor() const;

    void Update() override;

    static void Fields(engine::Fields<MoneyPop>& f);

private:
    void Place();

    engine::Ref<engine::ui::Text> _text;
    engine::Ref<engine::ui::CanvasGroup> _group;  // faded; without one the text's colour is
    float _lifetime = 1.0f;                       // seconds of game time
    float _lift = 1.0f;                           // world units above the money at the start
    float _rise = 2.0f;                           // world units it climbs over its lifetime
    engine::Vector3 _start{0.0f};
    float _age = 0.0f;
    std::string _shown;
    engine::Ref<engine::ui::RectTransform> _rect;
};

}  // namespace Kesto::World
