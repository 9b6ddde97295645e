#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "game/Core/ConnectSystem.h"
#include "game/TileSpecialization/BuildingBehaviour.h"
#include "game/TileSpecialization/SpecializationSystem.h"
#include "tests/game/skins/SkinsFixture.h"

namespace Kesto::TileSpecialization::testing {

// A building that only notes what reached it, in one log shared by the buildings of a test, and
// hears the joining units too.
class ProbeSpec : public SpecBehaviour, public IUnitConnectSpecialization {
public:
    std::string label = "probe";
    std::vector<std::string>* log = nullptr;
    int connects = 0;         // OnConnect raised
    int disconnects = 0;      // OnDisconnect raised
    std::vector<bool> mutes;  // OnFunctionalMutedStateChange raised, with its values

    void Awake() override {
        OnConnect.Add([this](Core::Raft&) { ++connects; });
        OnDisconnect.Add([this] { ++disconnects; });
        OnFunctionalMutedStateChange.Add([this](bool value) { mutes.push_back(value); });
    }
    void OnRaftConnect(Core::Raft& raft) override {
        SpecBehaviour::OnRaftConnect(raft);
        Note("connect");
    }
    void OnBattleStart(Battle::BattleSystem&, Battle::BattleSystem&) override { Note("start"); }
    void OnBattleEnd(Battle::BattleSystem&, Battle::BattleSystem*) override { Note("end"); }
    void OnUnitConnect(Units::Unit&) override { Note("unit"); }

    void PointAt(engine::MeshRenderer& renderer, int slot) { _materialPointers.push_back({&renderer, slot}); }

    static void Fields(engine::Fields<ProbeSpec>& f) { f.Base<SpecBehaviour>(); }

private:
    void Note(const char* what) {
        if (log != nullptr) {
            log->push_back(label + " " + what);
        }
    }
};

// Ships built in code with the systems a ship needs to collect buildings, and loose rafts that
// carry probe buildings with a tent whose second material slot shows the raft colour.
class BuildingFixture : public Skins::testing::SkinsFixture {
protected:
    std::vector<std::string> log;

    // A ship at (0, 0, z) with `rafts` tiles along +x, colours as the player's (`skin`), and,
    // unless told otherwise, its specialization system.
    Core::Ship& CollectingShip(int skin, float z = 0.0f, bool specializations = true, bool skins = true) {
        SetActiveSkin(skin);
        auto& object = engine.scene().CreateGameObject("Ship");
        object.transform().SetPosition({0.0f, 0.0f, z});
        auto& ship = object.AddComponent<Core::Ship>();
        ship.AddSystem<Core::ConnectSystem>();
        ship.AddSystem<Units::UnitSystem>();
        ship.AddSystem<Units::testing::QuietListener>();
        AddRafts(ship, 1);
        if (specializations) {
            ship.AddSystem<SpecializationSystem>();
        }
        if (skins) {
            ship.AddSystem<Skins::SkinSystem>();
            ship.AddSystem<Skins::PlayerSkin>();
        }
        ship.isEnable = true;
        return ship;
    }

    // A loose raft at (x, 0, z) with a tent and `labels.size()` probe buildings on it.
    Core::Raft& BuildingRaft(float x, float z, const std::vector<std::string>& labels = {"probe"}) {
        Core::Raft& raft = SpawnRaft(x, z);
        auto& tent = engine.scene().CreateGameObject("Tent");
        tent.transform().SetParent(&raft.transform(), false);
        auto& renderer = tent.AddComponent<engine::MeshRenderer>();
        renderer.SetMaterials({Named("Wood"), Named("Detail")});
        for (const std::string& label : labels) {
            auto& building = raft.gameObject().AddComponent<ProbeSpec>();
            building.label = label;
            building.log = &log;
            building.PointAt(renderer, 1);
        }
        return raft;
    }

    static ProbeSpec& Building(const Core::Raft& raft) { return *raft.GetComponent<ProbeSpec>(); }
    static engine::Material* Colour(const Core::Raft& raft) {
        return raft.transform().Find("Tent")->GetComponent<engine::MeshRenderer>()->materials()[1];
    }

    // `raft` joins `ship` at its first raft, as on contact.
    static void Join(Core::Ship& ship, Core::Raft& raft) { ship.OnRaftConnect(*ship.Rafts.front(), raft); }
    // `raft` drifts off its defeated ship as a loose raft, as a broken island's rafts do.
    static void Release(Core::Raft& raft) {
        raft.Inactivate(true);
        raft.transform().SetParent(nullptr, true);
    }

    // The buildings that hear a battle of `ship`, as the log lines of its start.
    std::vector<std::string> HeardBattle(const Core::Ship& ship) {
        log.clear();
        Battle::BattleSystem self;
        Battle::BattleSystem enemy;
        ship.GetSystem<SpecializationSystem>().BattleStart(self, enemy);
        std::vector<std::string> heard = log;
        log.clear();
        return heard;
    }
};

}  // namespace Kesto::TileSpecialization::testing
