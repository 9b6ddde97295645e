#pragma once

// `driftholm balance`: the difficulty curve as many players would meet it. It plays `runs` level
// attempts with the bot, each a `sim --bot` of its own with its own seed and data folder, hands
// them to GNU parallel `jobs` at a time (on the machines of an ssh login file with --hosts), and
// writes DIR/runs.jsonl (each run's --bot-report), DIR/report.json, DIR/report.png (gnuplot) and
// a summary line naming the difficulty spikes (BalanceReport.h).

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace driftholm {

struct BalanceOptions {
    int runs = 100;
    int jobs = 1;
    std::uint64_t seed = 1;
    std::filesystem::path out;
    int fromLevel = 1;            // the first level played, from 1
    int levels = 5;               // the runs go round the levels fromLevel .. fromLevel + levels - 1
    std::filesystem::path hosts;  // an ssh login file for parallel; empty: this machine only
    // Plays nothing: the report is made again from the runs.jsonl of an earlier (or cut short) run.
    std::filesystem::path fromRuns;
};

// The seed of run `index` under --seed `seed`: spread out, so that two --seed values do not
// share runs.
std::uint64_t RunSeed(std::uint64_t seed, int index);

// The shell command parallel runs for one run: {1} the level (from 1), {2} the seed. It presets
// the stored "Level" in a fresh data folder (the enemies' buildings are read when the scene opens,
// so this takes a run of its own), lets the bot play one level there and prints its report.
std::string RunCommand(const std::filesystem::path& binary);

int RunBalance(const BalanceOptions& options, std::ostream& out, std::ostream& err);

}  // namespace driftholm
