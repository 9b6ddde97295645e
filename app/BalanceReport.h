#pragma once

// What `driftholm balance` makes of its runs: each run is one `sim --bot` game whose --bot-report
// lists the stages the bot met in order (level, stage, outcome, game seconds, money earned and
// spent, upgrades, revives, rafts and soldiers at the stage's end). The report counts, for every
// stage of every level played, how often it was won once reached, with a Wilson 95% interval,
// and the means of the rest; and it names the difficulty spikes.
//
//     std::vector<nlohmann::json> runs = ...;  // one --bot-report object each
//     nlohmann::ordered_json report = driftholm::balance::BuildReport(runs, recipes);
//     std::cout << driftholm::balance::Summary(report) << '\n';

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace driftholm::balance {

// The Wilson score interval at 95% for `won` successes in `attempts` tries: [0, 1] with none.
std::pair<double, double> Wilson(int won, int attempts);

// One stage's counts and sums over every run that reached it.
struct StageStats {
    int level = 0;     // from 1
    int stage = 0;     // from 1
    int attempts = 0;  // reached and ended, won or lost
    int won = 0;
    int unfinished = 0;  // the run's time ran out during it
    double seconds = 0.0;
    double moneyEarned = 0.0;
    double moneySpent = 0.0;
    double upgrades = 0.0;
    double revives = 0.0;
    double rafts = 0.0;
    double units = 0.0;

    double winRate() const { return attempts > 0 ? static_cast<double>(won) / attempts : 0.0; }
};

// The stages of `runs` in play order (level, then stage), summed.
std::vector<StageStats> CollectStages(const std::vector<nlohmann::json>& runs);

// Whether `stage` is won less often than `other` by more than chance explains: a two-proportion
// z-test on the pooled win rate, the difference beyond 1.96 of its standard errors (95%), so that
// both stages' sample sizes count (a stage few runs reach proves little either way).
bool BelowBeyondChance(const StageStats& stage, const StageStats& other);

// A difficulty spike: a stage that players lose at far more often than at the stages they meet
// just before and just after it. Its neighbours are the stages next to it in play order: the
// stage before and after it in its level, and across a level's end the last stage of one level
// and the first of the next (the first stage played and the last have one). It is a spike when it
// is below each neighbour beyond chance (BelowBeyondChance).
// Indices into `stages` (as CollectStages orders them) of the spikes.
std::vector<std::size_t> FindSpikes(const std::vector<StageStats>& stages);

// The whole report: "levels" (attempts, won, winRate and ci per level), "stages" (per stage:
// recipe, attempts, won, unfinished, winRate, ci and the means), "spikes" ("L-S" names) and
// "summary". `recipes` maps a level (from 1) to its five recipe paths, for the stages' names.
nlohmann::ordered_json BuildReport(const std::vector<nlohmann::json>& runs,
                                   const std::map<int, std::vector<std::string>>& recipes = {});

// One line: runs, the win rate of each level, and the spikes by name (or that there are none).
std::string Summary(const nlohmann::ordered_json& report);

// The table gnuplot draws: one line per stage, in play order, a blank line between levels.
std::string PlotData(const nlohmann::ordered_json& report);
// The gnuplot script that draws `data` (of `stages` stages) into `picture`: the win rate per stage
// with its interval and the spikes marked, and below it the game time and the island's size at
// each stage's end.
std::string PlotScript(const std::string& data, const std::string& picture, int stages);

}  // namespace driftholm::balance
