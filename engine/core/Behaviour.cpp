/*
 * Passes a behaviour's step lists, enabled switch, routines and delayed calls on to its scene.
 * Delayed calls are routines too, remembered here as name and handle pairs so that they can be
 * found by name. The scene pointer is null until the component joins its object, so a constructor
 * can't use these calls.
 */
#include "engine/core/Behaviour.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

Behaviour::~Behaviour() = default;

// An override that calls this base version takes itself off the step's list.
void Behaviour::FixedUpdate() {
    scene().LeaveStep(*this, Scene::Step::FixedUpdate);
}
void Behaviour::Update() {
    scene().LeaveStep(*this, Scene::Step::Update);
}
void Behaviour::LateUpdate() {
    scene().LeaveStep(*this, Scene::Step::LateUpdate);
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == _enabled) {
        return;
    }
    // Stored before the scene is told, so isActiveAndEnabled() already gives the new answer there.
    _enabled = enabled;
    scene().EnableChanged(*this);
}

void Behaviour::SetUpdateResting(bool resting) {
    scene().SetUpdateResting(*this, resting);
}

bool Behaviour::isActiveAndEnabled() const {
    return _enabled && gameObject().activeInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return scene().StartRoutine(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    scene().StopRoutine(*this, handle);
}

void Behaviour::StopAllRoutines() {
    scene().StopAllRoutines(*this);
}

namespace {
// Both parameters are by value: the coroutine outlives Invoke, and references would dangle after
// the wait.
Routine DelayedCall(std::function<void()> call, double delay) {
    co_await WaitForSeconds(delay);
    call();
}
}  // namespace

void Behaviour::Invoke(std::string name, std::function<void()> call, float delay) {
    // Forget finished calls so the list stays short on behaviours that invoke often.
    std::erase_if(_invokes, [this](const auto& entry) { return !scene().IsRunning(entry.second); });
    const RoutineHandle handle = scene().StartDelayedCall(*this, DelayedCall(std::move(call), delay));
    if (handle) {
        _invokes.emplace_back(std::move(name), handle);
    }
}

// Names may repeat, so the whole list is walked: cancelling "a" in a, b, a leaves b.
void Behaviour::CancelInvoke(const std::string& name) {
    for (auto it = _invokes.begin(); it != _invokes.end();) {
        if (it->first == name) {
            StopRoutine(it->second);
            it = _invokes.erase(it);
        } else {
            ++it;
        }
    }
}

void Behaviour::CancelInvoke() {
    for (const auto& entry : _invokes) {
        StopRoutine(entry.second);
    }
    _invokes.clear();
}

// Finished calls stay listed until the next Invoke, so a matching name alone proves nothing.
bool Behaviour::IsInvoking(const std::string& name) const {
    return std::any_of(_invokes.begin(), _invokes.end(), [&](const auto& entry) {
        return entry.first == name && scene().IsRunning(entry.second);
    });
}

}  // namespace engine
