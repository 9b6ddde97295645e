#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/persistence/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/Skins/Paintable.h"
#include "game/Skins/SkinCollector.h"
#include "game/Skins/SkinSystem.h"
#include "tests/game/units/UnitsFixture.h"

namespace Kesto::Skins::testing {

// A building stand-in on a raft: remembers the colours the skins gave it.
class RedrawerProbe : public engine::Behaviour, public RaftSkinRedrawer {
public:
    std::vector<engine::Material*> given;
    void AddMaterials(Core::Ship& ship) override { given.push_back(ShipSkin::GetSkin(ship).RaftMaterial); }
    void SetMaterials(engine::Material* material) override { given.push_back(material); }
};

// The real templates with the scene's skin table in place.
class SkinsFixture : public Units::testing::UnitsFixture {
protected:
    SkinsFixture() { Spawn("prefabs/skins/skin_collector", 0, 0); }

    engine::Material* Named(const std::string& name) {
        engine::Material* m = engine.content().GetNamed<engine::Material>(name);
        EXPECT_NE(m, nullptr) << name;
        return m;
    }
    engine::Material* RaftSkin(int id) { return Named("RaftSkin" + std::to_string(id)); }
    engine::Material* UnitSkin(int id) { return Named("UnitSkin" + std::to_string(id)); }

    void SetActiveSkin(int id) { engine.prefs().SetInt(PlayerSkin::ActiveSkinKey, id); }

    // A ship built in code at (0, 0, z): roster, `rafts` tiles in a row along +x, then its colours
    // as the templates list them (skin system, then the set-up system).
    template <class Setup>
    Core::Ship& SkinnedShip(int rafts, float z = 0.0f) {
        auto& object = engine.scene().CreateGameObject("Ship");
        object.transform().SetPosition({0.0f, 0.0f, z});
        auto& ship = object.AddComponent<Core::Ship>();
        ship.AddSystem<Units::UnitSystem>();
        ship.AddSystem<Units::testing::QuietListener>();
        AddRafts(ship, rafts);
        ship.AddSystem<SkinSystem>();
        ship.AddSystem<Setup>();
        return ship;
    }

    // Slot 0 of every rail of the ship's rafts, raft by raft, side by side.
    static std::vector<engine::Material*> Rails(const Core::Ship& ship) {
        std::vector<engine::Material*> out;
        for (const auto& raft : ship.Rafts) {
            if (raft) {
                raft->ActionWithBorderRenderer(
                    [&](engine::MeshRenderer* r) { out.push_back(r->material()); });
            }
        }
        return out;
    }
    static std::vector<engine::Material*> Rails(const Core::Raft& raft) {
        std::vector<engine::Material*> out;
        raft.ActionWithBorderRenderer([&](engine::MeshRenderer* r) { out.push_back(r->material()); });
        return out;
    }
    static std::vector<engine::Material*> Only(engine::Material* m, std::size_t n) {
        return std::vector<engine::Material*>(n, m);
    }
    // Slot 0 of every renderer of the unit, inactive parts included.
    static std::vector<engine::Material*> Uniform(const Units::Unit& unit) {
        std::vector<engine::Material*> out;
        for (auto* r : unit.GetComponentsInChildren<engine::MeshRenderer>(true)) {
            out.push_back(r->material());
        }
        return out;
    }

    // The message of the engine error `action` raises, or "" when it raises none.
    template <class F>
    static std::string ErrorOf(F&& action) {
        try {
            action();
        } catch (const engine::Error& e) {
            return e.what();
        }
        return "";
    }
};

}  // namespace Kesto::Skins::testing
