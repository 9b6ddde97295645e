/*
 * Keeps a plain record of the animation calls made on an object: each setter updates its map or
 * the current state and appends a line to one shared call log, which the queries never touch.
 */
#include "engine/presentation/Animator.h"

namespace engine {

void Animator::SetTrigger(const std::string& name) {
    _triggers[name] = true;
    ++_triggerCounts[name];
    _calls.push_back("SetTrigger " + name);
}

// The count from SetTrigger stays, so TriggerCount still tells of triggers since reset.
void Animator::ResetTrigger(const std::string& name) {
    _triggers[name] = false;
    _calls.push_back("ResetTrigger " + name);
}

void Animator::SetBool(const std::string& name, bool value) {
    _bools[name] = value;
    _calls.push_back("SetBool " + name + (value ? " true" : " false"));
}

void Animator::Play(const std::string& stateName) {
    _state = stateName;
    _calls.push_back("Play " + stateName);
}

// A name never set reads as false, and the lookup adds no entry.
bool Animator::GetBool(std::string_view name) const {
    const auto it = _bools.find(name);
    return it != _bools.end() && it->second;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const auto it = _triggers.find(name);
    return it != _triggers.end() && it->second;
}

int Animator::TriggerCount(std::string_view name) const {
    const auto it = _triggerCounts.find(name);
    return it != _triggerCounts.end() ? it->second : 0;
}

void Animator::Fields(engine::Fields<Animator>& f) {
    f.Field("state", &Animator::_state);
}

}  // namespace engine
