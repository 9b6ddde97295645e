#pragma once

// The animation controller of an animated object (a soldier, a turret, a tower card). For now it
// is a stand-in that only remembers what the game told it: the triggers that are set, the bools,
// the state last played, and every call in order. Tests read that record; the renderer will later
// drive its procedural animations from the same calls.
//
//     animator.SetTrigger("Onboat");
//     animator.SetBool("Run", true);
//     animator.Play("DummyAnimation");

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace engine {

class Animator final : public Behaviour {
public:
    // A trigger stays set until it is reset (the stand-in has no transitions that would consume it).
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    // Jumps to a state by name.
    void Play(const std::string& stateName);

    bool GetBool(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const;
    // How many times SetTrigger named this trigger since the animator was made.
    int TriggerCount(std::string_view name) const;
    // The state last played; the template's starting state until then.
    const std::string& currentState() const { return _state; }

    // Every call in order, as "SetTrigger Onboat", "ResetTrigger Onboat", "SetBool Run true",
    // "Play DummyAnimation".
    const std::vector<std::string>& calls() const { return _calls; }
    void ClearCalls() { _calls.clear(); }

    static void Fields(engine::Fields<Animator>& f);

private:
    std::string _state;  // the starting state, from the template
    std::map<std::string, bool, std::less<>> _triggers;
    std::map<std::string, int, std::less<>> _triggerCounts;
    std::map<std::string, bool, std::less<>> _bools;
    std::vector<std::string> _calls;
};

}  // namespace engine
