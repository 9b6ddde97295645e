#include "game/Units/Unit.h"

#include <functional>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/presentation/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "game/Core/Ship.h"
#include "game/Units/UnitSystem.h"

namespace Kesto::Units {

namespace {

// Whether `container` is one of the slots of `raft`.
bool HoldsSlot(const Core::Raft& raft, const Core::Container* container) {
    if (raft.Containers.empty()) {
        return false;
    }
    const std::less<const Core::Container*> before;
    return !before(container, &raft.Containers.front()) && !before(&raft.Containers.back(), container);
}

}  // namespace

void Unit::Awake() {
    if (!_transform) {
        _transform = &transform();
    }
}

void Unit::Init() {
    SetCurrentAction(IdleAction());
    Enable = true;
    _isInit = true;
}

void Unit::Disable() {
    _isInit = false;
}

void Unit::MoveTo(engine::Vector3 place) {
    SetMoveTarget(place + engine().random().onUnitSphere() * 0.3f);
}

Core::Container* Unit::CurrentContainer() const {
    // A slot whose raft is gone has gone with it.
    return currentContainer != nullptr && _containerRaft ? currentContainer : nullptr;
}

void Unit::SetCurrentContainer(Core::Container* container) {
    if (Core::Container* previous = CurrentContainer()) {
        previous->Placable.reset();
    }
    currentContainer = container;
    _containerRaft.reset();
    if (container == nullptr) {
        return;
    }
    // Find the raft the slot belongs to: the unit's ship first (a joining unit is already its
    // child), then any raft of the scene.
    if (const auto* ship = GetComponentInParent<Core::Ship>()) {
        for (const auto& raft : ship->Rafts) {
            if (raft && HoldsSlot(*raft, container)) {
                _containerRaft = raft;
                break;
            }
        }
    }
    if (!_containerRaft) {
        for (Core::Raft* raft : scene().FindObjectsOfType<Core::Raft>(true)) {
            if (HoldsSlot(*raft, container)) {
                _containerRaft = raft;
                break;
            }
        }
    }
    container->Placable = engine::Ref<Core::IPlacable>(this);
}

void Unit::SetHealty(float value) {
    healty = value;
    if (healty <= 0.0f) {
        Die();
    }
}

void Unit::SetCurrentAction(const UnitAction& action) {
    if (action == _currentAction) {
        return;
    }
    // Copies: the callbacks may replace the current record while they run.
    const ActionCallback<void> onEnd = _currentAction.OnEnd;
    if (onEnd) {
        onEnd();
    }
    if (_updating && !_retiredHeld) {
        // Update is running callbacks of the record being replaced: keep them alive until it ends.
        _retired = std::move(_currentAction);
        _retiredHeld = true;
    }
    _currentAction = action;
    const ActionCallback<void> onStart = _currentAction.OnStart;
    if (onStart) {
        onStart();
    }
}

void Unit::Update() {
    if (!Enable) {
        return;
    }
    // The two callbacks this frame runs, from the record current now: either may replace the
    // current action, and SetCurrentAction then keeps this record aside until the frame is done.
    const std::function<bool()>* predicator = _currentAction.Predicator.get();
    const std::function<void()>* action = _currentAction.Action.get();
    _updating = true;
    if (predicator != nullptr && !(*predicator)()) {
        SetCurrentAction(IdleAction());
    } else if (action != nullptr) {
        (*action)();
    }
    _updating = false;
    if (_retiredHeld) {
        _retiredHeld = false;
        _retired = {};
    }
}

bool Unit::TryConnectTo(UnitSystem& system, Core::Raft& raft, bool useSoundNotConnect) {
    Core::Raft* chosen = &raft;
    bool connectedToDifferent = false;
    if (!system.ConnectPredicator(*this, chosen, connectedToDifferent, useSoundNotConnect)) {
        return false;
    }
    if (connectedToDifferent) {
        UnitTransform().SetPosition(chosen->WorldPosition());
    }
    SetAnimatorTrigger("Onboat");
    ConnectTo(system, *chosen);
    return true;
}

void Unit::ConnectTo(UnitSystem& system, Core::Raft& raft) {
    system.AddUnit(*this, raft);
}

void Unit::Die() {
    if (Core::Container* container = CurrentContainer()) {
        container->Placable.reset();
    }
    currentContainer = nullptr;
    _containerRaft.reset();
    OnDie.Raise(*this);
}

void Unit::SetCollider(bool state) {
    if (_collider) {
        _collider->SetEnabled(state);
    }
}

void Unit::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Raft")) {
        return;
    }
    auto* ship = other.GetComponentInParent<Core::Ship>();
    auto* raft = other.GetComponent<Core::Raft>();
    if (ship == nullptr || raft == nullptr) {
        return;  // a loose raft, or a tagged collider that is no tile
    }
    TryConnectTo(ship->GetSystem<UnitSystem>(), *raft, true);
}

engine::Animator* Unit::animator() const {
    return _animator.get();
}

engine::Collider* Unit::collider() const {
    return _collider.get();
}

bool Unit::InReach(const Unit& target) const {
    const float reach = _radious * _radious;
    const engine::Vector3 self = WorldPosition();
    const engine::Vector3 other = target.WorldPosition();
    return engine::math::SqrMagnitude(self - other) < reach && target.healty > 0.0f;
}

void Unit::AttackStep(engine::Transform* turning) {
    Unit* target = CurrentTarget.get();
    if (target == nullptr) {
        return;
    }
    if (turning != nullptr) {
        const engine::Vector3 towards = target->WorldPosition() - turning->position();
        if (engine::math::SqrMagnitude(towards) > 0.0f) {
            // Two ships locked in a fight stand still: most frames the unit already faces so.
            _aim.Turn(*turning, towards,
                      [](const engine::Vector3& way) { return engine::math::LookRotation(way); });
        }
    }
    // Physics-step time although the step runs each frame: the damage rate was tuned that way.
    target->healty -= Damage * time().fixedDeltaTime * DamageStepFactor;
    if (target->healty <= 0.0f) {
        target->Die();
    }
}

void Unit::PaintSkinnedRenderers(engine::Material* material) const {
    for (engine::MeshRenderer* renderer : GetComponentsInChildren<engine::MeshRenderer>(false)) {
        renderer->SetMaterial(material);
    }
}

void Unit::SetAnimatorTrigger(const std::string& name) const {
    if (_animator) {
        _animator->SetTrigger(name);
    }
}

void Unit::ResetAnimatorTrigger(const std::string& name) const {
    if (_animator) {
        _animator->ResetTrigger(name);
    }
}

void Unit::SetAnimatorBool(const std::string& name, bool value) const {
    if (_animator) {
        _animator->SetBool(name, value);
    }
}

void Unit::Fields(engine::Fields<Unit>& f) {
    f.Field("HealtyScore", &Unit::HealtyScore);
    f.Field("DamageScore", &Unit::DamageScore);
    f.Field("_transform", &Unit::_transform);
    f.Field("_animator", &Unit::_animator);
    f.Field("_collider", &Unit::_collider);
}

}  // namespace Kesto::Units
