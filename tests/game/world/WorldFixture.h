#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Utility/ExplosivePool.h"
#include "tests/game/units/UnitsFixture.h"

namespace Kesto::World::testing {

// Counts how often its ship was told to come back.
struct EnableProbe : Core::AbstractShipSystem, Core::IEnableSystem {
    int enables = 0;
    void EnableShip() override { ++enables; }
};

// The real templates (rafts, soldiers, the explosion effect) on ships built in code, so that each
// test picks the systems its ship carries.
class WorldFixture : public Units::testing::UnitsFixture {
protected:
    // A floating ship at (x, 0, z) with a body, movement and a roster; `rafts` tiles laid out
    // on a row along +x, 2 units apart, starting at the ship's position.
    Core::Ship& FloatingShip(int rafts, float x = 0.0f, float z = 0.0f) {
        auto& object = engine.scene().CreateGameObject("Ship");
        object.transform().SetPosition({x, 0.0f, z});
        object.AddComponent<engine::Rigidbody>().SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
        auto& ship = object.AddComponent<Core::Ship>();
        ship.AddSystem<Core::MovementSystem>();
        ship.AddSystem<Units::UnitSystem>();
        ship.AddSystem<Units::testing::QuietListener>();
        AddRafts(ship, rafts);
        return ship;
    }

    Utility::ExplosivePool& Pool() {
        auto& object = engine.scene().CreateGameObject("ExplosivePool");
        auto& pool = object.AddComponent<Utility::ExplosivePool>();
        Frames(1);  // the pool fills itself when it starts
        return pool;
    }

    static float Height(const Core::Ship& ship) { return ship.transform().position().y; }
};

}  // namespace Kesto::World::testing
