/*
 * Fills a stage's sea by taking free nodes from the generator's shared lists and putting content
 * on them. The simple modules read a count from the current stage and go through Spawn, which
 * moves each chosen node from EmptyNodes to NonEmptyNodes; the raft module does the same
 * bookkeeping by hand, because it chooses a template per node. Enemies and the boss are whole
 * ships with a floating crew beside them, and Strengthen raises their stats once they are built.
 * The boss is not part of stage generation: GenerateBoss is called separately and reports the
 * sinking through OnBossDeath.
 */
#include "game/Balance/GeneratorModules.h"

#include <limits>

#include <fmt/format.h>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Device.h"
#include "engine/platform/Platform.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Upgrades/IUpgradable.h"
#include "game/Utility/ShipDisplayer.h"
#include "game/World/DeathSystems.h"

namespace Kesto::Balance {

namespace {

engine::Engine& Current() {
    return engine::Engine::Current();
}

// `count` floating soldiers drawn one by one from the stage's bag, at `at`, under `parent`.
void SpawnCrew(const StageSetting& stage, int count, const engine::Vector3& at, engine::Transform& parent) {
    for (int i = 0; i < count; ++i) {
        // A draw that yields no template is skipped, so fewer than `count` soldiers may appear. A
        // zero or negative count spawns none.
        if (const engine::PrefabRef unit = stage.Drowers.GetRandom()) {
            Current().content().Instantiate(unit, at, engine::math::Identity, &parent);
        }
    }
}

// The stage's bonus on an enemy island: a tenth more health and damage per modificator step.
void Strengthen(Core::Ship& ship, int modificator) {
    // A ship without the upgrade system is left as it is.
    if (!ship.HasSystem<Battle::IUpgradable>()) {
        return;
    }
    auto& upgradable = ship.GetSystem<Battle::IUpgradable>();
    // The bonus is added to the present value, not multiplied: with modificator 3 a mod of 1.0
    // becomes 1.3. A second call on the same ship would add it again.
    const float bonus = static_cast<float>(modificator) * 0.1f;
    upgradable.SetHealtyMod(upgradable.HealtyMod() + bonus);
    upgradable.SetDamageMod(upgradable.DamageMod() + bonus);
}

// Seeds RaftGenerator, whose constructor may run while no engine is current; the seed is then 0.
int ClockMilliseconds() {
    return engine::Engine::HasCurrent() ? Current().platform().device().millisecond() : 0;
}

}  // namespace

// --- GeneratorModule and the placement modules ---

void GeneratorModule::Spawn(Generator& generator, int count, const engine::PrefabRef& objectToSpawn) {
    for (int n = 0; n < count; ++n) {
        // Tested before each placement, so asking for 3 with 2 nodes free places two and then
        // throws, leaving those two in the sea.
        if (generator.EmptyNodes.empty()) {
            throw engine::Error("No empty node left on the sea");
        }
        // The index draw relies on Range leaving out its upper bound: with 5 free nodes it gives 0
        // to 4, and one pass later 0 to 3.
        const int i = Current().random().Range(0, static_cast<int>(generator.EmptyNodes.size()));
        const auto index = static_cast<std::size_t>(i);
        // A shared copy, not a reference into the vector, because the erase below shifts the
        // elements.
        std::shared_ptr<World::Node> node = generator.EmptyNodes[index];
        generator.NonEmptyNodes.push_back(node);
        // Without a template the node is still used up, it just carries no object.
        if (objectToSpawn) {
            // Made on the node already, so that what bobs on the water bobs there.
            engine::GameObject& clone = Current().content().Instantiate(objectToSpawn, node->Position(),
                                                                        engine::math::Identity, &transform());
            node->SetObject(&clone);
        }
        generator.EmptyNodes.erase(generator.EmptyNodes.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void ChestGenerator::Generate(Generator& generator) {
    Spawn(generator, generator.CurrentStage()->Chests, _chest);
}

void ChestGenerator::Fields(engine::Fields<ChestGenerator>& f) {
    f.Field("_chest", &ChestGenerator::_chest);
}

void DrownerGenerator::Generate(Generator& generator) {
    const StageSetting& stage = *generator.CurrentStage();
    // Drawn before the nodes are, and once only, unlike SpawnCrew, which draws for each soldier.
    const engine::PrefabRef unit = stage.Drowers.GetRandom();
    Spawn(generator, stage.DrowersCount, unit);
}

void ExplosiveGenerator::Generate(Generator& generator) {
    Spawn(generator, generator.CurrentStage()->Mines, _explosivBarrel);
}

void ExplosiveGenerator::Fields(engine::Fields<ExplosiveGenerator>& f) {
    f.Field("_explosivBarrel", &ExplosiveGenerator::_explosivBarrel);
}

// --- RaftGenerator ---

RaftGenerator::RaftGenerator() : _random(ClockMilliseconds()) {}

void RaftGenerator::Fields(engine::Fields<RaftGenerator>& f) {
    f.Field("_chanceToSpawnFromUnlocked", &RaftGenerator::_chanceToSpawnFromUnlocked);
}

void RaftGenerator::Generate(Generator& generator) {
    PPSave& store = generator.UnlockStore();
    const StageSetting& stage = *generator.CurrentStage();
    // Read once for the whole run; every index drawn below lies under this count and is then
    // checked against the actual list.
    const int unlocked = store.GetUnlockedCount(Personality::Enemies);
    // A DebrisCount of 4 handles 8 nodes.
    for (int i = 0; i < 2 * stage.DebrisCount; ++i) {
        World::Node& node = generator.GetRandomEmptyNode();
        engine::PrefabRef prefab;
        // With nothing unlocked the test stops at the first half, so no number is taken from the
        // module's own sequence.
        if (unlocked > 0 && _chanceToSpawnFromUnlocked > _random.NextDouble()) {
            const int index = _random.Next(unlocked);
            const auto& list = store.GetUnlocked(Personality::Enemies);
            // The count and the list come from two separate calls to the store. If they disagree,
            // the store's contents are logged before the throw.
            if (index >= static_cast<int>(list.size())) {
                store.ShowCashedInConsole();
                throw engine::Error("Error in RaftGenerator script(index out of range)");
            }
            // An empty entry, or a building without a raft template, falls back to the stage's own
            // debris.
            const UnlockableBuilding* building = list[static_cast<std::size_t>(index)];
            prefab =
                building != nullptr && building->RaftPrefab ? building->RaftPrefab : stage.Debris.GetRandom();
        } else {
            prefab = stage.Debris.GetRandom();
        }
        if (prefab) {
            auto& raft = Current().content().InstantiateAs<Core::Raft>(prefab, node.Position(),
                                                                       engine::math::Identity, &transform());
            node.SetIsland(&raft);
        }
        // Takes shared ownership before the node leaves the free list. The local pointer also
        // gives std::erase a value that stays put while the vector's elements move.
        std::shared_ptr<World::Node> held = node.shared_from_this();
        generator.NonEmptyNodes.push_back(held);
        std::erase(generator.EmptyNodes, held);
    }
}

// --- EnemyGenerator ---

void EnemyGenerator::Fields(engine::Fields<EnemyGenerator>& f) {
    f.Field("_enemyPrefab", &EnemyGenerator::_enemyPrefab);
}

// Only chooses: the node is still on the free list when this returns. The loop tests the first
// pick and up to RandomTries more, 65 in all, before it falls back to the scan, which always
// returns.
World::Node& EnemyGenerator::PickOffScreenNode(Generator& generator) {
    World::Node* node = &generator.GetRandomEmptyNode();
    for (int tries = 0; generator.IsOnScreen(*node); ++tries) {
        if (tries < RandomTries) {
            node = &generator.GetRandomEmptyNode();
            continue;
        }
        // The random picks keep landing on screen: look through the free nodes.
        std::vector<World::Node*> offScreen;
        World::Node* farthest = nullptr;
        // Below any squared distance, so the first candidate is always accepted and `farthest` is
        // set whenever a free node exists.
        float farthestDistance = -1.0f;
        for (const auto& candidate : generator.EmptyNodes) {
            if (!generator.IsOnScreen(*candidate)) {
                offScreen.push_back(candidate.get());
            }
            const engine::Vector3 v = generator.GetNodeOnViewport(*candidate);
            // Squared distance from the middle of the viewport, enough for comparing: (0.9, 0.5)
            // gives 0.16 and the corner (1, 1) gives 0.5.
            const float distance = (v.x - 0.5f) * (v.x - 0.5f) + (v.y - 0.5f) * (v.y - 0.5f);
            if (distance > farthestDistance) {
                farthestDistance = distance;
                farthest = candidate.get();
            }
        }
        if (!offScreen.empty()) {
            return *offScreen[static_cast<std::size_t>(
                Current().random().Range(0, static_cast<int>(offScreen.size())))];
        }
        engine::Log::Warning("No free node off screen for an enemy: it comes at the edge of the view");
        return *farthest;
    }
    return *node;
}

void EnemyGenerator::Generate(Generator& generator) {
    // Drops the references to the previous stage's enemies, so enemes() lists this stage's ships
    // only.
    _enemes.clear();
    const StageSetting& stage = *generator.CurrentStage();
    engine::Random& random = Current().random();
    for (int i = 0; i < stage.EnemesCount; ++i) {
        World::Node& node = PickOffScreenNode(generator);
        // From half the influence up to one below it: 10 gives 5 to 9, and 7 gives 3 to 6 because
        // the division drops the remainder. The size below works the same way from a third.
        const int crew = random.Range(stage.EnemyInfluence / 2, stage.EnemyInfluence);
        // The crew floats under the generator, so that a new stage takes the ones left behind.
        SpawnCrew(stage, crew, node.Position(), generator.transform());
        const int size = random.Range(stage.EnemySize / 3, stage.EnemySize);
        Core::Ship& ship = generator.CreateShip(size, fmt::format("Enemy{}", i), node, _enemyPrefab);
        _enemes.emplace_back(&ship);
        Strengthen(ship, generator.EnemyModificator());
    }
    // Raised once, after the last ship exists, not per enemy.
    Utility::ShipDisplayer::OnClearCheckEvent.Raise();
}

// --- BossGenerator ---

void BossGenerator::Fields(engine::Fields<BossGenerator>& f) {
    f.Field("bossIslandPrefab", &BossGenerator::bossIslandPrefab);
}

void BossGenerator::GenerateBoss(Generator& generator) {
    // This event and OnBossCalled go out before the size check, so listeners hear the call even in
    // a stage that has no boss.
    Utility::ShipDisplayer::OnClearCheckEvent.Raise();
    engine::Log::Info("Boss is Go!!!");
    OnBossCalled.Raise();
    const StageSetting& stage = *generator.CurrentStage();
    if (stage.BossSize == 0) {
        return;  // a stage without a boss
    }
    World::Node* node = &generator.GetRandomEmptyNode();
    // Bounded, unlike the enemy search: after ScreenRetries re-picks the boss may appear in view.
    for (int i = 0; i < ScreenRetries && generator.IsOnScreen(*node); ++i) {
        node = &generator.GetRandomEmptyNode();
    }
    // One fewer than the influence; an influence of 1 or 0 gives no floating crew.
    SpawnCrew(stage, stage.BossInfluence - 1, node->Position(), transform());
    Core::Ship& boss = CreateShip(stage.BossSize, "Boss", *node, bossIslandPrefab, generator);
    _boss = &boss;
    if (auto* death = boss.GetComponentInChildren<World::DeathEventSystem>(true)) {
        // The handler sits on the boss, not on this object, so it holds a reference that turns
        // null if the generator goes first.
        engine::Ref<BossGenerator> self(this);
        death->OnDeathEvent.Add([self] {
            if (BossGenerator* bossGenerator = self.get()) {
                bossGenerator->OnBossDeath.Raise();
            }
        });
    }
    generator.EnemyIslands.emplace_back(&boss.gameObject());
    Strengthen(boss, generator.EnemyModificator());
}

Core::Ship& BossGenerator::CreateShip(int debrisSize, const std::string& name, const World::Node& node,
                                      const engine::PrefabRef& spawnObject, Generator& generator) {
    engine::Engine& engine = Current();
    const float depth = Generator::AssemblyDepth;
    // The island is put together AssemblyDepth below its node and lifted by the same amount at the
    // end, so it finishes at the node's own height.
    const engine::Vector3 lowered = node.Position() - engine::math::Up * depth;
    auto& ship = engine.content().InstantiateAs<Core::Ship>(spawnObject, lowered, engine::math::Identity,
                                                            &transform());
    Generator::NameShip(ship, name);
    if (auto* body = ship.GetComponent<engine::Rigidbody>()) {
        // The body gets the lowered position as well, so that physics and transform agree before
        // the rays are cast.
        body->SetPosition(lowered);
    }
    const StageSetting& stage = *generator.CurrentStage();
    const auto attempt = [&](const engine::PrefabRef& prefab) {
        // Read again for every attempt, together with a fresh random direction; the ray starts at
        // the lowered level.
        const engine::Vector3 c = ship.transform().position();
        const engine::Vector3 d = engine.random().onUnitSphere();
        Generator::AssemblyAttempt(
            ship, Generator::RayOrigin(c, d, -depth), c, [&prefab] { return prefab; }, transform(), _hit);
    };
    // Plain rafts come first and the special ones after, so the BossDebris entries are tried
    // against an island that has already grown. A size of 10 with 3 entries makes 13 attempts.
    for (int i = 0; i < debrisSize; ++i) {
        attempt(stage.Debris.GetFirst());
    }
    for (const engine::PrefabRef& prefab : stage.BossDebris) {
        attempt(prefab);
    }
    ship.transform().SetPosition(ship.transform().position() + engine::math::Up * depth);
    return ship;
}

}  // namespace Kesto::Balance
