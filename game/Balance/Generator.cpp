#include "game/Balance/Generator.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/ui/Graphics.h"
#include "game/Ads/AdvertManager.h"
#include "game/Analytics/AnalyticsEvents.h"
#include "game/Balance/GeneratorModules.h"
#include "game/Balance/LevelManager.h"
#include "game/Balance/UnlockableEntities.h"
#include "game/Core/ConnectSystem.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Units/Unit.h"
#include "game/Units/UnitSystem.h"

namespace Kesto::Balance {

namespace {

engine::Engine& Current() {
    return engine::Engine::Current();
}

// The recipe as one log line, for the help's trace.
std::string Describe(const StageSetting& s) {
    return fmt::format(
        "StageSetting(GameArea {}, DebrisCount {}, Debris {}, DrowersCount {}, Drowers {}, EnemesCount {}, "
        "EnemySize {}, EnemyInfluence {}, Chests {}, Mines {}, BossSize {}, BossInfluence {}, BossDebris {}, "
        "TimeBeforeBoss {})",
        s.GameArea, s.DebrisCount, s.Debris.Count(), s.DrowersCount, s.Drowers.Count(), s.EnemesCount,
        s.EnemySize, s.EnemyInfluence, s.Chests, s.Mines, s.BossSize, s.BossInfluence, s.BossDebris.size(),
        s.TimeBeforeBoss);
}

// Takes an object of the last stage away: out of play at once (the new stage's islands are grown
// by rays that must not meet it, and nothing may touch it in its last frame), destroyed at the end
// of the frame.
void Remove(engine::GameObject& object) {
    object.SetActive(false);
    engine::Destroy(object);
}

// Removes every raft and soldier a ship ever listed, wherever they went: a sunk island's rafts
// drift off at the top level and its soldiers fall overboard, but the ship keeps them listed.
void DestroyShipRemains(Core::Ship& ship) {
    for (const auto& raft : ship.Rafts) {
        if (raft) {
            Remove(raft->gameObject());
        }
    }
    if (ship.HasSystem<Units::UnitSystem>()) {
        const auto& roster = ship.GetSystem<Units::UnitSystem>();
        for (const auto* list : {&roster.Units, &roster.DeadUnits}) {
            for (const auto& unit : *list) {
                if (unit) {
                    Remove(unit->gameObject());
                }
            }
        }
    }
}

}  // namespace

void Generator::Fields(engine::Fields<Generator>& f) {
    f.Field("Levels", &Generator::Levels);
    f.Field("bossTimer", &Generator::bossTimer);
    f.Field("bossGenerator", &Generator::_bossGenerator);
    f.Field("StageText", &Generator::StageText);
    f.Field("zoneMask", &Generator::zoneMask);
    f.Field("mainCamera", &Generator::mainCamera);
    f.Field("_unlockOrder", &Generator::_unlockOrder);
}

void Generator::OnDestroy() {
    // The countdown belongs to the scene the generator lives in.
    _timerRunning = false;
}

void Generator::StartStage(int level, int stage) {
    engine::Engine& engine = Current();
    engine.time().timeScale = 1.0f;
    Clean();
    if (Levels.empty()) {
        throw engine::Error("The generator has no levels");
    }
    if (level >= static_cast<int>(Levels.size())) {
        level = static_cast<int>(Levels.size()) - 1;  // the last level repeats for ever
    }
    CurrentLevelId = level;
    CurrentStageId = stage;
    const LevelSetting* setting = Levels.at(static_cast<std::size_t>(level)).get();
    _currentStage = setting != nullptr ? setting->GetStage(stage) : nullptr;
    if (_currentStage == nullptr) {
        throw engine::Error(fmt::format("Level {} has no recipe for stage {}", level, stage));
    }
    AreaSize = static_cast<float>(_currentStage->GameArea);
    Core::MovementSystem::AreaSize = static_cast<float>(_currentStage->GameArea);
    LevelManager::Size = static_cast<float>(_currentStage->GameArea);

    Ads::AnalyticsEvents::CountStageStart();
    Ads::AnalyticsEvents::StageStart(CurrentStageId);

    Generate();
    // The modules in the order the scene lists them on the generator's object.
    for (IGeneratorComponent* module : gameObject().GetComponents<IGeneratorComponent>()) {
        module->Generate(*this);
    }

    if (_bossRoutine) {
        StopRoutine(_bossRoutine);
    }
    _bossRoutine = StartRoutine(BossTimer());

    engine::Log::Info("Stage: {}", CurrentStageId);
    engine::Log::Info("Level: {}", CurrentLevelId);
    engine::Log::Info("Modificator: {}", EnemyModificator());
    if (StageText) {
        StageText->SetText(fmt::format("{}/5", CurrentStageId + 1));
    }
}

void Generator::Clean() {
    engine::Transform& self = transform();
    // The islands are the objects' direct children: the generator's enemies, the boss generator's boss.
    std::vector<Core::Ship*> ships;
    const auto collectShips = [&ships](const engine::Transform& root, int from) {
        for (int i = from; i < root.childCount(); ++i) {
            if (auto* ship = root.GetChild(i).gameObject().GetComponent<Core::Ship>()) {
                ships.push_back(ship);
            }
        }
    };
    collectShips(self, 1);
    BossGenerator* boss = _bossGenerator.get();
    if (boss != nullptr) {
        collectShips(boss->transform(), 0);
    }
    for (Core::Ship* ship : ships) {
        DestroyShipRemains(*ship);
    }
    if (boss != nullptr) {
        // The boss and its crew live under the boss generator: they go with the stage too.
        const engine::Transform& bossRoot = boss->transform();
        for (int i = bossRoot.childCount() - 1; i >= 0; --i) {
            Remove(bossRoot.GetChild(i).gameObject());
        }
    }
    // The first child is a lasting part of the scene.
    for (int i = self.childCount() - 1; i >= 1; --i) {
        Remove(self.GetChild(i).gameObject());
    }
}

void Generator::Generate() {
    const int size = _currentStage->GameArea;
    CurrentSize = size;
    if (zoneMask) {
        const float scale = static_cast<float>(size) / 5.0f;
        zoneMask->transform().SetLocalScale(engine::Vector3(scale));
    }
    const auto count = static_cast<std::size_t>(std::max(size, 0));
    nodes.assign(count, std::vector<std::shared_ptr<World::Node>>(count));
    EmptyNodes.clear();
    EmptyNodes.reserve(count * count);
    NonEmptyNodes.clear();
    NonEmptyNodes.reserve(32);
    for (int gz = 0; gz < size; ++gz) {
        for (int gx = 0; gx < size; ++gx) {
            const engine::Vector3 position{StageRules::NodeCoordinate(size, gx), 0.0f,
                                           StageRules::NodeCoordinate(size, gz)};
            nodes[static_cast<std::size_t>(gx)][static_cast<std::size_t>(gz)] =
                std::make_shared<World::Node>(position, gx, gz);
        }
    }
    for (std::size_t gx = 0; gx < count; ++gx) {
        for (std::size_t gz = 0; gz < count; ++gz) {
            EmptyNodes.push_back(nodes[gx][gz]);
        }
    }
}

World::Node& Generator::GetRandomEmptyNode() {
    if (EmptyNodes.empty()) {
        throw engine::Error("No empty node left on the sea");
    }
    const int index = Current().random().Range(0, static_cast<int>(EmptyNodes.size()));
    return *EmptyNodes[static_cast<std::size_t>(index)];
}

engine::Camera* Generator::Camera() const {
    return mainCamera ? mainCamera.get() : engine::Camera::main();
}

engine::Vector3 Generator::GetNodeOnViewport(const World::Node& node) const {
    const engine::Camera* camera = Camera();
    if (camera == nullptr) {
        // No camera sees the sea: nothing is on screen.
        return {-1.0f, -1.0f, 0.0f};
    }
    return camera->WorldToViewportPoint(node.Position());
}

bool Generator::IsOnScreen(const World::Node& node) const {
    const engine::Vector3 v = GetNodeOnViewport(node);
    return StageRules::IsOnViewport(v.x, v.y);
}

PPSave& Generator::UnlockStore() const {
    // The scene's unlock controller opens the store with the scene's unlock order; a scene without
    // one (tests) opens it from the generator's own reference to the order.
    if (UnlockableEntities* entities = UnlockableEntities::Live()) {
        return entities->GetSave();
    }
    if (_unlockOrder) {
        return PPSave::Instance(*_unlockOrder);
    }
    if (PPSave* existing = PPSave::Existing()) {
        return *existing;
    }
    return PPSave::Instance(std::vector<engine::AssetRef<UnlockableBuilding>>{});
}

engine::PrefabRef Generator::GetRandomRaftBasedOnUnlocked() {
    PPSave& store = UnlockStore();
    const int count = _currentStage->Debris.Count();
    const int unlocked = store.GetUnlockedCount(Personality::Enemies);
    engine::Random& random = Current().random();
    const float r = random.value();
    if (r > static_cast<float>(count) / static_cast<float>(count + unlocked)) {
        const int index = random.Range(0, unlocked);
        const auto& list = store.GetUnlocked(Personality::Enemies);
        if (index < 0 || index >= static_cast<int>(list.size())) {
            store.ShowCashedInConsole();
            throw engine::Error("Error in Generator script(index out of range)");
        }
        return list[static_cast<std::size_t>(index)]->RaftPrefab;
    }
    return _currentStage->Debris.GetRandom();
}

int Generator::LatticeIndex(float coordinate) {
    const double half = static_cast<double>(coordinate) * 0.5;
    const double down = std::floor(half);
    const double fraction = half - down;
    if (fraction > 0.5) {
        return static_cast<int>(down) + 1;
    }
    if (fraction < 0.5) {
        return static_cast<int>(down);
    }
    // An exact half goes to the even neighbour.
    const auto lower = static_cast<long long>(down);
    return static_cast<int>(lower % 2 == 0 ? lower : lower + 1);
}

engine::Vector3 Generator::RayOrigin(const engine::Vector3& c, const engine::Vector3& d, float height) {
    return {c.x + 100.0f * d.x, height, c.z + 100.0f * d.z};
}

void Generator::NameShip(Core::Ship& ship, const std::string& name) {
    if (!name.empty()) {
        ship.gameObject().SetName(name);
    }
}

Core::Raft* Generator::AssemblyAttempt(Core::Ship& ship, const engine::Vector3& origin,
                                       const engine::Vector3& target, const RaftPick& pick,
                                       engine::Transform& parent, std::optional<engine::RaycastHit>& hit) {
    const engine::Vector3 direction = target - origin;
#ifndef NDEBUG
    engine::DebugDraw::Line(origin, origin + direction, engine::Color{1.0f, 0.0f, 1.0f, 1.0f}, 4.0f);
#endif
    // A raft's sides are sensors standing a little out of its faces; the assembly ray passes
    // through them to the face of the raft itself.
    engine::Vector3 from = origin;
    const float length = engine::math::Magnitude(direction);
    if (length <= 0.0f) {
        return nullptr;
    }
    const engine::Vector3 unit = direction / length;
    Core::Raft* selfRaft = nullptr;
    for (int pass = 0; pass < 4; ++pass) {
        hit = engine::Physics::Raycast(from, direction);
        if (!hit || !hit->collider) {
            return nullptr;
        }
        engine::GameObject& struck = hit->collider->gameObject();
        selfRaft = struck.GetComponent<Core::Raft>();
        if (selfRaft != nullptr) {
            break;
        }
        if (struck.GetComponent<Core::RaftSide>() == nullptr) {
            return nullptr;  // a soldier, a pickup, anything but a raft
        }
        from = hit->point + unit * 1e-3f;
    }
    // Only a raft of this island grows it: the first island is made at the surface, where loose
    // rafts and other islands float too.
    if (selfRaft == nullptr || !selfRaft->transform().IsChildOf(ship.transform())) {
        return nullptr;
    }
    const engine::Vector3 p = hit->point;
    const int gx = LatticeIndex(p.x);
    const int gz = LatticeIndex(p.z);
    const engine::Vector3 n = hit->normal;
    const engine::Vector3 at{static_cast<float>(NodeSpacing * gx) + n.x, p.y + n.y,
                             static_cast<float>(NodeSpacing * gz) + n.z};
    // A ray that starts inside the island (a direction close to vertical puts its origin near the
    // centre) can strike a face from within, where a raft already lies: nothing is added there.
    const engine::Vector3 cell = selfRaft->WorldPosition() + Core::ConnectSystem::JoinOffsetFactor *
                                                                 selfRaft->ClosestRaftSide(at).LocalPosition;
    for (const auto& raft : ship.Rafts) {
        if (raft && engine::math::SqrMagnitude(raft->WorldPosition() - cell) < 0.25f) {
            return nullptr;
        }
    }
    const engine::PrefabRef raftTemplate = pick();
    if (!raftTemplate) {
        return nullptr;  // an empty bag has said so in the log
    }
    engine::GameObject& clone =
        Current().content().Instantiate(raftTemplate, at, engine::math::Identity, &parent);
    auto* raft = clone.GetComponent<Core::Raft>();
    if (raft == nullptr) {
        throw engine::Error(fmt::format("'{}' is not a raft template", engine::PrefabPath(raftTemplate)));
    }
    ship.GetSystem<Core::ConnectSystem>().RaftConnect(*selfRaft, *raft);
    return raft;
}

Core::Ship& Generator::CreateShip(int debrisSize, const std::string& name, const World::Node& node,
                                  const engine::PrefabRef& spawnObject) {
    engine::Engine& engine = Current();
    const float depth = AssemblyDepth * static_cast<float>(_shipCreated);
    const engine::Vector3 lowered = node.Position() - engine::math::Up * depth;
    auto& ship = engine.content().InstantiateAs<Core::Ship>(spawnObject, lowered, engine::math::Identity,
                                                            &transform());
    NameShip(ship, name);
    if (auto* body = ship.GetComponent<engine::Rigidbody>()) {
        body->SetPosition(lowered);
    }
    for (int i = 0; i < debrisSize; ++i) {
        const engine::Vector3 c = ship.transform().position();
        const engine::Vector3 d = engine.random().onUnitSphere();
        AssemblyAttempt(
            ship, RayOrigin(c, d, -depth), c, [this] { return GetRandomRaftBasedOnUnlocked(); }, transform(),
            _hit);
    }
    ship.transform().SetPosition(ship.transform().position() + engine::math::Up * depth);
    ++_shipCreated;
    return ship;
}

engine::Routine Generator::BossTimer() {
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(_timerRunning);
    const float time = static_cast<float>(_currentStage->TimeBeforeBoss);
    float t = time;
    _timeLeft = t;
    while (t > 0.0f) {
        t -= Current().time().deltaTime;
        _timeLeft = std::max(t, 0.0f);
        if (bossTimer) {
            bossTimer->transform().SetLocalScale({t / time, 1.0f, 1.0f});
        }
        co_await engine::WaitForEndOfFrame();
    }
    _timeLeft = 0.0f;
    CallBoss();
}

std::optional<float> Generator::BossTimeLeft() const {
    if (!_timerRunning) {
        return std::nullopt;
    }
    return _timeLeft;
}

void Generator::CallBoss() {
    if (BossGenerator* boss = _bossGenerator.get()) {
        boss->GenerateBoss(*this);
    }
}

Core::Ship* Generator::Player() const {
    engine::GameObject* object = Current().scene().FindWithTag("Player");
    return object != nullptr ? object->GetComponent<Core::Ship>() : nullptr;
}

void Generator::HelpPlayer() {
    // Closing the advert enters the game screen once the start screen exists; until then the
    // reward alone starts the level and brings the help.
    Ads::AdvertManager::OnClose.Assign([] {});
    BalanceAdsHelper::StartUnitBonus(*this);
}

void Generator::SpawnHelp() {
    if (_currentStage == nullptr) {
        return;
    }
    engine::Engine& engine = Current();
    engine::Log::Info("{}", Describe(*_currentStage));
    const float v = engine.random().value();
    engine::Content& content = engine.content();
    // Help floats under the generator, so a stage that starts anew takes what was not picked up.
    engine::Transform* parent = &transform();
    const auto place = [&](const engine::PrefabRef& prefab, engine::Vector3 at) {
        if (prefab) {
            content.Instantiate(prefab, at, engine::math::Identity, parent);
        }
    };
    const engine::PrefabRef raftA = _currentStage->Debris.GetRandom();
    if (v > 0.5f) {
        place(raftA, {2, 0, 0});
        place(_currentStage->Debris.GetRandom(), {0, 0, -2});
        place(_currentStage->Drowers.GetRandom(), {-2, 0, 0});
        place(_currentStage->Drowers.GetRandom(), {0, 0, 2});
    } else {
        place(raftA, {-2, 0, 0});
        place(_currentStage->Debris.GetRandom(), {0, 0, 2});
        place(_currentStage->Drowers.GetRandom(), {2, 0, 0});
        place(_currentStage->Drowers.GetRandom(), {0, 0, -2});
    }
}

void Generator::HelpOnEndStage(int count) {
    Core::Ship* player = Player();
    if (player == nullptr || _currentStage == nullptr) {
        return;
    }
    engine::Engine& engine = Current();
    std::vector<Core::Raft*> rafts;
    for (const auto& raft : player->Rafts) {
        if (raft) {
            rafts.push_back(raft.get());
        }
    }
    if (rafts.empty()) {
        for (int i = 0; i < 4; ++i) {
            if (const engine::PrefabRef unit = _currentStage->Drowers.GetRandom()) {
                engine.content().Instantiate(unit, player->WorldPosition(), engine::math::Identity,
                                             &transform());
            }
        }
        return;
    }
    auto& roster = player->GetSystem<Units::UnitSystem>();
    for (int i = 0; i < count; ++i) {
        Core::Raft* raft =
            rafts[static_cast<std::size_t>(engine.random().Range(0, static_cast<int>(rafts.size())))];
        const engine::PrefabRef prefab = _currentStage->Drowers.GetRandom();
        if (!prefab) {
            continue;
        }
        auto& unit = engine.content().InstantiateAs<Units::Unit>(prefab, raft->WorldPosition(),
                                                                 engine::math::Identity);
        unit.TryConnectTo(roster, *raft, true);
    }
}

void Generator::SendStageFinishEvent(bool isWin) {
    Ads::AnalyticsEvents::StageFinish(CurrentStageId, isWin);
}

}  // namespace Kesto::Balance
