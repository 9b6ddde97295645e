#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "game/Battle/BattleEffects.h"
#include "game/Battle/BattleSystem.h"
#include "game/Battle/Commanders.h"
#include "game/Battle/CountStats.h"
#include "game/Battle/LockableBattleSystem.h"
#include "game/Units/Pathfinding/GridRaft.h"
#include "tests/game/units/UnitsFixture.h"

namespace Kesto::Battle::testing {

// Hears a ship's battle starts and ends, writing "<label> start" / "<label> end" into a shared
// journal, and notes how many battles the ship still had at each end.
struct BattleProbe : Core::AbstractShipSystem, IBattleStartReciver, IBattleEndReciver {
    std::vector<std::string>* journal = nullptr;
    std::string label;
    int starts = 0;
    int ends = 0;
    int endsWithoutEnemy = 0;
    std::vector<std::size_t> listLeftAtEnd;

    void BattleStart(BattleSystem&, BattleSystem&) override {
        ++starts;
        if (journal != nullptr) {
            journal->push_back(label + " start");
        }
    }
    void BattleEnd(BattleSystem& self, BattleSystem* enemy) override {
        ++ends;
        endsWithoutEnemy += enemy == nullptr ? 1 : 0;
        listLeftAtEnd.push_back(self.BattleList.size());
        if (journal != nullptr) {
            journal->push_back(label + " end");
        }
    }
};

// One ship that can fight and its battle systems.
struct Fighter {
    Core::Ship* ship = nullptr;
    BattleSystem* battle = nullptr;
    CountStats* stats = nullptr;
    LegacyCommander* commander = nullptr;
    BattleProbe* probe = nullptr;
    LockableBattleSystem* aggressor = nullptr;  // the player's ship only

    Units::UnitSystem& roster() const { return ship->GetSystem<Units::UnitSystem>(); }
    Core::MovementSystem& movement() const { return ship->GetSystem<Core::MovementSystem>(); }
    engine::Rigidbody& body() const { return *ship->GetComponent<engine::Rigidbody>(); }
};

// Ships that can fight, built in code from the real raft and soldier templates, with the battle
// systems in the order the ship templates use.
class BattleFixture : public Units::testing::UnitsFixture {
protected:
    // A ship at (x, 0, z) with `rafts` tiles in a row along +x, 2 units apart.
    Fighter MakeFighter(const std::string& name, int rafts, bool aggressor, float x = 0.0f, float z = 0.0f) {
        auto& object = engine.scene().CreateGameObject(name);
        object.transform().SetPosition({x, 0.0f, z});
        object.AddComponent<engine::Rigidbody>().SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
        auto tile = [&](int i) {
            auto& raft = engine.content().InstantiateAs<Core::Raft>(
                engine.content().GetPrefab("prefabs/rafts/raft"), &object.transform());
            raft.transform().SetLocalPosition({2.0f * static_cast<float>(i), 0.0f, 0.0f});
            return &raft;
        };
        auto& ship = object.AddComponent<Core::Ship>();
        ship.Rafts.emplace_back(tile(0));
        Fighter f;
        f.ship = &ship;
        // The grid starts with the first tile; the others reach it as joins, as on a grown ship.
        auto& grid = ship.AddSystem<Pathfinding::GridRaft>();
        for (int i = 1; i < rafts; ++i) {
            Core::Raft* raft = tile(i);
            ship.Rafts.emplace_back(raft);
            grid.ConnectRaftAction(*ship.Rafts.front(), *raft);
        }
        ship.AddSystem<Core::MovementSystem>();
        ship.AddSystem<Units::UnitSystem>();
        f.stats = &ship.AddSystem<CountStats>();
        f.commander = &ship.AddSystem<LegacyCommander>();
        f.battle = &ship.AddSystem<BattleSystem>();
        ship.AddSystem<BattleMoveLock>();
        f.probe = &ship.AddSystem<BattleProbe>();
        f.probe->journal = &journal;
        f.probe->label = name;
        if (aggressor) {
            f.aggressor = &ship.AddSystem<LockableBattleSystem>();
        }
        return f;
    }

    // `count` soldiers aboard, joined one after the other (health and damage scores as given).
    std::vector<Units::Infantry*> Crew(const Fighter& f, int count, float healty = 10.0f,
                                       float damage = 2.0f) {
        std::vector<Units::Infantry*> crew;
        for (int i = 0; i < count; ++i) {
            Units::Infantry& soldier = SpawnSoldier(50.0f, 50.0f + static_cast<float>(i));
            soldier.HealtyScore = healty;
            soldier.DamageScore = damage;
            Core::Raft* raft = f.ship->HasPlace(1);
            EXPECT_NE(raft, nullptr);
            EXPECT_TRUE(soldier.TryConnectTo(f.roster(), *raft));
            // Straight onto its slot, as if it had run there.
            Stand(soldier, soldier.moveTarget());
            crew.push_back(&soldier);
        }
        return crew;
    }

    // Puts a soldier at a point of its ship's frame, standing still there.
    static void Stand(Units::Infantry& soldier, engine::Vector3 local) {
        soldier.transform().SetLocalPosition({local.x, Units::Infantry::StandingHeight, local.z});
        soldier.SetMoveTarget(soldier.LocalPosition());
    }

    static void KillCrew(const Fighter& f) {
        const auto units = f.roster().Units;
        for (const auto& unit : units) {
            unit->SetHealty(0.0f);
        }
    }

    // The two ships' first rafts touch, through the player's raft-contact handler.
    static void Touch(const Fighter& aggressor, const Fighter& other) {
        Core::Raft& own = *aggressor.ship->Rafts.front();
        Core::Raft& theirs = *other.ship->Rafts.front();
        own.OnRaftCollide(own, theirs);
    }

    // Runs frames until `seconds` of game time have passed.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    std::vector<std::string> journal;
};

}  // namespace Kesto::Battle::testing
