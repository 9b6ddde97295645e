#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class MeshRenderer;
class ParticleSystem;
class Transform;
}  // namespace engine

namespace Kesto::Utility {

// One explosion of the pool: each time it is switched on it plays its particles, puffs its
// fireball up and burns it down, and after its lifetime switches itself off again, which hands it
// back to the pool.
class ExplosionEffect : public engine::Behaviour {
public:
    float lifetime() const { return _lifetime; }
    // Seconds since it was last switched on.
    float age() const { return _age; }

    void OnEnable() override;
    void Update() override;

    static void Fields(engine::Fields<ExplosionEffect>& f);

private:
    void ShowAge();

    float _lifetime = 0.9f;    // seconds
    float _startScale = 0.3f;  // fireball size when it goes off, world units
    float _endScale = 1.6f;    // its size at the height of the blast
    engine::Ref<engine::Transform> _fireball;
    engine::Ref<engine::ParticleSystem> _particles;
    engine::Ref<engine::MeshRenderer> _fireballRenderer;  // found again at every switch-on
    float _age = 0.0f;
};

}  // namespace Kesto::Utility
