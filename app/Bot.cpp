#include "app/Bot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/persistence/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/Balance/Generator.h"
#include "game/Balance/GeneratorModules.h"
#include "game/Balance/LevelManager.h"
#include "game/Battle/IBattleStats.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/UI/Money.h"
#include "game/UI/NewTowerMenu.h"
#include "game/UI/ScoreMenu.h"
#include "game/UI/UpgradeEndStage.h"
#include "game/Units/Unit.h"
#include "game/Units/UnitSystem.h"
#include "game/Utility/SinkSystem.h"
#include "game/World/Pickups.h"

namespace driftholm {

namespace {

constexpr const char* StartPath = "Canvas/StartScreen/Start";
constexpr const char* TermsPath = "Canvas/Terms";
constexpr const char* TermsAcceptPath = "Canvas/Terms/Accept";
constexpr const char* NextPath = "Canvas/ScoreMenu/Next";
constexpr const char* RevivePath = "Canvas/ScoreMenu/Revive";
constexpr const char* HealthPath = "Canvas/ScoreMenu/Upgrades/Health";
constexpr const char* DamagePath = "Canvas/ScoreMenu/Upgrades/Damage";
constexpr const char* TakePath = "Canvas/TowerOffer/Take";
constexpr const char* SkipPath = "Canvas/TowerOffer/Skip";

// A fight is sought when the island's health times damage beats the enemy's by this much: the
// two sides wear each other down at once, so the product says who is left standing, and the
// margin keeps the bot off the even fights it could lose to a turret or a medicine tent.
constexpr float WinMargin = 1.25f;
// An enemy it would lose to is kept at least this far away (metres between the two centres).
constexpr float DangerRadius = 14.0f;
// Steps (a tenth of a second each) the score menu is left alone after the revive is pressed: its
// advert plays three seconds in the harness; should the menu still show after this, the revive
// did not come and the bot goes on.
constexpr int ReviveWaitSteps = 100;
// Steps the bot keeps out of the way of a boss it would lose to, gathering strength, before it
// fights it all the same (a minute of game time).
constexpr int BossPatienceSteps = 600;
// How much nearer a fight it would win counts than a pickup at the same distance.
constexpr float FightPreference = 0.7f;

struct Flat {
    float x = 0.0f;
    float z = 0.0f;
};

Flat FlatOf(const engine::Vector3& v) {
    return {v.x, v.z};
}
float Length(Flat v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// The side's strength: its health times its damage, both summed over the soldiers aboard.
float Strength(const Kesto::Core::Ship& ship) {
    const auto* stats = ship.FindSystem<Kesto::Battle::IBattleStats>();
    if (stats == nullptr) {
        return 0.0f;
    }
    return stats->Healty() * stats->Damage();
}

// An island still in the fight: shown, afloat, alive.
bool Afloat(const Kesto::Core::Ship& ship) {
    if (!ship.isEnable || !ship.gameObject().activeInHierarchy()) {
        return false;
    }
    const auto* sink = ship.FindSystem<Kesto::Utility::SinkSystem>();
    if (sink != nullptr && sink->sinking()) {
        return false;
    }
    const auto* stats = ship.FindSystem<Kesto::Battle::IBattleStats>();
    return stats == nullptr || stats->IsAlive();
}

// The kinds of component the bot reads, as bits: which of them a component class is.
enum : std::uint8_t {
    KindScoreMenu = 1 << 0,
    KindUpgrades = 1 << 1,
    KindGenerator = 1 << 2,
    KindShip = 1 << 3,
    KindRaft = 1 << 4,
    KindUnit = 1 << 5,
    KindChest = 1 << 6,
    KindsUnknown = 1 << 7,
};

std::uint8_t ClassKinds(engine::Component* component) {
    std::uint8_t kinds = 0;
    kinds |= engine::ComponentCast<Kesto::UI::ScoreMenu>(component) != nullptr ? KindScoreMenu : 0;
    kinds |= engine::ComponentCast<Kesto::UI::UpgradeEndStage>(component) != nullptr ? KindUpgrades : 0;
    kinds |= engine::ComponentCast<Kesto::Balance::Generator>(component) != nullptr ? KindGenerator : 0;
    kinds |= engine::ComponentCast<Kesto::Core::Ship>(component) != nullptr ? KindShip : 0;
    kinds |= engine::ComponentCast<Kesto::Core::Raft>(component) != nullptr ? KindRaft : 0;
    kinds |= engine::ComponentCast<Kesto::Units::Unit>(component) != nullptr ? KindUnit : 0;
    kinds |= engine::ComponentCast<Kesto::World::MoneyDebris>(component) != nullptr ? KindChest : 0;
    return kinds;
}

}  // namespace

Bot::Bot(engine::Engine& engine, Click click, int levels)
    : _engine(engine), _click(std::move(click)), _levels(levels) {}

// The player's island as the last look found it, or null while the scene has none.
const Kesto::Core::Ship* Bot::Player() const {
    for (const Kesto::Core::Ship* ship : _sight.ships) {
        if (ship->CompareTag("Player")) {
            return ship;
        }
    }
    return nullptr;
}

const Bot::Sight& Bot::Look() {
    const engine::Scene& scene = _engine.scene();
    if (_sightTreeStamp == scene.treeStamp() && _routeCharted &&
        (_sightActiveStamp == scene.activeStamp() || !RouteSwitched())) {
        // Nothing came, went or moved in the tree, and nothing the look reads was switched on or
        // off since: most switches are of effects, labels and models, which no route holds.
        _sightActiveStamp = scene.activeStamp();
        return _sight;
    }
    _sight.scoreMenu = nullptr;
    _sight.upgrades = nullptr;
    _sight.generator = nullptr;
    _sight.ships.clear();
    _sight.rafts.clear();
    _sight.units.clear();
    _sight.chests.clear();
    if (!_routeCharted || scene.treeStamp() != _routeStamp) {
        Chart();
    }
    // Depth first, self before children, inactive subtrees skipped: the order of the scene's typed
    // lookups, so that every choice the bot makes from these lists stays the same. Every ancestor
    // of a charted object is charted too, so skipping a subtree here skips what a whole walk would.
    for (std::size_t i = 0; i < _route.size();) {
        const Visit& visit = _route[i];
        if (!visit.object->activeInHierarchy()) {
            i = visit.end;
            continue;
        }
        for (std::uint32_t r = visit.firstReading; r < visit.lastReading; ++r) {
            const Reading& reading = _readings[r];
            switch (reading.kind) {
                case KindScoreMenu:
                    if (_sight.scoreMenu == nullptr) {
                        _sight.scoreMenu = static_cast<const Kesto::UI::ScoreMenu*>(reading.component);
                    }
                    break;
                case KindUpgrades:
                    if (_sight.upgrades == nullptr) {
                        _sight.upgrades = static_cast<const Kesto::UI::UpgradeEndStage*>(reading.component);
                    }
                    break;
                case KindGenerator:
                    if (_sight.generator == nullptr) {
                        _sight.generator = static_cast<const Kesto::Balance::Generator*>(reading.component);
                    }
                    break;
                case KindShip:
                    _sight.ships.push_back(static_cast<const Kesto::Core::Ship*>(reading.component));
                    break;
                case KindRaft:
                    _sight.rafts.push_back(static_cast<const Kesto::Core::Raft*>(reading.component));
                    break;
                case KindUnit:
                    _sight.units.push_back(static_cast<const Kesto::Units::Unit*>(reading.component));
                    break;
                default:
                    _sight.chests.push_back(static_cast<const Kesto::World::MoneyDebris*>(reading.component));
                    break;
            }
        }
        ++i;
    }
    _sightTreeStamp = scene.treeStamp();
    _sightActiveStamp = scene.activeStamp();
    return _sight;
}

// Whether an object of the route that the last look reached, or one it reaches now, was switched
// on or off since. One below an object that is off both times cannot have been: its own state in
// the hierarchy stays off.
bool Bot::RouteSwitched() const {
    for (std::size_t i = 0; i < _route.size();) {
        const engine::GameObject& object = *_route[i].object;
        if (object.activeChangeStamp() > _sightActiveStamp) {
            return true;
        }
        i = object.activeInHierarchy() ? i + 1 : _route[i].end;
    }
    return false;
}

// Activation is not charted: it changes without the stamps, so each look reads it afresh.
void Bot::Chart() {
    const engine::Scene& scene = _engine.scene();
    _route.swap(_oldRoute);
    _readings.swap(_oldReadings);
    _trees.swap(_oldTrees);
    _route.clear();
    _readings.clear();
    _trees.clear();
    std::size_t next = 0;  // where the old chart's tree for the next root is looked for first
    for (const engine::Transform* root : scene.roots()) {
        const TreeChart* old = nullptr;
        if (_routeCharted) {
            // Top-level objects mostly keep their order: the next old tree is nearly always it.
            for (std::size_t n = 0; n < _oldTrees.size() && old == nullptr; ++n) {
                const TreeChart& candidate = _oldTrees[(next + n) % _oldTrees.size()];
                if (candidate.root == root) {
                    old = &candidate;
                    next = (next + n + 1) % _oldTrees.size();
                }
            }
        }
        // A tree made since, or one that changed, is charted afresh (an object made where a
        // destroyed one was has a newer stamp than anything charted).
        if (old != nullptr && old->stamp == root->treeStamp()) {
            Reuse(*old);
            continue;
        }
        TreeChart tree{root,
                       root->treeStamp(),
                       static_cast<std::uint32_t>(_route.size()),
                       0,
                       static_cast<std::uint32_t>(_readings.size()),
                       0};
        // Inside a changed tree, what did not change is copied from the old chart too.
        // A root the old chart had is the same object or one made since where it was, which holds
        // nothing older than the chart; a root it had not may have come from elsewhere.
        ChartFrom(*root,
                  old == nullptr ? Unknown : (old->firstVisit < old->endVisit ? old->firstVisit : NoVisit));
        tree.endVisit = static_cast<std::uint32_t>(_route.size());
        tree.endReading = static_cast<std::uint32_t>(_readings.size());
        _trees.push_back(tree);
    }
    _routeStamp = scene.treeStamp();
    _routeCharted = true;
}

void Bot::Reuse(const TreeChart& old) {
    TreeChart tree = old;
    tree.firstVisit = static_cast<std::uint32_t>(_route.size());
    tree.firstReading = static_cast<std::uint32_t>(_readings.size());
    Copy(old.firstVisit, old.endVisit, old.firstReading, old.endReading);
    tree.endVisit = static_cast<std::uint32_t>(_route.size());
    tree.endReading = static_cast<std::uint32_t>(_readings.size());
    _trees.push_back(tree);
}

void Bot::Copy(std::uint32_t firstVisit, std::uint32_t endVisit, std::uint32_t firstReading,
               std::uint32_t endReading) {
    // Indices into the route and the readings shift with the stretch's new place.
    const auto visitShift = static_cast<std::uint32_t>(_route.size()) - firstVisit;
    const auto readingShift = static_cast<std::uint32_t>(_readings.size()) - firstReading;
    for (std::uint32_t i = firstVisit; i < endVisit; ++i) {
        Visit visit = _oldRoute[i];
        visit.end += visitShift;
        visit.firstReading += readingShift;
        visit.lastReading += readingShift;
        _route.push_back(visit);
    }
    _readings.insert(_readings.end(), _oldReadings.begin() + firstReading, _oldReadings.begin() + endReading);
}

// Charts the subtree and returns whether it holds any kind the bot reads (else it leaves no trace).
// `old` is the object's visit in the old chart: NoVisit when it had none, Unknown when it is not
// known (no old chart, or the object came from elsewhere).
bool Bot::ChartFrom(const engine::Transform& transform, std::uint32_t old) {
    const engine::GameObject& object = transform.gameObject();
    const auto first = static_cast<std::uint32_t>(_readings.size());
    const auto& components = object.components();
    for (std::size_t i = 1; i < components.size(); ++i) {  // the first is the Transform
        engine::Component* component = components[i].get();
        const std::uint32_t slot = component->classSlot();
        const std::uint8_t kinds =
            slot < _kinds.size() && _kinds[slot] != KindsUnknown ? _kinds[slot] : KindsOf(*component);
        if (kinds == 0) {
            continue;
        }
        // A component of several kinds is read as each of them, in this order (as a look did).
        if ((kinds & KindScoreMenu) != 0) {
            _readings.push_back({KindScoreMenu, engine::ComponentCast<Kesto::UI::ScoreMenu>(component)});
        }
        if ((kinds & KindUpgrades) != 0) {
            _readings.push_back({KindUpgrades, engine::ComponentCast<Kesto::UI::UpgradeEndStage>(component)});
        }
        if ((kinds & KindGenerator) != 0) {
            _readings.push_back({KindGenerator, engine::ComponentCast<Kesto::Balance::Generator>(component)});
        }
        if ((kinds & KindShip) != 0) {
            _readings.push_back({KindShip, engine::ComponentCast<Kesto::Core::Ship>(component)});
        }
        if ((kinds & KindRaft) != 0) {
            _readings.push_back({KindRaft, engine::ComponentCast<Kesto::Core::Raft>(component)});
        }
        if ((kinds & KindUnit) != 0) {
            _readings.push_back({KindUnit, engine::ComponentCast<Kesto::Units::Unit>(component)});
        }
        if ((kinds & KindChest) != 0) {
            _readings.push_back({KindChest, engine::ComponentCast<Kesto::World::MoneyDebris>(component)});
        }
    }
    const auto last = static_cast<std::uint32_t>(_readings.size());
    const bool reads = last != first;
    const auto& children = transform.children();
    if (!reads && children.empty()) {
        return false;  // most of a model: a bare leaf
    }
    const std::size_t at = _route.size();
    _route.push_back({&object, 0, first, last});
    bool leads = false;
    // What the old chart knew of the children: when the object had a visit there, the children
    // that had one follow it, each after the last one's subtree, in their old order. Children keep
    // their order unless one was put elsewhere among its siblings, so the next child's old visit
    // is looked for from the previous one's on, and only then from the start.
    const bool known = old != Unknown && _routeCharted;
    const std::uint32_t oldFirst = known && old != NoVisit ? old + 1 : 0;
    const std::uint32_t oldEnd = known && old != NoVisit ? _oldRoute[old].end : 0;
    std::uint32_t oldNext = oldFirst;
    for (const engine::Transform* child : children) {
        std::uint32_t found = NoVisit;
        const engine::GameObject* childObject = &child->gameObject();
        for (std::uint32_t v = oldNext; v < oldEnd && found == NoVisit; v = _oldRoute[v].end) {
            found = _oldRoute[v].object == childObject ? v : NoVisit;
        }
        for (std::uint32_t v = oldFirst; v < oldNext && found == NoVisit; v = _oldRoute[v].end) {
            found = _oldRoute[v].object == childObject ? v : NoVisit;
        }
        if (found != NoVisit) {
            oldNext = _oldRoute[found].end;
        }
        if (known && child->treeStamp() <= _routeStamp) {
            // Nothing in the child's subtree came, went or moved since the old chart, so it was
            // this object's child then: its stretch there (none when it held nothing) is true.
            if (found != NoVisit) {
                const std::uint32_t end = _oldRoute[found].end;
                Copy(found, end, _oldRoute[found].firstReading, _oldRoute[end - 1].lastReading);
                leads = true;
            }
            continue;
        }
        // A child that changed may have come from elsewhere: not found here, its past is unknown.
        leads = ChartFrom(*child, found != NoVisit ? found : Unknown) || leads;
    }
    if (!reads && !leads) {
        _route.resize(at);
        return false;
    }
    _route[at].end = static_cast<std::uint32_t>(_route.size());
    return true;
}

// Most components are none of the kinds looked for: their class says so at once, once learnt here.
std::uint8_t Bot::KindsOf(engine::Component& component) {
    const std::uint32_t slot = component.classSlot();
    if (slot >= _kinds.size()) {
        _kinds.resize(slot + 1, KindsUnknown);
    }
    _kinds[slot] = ClassKinds(&component);
    return _kinds[slot];
}

void Bot::Step() {
    if (done()) {
        _engine.input().SetJoystick({0.0f, 0.0f});
        return;
    }
    Look();
    TrackStage();
    if (_sight.scoreMenu != nullptr) {
        _engine.input().SetJoystick({0.0f, 0.0f});
        StepScoreMenu();
        return;
    }
    _menuSeen = false;
    _reviveWait = 0;
    _reviveTried = false;
    if (Kesto::UI::NewTowerMenu::Shown() != nullptr) {
        StepTowerOffer();
        return;
    }
    _offerWait = -1;
    if (StepStartScreen()) {
        Look();  // pressing start changes the scene
    }
    if (_inLevel && !Kesto::Core::MovementSystem::GlobalLock) {
        Steer();
    }
}

// The start screen shows before the first level and again once a level has ended (the game
// scene reloads): the level that was running is counted, and the next one started while more
// are wanted.
bool Bot::StepStartScreen() {
    const engine::GameObject* start = _engine.scene().Find(StartPath);
    if (start == nullptr || !start->activeInHierarchy()) {
        return false;
    }
    if (_inLevel) {
        _inLevel = false;
        ++_levelsPlayed;
        ++(_lastWasWin ? _levelsWon : _levelsLost);
        _lastLevel = _lastWasWin ? "win" : "lose";
        if (done()) {
            return false;
        }
    }
    // On a first start the terms cover the screen: a player accepts them before pressing start
    // (in the same step, so that the level starts when it always did).
    if (const engine::GameObject* terms = _engine.scene().Find(TermsPath);
        terms != nullptr && terms->activeInHierarchy()) {
        _click(TermsAcceptPath);
    }
    if (_click(StartPath)) {
        _inLevel = true;
        _stageDue = true;
    }
    return true;
}

// Keeps the stage records: the wallet's rises and falls go to the latest stage (a win's reward
// can come as its menu goes), and a stage due starts its record once it is on the sea.
void Bot::TrackStage() {
    const int money = _engine.prefs().GetInt(Kesto::UI::Money::Key, 0);
    if (!_stages.empty()) {
        StageRecord& record = _stages.back();
        (money > _lastMoney ? record.moneyEarned : record.moneySpent) += std::abs(money - _lastMoney);
    }
    _lastMoney = money;
    if (!_stageDue || !_inLevel || _sight.scoreMenu != nullptr) {
        return;
    }
    const auto* generator = _sight.generator;
    if (generator == nullptr) {
        return;
    }
    StageRecord record;
    record.level = generator->CurrentLevelId + 1;
    record.stage = generator->CurrentStageId + 1;
    record.startTime = _engine.time().time;
    _stages.push_back(record);
    _stageDue = false;
    _stageOpen = true;
}

// A score menu showed: the stage's state at its end, kept until the bot leaves the menu.
void Bot::RecordStageEnd(bool win) {
    if (!_stageOpen) {
        return;
    }
    StageRecord& record = _stages.back();
    record.outcome = win ? "win" : "lose";
    record.seconds = _engine.time().time - record.startTime;
    record.rafts = 0;
    record.units = 0;
    if (const Kesto::Core::Ship* player = Player()) {
        for (const auto& raft : player->Rafts) {
            record.rafts += raft ? 1 : 0;
        }
        if (player->HasSystem<Kesto::Units::UnitSystem>()) {
            for (const auto& unit : player->GetSystem<Kesto::Units::UnitSystem>().Units) {
                record.units += unit ? 1 : 0;
            }
        }
    }
}

// The end of a stage: a loss takes the revive while it is offered; a win buys what the wallet
// pays for, the cheaper upgrade first; then next.
void Bot::StepScoreMenu() {
    const auto* menu = _sight.scoreMenu;
    if (!menu->shownWin() && !menu->shownLose()) {
        return;  // its scenario has not decided yet
    }
    if (_reviveWait > 0) {
        --_reviveWait;  // the revive's advert plays; the menu goes once it has paid
        return;
    }
    if (!_menuSeen) {
        _menuSeen = true;
        _lastWasWin = menu->shownWin();
        ++(_lastWasWin ? _stagesWon : _stagesLost);
        RecordStageEnd(_lastWasWin);
    }
    if (menu->shownLose()) {
        if (!_reviveTried && menu->RewardRevive && menu->RewardRevive->IsInteractable()) {
            if (_click(RevivePath)) {
                _reviveTried = true;  // once a showing: should its advert not come, it goes on
                ++_revives;
                if (_stageOpen) {
                    ++_stages.back().revives;
                    _stages.back().outcome.clear();  // the stage goes on
                }
                _reviveWait = ReviveWaitSteps;
            }
            return;
        }
    } else if (const auto* panel = _sight.upgrades) {
        const int money = _engine.prefs().GetInt(Kesto::UI::Money::Key, 0);
        const int health = panel->HpDeal.Cost();
        const int damage = panel->DpDeal.Cost();
        const bool healthFirst = health < damage || (health == damage && _nextUpgrade == 0);
        const std::pair<const char*, int> order[] = {
            healthFirst ? std::pair{HealthPath, health} : std::pair{DamagePath, damage},
            healthFirst ? std::pair{DamagePath, damage} : std::pair{HealthPath, health}};
        for (const auto& [path, cost] : order) {
            if (cost <= money && _click(path)) {
                ++_upgrades;
                if (_stageOpen) {
                    ++_stages.back().upgrades;
                }
                _nextUpgrade = path == HealthPath ? 1 : 0;
                return;  // one purchase a step: the wallet and the prices are read afresh
            }
        }
    }
    if (_click(NextPath) && _stageOpen) {
        _stageOpen = false;  // the record keeps its outcome; the next stage starts its own
        _stageDue = _lastWasWin && _stages.back().stage < Kesto::Balance::LevelManager::LastStage + 1;
    }
}

// The building offer after a won level: the bot takes it for the advert and, should the advert not
// come (or not pay) while it waits as long as for a revive's, lets the enemies have it.
void Bot::StepTowerOffer() {
    if (_offerWait < 0) {
        if (_click(TakePath)) {
            _offerWait = ReviveWaitSteps;
        } else {
            _click(SkipPath);  // no advert to be had (offline)
        }
        return;
    }
    if (_offerWait > 0) {
        --_offerWait;
        return;
    }
    _click(SkipPath);
}

// Holds the joystick towards the nearest loose raft, soldier, chest or island it would beat, and
// away from every island it would lose to that comes near; with nothing to take it heads for
// the middle of the sea.
void Bot::Steer() {
    const Kesto::Core::Ship* player = Player();
    // The island counts as afloat with no soldiers aboard (it starts so): only sinking stops it.
    const auto* sink = player != nullptr ? player->FindSystem<Kesto::Utility::SinkSystem>() : nullptr;
    if (player == nullptr || (sink != nullptr && sink->sinking())) {
        _engine.input().SetJoystick({0.0f, 0.0f});
        return;
    }
    const Flat here = FlatOf(player->WorldPosition());
    const float strength = Strength(*player);

    // The sea's edge: nothing beyond it is chased, and the island turns back before it.
    const float edge = Kesto::Core::MovementSystem::AreaSize * 0.9f;
    const auto beyondEdge = [edge](const engine::Vector3& where) {
        return edge > 0.0f && (std::abs(where.x) > edge || std::abs(where.z) > edge);
    };
    Flat best{};
    float bestCost = std::numeric_limits<float>::max();
    const auto consider = [&](const engine::Vector3& where, float weight) {
        if (beyondEdge(where)) {
            return;
        }
        const Flat to{where.x - here.x, where.z - here.z};
        const float cost = Length(to) * weight;
        if (cost < bestCost) {
            bestCost = cost;
            best = to;
        }
    };
    for (const Kesto::Core::Raft* raft : _sight.rafts) {
        if (!raft->IsInit()) {
            consider(raft->WorldPosition(), 1.0f);
        }
    }
    for (const Kesto::Units::Unit* unit : _sight.units) {
        if (!unit->IsInit()) {
            consider(unit->WorldPosition(), 1.0f);
        }
    }
    for (const Kesto::World::MoneyDebris* chest : _sight.chests) {
        if (!chest->isDeactivated()) {
            consider(chest->transform().position(), 1.0f);
        }
    }
    // The stage ends only with the boss: once it has waited long enough the bot goes for it,
    // whether it would win or not, so that every stage ends.
    const Kesto::Core::Ship* boss = nullptr;
    if (const auto* generator = _sight.generator) {
        if (generator->bossGenerator() != nullptr) {
            boss = generator->bossGenerator()->boss();
        }
    }
    _bossSteps = boss != nullptr && Afloat(*boss) ? _bossSteps + 1 : 0;
    if (_bossSteps > BossPatienceSteps) {
        const Flat to{boss->WorldPosition().x - here.x, boss->WorldPosition().z - here.z};
        const float length = std::max(Length(to), 0.001f);
        _engine.input().SetJoystick({to.x / length, to.z / length});
        return;
    }
    Flat away{};
    for (const Kesto::Core::Ship* ship : _sight.ships) {
        if (ship == player || !Afloat(*ship)) {
            continue;
        }
        if (strength > Strength(*ship) * WinMargin) {
            consider(ship->WorldPosition(), FightPreference);
            continue;
        }
        const Flat from{here.x - ship->WorldPosition().x, here.z - ship->WorldPosition().z};
        const float distance = Length(from);
        if (distance < DangerRadius && distance > 0.001f) {
            const float push = 2.0f * (DangerRadius - distance) / DangerRadius / distance;
            away.x += from.x * push;
            away.z += from.z * push;
        }
    }
    if (bestCost == std::numeric_limits<float>::max()) {
        best = {-here.x, -here.z};  // nothing to take: the middle of the sea
    }
    const float bestLength = Length(best);
    Flat stick{away.x, away.z};
    if (bestLength > 0.001f) {
        stick.x += best.x / bestLength;
        stick.z += best.z / bestLength;
    }
    if (edge > 0.0f) {
        stick.x -= here.x > edge ? 2.0f : (here.x < -edge ? -2.0f : 0.0f);
        stick.z -= here.z > edge ? 2.0f : (here.z < -edge ? -2.0f : 0.0f);
    }
    const float length = Length(stick);
    if (length < 0.001f) {
        _engine.input().SetJoystick({0.0f, 0.0f});
        return;
    }
    _engine.input().SetJoystick({stick.x / length, stick.z / length});
}

nlohmann::ordered_json Bot::Tally() const {
    nlohmann::ordered_json tally;
    tally["levels"] = _levelsPlayed;
    tally["levelsWon"] = _levelsWon;
    tally["levelsLost"] = _levelsLost;
    tally["stagesWon"] = _stagesWon;
    tally["stagesLost"] = _stagesLost;
    tally["revives"] = _revives;
    tally["upgrades"] = _upgrades;
    tally["lastLevel"] =
        _lastLevel.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(_lastLevel);
    return tally;
}

nlohmann::ordered_json Bot::StageTally() const {
    nlohmann::ordered_json stages = nlohmann::ordered_json::array();
    const auto millis = [](double seconds) { return std::round(seconds * 1000.0) / 1000.0; };
    for (const StageRecord& record : _stages) {
        nlohmann::ordered_json each;
        each["level"] = record.level;
        each["stage"] = record.stage;
        each["outcome"] = record.outcome.empty() ? "unfinished" : record.outcome;
        each["seconds"] =
            millis(record.outcome.empty() ? _engine.time().time - record.startTime : record.seconds);
        each["moneyEarned"] = record.moneyEarned;
        each["moneySpent"] = record.moneySpent;
        each["upgrades"] = record.upgrades;
        each["revives"] = record.revives;
        each["rafts"] = record.rafts;
        each["units"] = record.units;
        stages.push_back(std::move(each));
    }
    return stages;
}

}  // namespace driftholm
