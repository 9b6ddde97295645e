/*
 * Keeps the two ends and the game time of the last shot and turns a later time into a share of the
 * fade. While enabled, the tracer stands in its scene's list.
 */
#include "engine/render/Tracer.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

Tracer::Tracer() = default;

Tracer::~Tracer() {
    SceneLists::Remove(*this);
}

void Tracer::Fire(Vector3 from, Vector3 to) {
    _from = from;
    _to = to;
    _firedAt = time().time;
    _fired = true;
}

float Tracer::FadeAt(double time) const {
    // The negated comparison also turns away a NaN fade time.
    if (!_fired || !(fadeTime > 0.0f)) {
        return -1.0f;
    }
    const double age = time - _firedAt;
    // With fadeTime 0.1, age 0.05 gives 0.5.
    if (age < 0.0 || age >= static_cast<double>(fadeTime)) {
        return -1.0f;
    }
    return static_cast<float>(age / static_cast<double>(fadeTime));
}

void Tracer::OnEnable() {
    scene().lists().Add(*this);
}

void Tracer::OnDisable() {
    SceneLists::Remove(*this);
}

void Tracer::Fields(engine::Fields<Tracer>& f) {
    f.Field("width", &Tracer::width);
    f.Field("fadeTime", &Tracer::fadeTime);
    f.Field("color", &Tracer::color);
    f.Field("material", &Tracer::material);
}

}  // namespace engine
