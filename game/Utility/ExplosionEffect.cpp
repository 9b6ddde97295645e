#include "game/Utility/ExplosionEffect.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/presentation/Particles.h"
#include "engine/render/MeshRenderer.h"

namespace Kesto::Utility {

void ExplosionEffect::OnEnable() {
    _age = 0.0f;
    if (_particles) {
        _particles->Play();
    }
    _fireballRenderer = _fireball ? _fireball->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
    ShowAge();
    // A delayed call outlives the object's deactivation: an effect switched off early by anything
    // else drops the call it still had pending, so that it starts afresh and lives its full time.
    CancelInvoke("Deactivate");
    Invoke(
        "Deactivate", [this] { gameObject().SetActive(false); }, _lifetime);
}

void ExplosionEffect::Update() {
    _age += time().deltaTime;
    ShowAge();
}

void ExplosionEffect::ShowAge() {
    if (!_fireball) {
        return;
    }
    const float t = _lifetime > 0.0f ? std::clamp(_age / _lifetime, 0.0f, 1.0f) : 1.0f;
    // A burst: the fireball swells to full size in the first quarter of its life, then burns down
    // to nothing, so that it never hides a raft for long.
    constexpr float Swell = 0.25f;
    float scale = 0.0f;
    if (t < Swell) {
        const float k = t / Swell;
        scale = _startScale + (_endScale - _startScale) * (1.0f - (1.0f - k) * (1.0f - k));
    } else {
        const float k = (t - Swell) / (1.0f - Swell);
        scale = _endScale * (1.0f - k * k);
    }
    _fireball->SetLocalScale(engine::Vector3(scale));
    if (engine::MeshRenderer* renderer = _fireballRenderer.get()) {
        engine::Color tint = renderer->tint();
        tint.a = 1.0f - t;
        renderer->SetTint(tint);
    }
}

void ExplosionEffect::Fields(engine::Fields<ExplosionEffect>& f) {
    f.Field("_lifetime", &ExplosionEffect::_lifetime);
    f.Field("_startScale", &ExplosionEffect::_startScale);
    f.Field("_endScale", &ExplosionEffect::_endScale);
    f.Field("_fireball", &ExplosionEffect::_fireball);
    f.Field("_particles", &ExplosionEffect::_particles);
}

}  // namespace Kesto::Utility
