#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/presentation/Particles.h"

namespace Kesto::Units {

// A turret's muzzle effect: its bullets can be made to live just long enough to reach the target.
class BulletParticleHandler {
public:
    bool _setBulletLifetimeByDistanceTotarget = false;
    engine::Ref<engine::ParticleSystem> _bulletParticleSystem;
    float oneMeterLifetime = 1.0f;  // particle lifetime per unit of distance
    bool initiated = false;
    engine::ParticleSystem::MainModule _mainPSModule;

    // Bullets die where the target stands: lifetime multiplier = distance x oneMeterLifetime.
    void ResetLifetimeAccordingToNewTarget(engine::Vector3 shooterPos, engine::Vector3 targetPos);

    static void Fields(engine::Fields<BulletParticleHandler>& f);
};

}  // namespace Kesto::Units
