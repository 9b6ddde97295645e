#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"

namespace engine::testing {

// A bare engine with an in-memory store and no content, stepped at 60 frames a second.
inline EngineConfig BareConfig() {
    EngineConfig config;
    config.openStore = false;
    return config;
}

inline void RunFrames(Engine& engine, int frames, float delta = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) {
        engine.Frame(delta);
    }
}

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
