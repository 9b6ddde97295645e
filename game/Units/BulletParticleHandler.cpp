/*
 * Scales the start lifetime of a particle system by the distance from shooter to target, when
 * content switches that on.
 */
#include "game/Units/BulletParticleHandler.h"

namespace Kesto::Units {

void BulletParticleHandler::ResetLifetimeAccordingToNewTarget(engine::Vector3 shooterPos,
                                                              engine::Vector3 targetPos) {
    if (!_setBulletLifetimeByDistanceTotarget) {
        return;
    }
    // The module is fetched once, on first use; a particle system assigned later is not picked up
    // while initiated stays true.
    if (!initiated && _bulletParticleSystem) {
        _mainPSModule = _bulletParticleSystem->main();
        initiated = true;
    }
    // A distance of 12 with oneMeterLifetime 0.05 gives 0.6.
    _mainPSModule.SetStartLifetimeMultiplier(engine::math::Distance(shooterPos, targetPos) *
                                             oneMeterLifetime);
}

void BulletParticleHandler::Fields(engine::Fields<BulletParticleHandler>& f) {
    f.Field("_setBulletLifetimeByDistanceTotarget",
            &BulletParticleHandler::_setBulletLifetimeByDistanceTotarget);
    f.Field("_bulletParticleSystem", &BulletParticleHandler::_bulletParticleSystem);
    f.Field("oneMeterLifetime", &BulletParticleHandler::oneMeterLifetime);
}

}  // namespace Kesto::Units
