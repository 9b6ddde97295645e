#pragma once

// The stage generator: turns a stage recipe into a playable sea. It clears what the previous stage
// left, lays an S x S lattice of placement nodes over the sea, hands itself to each generator
// module on its object (loose rafts, floating soldiers, chests, barrels, enemy ships), grows the
// enemy islands raft by raft, and runs the countdown after which the boss generator sends the boss.
//
//     {"type": "Generator", "Levels": ["balance/levels/level1", ...],
//      "bossTimer": "GeneratorCanvas/Safe/BossBar/Fill", "bossGenerator": "BossGenerator",
//      "StageText": "GeneratorCanvas/Safe/Stage", "zoneMask": "Generator/Zone", "mainCamera": "Main Camera",
//      "_unlockOrder": "balance/unlocks/order"}
//
// What the generator places lives under its own object (crews and help too, which float there
// until they board a ship), and Clean takes it all away again, with everything under the boss
// generator (the boss and its crew, which sits beside the generator, not under it) and whatever a
// sunk island of the stage left drifting: a revive or the next stage never meets the previous
// stage's islands. The first child of the generator's object is a lasting part of the scene (the
// zone marker).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "game/Balance/PPSave.h"
#include "game/Balance/StageRules.h"
#include "game/Balance/StageSetting.h"
#include "game/Balance/UnlockableBuilding.h"
#include "game/World/Node.h"

namespace engine {
class Camera;
class GameObject;

class Transform;
}  // namespace engine
namespace engine::ui {
class Text;
}
namespace Kesto::Core {
class Raft;
class Ship;
}  // namespace Kesto::Core

namespace Kesto::Balance {

class BossGenerator;
class Generator;

// A part of stage generation: places its share of a stage once the lattice exists.
class IGeneratorComponent {
public:
    virtual ~IGeneratorComponent() = default;
    virtual void Generate(Generator& generator) = 0;
};

class Generator : public engine::Behaviour {
public:
    // Height of one assembly floor: each enemy island is grown this far below the one before, so
    // that an assembly's rays meet only its own rafts.
    static constexpr float AssemblyDepth = 10.0f;
    // Spacing of the placement lattice (one raft tile).
    static constexpr int NodeSpacing = StageRules::NodeSpacing;

    int CurrentLevelId = 0;
    int CurrentStageId = 0;
    int CurrentSize = 0;
    // Every boss island sent so far; nothing reads it.
    std::vector<engine::Ref<engine::GameObject>> EnemyIslands;
    std::vector<engine::AssetRef<LevelSetting>> Levels;

    // The lattice, indexed [gx][gz], and the free and used nodes. The modules pick by index into
    // EmptyNodes, so its order (gx outer, gz inner) is part of what a seed produces.
    std::vector<std::vector<std::shared_ptr<World::Node>>> nodes;
    std::vector<std::shared_ptr<World::Node>> EmptyNodes;
    std::vector<std::shared_ptr<World::Node>> NonEmptyNodes;

    // The side S of the running stage's sea, shared by whatever needs the stage's bounds.
    static inline float AreaSize = 0.0f;

    StageSetting* CurrentStage() const { return _currentStage; }
    // Health and damage bonus steps of the stage's enemies: (level + stage + 1) / 2, rounded down.
    int EnemyModificator() const { return (CurrentLevelId + CurrentStageId + 1) / 2; }

    void StartStage(int level, int stage);
    // Destroys every child of the generator's object but the first, and everything under the boss
    // generator's object.
    void Clean();
    // Lays the S x S lattice.
    void Generate();

    // A uniformly chosen free node; it stays free. Fails when no node is free.
    World::Node& GetRandomEmptyNode();
    // The node's position in the main camera's viewport (0 to 1 across the visible screen).
    engine::Vector3 GetNodeOnViewport(const World::Node& node) const;
    // Whether a node shows on screen, with a tenth of a screen of margin on every side.
    bool IsOnScreen(const World::Node& node) const;

    // An enemy island grown from `spawnObject` on `node` with `debrisSize` raft attempts, under
    // the generator's object and named `name` ("Enemy0"; the template's name when empty).
    Core::Ship& CreateShip(int debrisSize, const std::string& name, const World::Node& node,
                           const engine::PrefabRef& spawnObject);
    // A raft for an enemy island: each building type the enemies have weighs as much as one whole
    // entry of the stage's raft bag.
    engine::PrefabRef GetRandomRaftBasedOnUnlocked();

    void CallBoss();
    // The reinforcement offered at the start of a level: an advert whose reward starts the game
    // and brings help.
    void HelpPlayer();
    // Two loose rafts and two floating soldiers around the world origin.
    void SpawnHelp();
    // `count` soldiers join the player's ship at once (four floating beside it when it has no raft).
    void HelpOnEndStage(int count = 4);
    void SendStageFinishEvent(bool isWin);

    // Seconds left before the boss comes; empty when no countdown runs.
    std::optional<float> BossTimeLeft() const;
    BossGenerator* bossGenerator() const { return _bossGenerator.get(); }
    int shipCreated() const { return _shipCreated; }
    // The building unlock store: the scene's unlock controller's, else opened from the
    // generator's unlock order.
    PPSave& UnlockStore() const;

    // One attempt of an island's assembly: a ray from `origin` towards `target` that meets a raft
    // of the island adds a raft of the template `pick` chooses (asked only then) just outside the
    // struck face, joined through the ship's own ConnectSystem. Returns the new raft, or null when
    // the ray met no raft.
    using RaftPick = std::function<engine::PrefabRef()>;
    static Core::Raft* AssemblyAttempt(Core::Ship& ship, const engine::Vector3& origin,
                                       const engine::Vector3& target, const RaftPick& pick,
                                       engine::Transform& parent, std::optional<engine::RaycastHit>& hit);
    // Where an assembly ray from `origin` through the ship's centre `c` starts, for a direction
    // `d` on the unit sphere: 100 units out horizontally, at the assembly height.
    static engine::Vector3 RayOrigin(const engine::Vector3& c, const engine::Vector3& d, float height);
    // Names the island's object, so that dumps and logs tell the islands apart.
    static void NameShip(Core::Ship& ship, const std::string& name);
    // The lattice index of a world coordinate (half the coordinate, halves to the even neighbour).
    static int LatticeIndex(float coordinate);

    static void Fields(engine::Fields<Generator>& f);

protected:
    void OnDestroy() override;

private:
    engine::Routine BossTimer();
    engine::Camera* Camera() const;
    Core::Ship* Player() const;

    StageSetting* _currentStage = nullptr;
    int _shipCreated = 0;
    std::optional<engine::RaycastHit> _hit;

    engine::Ref<engine::GameObject> bossTimer;
    engine::Ref<BossGenerator> _bossGenerator;
    engine::Ref<engine::ui::Text> StageText;
    engine::Ref<engine::GameObject> zoneMask;
    engine::Ref<engine::Camera> mainCamera;
    engine::AssetRef<BuildingUnlockOrder> _unlockOrder;

    engine::RoutineHandle _bossRoutine;
    bool _timerRunning = false;
    float _timeLeft = 0.0f;
};

}  // namespace Kesto::Balance
