/*
 * Condenses the bot's run reports into win rates with confidence intervals, per level and per
 * stage, and marks the stages that stand out as hard beside their neighbours. BuildReport ties it
 * together: LevelAttempts regroups a run's stage records for the level counts, CollectStages sums
 * the same records per stage, and FindSpikes compares those sums with BelowBeyondChance. Summary
 * and PlotData work from the finished JSON rather than the sums, so its key names bind them to
 * BuildReport. PlotScript in turn relies on the column order PlotData writes. The functions share
 * no mutable state.
 */
#include "app/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include <fmt/format.h>

namespace driftholm::balance {

namespace {

// Serves both the intervals and the spike test, so a change moves both; the 95% in the plot's
// legend is separate text.
constexpr double Z = 1.959964;  // 95%
// Decides when a level counts as won and which stage comes before the next level's first.
constexpr int StagesPerLevel = 5;

// unit is the number of steps in 1, so the default keeps three decimals: 0.66667 becomes 0.667.
double Rounded(double value, double unit = 1000.0) {
    return std::round(value * unit) / unit;
}

// With nothing counted the mean is 0, which avoids a division by zero that would put NaN in the
// report.
double Mean(double sum, int count) {
    return count > 0 ? Rounded(sum / count) : 0.0;
}

std::string Name(int level, int stage) {
    return fmt::format("{}-{}", level, stage);
}

// A run's stages grouped into level attempts: each begins at a first stage.
struct LevelAttempt {
    int level = 0;
    bool won = false;
    // False when the records stop before a loss or a win of the last stage.
    bool finished = false;
};

// Needs the records in the order they were played. Wins at stages 1 to 5 followed by an unfinished
// stage 1 give two attempts, the first won and the second unfinished.
std::vector<LevelAttempt> LevelAttempts(const nlohmann::json& run) {
    std::vector<LevelAttempt> attempts;
    if (!run.contains("stages")) {
        return attempts;
    }
    for (const nlohmann::json& record : run.at("stages")) {
        const int stage = record.value("stage", 0);
        const std::string outcome = record.value("outcome", "");
        // The second condition covers a list that starts in the middle of a level, where back()
        // below would otherwise have nothing to refer to.
        if (stage == 1 || attempts.empty()) {
            attempts.push_back({record.value("level", 0), false, false});
        }
        LevelAttempt& attempt = attempts.back();
        // Every record overwrites the verdict, so the attempt's last one stands: a win at stage 3
        // leaves it unfinished, and a loss at stage 4 after it makes it finished and not won.
        attempt.finished = outcome == "lose" || (outcome == "win" && stage == StagesPerLevel);
        attempt.won = outcome == "win" && stage == StagesPerLevel;
    }
    return attempts;
}

nlohmann::ordered_json Interval(int won, int attempts) {
    const auto [low, high] = Wilson(won, attempts);
    return nlohmann::ordered_json::array({Rounded(low), Rounded(high)});
}

}  // namespace

// Unlike the plain p ± error, the interval does not shrink to a point at 0% or 100%: 8 wins of 10
// give about 0.49 to 0.94, and 10 of 10 about 0.72 to 1.
std::pair<double, double> Wilson(int won, int attempts) {
    if (attempts <= 0) {
        return {0.0, 1.0};
    }
    const double n = attempts;
    const double p = won / n;
    const double z2 = Z * Z;
    const double centre = (p + z2 / (2.0 * n)) / (1.0 + z2 / n);
    const double half = Z * std::sqrt(p * (1.0 - p) / n + z2 / (4.0 * n * n)) / (1.0 + z2 / n);
    // Rounding in the arithmetic can carry an end slightly past 0 or 1, hence the clamps.
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

std::vector<StageStats> CollectStages(const std::vector<nlohmann::json>& runs) {
    // The map's key order, level and then stage, is what puts the result in play order.
    std::map<std::pair<int, int>, StageStats> byStage;
    for (const nlohmann::json& run : runs) {
        if (!run.contains("stages")) {
            continue;
        }
        for (const nlohmann::json& record : run.at("stages")) {
            const int level = record.value("level", 0);
            const int stage = record.value("stage", 0);
            // Creates the entry before the outcome is known, so a stage that was reached but never
            // ended is still listed, with 0 attempts.
            StageStats& stats = byStage[{level, stage}];
            stats.level = level;
            stats.stage = stage;
            const std::string outcome = record.value("outcome", "");
            // Unfinished records add nothing to the sums, because BuildReport divides those by
            // attempts, which leaves them out as well.
            if (outcome != "win" && outcome != "lose") {
                ++stats.unfinished;
                continue;
            }
            ++stats.attempts;
            stats.won += outcome == "win" ? 1 : 0;
            stats.seconds += record.value("seconds", 0.0);
            stats.moneyEarned += record.value("moneyEarned", 0);
            stats.moneySpent += record.value("moneySpent", 0);
            stats.upgrades += record.value("upgrades", 0);
            stats.revives += record.value("revives", 0);
            stats.rafts += record.value("rafts", 0);
            stats.units += record.value("units", 0);
        }
    }
    std::vector<StageStats> stages;
    for (auto& [key, stats] : byStage) {
        stages.push_back(stats);
    }
    return stages;
}

// Looks in one direction only: a stage won more often than the other gives a negative score and
// false. 40 of 100 against 60 of 100 has a pooled rate of 0.5 and a spread of 0.071, so the score
// is 2.83 and it counts; 4 of 10 against 6 of 10 scores 0.89 and does not.
bool BelowBeyondChance(const StageStats& stage, const StageStats& other) {
    if (stage.attempts == 0 || other.attempts == 0) {
        return false;
    }
    const double n1 = stage.attempts;
    const double n2 = other.attempts;
    const double pooled = (stage.won + other.won) / (n1 + n2);
    const double spread = std::sqrt(pooled * (1.0 - pooled) * (1.0 / n1 + 1.0 / n2));
    // The spread is 0 when both stages were won every time or lost every time; the rates are then
    // equal, and the first test keeps the division from running.
    return spread > 0.0 && (other.winRate() - stage.winRate()) / spread > Z;
}

std::vector<std::size_t> FindSpikes(const std::vector<StageStats>& stages) {
    // The stage a player meets right after `stats`, or right before it.
    const auto follows = [](const StageStats& first, const StageStats& then) {
        // Stage 1-5 is followed by 2-1, just as 1-2 is by 1-3.
        return (then.level == first.level && then.stage == first.stage + 1) ||
               (then.level == first.level + 1 && then.stage == 1 && first.stage == StagesPerLevel);
    };
    const auto find = [&](auto&& match) -> const StageStats* {
        for (const StageStats& other : stages) {
            // A neighbour without ended attempts has no win rate to compare, so it is treated as
            // absent.
            if (other.attempts > 0 && match(other)) {
                return &other;
            }
        }
        return nullptr;
    };
    std::vector<std::size_t> spikes;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const StageStats& stats = stages[i];
        if (stats.attempts == 0) {
            continue;
        }
        // The arguments trade places between the two searches: here the other stage comes first,
        // and in the next one stats does.
        const StageStats* before = find([&](const StageStats& other) { return follows(other, stats); });
        const StageStats* after = find([&](const StageStats& other) { return follows(stats, other); });
        const auto below = [&](const StageStats* other) {
            // An absent neighbour does not stand in the way, so a stage at either end is judged by
            // the one it has.
            return other == nullptr || BelowBeyondChance(stats, *other);
        };
        // Without the first condition a stage with no neighbours at all would pass both tests and
        // be called a spike. With 90, 40 and 85 wins of 100 in a row, the middle stage is one.
        if ((before != nullptr || after != nullptr) && below(before) && below(after)) {
            spikes.push_back(i);
        }
    }
    return spikes;
}

nlohmann::ordered_json BuildReport(const std::vector<nlohmann::json>& runs,
                                   const std::map<int, std::vector<std::string>>& recipes) {
    nlohmann::ordered_json report;
    report["runs"] = runs.size();

    struct LevelCounts {
        int won = 0;
        int attempts = 0;  // ended in a win or a loss
        int unfinished = 0;
    };
    std::map<int, LevelCounts> levels;
    for (const nlohmann::json& run : runs) {
        for (const LevelAttempt& attempt : LevelAttempts(run)) {
            LevelCounts& counts = levels[attempt.level];
            // A won attempt is also a finished one, so won cannot exceed attempts, as Wilson
            // needs: a larger won would put a negative number under its square root.
            counts.unfinished += attempt.finished ? 0 : 1;
            counts.attempts += attempt.finished ? 1 : 0;
            counts.won += attempt.won ? 1 : 0;
        }
    }
    nlohmann::ordered_json levelList = nlohmann::ordered_json::array();
    for (const auto& [level, counts] : levels) {
        nlohmann::ordered_json each;
        each["level"] = level;
        each["attempts"] = counts.attempts;
        each["won"] = counts.won;
        each["unfinished"] = counts.unfinished;
        each["winRate"] =
            Rounded(counts.attempts > 0 ? static_cast<double>(counts.won) / counts.attempts : 0.0);
        each["ci"] = Interval(counts.won, counts.attempts);
        levelList.push_back(std::move(each));
    }
    report["levels"] = std::move(levelList);

    const std::vector<StageStats> stages = CollectStages(runs);
    // These are positions in stages, which therefore must keep its order until the names are made
    // below.
    const std::vector<std::size_t> spikes = FindSpikes(stages);
    nlohmann::ordered_json stageList = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const StageStats& s = stages[i];
        nlohmann::ordered_json each;
        each["level"] = s.level;
        each["stage"] = s.stage;
        const auto recipe = recipes.find(s.level);
        // null when the level has no recipes or the stage lies outside its list, which is the case
        // throughout with the default empty map. Both branches are wrapped so that the conditional
        // has a single type.
        each["recipe"] =
            recipe != recipes.end() && s.stage >= 1 && s.stage <= static_cast<int>(recipe->second.size())
                ? nlohmann::ordered_json(recipe->second[static_cast<std::size_t>(s.stage - 1)])
                : nlohmann::ordered_json(nullptr);
        each["attempts"] = s.attempts;
        each["won"] = s.won;
        each["unfinished"] = s.unfinished;
        each["winRate"] = Rounded(s.winRate());
        each["ci"] = Interval(s.won, s.attempts);
        // From here on the sums become means per ended attempt, not per run.
        each["seconds"] = Mean(s.seconds, s.attempts);
        each["moneyEarned"] = Mean(s.moneyEarned, s.attempts);
        each["moneySpent"] = Mean(s.moneySpent, s.attempts);
        each["upgrades"] = Mean(s.upgrades, s.attempts);
        each["revives"] = Mean(s.revives, s.attempts);
        each["rafts"] = Mean(s.rafts, s.attempts);
        each["units"] = Mean(s.units, s.attempts);
        each["spike"] = std::find(spikes.begin(), spikes.end(), i) != spikes.end();
        stageList.push_back(std::move(each));
    }
    report["stages"] = std::move(stageList);
    nlohmann::ordered_json spikeNames = nlohmann::ordered_json::array();
    for (const std::size_t i : spikes) {
        spikeNames.push_back(Name(stages[i].level, stages[i].stage));
    }
    report["spikes"] = std::move(spikeNames);
    // Has to come last, because Summary reads the runs, levels, stages and spikes set above.
    report["summary"] = Summary(report);
    return report;
}

