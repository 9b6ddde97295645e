/*
 * Shows the turret and aims it once when a battle starts, then hides it when the battle ends. The
 * aim starts from the tower's up vector and is turned towards the line between the two ships by
 * the helper below.
 */
#include "game/TileSpecialization/Tower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/Battle/BattleSystem.h"

namespace Kesto::TileSpecialization {

namespace {

// `current` turned towards `target` by at most `maxRadians`, keeping its length.
engine::Vector3 RotateTowards(engine::Vector3 current, engine::Vector3 target, float maxRadians) {
    const float length = engine::math::Magnitude(current);
    const engine::Vector3 from = engine::math::Normalized(current);
    const engine::Vector3 to = engine::math::Normalized(target);
    // A vector without length has no direction to turn from or to, so the input comes back as it
    // is.
    if (length < 1e-6f || engine::math::SqrMagnitude(to) < 1e-12f) {
        return current;
    }
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
    const float between = std::acos(std::clamp(glm::dot(from, to), -1.0f, 1.0f));
    if (between <= maxRadians || between < 1e-6f) {
        return to * length;
    }
    // Along the great circle from `from` to `to`.
    engine::Vector3 side = to - from * glm::dot(from, to);
    side = engine::math::Normalized(side);
    // Opposite vectors leave no sideways part, so a perpendicular one is made; for up against down
    // it lies along the forward axis.
    if (engine::math::SqrMagnitude(side) < 1e-12f) {
        side = engine::math::Normalized(glm::cross(from, engine::math::Right));
    }
    // from and side are perpendicular unit vectors, so the sum has length 1 before scaling; a
    // quarter turn gives exactly side.
    return (from * std::cos(maxRadians) + side * std::sin(maxRadians)) * length;
}

}  // namespace

void TowerSpec::OnBattleStart(Battle::BattleSystem& self, Battle::BattleSystem& enemy) {
    if (!_turret) {
        return;
    }
    _turret->gameObject().SetActive(true);
    const engine::Vector3 towards = enemy.WorldPosition() - self.WorldPosition();
    const engine::Vector3 aim = RotateTowards(transform().up(), towards, angle * engine::math::Rad2Deg);
    _turret->SetRotation(engine::math::LookRotation(aim, engine::math::Up));
}

void TowerSpec::OnBattleEnd(Battle::BattleSystem& /*self*/, Battle::BattleSystem* /*enemy*/) {
    if (_turret) {
        _turret->gameObject().SetActive(false);
    }
}

void TowerSpec::Fields(engine::Fields<TowerSpec>& f) {
    f.Base<SpecBehaviour>();
    f.Field("_turret", &TowerSpec::_turret);
    f.Field("angle", &TowerSpec::angle);
}

}  // namespace Kesto::TileSpecialization
