#include "game/GameDump.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/CameraRig.h"
#include "game/Battle/BattleSystem.h"
#include "game/Battle/IBattleStats.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Skins/SkinSystem.h"
#include "game/Units/Unit.h"
#include "game/Units/UnitSystem.h"
#include "game/Upgrades/IUpgradable.h"
#include "game/Utility/ExplosivePool.h"
#include "game/Utility/ShipDisplayer.h"
#include "game/Utility/SinkSystem.h"

namespace Kesto {

namespace {

// Rounded to a thousandth so that dumps compare as text across runs.
double Round(double v) {
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0.0"
}

nlohmann::ordered_json Vec3(const engine::Vector3& v) {
    return {Round(v.x), Round(v.y), Round(v.z)};
}

nlohmann::ordered_json DumpShip(Core::Ship& ship) {
    nlohmann::ordered_json out;
    out["name"] = ship.gameObject().name();
    out["position"] = Vec3(ship.WorldPosition());
    auto* body = ship.GetComponent<engine::Rigidbody>();
    out["velocity"] = Vec3(body != nullptr ? body->velocity() : engine::Vector3(0.0f));
    int rafts = 0;
    nlohmann::ordered_json positions = nlohmann::ordered_json::array();
    for (const auto& raft : ship.Rafts) {
        if (raft) {
            ++rafts;
            const engine::Vector3 local = ship.transform().InverseTransformPoint(raft->WorldPosition());
            positions.push_back({Round(local.x), Round(local.z)});
        }
    }
    out["rafts"] = rafts;
    out["raftPositions"] = std::move(positions);
    if (ship.HasSystem<Core::MovementSystem>()) {
        const auto& movement = ship.GetSystem<Core::MovementSystem>();
        out["direction"] = {Round(movement.Direction.x), Round(movement.Direction.z)};
        out["speed"] = Round(movement.Speed);
        out["moveEnabled"] = movement.Enable;
    }
    out["enabled"] = ship.isEnable;
    int units = 0;
    int deadUnits = 0;
    if (ship.HasSystem<Units::UnitSystem>()) {
        const auto& roster = ship.GetSystem<Units::UnitSystem>();
        for (const auto& unit : roster.Units) {
            units += unit ? 1 : 0;
        }
        deadUnits = static_cast<int>(roster.DeadUnits.size());
    }
    out["units"] = units;
    out["deadUnits"] = deadUnits;
    if (ship.HasSystem<Battle::IBattleStats>()) {
        const auto& stats = ship.GetSystem<Battle::IBattleStats>();
        out["health"] = Round(stats.Healty());
        out["damage"] = Round(stats.Damage());
        out["alive"] = stats.IsAlive();
    }
    if (ship.HasSystem<Battle::IUpgradable>()) {
        const auto& upgradable = ship.GetSystem<Battle::IUpgradable>();
        out["healthMod"] = Round(upgradable.HealtyMod());
        out["damageMod"] = Round(upgradable.DamageMod());
    }
    if (ship.HasSystem<Battle::BattleSystem>()) {
        out["battles"] = static_cast<int>(ship.GetSystem<Battle::BattleSystem>().BattleList.size());
    }
    if (ship.HasSystem<Utility::SinkSystem>()) {
        out["sinking"] = ship.GetSystem<Utility::SinkSystem>().sinking();
    }
    // What the ship's floating label shows; null until a label has joined the ship, and again
    // once the clear check has removed it.
    nlohmann::ordered_json label = nullptr;
    if (ship.HasSystem<Utility::ShipDisplayer>()) {
        const auto& displayer = ship.GetSystem<Utility::ShipDisplayer>();
        label = {{"name", displayer.nameText()},
                 {"health", displayer.healthText()},
                 {"damage", displayer.damageText()},
                 {"shown", displayer.gameObject().activeInHierarchy()}};
    }
    out["label"] = std::move(label);
    // The ship's skin index; null for a ship without colours of its own.
    nlohmann::ordered_json skin = nullptr;
    if (ship.HasSystem<Skins::SkinSystem>()) {
        skin = ship.GetSystem<Skins::SkinSystem>().SkinMaterialID;
    }
    out["skin"] = std::move(skin);
    return out;
}

// The camera rig's target group: each member's object, weight and radius, in the group's order,
// and where the rig's camera stands; null in a scene without a group.
nlohmann::ordered_json DumpCamera(engine::Engine& engine) {
    const auto* group = engine.scene().FindObjectOfType<engine::CameraTargetGroup>(true);
    if (group == nullptr) {
        return nullptr;
    }
    nlohmann::ordered_json members = nlohmann::ordered_json::array();
    for (const engine::CameraTarget& member : group->targets) {
        nlohmann::ordered_json target = nullptr;  // its object is gone
        if (member.target) {
            target = member.target->gameObject().name();
        }
        members.push_back({{"target", std::move(target)},
                           {"weight", Round(member.weight)},
                           {"radius", Round(member.radius)}});
    }
    nlohmann::ordered_json out;
    out["members"] = std::move(members);
    const auto* rig = engine.scene().FindObjectOfType<engine::CameraRig>(true);
    out["position"] = rig != nullptr ? Vec3(rig->transform().position()) : nlohmann::ordered_json(nullptr);
    return out;
}

}  // namespace

void DumpGameState(engine::Engine& engine, nlohmann::ordered_json& dump) {
    dump["globalLock"] = Core::MovementSystem::GlobalLock;
    dump["areaSize"] = Round(Core::MovementSystem::AreaSize);

    int loose = 0;
    for (Core::Raft* raft : engine.scene().FindObjectsOfType<Core::Raft>()) {
        if (!raft->IsInit()) {
            ++loose;
        }
    }
    dump["looseRafts"] = loose;

    int looseUnits = 0;
    for (Units::Unit* unit : engine.scene().FindObjectsOfType<Units::Unit>()) {
        if (!unit->IsInit()) {
            ++looseUnits;
        }
    }
    dump["looseUnits"] = looseUnits;

    const Utility::ExplosivePool* pool = Utility::ExplosivePool::instance();
    dump["explosionsActive"] = pool != nullptr ? pool->ActiveCount() : 0;

    nlohmann::ordered_json player = nullptr;
    nlohmann::ordered_json ships = nlohmann::ordered_json::array();
    for (Core::Ship* ship : engine.scene().FindObjectsOfType<Core::Ship>()) {
        if (ship->CompareTag("Player") && player.is_null()) {
            player = DumpShip(*ship);
        } else {
            ships.push_back(DumpShip(*ship));
        }
    }
    dump["player"] = std::move(player);
    dump["ships"] = std::move(ships);
    dump["camera"] = DumpCamera(engine);
}

}  // namespace Kesto
