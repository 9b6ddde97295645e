#include "game/Units/Infantry.h"

#include <array>
#include <span>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/presentation/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "game/Units/ShotTracer.h"
#include "game/Units/UnitSystem.h"
#include "game/World/SeaEffects.h"

namespace Kesto::Units {

using engine::Vector3;

namespace {

// How the overboard flight looks for free water: up to 10 spots one unit apart, each a ball of
// radius 2, and at most 2 colliders are needed to call a spot occupied.
constexpr int FreeWaterTests = 10;
constexpr float FreeWaterRadius = 2.0f;
constexpr float FlightSpeedDivisor = 5.0f;  // the flight lasts (its length / 5) seconds
// The rifle's mouth in the soldier's frame: right hand, at the height it holds the rifle.
constexpr Vector3 RifleMouth{0.19f, 0.36f, 0.6f};

}  // namespace

void Infantry::Awake() {
    Unit::Awake();
    healty = HealtyScore;
    if (healty <= 0.0f) {
        Die();
    }
    Damage = DamageScore;
    SetRadious(AttackRadious);
    Speed = RunSpeed;
    InitActions();
    SetCurrentAction(IdleAction());
}

Vector3 Infantry::LocalPosition() const {
    return UnitTransform().localPosition();
}

void Infantry::InitActions() {
    IdleActionSaved = {nullptr, [this] { IdleStep(); }, nullptr, nullptr};
    _moveCheck = [this] { return WantsToMove(); };
    _attackCheck = [this] { return AttackPredicate(); };
    MoveAction = {
        _moveCheck,
        [this] { MoveStep(); },
        [this] {
            if (WantsToMove()) {
                SetAnimatorBool("Run", true);
            }
        },
        [this] { SetAnimatorBool("Run", false); },
    };
    AttackAction = {
        _attackCheck,
        [this] {
            AttackStep(&UnitTransform());
            if (CurrentTarget) {
                ShotTracer::Shooting(_shots, *this, UnitTransform(), RifleMouth, *CurrentTarget);
            }
        },
        [this] { SetAnimatorBool("Shoot", true); },
        [this] {
            CurrentTarget.reset();
            SetAnimatorBool("Shoot", false);
        },
    };
}

bool Infantry::WantsToMove() const {
    return engine::math::SqrMagnitude(_dirMove) > MoveThreshold;
}

void Infantry::IdleStep() {
    // Shooting comes before running. The records' own checks are called directly; a check put
    // in their place is called through its record.
    const bool attacks = AttackAction.Predicator == _attackCheck
                             ? AttackPredicate()
                             : AttackAction.Predicator && AttackAction.Predicator();
    if (attacks) {
        SetCurrentAction(AttackAction);
        return;
    }
    const bool moves = MoveAction.Predicator == _moveCheck ? WantsToMove()
                                                           : MoveAction.Predicator && MoveAction.Predicator();
    if (moves) {
        SetCurrentAction(MoveAction);
    }
}

void Infantry::MoveStep() {
    if (!WantsToMove()) {
        return;
    }
    // The soldier runs along its facing while it turns towards the way left, in its ship's frame.
    const float dt = time().deltaTime;
    engine::Transform& t = UnitTransform();
    t.SetLocalPosition(t.localPosition() + t.localRotation() * engine::math::Forward * (dt * Speed));
    t.SetLocalRotation(engine::math::RotateTowards(t.localRotation(), engine::math::LookRotation(_dirMove),
                                                   dt * TurnRatePerSpeed * Speed));
    const Vector3 p = t.localPosition();
    // The height term pulls the facing back towards the standing height.
    _dirMove = {_moveTarget.x - p.x, StandingHeight - p.y, _moveTarget.z - p.z};
}

void Infantry::SetMoveTarget(Vector3 target) {
    _moveTarget = target;
    const Vector3 p = LocalPosition();
    _dirMove = {target.x - p.x, 0.0f, target.z - p.z};
}

void Infantry::SetAttackTarget(Unit& target) {
    CurrentTarget = &target;
    SetCurrentAction(AttackAction);
}

void Infantry::SetUnitMaterial(engine::Material* material) {
    // Null (a scene without a skin table) changes nothing.
    if (material == nullptr) {
        return;
    }
    _unitMaterial = material;
    PaintSkinnedRenderers(material);
}

void Infantry::ConnectTo(UnitSystem& system, Core::Raft& raft) {
    SetAnimatorTrigger("Onboat");
    engine::Transform& t = UnitTransform();
    const Vector3 p = t.localPosition();
    t.SetLocalPosition({p.x, StandingHeight, p.z});
    system.AddUnit(*this, raft);
    World::SeaEffects::Pop(t.position(), 0.6f);
}

void Infantry::Die() {
    if (Enable) {
        Enable = false;
        if (engine().random().value() > 0.5f) {
            Vector3 direction = engine().random().onUnitSphere();
            if (CurrentTarget) {
                direction = engine::math::Normalized(WorldPosition() - CurrentTarget->WorldPosition());
            }
            StartRoutine(Overboard(direction));
        } else {
            // Killed where it stands: the game is done with it at once, and a figure in its
            // colours is seen toppling over in its place.
            if (const auto* look = GetComponentInChildren<engine::MeshRenderer>()) {
                World::SeaEffects::Fall(*look);
            }
            gameObject().SetActive(false);
        }
    }
    Unit::Die();
}

engine::Routine Infantry::Overboard(Vector3 direction) {
    // Leaves whatever it was doing for an action that holds and does nothing.
    SetCurrentAction({[] { return true; }, nullptr, nullptr, nullptr});
    transform().SetParent(nullptr, true);
    SetCollider(false);
    engine::Transform& t = UnitTransform();
    const Vector3 start = t.position();
    SetAnimatorTrigger("Fall");

    // Free water: the first spot along the way with no raft or floating unit near it.
    int tests = 0;
    bool found = false;
    std::array<engine::Collider*, 2> hits{};
    for (int i = 0; !found && tests < FreeWaterTests; ++i) {
        const int count =
            engine::Physics::OverlapSphere(start + direction * static_cast<float>(i), FreeWaterRadius,
                                           std::span<engine::Collider*>(hits), _deadOverlapMask, true);
        ++tests;
        found = count == 0;
        co_await engine::NextFrame();
    }

    // One step beyond the last spot tested, at sea level.
    const float n = static_cast<float>(tests);
    const Vector3 landing{start.x + direction.x * n, 0.0f, start.z + direction.z * n};
    const float way = engine::math::Distance(t.position(), landing);
    float elapsed = 0.0f;
    const Vector3 here = t.position();
    const Vector3 middle{(here.x + landing.x) / 2.0f, 0.0f, (here.z + landing.z) / 2.0f};
    const Vector3 towards = landing - here;
    if (engine::math::SqrMagnitude(towards) > 0.0f) {
        t.SetRotation(engine::math::LookRotation(towards));
    }

    // An arc: the height is highest over the middle of the way. The distance to the middle is
    // taken at sea level, so that the height of the last frame does not feed into the next one.
    while (elapsed < way / FlightSpeedDivisor) {
        t.SetPosition(engine::math::MoveTowards(t.position(), landing, elapsed / way));
        elapsed += time().deltaTime;
        const Vector3 p = t.position();
        const float fromMiddle = engine::math::Distance({p.x, 0.0f, p.z}, middle);
        t.SetPosition({p.x, way * 0.5f - fromMiddle, p.z});
        co_await engine::NextFrame();
    }

    t.SetRotation(engine::math::Identity);
    t.SetPosition(landing);
    World::SeaEffects::Splash(landing);
    ResetAnimatorTrigger("Onboat");
    SetCollider(true);
    SetHealty(HealtyScore);
    if (auto* a = animator()) {
        a->Play("DummyAnimation");
    }
}

void Infantry::Fields(engine::Fields<Infantry>& f) {
    f.Base<Unit>();
    f.Field("_deadOverlapMask", &Infantry::_deadOverlapMask);
}

}  // namespace Kesto::Units