// Three wins in four runs at level 1 read "4 runs; level 1 won 3/4 (75%); no difficulty spike".
// The percentage comes from the rounded winRate.
std::string Summary(const nlohmann::ordered_json& report) {
    std::string line = fmt::format("{} runs;", report.value("runs", 0));
    for (const auto& level : report.at("levels")) {
        line += fmt::format(" level {} won {}/{} ({:.0f}%);", level.at("level").get<int>(),
                            level.at("won").get<int>(), level.at("attempts").get<int>(),
                            100.0 * level.at("winRate").get<double>());
    }
    const auto& spikes = report.at("spikes");
    if (spikes.empty()) {
        line += " no difficulty spike";
        return line;
    }
    line += spikes.size() == 1 ? " difficulty spike at stage" : " difficulty spikes at stages";
    for (std::size_t i = 0; i < spikes.size(); ++i) {
        // The result is dereferenced without a check for the end, so each spike name must belong
        // to a stage in the same report; BuildReport makes both from one list.
        const auto& stage =
            *std::find_if(report.at("stages").begin(), report.at("stages").end(), [&](const auto& s) {
                return Name(s.at("level").template get<int>(), s.at("stage").template get<int>()) ==
                       spikes[i];
            });
        // The comma belongs to the name after it, so the first spike has none: "stages 1-3 (won
        // 40%), 2-1 (won 35%)".
        line += fmt::format("{} {} (won {:.0f}%)", i == 0 ? "" : ",", spikes[i].get<std::string>(),
                            100.0 * stage.at("winRate").get<double>());
    }
    return line;
}

