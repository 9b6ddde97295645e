#pragma once

// The generator's modules: components on the generator's object, each placing one kind of content
// on free nodes of the stage's lattice, and the boss generator, which the countdown calls.
//
// The generator calls the modules in the order its object lists them; the game scene fixes it as
// raft, drowner, chest, explosive, enemy (each takes free nodes and random draws in turn, so the
// order is part of what a seed produces).

#include <optional>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "game/Balance/Generator.h"

namespace Kesto::Core {
class Ship;
}

namespace Kesto::Balance {

class GeneratorModule : public engine::Behaviour, public IGeneratorComponent {
public:
    void Generate(Generator& generator) override = 0;

protected:
    // `count` clones of `objectToSpawn` under this module's object, each on a free node taken
    // out of the free list.
    void Spawn(Generator& generator, int count, const engine::PrefabRef& objectToSpawn);
};

class ChestGenerator : public GeneratorModule {
public:
    void Generate(Generator& generator) override;
    static void Fields(engine::Fields<ChestGenerator>& f);

private:
    engine::PrefabRef _chest;
};

// Floating soldiers: one template drawn for the stage, copied on every chosen node.
class DrownerGenerator : public GeneratorModule {
public:
    void Generate(Generator& generator) override;
};

class ExplosiveGenerator : public GeneratorModule {
public:
    void Generate(Generator& generator) override;
    static void Fields(engine::Fields<ExplosiveGenerator>& f);

private:
    engine::PrefabRef _explosivBarrel;
};

// Loose rafts: 2 x DebrisCount, half of them (by default) of a building type the enemies have.
// Its own generator is seeded once, from the wall clock's milliseconds.
class RaftGenerator : public engine::Behaviour, public IGeneratorComponent {
public:
    RaftGenerator();
    void Generate(Generator& generator) override;
    static void Fields(engine::Fields<RaftGenerator>& f);

    // Starts the module's own sequence again from `seed` (tests).
    void Reseed(int seed) { _random = engine::SeededRandom(seed); }

private:
    double _chanceToSpawnFromUnlocked = 0.5;
    engine::SeededRandom _random;
};

class EnemyGenerator : public engine::Behaviour, public IGeneratorComponent {
public:
    // How many random re-picks look for a node off screen before the generator looks through the
    // free nodes itself.
    static constexpr int RandomTries = 64;

    void Generate(Generator& generator) override;
    static void Fields(engine::Fields<EnemyGenerator>& f);

    const std::vector<engine::Ref<Core::Ship>>& enemes() const { return _enemes; }
    // An enemy's node: random free nodes until one is off screen. A sea seen whole by the camera
    // has none: after RandomTries picks, a free node off screen is chosen among all of them, and
    // when there is none the free node farthest from the middle of the screen is used, with a
    // warning. So an enemy is always placed and generation always ends.
    static World::Node& PickOffScreenNode(Generator& generator);

private:
    engine::PrefabRef _enemyPrefab;
    std::vector<engine::Ref<Core::Ship>> _enemes;
};

class BossGenerator : public engine::Behaviour {
public:
    // Re-picks of an on-screen node before the last pick is used anyway.
    static constexpr int ScreenRetries = StageRules::BossNodeRepicks;

    void GenerateBoss(Generator& generator);
    // The boss island grown from `spawnObject` under this object: BossSize attempts with the
    // stage's first raft template, then one attempt per BossDebris entry, named `name`.
    Core::Ship& CreateShip(int debrisSize, const std::string& name, const World::Node& node,
                           const engine::PrefabRef& spawnObject, Generator& generator);

    // The boss of the running stage, or null.
    Core::Ship* boss() const { return _boss.get(); }
    // Raised when the boss is called (the boss notice of the start screen listens) and when it
    // has sunk (the level flow's win).
    engine::Event<> OnBossCalled;
    engine::Event<> OnBossDeath;

    static void Fields(engine::Fields<BossGenerator>& f);

private:
    engine::PrefabRef bossIslandPrefab;
    std::optional<engine::RaycastHit> _hit;
    engine::Ref<Core::Ship> _boss;
};

}  // namespace Kesto::Balance
