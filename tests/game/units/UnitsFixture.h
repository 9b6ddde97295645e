#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/presentation/Animator.h"
#include "game/Core/ConnectSystem.h"
#include "game/Units/Infantry.h"
#include "game/Units/StaticUnit.h"
#include "game/Units/UnitSystem.h"
#include "tests/game/core/GameFixture.h"

namespace Kesto::Units::testing {

// Hears a ship's joining feedback.
struct FeedbackProbe : Core::AbstractShipSystem, IUnitConnectHandler {
    int connects = 0;
    int refusals = 0;
    void OnConnect() override { ++connects; }
    void OnNotConnect() override { ++refusals; }
};

// A unit listener in the place of the battle stats: notes every join and, like them, can take the
// unit's own damage away.
struct JoinProbe : Core::AbstractShipSystem, IUnitSystem {
    std::vector<std::pair<Unit*, Core::Raft*>> joins;
    std::vector<std::string>* order = nullptr;
    std::string label;
    bool zeroDamage = false;
    void UnitConnect(Unit& unit, Core::Raft& raft) override {
        joins.emplace_back(&unit, &raft);
        if (order != nullptr) {
            order->push_back(label);
        }
        if (zeroDamage) {
            unit.Damage = 0.0f;
        }
    }
};

// Every ship of the game carries at least one unit listener (its stats); this one does nothing.
struct QuietListener : Core::AbstractShipSystem, IUnitSystem {
    void UnitConnect(Unit&, Core::Raft&) override {}
};

// The real unit templates on small ships built in code, so that each test chooses which systems a
// ship has and in which order.
class UnitsFixture : public Kesto::testing::GameFixture {
protected:
    Infantry& SpawnSoldier(float x, float z) {
        return *Spawn("prefabs/units/soldier", x, z).GetComponent<Infantry>();
    }
    StaticUnit& SpawnTurret(float x, float z) {
        return *Spawn("prefabs/units/turret", x, z).GetComponent<StaticUnit>();
    }

    // A ship at the origin with `rafts` tiles in a row along +x (2 units apart). With a feedback
    // probe it is added before the unit system, which finds it in its Init.
    Core::Ship& BareShip(int rafts, FeedbackProbe** feedback = nullptr, float z = 0.0f) {
        auto& object = engine.scene().CreateGameObject("Ship");
        object.transform().SetPosition({0.0f, 0.0f, z});
        auto& ship = object.AddComponent<Core::Ship>();
        if (feedback != nullptr) {
            *feedback = &ship.AddSystem<FeedbackProbe>();
        }
        ship.AddSystem<UnitSystem>();
        ship.AddSystem<QuietListener>();
        AddRafts(ship, rafts);
        return ship;
    }

    // `count` tiles under the ship in a row along +x from its origin, 2 units apart, in Rafts.
    void AddRafts(Core::Ship& ship, int count) {
        for (int i = 0; i < count; ++i) {
            auto& raft = engine.content().InstantiateAs<Core::Raft>(
                engine.content().GetPrefab("prefabs/rafts/raft"), &ship.transform());
            raft.transform().SetLocalPosition({2.0f * static_cast<float>(i), 0.0f, 0.0f});
            ship.Rafts.emplace_back(&raft);
        }
    }
    static UnitSystem& Roster(const Core::Ship& ship) { return ship.GetSystem<UnitSystem>(); }

    // Fills every free slot of `raft` with a placeholder occupant.
    void Fill(Core::Raft& raft) {
        for (auto& container : raft.Containers) {
            if (container.IsEmpty()) {
                auto& filler = SpawnSoldier(50.0f, 50.0f);
                filler.SetCurrentContainer(&container);
            }
        }
    }

    // Joins a soldier to `ship` on its first raft with room, as a touching soldier would.
    Infantry& Aboard(Core::Ship& ship, float x = 0.0f, float z = 0.0f) {
        Infantry& soldier = SpawnSoldier(x, z);
        EXPECT_TRUE(soldier.TryConnectTo(Roster(ship), *ship.Rafts.front()));
        return soldier;
    }

    // A soldier of `ship` killed and thrown overboard (soldiers that vanish instead are tried
    // until one flies), so that it can come back aboard.
    Infantry& ThrownOverboard(Core::Ship& ship) {
        for (int i = 0; i < 64; ++i) {
            Infantry& candidate = Aboard(ship);
            candidate.SetHealty(0.0f);
            if (candidate.gameObject().activeSelf()) {
                return candidate;
            }
        }
        ADD_FAILURE() << "no soldier went overboard";
        return Aboard(ship);
    }

    static int RaftIndexOf(const Core::Ship& ship, const Unit& unit) {
        for (std::size_t r = 0; r < ship.Rafts.size(); ++r) {
            for (const auto& container : ship.Rafts[r]->Containers) {
                if (&container == unit.CurrentContainer()) {
                    return static_cast<int>(r);
                }
            }
        }
        return -1;
    }

    static engine::Animator& AnimatorOf(const Unit& unit) { return *unit.animator(); }

    int Layer(const char* name) { return engine.layers().NameToLayer(name); }
};

}  // namespace Kesto::Units::testing