std::string PlotData(const nlohmann::ordered_json& report) {
    std::ostringstream data;
    data << "# index name winRate low high seconds rafts units spike\n";
    int index = 0;
    int level = 0;
    for (const auto& s : report.at("stages")) {
        // The index runs on across levels, so it ends at the number of stages, which PlotScript
        // uses for its x range.
        ++index;
        // level is still 0 at the first row, and the index test keeps a blank line from coming
        // before it.
        if (index > 1 && s.at("level").get<int>() != level) {
            data << '\n';  // a blank line: the curve breaks between levels
        }
        level = s.at("level").get<int>();
        // PlotScript picks these columns by number, 1 for the index to 9 for the spike, so a
        // column added or moved here must be changed there too.
        data << index << ' ' << Name(s.at("level").get<int>(), s.at("stage").get<int>()) << ' '
             << s.at("winRate").get<double>() << ' ' << s.at("ci")[0].get<double>() << ' '
             << s.at("ci")[1].get<double>() << ' ' << s.at("seconds").get<double>() << ' '
             << s.at("rafts").get<double>() << ' ' << s.at("units").get<double>() << ' '
             << (s.at("spike").get<bool>() ? 1 : 0) << '\n';
    }
    return data.str();
}

std::string PlotScript(const std::string& data, const std::string& picture, int stages) {
    // Text is quoted for gnuplot: single quotes, doubled inside.
    const auto quote = [](const std::string& text) {
        std::string out = "'";
        for (const char c : text) {
            out += c == '\'' ? std::string("''") : std::string(1, c);
        }
        return out + "'";
    };
    // {0} is the table, {1} the picture and {2} the number of stages; a literal brace added to
    // this text would have to be doubled for fmt. Twelve stages give the x range 0.5 to 12.5, half
    // a step of room on each side, and the lower limit of 1 keeps the range from being empty. In
    // the spike plot 1/0 is undefined to gnuplot, so rows without a spike draw no point. Seconds
    // use the right-hand axis because their scale differs from that of the rafts and soldiers.
    return fmt::format(
        "set terminal pngcairo size 900,640 font 'DejaVu Sans,10'\n"
        "set output {1}\n"
        "set multiplot layout 2,1 title 'Driftholm: the bot on every stage'\n"
        "set grid ytics\n"
        "set key outside right top\n"
        "set xrange [0.5:{2}.5]\n"
        "set lmargin 10\n"
        "set rmargin 22\n"
        "set ylabel 'win rate'\n"
        "set yrange [0:1.05]\n"
        "set xtics rotate by 90 right font ',8'\n"
        "plot {0} using 1:3:4:5:xtic(2) with yerrorlines lw 2 pt 7 ps 0.6 title 'won, 95%',\\\n"
        "     {0} using 1:($9 > 0 ? $3 : 1/0) with points pt 6 ps 2.5 lc rgb 'red' title 'spike'\n"
        "set ylabel 'at the stage end'\n"
        "set yrange [0:*]\n"
        "set y2tics\n"
        "set y2label 'game seconds'\n"
        "set y2range [0:*]\n"
        "plot {0} using 1:7:xtic(2) with linespoints pt 5 ps 0.5 title 'rafts',\\\n"
        "     {0} using 1:8 with linespoints pt 9 ps 0.6 title 'soldiers',\\\n"
        "     {0} using 1:6 axes x1y2 with impulses lw 6 lc rgb '#90a0c0' title 'seconds'\n"
        "unset multiplot\n",
        quote(data), quote(picture), std::max(stages, 1));
}

}  // namespace driftholm::balance
