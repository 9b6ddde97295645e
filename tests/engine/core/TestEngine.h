#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "tests/support/Engine.h"

namespace engine::testing {

// A behaviour that writes every callback it receives into a shared journal as "name:Callback".
class Recorder : public Behaviour {
public:
    Recorder(std::vector<std::string>& journal_, std::string label_)
        : journal(&journal_), label(std::move(label_)) {}
    std::vector<std::string>* journal;
    std::string label;

    void Note(const char* what) {
        if (journal != nullptr) {
            journal->push_back(label + ":" + what);
        }
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

inline Recorder& AddRecorder(GameObject& object, std::vector<std::string>& journal, std::string label) {
    return object.AddComponent<Recorder>(journal, std::move(label));
}

}  // namespace engine::testing
