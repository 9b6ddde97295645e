#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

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

private:
    void StepStartScreen();
    void StepScoreMenu();
    void StepTowerOffer();
    void Steer();

    engine::Engine& _engine;
    Click _click;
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
};

}  // namespace driftholm
