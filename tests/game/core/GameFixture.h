/*
 * Gives each test its own engine with the game registered, plus helpers that spawn ships and rafts
 * from templates. Tests set up what they need and then call Frames to let time pass in steps of a
 * 60th of a second. The movement area and lock are static and shared between tests, so the
 * constructor sets both each time.
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Game.h"

namespace Kesto::testing {

// The real game content in a bare engine: templates from content/, no scene, no store.
class GameFixture : public ::testing::Test {
protected:
    static engine::EngineConfig Config() {
        engine::EngineConfig config;
        config.openStore = false;
        config.contentDir = std::string(DRIFTHOLM_SOURCE_DIR) + "/content";
        return config;
    }
    GameFixture() {
        RegisterGame(engine.content());
        Core::MovementSystem::AreaSize = 40.0f;
        Core::MovementSystem::GlobalLock = false;
    }
    // The lock outlives the engine, so it is left on and not at this test's value.
    ~GameFixture() override { Core::MovementSystem::GlobalLock = true; }

    engine::GameObject& Spawn(const std::string& prefab, float x, float z) {
        return engine.content().Instantiate(engine.content().GetPrefab(prefab), {x, 0.0f, z},
                                            engine::math::Identity);
    }
    // The result is dereferenced at once, so the template must carry a Ship on its root object.
    Core::Ship& SpawnShip(const std::string& prefab = "prefabs/ships/player", float x = 0, float z = 0) {
        return *Spawn(prefab, x, z).GetComponent<Core::Ship>();
    }
    Core::Raft& SpawnRaft(float x, float z) {
        return *Spawn("prefabs/rafts/raft", x, z).GetComponent<Core::Raft>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.Frame(1.0f / 60.0f);
        }
    }
    // A raft's position in its ship's frame.
    static engine::Vector3 InShip(const Core::Ship& ship, const Core::Raft& raft) {
        return ship.transform().InverseTransformPoint(raft.WorldPosition());
    }
    // Empty entries are skipped, and a side matches within 0.001 units, as the limit applies to
    // the squared distance. Without a match the side counts as closed.
    static bool SideOpen(const Core::Raft& raft, engine::Vector3 localOffset) {
        for (const auto& side : raft.sides()) {
            if (side && engine::math::SqrMagnitude(side->LocalPosition - localOffset) < 1e-6f) {
                return side->IsInit() && side->gameObject().activeSelf();
            }
        }
        return false;
    }

    // Built before the constructor body runs, which is why the body can already register content
    // with it.
    engine::Engine engine{Config()};
};

}  // namespace Kesto::testing
