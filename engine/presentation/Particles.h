#pragma once

// A particle effect (a turret's muzzle fire, a building's sparkle). For now a stand-in that keeps
// the settings the game changes and whether it plays; the renderer will later emit from it.
//
//     auto main = effect.main();
//     main.SetStartLifetimeMultiplier(distance * oneMeterLifetime);

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class ParticleSystem final : public Behaviour {
public:
    // The effect's main settings, reached through the effect like a handle: it reads and writes
    // the effect it came from and does nothing once that effect is gone.
    class MainModule {
    public:
        MainModule() = default;
        explicit MainModule(ParticleSystem& system) : _system(&system) {}

        bool valid() const { return static_cast<bool>(_system); }
        // Seconds a new particle lives: startLifetime() times startLifetimeMultiplier().
        float startLifetime() const;
        float startLifetimeMultiplier() const;
        void SetStartLifetimeMultiplier(float multiplier);

    private:
        Ref<ParticleSystem> _system;
    };

    MainModule main() { return MainModule(*this); }

    void Play() { _playing = true; }
    void Stop() { _playing = false; }
    bool isPlaying() const { return _playing && isActiveAndEnabled(); }

    void OnEnable() override;

    static void Fields(engine::Fields<ParticleSystem>& f);

private:
    float _startLifetime = 1.0f;            // seconds
    float _startLifetimeMultiplier = 1.0f;  // scales _startLifetime
    bool _playOnAwake = true;
    bool _playing = false;
};

}  // namespace engine
