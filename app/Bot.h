#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Component;
class Engine;
class GameObject;
class Transform;
}  // namespace engine

namespace Kesto {
namespace Balance {
class Generator;
}
namespace Core {
class Raft;
class Ship;
}  // namespace Core
namespace UI {
class ScoreMenu;
class UpgradeEndStage;
}  // namespace UI
namespace Units {
class Unit;
}
namespace World {
class MoneyDebris;
}
}  // namespace Kesto

namespace driftholm {

// The autopilot of `sim --bot`: it plays the real game through its controls, as a player would.
// Each step it looks at the scene through the game's public components (the facts the dump shows,
// plus where the loose rafts, soldiers and chests float), holds the joystick towards the best
// target and presses the screens' buttons: start, the affordable upgrades, the revive, next, and
// at a level's end the building offer's Take (its Skip should the advert not come).
// It draws no random numbers, so a run repeats exactly under the same --seed.
class Bot {
public:
    // Presses the button at a scene path as `click PATH` does; false when it is not there, not
    // active or not interactable (the bot then tries again on a later step).
    using Click = std::function<bool(const std::string& path)>;

    // Plays `levels` whole levels (each ends in a win or a loss), then stops.
    Bot(engine::Engine& engine, Click click, int levels);

    // One look at the game and one move, between frames.
    void Step();

    // Every level it was asked to play has ended.
    bool done() const { return _levelsPlayed >= _levels; }

    // What it achieved so far: levels won and lost, stages won and lost, revives taken, upgrades
    // bought, and how the last level ended ("win", "lose", or null while none has).
    nlohmann::ordered_json Tally() const;

    // One stage as the bot met it, from the moment it was on the sea to the moment the bot left
    // its score menu (a revive keeps the same stage going).
    struct StageRecord {
        int level = 0;           // the authored level played, from 1 (the last repeats for ever)
        int stage = 0;           // from 1 to 5
        std::string outcome;     // "win", "lose", or "unfinished" when the run ended first
        double startTime = 0.0;  // game time it began
        double seconds = 0.0;    // game time until its last score menu showed
        int moneyEarned = 0;     // rises of the wallet, from pickups, chests and rewards
        int moneySpent = 0;      // falls of the wallet: the upgrades on its score menu
        int upgrades = 0;
        int revives = 0;
        int rafts = 0;  // the player's island when its last score menu showed
        int units = 0;
    };
    const std::vector<StageRecord>& Stages() const { return _stages; }
    // The stages as JSON objects, in the order played (fields as in StageRecord, but startTime).
    nlohmann::ordered_json StageTally() const;

    // What one look at the scene found: the active components the bot reads, each kind in
    // hierarchy order. One walk over the scene serves a whole step; the lists keep their room.
    struct Sight {
        const Kesto::UI::ScoreMenu* scoreMenu = nullptr;
        const Kesto::UI::UpgradeEndStage* upgrades = nullptr;
        const Kesto::Balance::Generator* generator = nullptr;
        std::vector<const Kesto::Core::Ship*> ships;
        std::vector<const Kesto::Core::Raft*> rafts;
        std::vector<const Kesto::Units::Unit*> units;
        std::vector<const Kesto::World::MoneyDebris*> chests;
    };
    // Looks at the scene as it is now (each step begins so).
    const Sight& Look();

private:
    // The part of the scene a look walks: in hierarchy order, every object that holds a kind the
    // bot reads or has one below it, active or not, each with the end of its subtree in the list
    // (where the walk goes on when the object is inactive) and its components of those kinds.
    // Most of the scene (the sea, the buoys, the interface, a soldier's model, the pools) holds
    // none and is left out. The route stays true while the scene's treeStamp stays: no object
    // came or went, moved in the tree or gained or lost a component. When it changes, only the
    // subtrees that changed (by their own treeStamp) are charted again; the others keep their
    // stretch of the route.
    struct Visit {
        const engine::GameObject* object = nullptr;
        std::uint32_t end = 0;           // index past its subtree
        std::uint32_t firstReading = 0;  // its readings, [first, last) in _readings
        std::uint32_t lastReading = 0;
    };
    // One component of one kind, already cast to that kind's class (see Look).
    struct Reading {
        std::uint8_t kind = 0;
        const void* component = nullptr;
    };
    // One top-level tree's stretch of the route and of the readings.
    struct TreeChart {
        const engine::Transform* root = nullptr;
        std::uint64_t stamp = 0;  // the root's treeStamp when charted
        std::uint32_t firstVisit = 0, endVisit = 0;
        std::uint32_t firstReading = 0, endReading = 0;
    };
    void Chart();
    bool RouteSwitched() const;
    // Copies the stretch of an earlier chart onto the end of the route.
    void Reuse(const TreeChart& tree);
    // Copies visits [firstVisit, endVisit) and readings [firstReading, endReading) of the old chart.
    void Copy(std::uint32_t firstVisit, std::uint32_t endVisit, std::uint32_t firstReading,
              std::uint32_t endReading);
    static constexpr std::uint32_t NoVisit = UINT32_MAX;
    static constexpr std::uint32_t Unknown = UINT32_MAX - 1;
    bool ChartFrom(const engine::Transform& transform, std::uint32_t old);
    std::uint8_t KindsOf(engine::Component& component);
    const Kesto::Core::Ship* Player() const;

    // Returns whether it pressed (or tried to press) start.
    bool StepStartScreen();
    void StepScoreMenu();
    void StepTowerOffer();
    void Steer();
    void TrackStage();
    void RecordStageEnd(bool win);

    engine::Engine& _engine;
    Click _click;
    Sight _sight;
    std::vector<std::uint8_t> _kinds;  // per component class, which kinds it is (see Bot.cpp)
    std::vector<Visit> _route;
    std::vector<Reading> _readings;
    std::vector<TreeChart> _trees;
    // The chart before the latest, kept for its room and read while charting again.
    std::vector<Visit> _oldRoute;
    std::vector<Reading> _oldReadings;
    std::vector<TreeChart> _oldTrees;
    std::uint64_t _routeStamp = 0;  // the scene's treeStamp when the route was charted
    bool _routeCharted = false;
    // The scene's treeStamp and activeStamp when _sight was found: while both stay, it stays true.
    std::uint64_t _sightTreeStamp = 0;
    std::uint64_t _sightActiveStamp = 0;
    int _levels = 1;

    bool _inLevel = false;      // it pressed start and the level has not ended yet
    bool _menuSeen = false;     // the score menu on screen now was already counted
    bool _lastWasWin = false;   // how the latest stage ended
    int _reviveWait = 0;        // steps left to leave the menu alone while the revive's advert plays
    bool _reviveTried = false;  // the revive was pressed on the score menu showing now
    int _offerWait = -1;        // steps left for the building offer's advert; -1: Take not pressed yet
    int _bossSteps = 0;         // steps the boss has been on the sea this stage
    int _nextUpgrade = 0;       // alternates health and damage when both cost the same

    int _levelsPlayed = 0;
    int _levelsWon = 0;
    int _levelsLost = 0;
    int _stagesWon = 0;
    int _stagesLost = 0;
    int _revives = 0;
    int _upgrades = 0;
    std::string _lastLevel;  // "win" or "lose"

    std::vector<StageRecord> _stages;
    bool _stageDue = false;   // a stage starts on the sea the next time no menu shows
    bool _stageOpen = false;  // the latest record's stage has not been left yet
    int _lastMoney = 0;       // the wallet at the previous step
};

}  // namespace driftholm
