/*
 * Turns a trigger contact into one payout or one blast. OnTriggerEnter filters the contact, sets
 * the flag, starts the animation and calls the virtual Deactivate, where each kind adds its own
 * effects to the base step that frees the node and schedules the destruction. MoneyDebris does its
 * work before that base step, Explosive after it.
 */
#include "game/World/Pickups.h"

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/presentation/Animator.h"
#include "game/IGPopUps/IGPopUps.h"
#include "game/UI/Money.h"
#include "game/World/VibroMaster.h"

namespace Kesto::World {

namespace {

// The player's ship object is named so, and its raft colliders are tagged so (content conventions
// of the ship and raft templates).
const std::string PlayerShipName = "Player";
const std::string RaftTag = "Raft";

bool IsPlayerRaft(const engine::Collider& other) {
    if (!other.CompareTag(RaftTag)) {
        return false;
    }
    // The tagged collider must hang directly under the ship: a raft adrift without a parent, or
    // one of an enemy ship, does not count.
    const engine::Transform* parent = other.transform().parent();
    return parent != nullptr && parent->gameObject().name() == PlayerShipName;
}

}  // namespace

// --- Deactivator ---

void Deactivator::OnTriggerEnter(engine::Collider& other) {
    if (_isDeactivated || !IsPlayerRaft(other)) {
        return;
    }
    // Set before anything else runs, so that a contact arriving during the calls below cannot pay
    // a second time.
    _isDeactivated = true;
    if (auto* animator = GetComponent<engine::Animator>()) {
        animator->SetTrigger("Enter");
    }
    Deactivate();
}

void Deactivator::Deactivate() {
    // Freed now rather than at the destruction, so the place can be used again while the animation
    // still plays.
    if (Node* node = MyNode()) {
        node->SetObject(nullptr);
    }
    scene().Destroy(gameObject(), DestroyDelay);
}

void Deactivator::UseHaptic(engine::HapticType type) {
    VibroMaster::UseHaptic(type);
}

// --- Explosive ---

void Explosive::Deactivate() {
    Deactivator::Deactivate();
    UseHaptic(engine::HapticType::Failure);
}

// --- MoneyDebris ---

void MoneyDebris::Awake() {
    engine::ui::Actions(engine().content())
        .Check(_onDeactivateCalls, gameObject().name() + " (MoneyDebris._onDeactivate)");
}

void MoneyDebris::Deactivate() {
    UseHaptic(engine::HapticType::LightImpact);
    // Paid before the wired calls and the event, so whatever they run comes after the money was
    // added.
    UI::Money::Add(_count);
    ShowPop();
    const std::string owner = gameObject().name() + " (MoneyDebris._onDeactivate)";
    for (const engine::ui::PersistentCall& call : _onDeactivateCalls) {
        engine::ui::Actions(engine().content()).Invoke(call, std::monostate{}, owner);
    }
    OnDeactivate.Raise();
    // Comes last, so the calls and listeners above run while the node is still taken and no
    // destruction is scheduled.
    Deactivator::Deactivate();
}

void MoneyDebris::ShowPop() {
    PopUps::IGPopUps::ShowGain(PopUps::PresetType::Money, _count, transform().position());
}

void MoneyDebris::Fields(engine::Fields<MoneyDebris>& f) {
    f.Field("count", &MoneyDebris::_count);
    f.Field("_onDeactivate", &MoneyDebris::_onDeactivateCalls);
}

}  // namespace Kesto::World
