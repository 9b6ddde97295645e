#pragma once

#include <cstdint>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace Kesto::Utility {

// The scene's one pool of explosion effects, shared by sinking ships and battle hits. Effects are
// made once when the pool starts and handed out in rotation; each effect switches itself off when
// it has played, so a handed-out effect comes back to the pool on its own.
//
//     if (engine::GameObject* boom = ExplosivePool::GetExplosive()) {
//         boom->transform().SetPosition(raftPosition + engine::Vector3(0, 1, 0));
//     }
class ExplosivePool : public engine::Behaviour {
public:
    // The next effect of the scene's pool, already active, or null when none can be had: the next
    // effect in rotation is still playing (the error "Out of Explosive" is logged) or the scene has
    // no pool. Callers skip their explosion then and carry on.
    static engine::GameObject* GetExplosive();
    // The pool of the running scene, or null.
    static ExplosivePool* instance();

    // Advances the rotation by one and hands out that effect (see GetExplosive).
    engine::GameObject* GetLocalExplosive();

    void Start() override;
    void OnDestroy() override;

    int explosiveCount() const { return _explosiveCount; }
    // How many of the pool's effects are playing right now.
    int ActiveCount() const;

    static void Fields(engine::Fields<ExplosivePool>& f);

private:
    static inline engine::Ref<ExplosivePool> _instance;

    engine::PrefabRef _explosive;       // the template of one effect, set in the scene
    std::int32_t _explosiveCount = 60;  // the pool size
    std::vector<engine::Ref<engine::GameObject>> _explosives;
    std::int32_t _lastCall = 0;  // index of the effect handed out last
};

}  // namespace Kesto::Utility
