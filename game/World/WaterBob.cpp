/*
 * Sets the world position each frame from the clock and the starting point, not from the last
 * position, so errors don't build up and other moves of the object are overwritten.
 */
#include "game/World/WaterBob.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Kesto::World {

engine::Vector3 WaterBob::PositionAt(double t) const {
    const float phase = static_cast<float>(t + static_cast<double>(_offset)) * _period;
    return _initialPosition - engine::Vector3(0.0f, 1.0f, 0.0f) * std::sin(phase) * _height;
}

void WaterBob::Awake() {
    _initialPosition = transform().position();
    // A draw of 0.25 gives an offset of 0.5.
    _offset = 1.0f - 2.0f * engine().random().value();
}

void WaterBob::Update() {
    transform().SetPosition(PositionAt(time().time));
}

void WaterBob::Fields(engine::Fields<WaterBob>& f) {
    f.Field("height", &WaterBob::_height);
    f.Field("period", &WaterBob::_period);
}

}  // namespace Kesto::World
