/*
 * Plays a one-shot shrink and sink on a target. Update waits for the animator's trigger, then adds
 * up frame time and hands Show the fraction done; once that reaches 1, Update does nothing more.
 */
#include "game/World/TriggerMotion.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/presentation/Animator.h"

namespace Kesto::World {

void TriggerMotion::Awake() {
    if (_target) {
        // Show works from this pose, not the current one, so its steps don't compound.
        _startScale = _target->localScale();
        _startPosition = _target->localPosition();
    }
}

void TriggerMotion::Update() {
    if (_progress >= 1.0f) {
        return;
    }
    if (!_playing) {
        if (!_animator || !_animator->IsTriggerSet(_trigger)) {
            return;
        }
        // Latched: the clip runs on even if the trigger is cleared.
        _playing = true;
        if (_show) {
            _show->SetActive(true);
        }
    }
    _age += time().deltaTime;
    // A duration of zero or less finishes the clip at once.
    Show(_duration > 0.0f ? std::clamp(_age / _duration, 0.0f, 1.0f) : 1.0f);
}

void TriggerMotion::Show(float t) {
    _progress = t;
    if (!_target) {
        return;
    }
    // Eases in: slow at first, then quickly gone.
    const float eased = t * t;
    // At t 0.5, eased is 0.25: an end scale of 0 gives 0.75 of the starting scale.
    _target->SetLocalScale(_startScale * (1.0f + (_endScale - 1.0f) * eased));
    _target->SetLocalPosition(_startPosition - engine::Vector3(0.0f, _sink * eased, 0.0f));
}

void TriggerMotion::Fields(engine::Fields<TriggerMotion>& f) {
    f.Field("_animator", &TriggerMotion::_animator);
    f.Field("_trigger", &TriggerMotion::_trigger);
    f.Field("_target", &TriggerMotion::_target);
    f.Field("_show", &TriggerMotion::_show);
    f.Field("_duration", &TriggerMotion::_duration);
    f.Field("_endScale", &TriggerMotion::_endScale);
    f.Field("_sink", &TriggerMotion::_sink);
}

}  // namespace Kesto::World
