/*
 * Gives physics tests an engine of their own and a way to write down what happens in it. The
 * helpers place objects, colliders and bodies in the engine's scene, and stepping then runs whole
 * frames over them. Objects passed through the logging helper add their trigger contacts to one
 * shared journal, in the order heard, each with the number of its step.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"

namespace engine::physics_test {

inline EngineConfig BareConfig() {
    EngineConfig config;
    config.openStore = false;
    return config;
}

// Writes "step receiver<-other" for every trigger contact its object hears.
class ContactLog : public Behaviour {
public:
    ContactLog(std::vector<std::string>& journal, const int& step) : _journal(journal), _step(step) {}
    void OnTriggerEnter(Collider& other) override {
        _journal.push_back(std::to_string(_step) + " " + gameObject().name() + "<-" +
                           other.gameObject().name());
    }

private:
    std::vector<std::string>& _journal;
    // Held by reference, so an entry carries the count at the moment of the contact, not the one
    // at construction.
    const int& _step;
};

// A small world: objects are placed, then stepped one fixed step per frame.
class PhysicsFixture : public ::testing::Test {
public:  // the scenario tables build through these
    // Declared first because the references below are taken from it while the fixture is built.
    Engine engine{BareConfig()};
    Scene& scene = engine.scene();
    PhysicsWorld& world = engine.physics();
    std::vector<std::string> journal;
    int step = 0;

    GameObject& Object(const std::string& name, const Vector3& position, Transform* parent = nullptr) {
        GameObject& go = scene.CreateGameObject(name, parent);
        // A world position even under a parent; for an offset from the parent, set the local
        // position afterwards.
        go.transform().SetPosition(position);
        return go;
    }
    BoxCollider& AddBox(GameObject& go, const Vector3& size = Vector3(1.0f), bool trigger = false) {
        auto& box = go.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        return box;
    }
    GameObject& Box(const std::string& name, const Vector3& position, const Vector3& size = Vector3(1.0f),
                    bool trigger = false, Transform* parent = nullptr) {
        GameObject& go = Object(name, position, parent);
        AddBox(go, size, trigger);
        return go;
    }
    GameObject& Logged(GameObject& go) {
        go.AddComponent<ContactLog>(journal, step);
        return go;
    }
    Rigidbody& Body(GameObject& go, bool kinematic, const Vector3& velocity = Vector3(0.0f)) {
        auto& body = go.AddComponent<Rigidbody>();
        body.SetIsKinematic(kinematic);
        body.SetVelocity(velocity);
        return body;
    }
    // One frame of exactly one fixed step (0.02 s).
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // Raised before the frame, so contacts of the first step are logged as 1.
            ++step;
            engine.Frame(engine.time().fixedDeltaTime);
        }
    }
};

}  // namespace engine::physics_test
