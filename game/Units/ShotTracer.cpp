#include "game/Units/ShotTracer.h"

#include <bit>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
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

void ShotTracer::Shooting(engine::Ref<ShotTracer>& shots, Unit& shooter, engine::Vector3 muzzle,
                          const Unit& target) {
    if (!shots) {
        shots = shooter.GetComponent<ShotTracer>();
    }
    if (!shots) {
        shots = &shooter.gameObject().AddComponent<ShotTracer>();
        shots->_random.Seed(GunSeed(muzzle, shooter.time().frameCount));
    }
    shots->Step(muzzle, target.WorldPosition() + engine::math::Up * TargetChestHeight);
}

void ShotTracer::Step(engine::Vector3 muzzle, engine::Vector3 aim) {
    const double now = time().time;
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
    _tracer->Fire(muzzle, aim);
}

}  // namespace Kesto::Units
