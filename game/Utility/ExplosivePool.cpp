/*
 * Start fills a vector with switched-off effects and publishes the pool in a static reference,
 * through which GetExplosive reaches GetLocalExplosive. An effect's own active flag is the only
 * record of whether it is free, so nothing is handed back explicitly. Before any pool's Start has
 * run, callers get null.
 */
#include "game/Utility/ExplosivePool.h"

#include <algorithm>

#include "engine/content/Content.h"
#include "engine/core/Core.h"

namespace Kesto::Utility {

engine::GameObject* ExplosivePool::GetExplosive() {
    // A scene without a pool shows no explosions; the callers carry on without them.
    ExplosivePool* pool = _instance.get();
    return pool != nullptr ? pool->GetLocalExplosive() : nullptr;
}

ExplosivePool* ExplosivePool::instance() {
    return _instance.get();
}

engine::GameObject* ExplosivePool::GetLocalExplosive() {
    // This also keeps the modulo below from dividing by zero.
    if (_explosives.empty()) {
        return nullptr;
    }
    const auto count = static_cast<std::int32_t>(_explosives.size());
    // With 60 effects the first call takes index 1, and index 0 follows 59. A refused call
    // advances too, so the next request tries the following slot.
    _lastCall = (_lastCall + 1) % count;
    engine::GameObject* effect = _explosives[static_cast<std::size_t>(_lastCall)].get();
    if (effect == nullptr) {
        return nullptr;
    }
    if (effect->activeSelf()) {
        // Every effect in rotation is still playing: this explosion is skipped.
        engine::Log::Error("Out of Explosive");
        return nullptr;
    }
    effect->SetActive(true);
    return effect;
}

int ExplosivePool::ActiveCount() const {
    return static_cast<int>(std::count_if(_explosives.begin(), _explosives.end(),
                                          [](const auto& effect) { return effect && effect->activeSelf(); }));
}

void ExplosivePool::Start() {
    _instance = this;
    engine::Content& content = engine().content();
    if (!_explosive) {
        _explosive = content.GetPrefab(content.ResolveResource("Effects/Explosion"));
    }
    _explosives.clear();
    // A negative count would become a huge unsigned size; clamped, it reserves nothing and the
    // loop makes none.
    _explosives.reserve(static_cast<std::size_t>(std::max(_explosiveCount, 0)));
    for (std::int32_t i = 0; i < _explosiveCount; ++i) {
        engine::GameObject& effect = content.Instantiate(_explosive, &transform());
        effect.SetActive(false);
        _explosives.emplace_back(&effect);
    }
}

void ExplosivePool::OnDestroy() {
    // Another pool's Start may have replaced this one, and its registration must survive.
    if (_instance.get() == this) {
        _instance.reset();
    }
}

void ExplosivePool::Fields(engine::Fields<ExplosivePool>& f) {
    f.Field("_explosive", &ExplosivePool::_explosive);
    f.Field("_explosiveCount", &ExplosivePool::_explosiveCount);
}

}  // namespace Kesto::Utility
