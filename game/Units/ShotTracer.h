#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"

namespace engine {
class Tracer;
class Transform;
}  // namespace engine

namespace Kesto::Units {

class Unit;

// The visible shots of a unit: while it attacks, a tracer line from its gun to the target's chest
// every 0.25 to 0.4 s, each fading in 0.1 s. Pure looks: it reads the fight and changes nothing in
// it. The gaps are jittered by the shooter's own generator, never the shared random source, so
// that showing shots leaves every battle exactly as it would be without them.
class ShotTracer final : public engine::Component {
public:
    static constexpr float MinGap = 0.25f;  // seconds between two tracers of one gun
    static constexpr float MaxGap = 0.4f;
    // The first tracer of a burst comes up to this late, so that a ship opening fire does not
    // send a whole volley in step.
    static constexpr float MaxFirstDelay = 0.12f;
    static constexpr float FadeTime = 0.1f;
    // Aim point above a target's unit origin: a soldier's chest, the body of a turret.
    static constexpr float TargetChestHeight = 0.35f;

    // One frame of `shooter` attacking `target` with its gun's mouth at `mouth` in the frame of
    // `gun`: lays a tracer when the next one is due. The first call adds this component (and its
    // tracer) to the shooter's object and keeps it in `shots`, the shooter's own reference to it.
    // The mouth and the aim are worked out only on the frames that need them (most frames lay
    // no tracer).
    // Inline: it runs every frame of every attack, and most frames it only notes the time.
    static void Shooting(engine::Ref<ShotTracer>& shots, Unit& shooter, const engine::Transform& gun,
                         engine::Vector3 mouth, const Unit& target) {
        ShotTracer* tracer = shots.get();
        if (tracer == nullptr) {
            tracer = &Join(shots, shooter, gun, mouth);
        }
        const double now = tracer->time().time;
        if (!(now - tracer->_lastStep > static_cast<double>(MaxGap)) && now < tracer->_nextShot) {
            tracer->_lastStep = now;  // within a burst, before the next tracer is due
            return;
        }
        tracer->Step(now, gun, mouth, target);
    }

private:
    // The first shot of a unit: finds or adds its tracer and seeds it.
    static ShotTracer& Join(engine::Ref<ShotTracer>& shots, Unit& shooter, const engine::Transform& gun,
                            engine::Vector3 mouth);
    void Step(double now, const engine::Transform& gun, engine::Vector3 mouth, const Unit& target);

    engine::Ref<engine::Tracer> _tracer;
    engine::Random _random;
    double _nextShot = 0.0;
    double _lastStep = -1e9;  // game time of the last attacking frame
};

}  // namespace Kesto::Units
