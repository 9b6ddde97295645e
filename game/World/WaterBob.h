#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Kesto::World {

// Bobs a floating object up and down about where it was made:
//     y = initialPosition.y - sin((t + offset) * period) * height
// with t the game time in seconds and offset drawn once in [-1, 1], so that things afloat side by
// side do not move in step. The object never leaves `height` of its starting point.
class WaterBob : public engine::Behaviour {
public:
    float height() const { return _height; }
    float period() const { return _period; }
    engine::Vector3 initialPosition() const { return _initialPosition; }
    float offset() const { return _offset; }

    // The bobbed position at game time `t`.
    engine::Vector3 PositionAt(double t) const;

    void Awake() override;
    void Update() override;

    static void Fields(engine::Fields<WaterBob>& f);

private:
    float _height = 0.1f;  // world units, set in the template
    float _period = 2.0f;  // angular speed of the bob, radians per second, set in the template
    engine::Vector3 _initialPosition{0.0f};
    float _offset = 0.0f;
};

}  // namespace Kesto::World
