#include "game/Units/ShotTracer.h"

#include <bit>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Tracer.h"
#include "game/Units/Unit.h"

namespace Kesto::Units {

namespace {

// Where and when a gun first fires: different for every gun of a battle, and the same again when
// the battle is played again.
std::uint64_t GunSeed(engine::Vector3 muzzle, std::int64_t frame) {
    std::uint64_t h = 0x9e3779b97f4a7c15u ^ static_cast<std::uint64_t>(frame);
    for (const float v : {muzzle.x, muzzle.y, muzzle.z}) {
        h = (h ^ std::bit_cast<std::uint32_t>(v)) * 0x100000001b3u;
    }
    return h;
}

}  // namespace

ShotTracer& ShotTracer::Join(engine::Ref<ShotTracer>& shots, Unit& shooter, const engine::Transform& gun,
                             engine::Vector3 mouth) {
    shots = shooter.GetComponent<ShotTracer>();
    if (ShotTracer* tracer = shots.get()) {
        return *tracer;
    }
    const engine::Vector3 muzzle = gun.TransformPoint(mouth);
    ShotTracer* tracer = &shooter.gameObject().AddComponent<ShotTracer>();
    shots = tracer;
    tracer->_random.Seed(GunSeed(muzzle, shooter.time().frameCount));
    return *tracer;
}

void ShotTracer::Step(double now, const engine::Transform& gun, engine::Vector3 mouth, const Unit& target) {
    if (now - _lastStep > static_cast<double>(MaxGap)) {
        // A new burst: the attack runs every frame, so a pause this long means it had stopped.
        _nextShot = now + static_cast<double>(_random.Range(0.0f, MaxFirstDelay));
    }
    _lastStep = now;
    if (now < _nextShot) {
        return;
    }
    _nextShot = now + static_cast<double>(_random.Range(MinGap, MaxGap));
    if (!_tracer) {
        _tracer = &gameObject().AddComponent<engine::Tracer>();
        _tracer->fadeTime = FadeTime;
    }
    _tracer->Fire(gun.TransformPoint(mouth), target.WorldPosition() + engine::math::Up * TargetChestHeight);
}

}  // namespace Kesto::Units
