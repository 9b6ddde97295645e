#pragma once

#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine

namespace Kesto::World {

// A small animation clip played when a trigger is set on an animator: it switches an object on
// (a burst, a splash) and shrinks and sinks a target (the pickup's look) over its duration. The
// pickups' "Enter" animation is one; the animator itself only keeps the trigger.
class TriggerMotion : public engine::Behaviour {
public:
    bool playing() const { return _playing; }
    // 0 before it plays, 1 once the clip has run its course.
    float progress() const { return _progress; }

    void Awake() override;
    void Update() override;

    static void Fields(engine::Fields<TriggerMotion>& f);

private:
    void Show(float t);

    engine::Ref<engine::Animator> _animator;
    std::string _trigger = "Enter";
    engine::Ref<engine::Transform> _target;  // shrunk and sunk; none leaves the look alone
    engine::Ref<engine::GameObject> _show;   // switched on when the clip starts; may be none
    float _duration = 0.5f;                  // seconds of game time
    float _endScale = 0.0f;                  // of the target's starting scale
    float _sink = 0.5f;                      // world units the target goes down
    engine::Vector3 _startScale{1.0f};
    engine::Vector3 _startPosition{0.0f};
    bool _playing = false;
    float _age = 0.0f;
    float _progress = 0.0f;
};

}  // namespace Kesto::World
