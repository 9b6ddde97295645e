#include "engine/presentation/Particles.h"

namespace engine {

float ParticleSystem::MainModule::startLifetimeMultiplier() const {
    return _system ? _system->_startLifetimeMultiplier : 0.0f;
}

void ParticleSystem::MainModule::SetStartLifetimeMultiplier(float multiplier) {
    if (_system) {
        _system->_startLifetimeMultiplier = multiplier;
    }
}

float ParticleSystem::MainModule::startLifetime() const {
    return _system ? _system->_startLifetime : 0.0f;
}

void ParticleSystem::OnEnable() {
    if (_playOnAwake) {
        _playing = true;
    }
}

void ParticleSystem::Fields(engine::Fields<ParticleSystem>& f) {
    f.Field("startLifetime", &ParticleSystem::_startLifetime);
    f.Field("startLifetimeMultiplier", &ParticleSystem::_startLifetimeMultiplier);
    f.Field("playOnAwake", &ParticleSystem::_playOnAwake);
}

}  // namespace engine
