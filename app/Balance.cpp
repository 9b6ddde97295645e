/*
 * Plays a batch of seeded bot games through GNU parallel, or reads back the reports of an earlier
 * batch, and turns them into JSON, a plot and a summary line. RunBalance drives it: PlayRuns or
 * ReadRuns fills one vector of reports, balance::BuildReport condenses it, and gnuplot draws the
 * table and script written from the result. PlayRuns matches a report to its job by the seed, so
 * the seeds within a batch must differ. Failed runs and a failed plot turn the exit status only
 * after report.json is written, so a partial batch still leaves a report.
 */
#include "app/Balance.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/BalanceReport.h"
#include "app/Harness.h"

namespace driftholm {

namespace {

// Text quoted for the POSIX shell.
std::string Quote(const std::string& text) {
    // Inside single quotes the shell takes everything literally except the quote itself, so a
    // quote closes the string, adds an escaped one and opens it again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// The name goes into the command unquoted, so it must be a plain word, as the literals in
// RunBalance are.
bool HaveProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The five recipes each authored level names ("stage7" for balance/stages/stage7), for the report.
std::map<int, std::vector<std::string>> ReadRecipes(const std::filesystem::path& content) {
    std::map<int, std::vector<std::string>> recipes;
    // Levels are read upwards from 1 until a file is missing or is not a JSON object, so a gap in
    // the numbering also ends the list for the levels above it.
    for (int level = 1;; ++level) {
        std::ifstream file(content / "balance" / "levels" / fmt::format("level{}.json", level));
        if (!file) {
            break;
        }
        const nlohmann::json setting = nlohmann::json::parse(file, nullptr, /*allow_exceptions=*/false);
        if (!setting.is_object()) {
            break;
        }
        for (int stage = 1; stage <= 5; ++stage) {
            // A missing stage key still adds an entry, which keeps stage s at index s - 1 for
            // BuildReport.
            const std::string path = setting.value(fmt::format("Stage{}", stage), "");
            recipes[level].push_back(std::filesystem::path(path).filename().string());
        }
    }
    return recipes;
}

// The progress bar on standard error: runs done and the time left at the pace so far. On a
// terminal it redraws one line; elsewhere (a log, a test) it writes a line at every tenth.
class Progress {
public:
    // The terminal test looks at the process's standard error, whatever stream err is.
    Progress(std::ostream& err, int total) : _err(err), _total(total), _tty(isatty(STDERR_FILENO) != 0) {}

    // Needs done <= total: beyond that, Width - filled goes negative and its cast to size_t asks
    // for an enormous string.
    void Done(int done) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
        const int tenth = done * 10 / std::max(1, _total);
        // Away from a terminal, calls within the same tenth stay silent: with 250 runs, 25 to 49
        // are all tenth 1 and only the first of them prints. The last run gets through in any
        // case.
        if (!_tty && tenth == _lastTenth && done < _total) {
            return;
        }
        _lastTenth = tenth;
        constexpr int Width = 30;
        const int filled = done * Width / std::max(1, _total);
        // The mean time per finished run, times the runs still to come: 20 of 100 done in 40
        // seconds leaves 2 * 80 = 160 seconds, shown as 2:40.
        const long left = done > 0 ? std::lround(elapsed / done * (_total - done)) : 0;
        _err << (_tty ? "\r" : "") << '[' << std::string(static_cast<std::size_t>(filled), '#')
             << std::string(static_cast<std::size_t>(Width - filled), ' ') << "] "
             << fmt::format("{}/{} runs, {}:{:02} left", done, _total, left / 60, left % 60)
             << (_tty && done < _total ? "" : "\n") << std::flush;
    }

private:
    std::ostream& _err;
    int _total;
    bool _tty;
    // Matches no real tenth, so the first call, Done(0), prints in a log too.
    int _lastTenth = -1;
    std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
};

// Takes the wait status that pclose and system return, not an exit code: on Linux a child that
// exits with 3 gives 768 here, and 3 comes out. A child ended by a signal gives -1.
int ExitStatus(int raw) {
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

// Under one seed, different indices start from different values, and each mixing step can be
// undone, so they stay different; only the final replacement of 0 by 1 could make two meet. The
// unsigned arithmetic is meant to wrap.
std::uint64_t RunSeed(std::uint64_t seed, int index) {
    // splitmix64 of the pair: neighbouring seeds and indices land far apart.
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(index) + 1;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return z == 0 ? 1 : z;  // 0 would mean "from the clock" to a reader of the seed
}

// The job's standard output carries the report and nothing else, because PlayRuns parses it; both
// games write their errors to one file, which goes to standard error on failure. The traps for
// TERM and INT turn a signal into an ordinary exit, so that the EXIT trap removes the folder. A
// folder per job keeps games running side by side from sharing stored settings.
std::string RunCommand(const std::filesystem::path& binary) {
    const std::string bin = Quote(binary.string());
    // A line of shell for parallel: on this machine or, with --hosts, on another with the same build.
    return "d=$(mktemp -d \"${TMPDIR:-/tmp}/driftholm-balance.XXXXXX\") || exit 1; "
           // The run's folder goes also when parallel stops it early (Ctrl+C, --halt).
           "trap 'rm -rf \"$d\"' EXIT; trap 'exit 143' TERM; trap 'exit 130' INT; "
           "if echo 'pref Level {1}' | " +
           bin + " sim --data-dir \"$d/data\" --script - >/dev/null 2>\"$d/err\" && " + bin +
           " sim --bot --seed {2} --data-dir \"$d/data\" --bot-report \"$d/run.json\" >/dev/null "
           "2>>\"$d/err\"; "
           "then cat \"$d/run.json\"; else cat \"$d/err\" >&2; exit 1; fi";
}

// Hands the runs to parallel and gathers their reports; false when parallel could not start.
bool PlayRuns(const BalanceOptions& options, std::vector<nlohmann::json>& runs, int& parallelStatus,
              std::ostream& err) {
    namespace fs = std::filesystem;
    const fs::path binary = RunningBinary();
    if (binary.empty()) {
        err << "driftholm balance: cannot tell where the driftholm binary is\n";
        return false;
    }

    // The job list: one line per run, the stored "Level" to start from and the seed.
    struct Job {
        int run = 0;
        int level = 0;  // from 1
    };
    // Reports come back in the order the games finish, so the seed in each one leads back to its
    // run.
    std::map<std::uint64_t, Job> jobs;
    const fs::path jobFile = options.out / "jobs.txt";
    {
        // The inner block closes the stream, which flushes the list before parallel opens it.
        std::ofstream list(jobFile);
        for (int run = 0; run < options.runs; ++run) {
            // Deals the levels out in turn: from level 3 with 2 levels, runs 0, 1, 2, 3 play 3, 4,
            // 3, 4. levels must not be 0.
            const int level = options.fromLevel + run % options.levels;
            const std::uint64_t seed = RunSeed(options.seed, run);
            jobs[seed] = {run, level};
            // The stored level counts from 0, so a job for level 3 is written with a 2.
            list << level - 1 << ' ' << seed << '\n';
        }
        if (!list) {
            err << "driftholm balance: cannot write '" << jobFile.string() << "'\n";
            return false;
        }
    }
    // --colsep splits a job line into {1} and {2}. With a login file, --jobs counts the slots on
    // each machine.
    std::string command = "parallel --will-cite --colsep ' ' --jobs " + std::to_string(options.jobs) +
                          " --joblog " + Quote((options.out / "joblog.txt").string());
    if (!options.hosts.empty()) {
        command += " --sshloginfile " + Quote(options.hosts.string());
    }
    // The command is quoted once more as a whole, so that the shell popen starts passes it to
    // parallel as one untouched argument; its $d and $(mktemp) are expanded later, in the job's
    // own shell.
    command += " " + Quote(RunCommand(binary)) + " :::: " + Quote(jobFile.string());

    // Each run's report comes on parallel's output, whole (parallel holds a job's output until it
    // ends), so the reports counted so far are the runs done.
    std::ofstream runLog(options.out / "runs.jsonl");
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        err << "driftholm balance: cannot start parallel\n";
        return false;
    }
    Progress progress(err, options.runs);
    progress.Done(0);
    std::string line;
    std::array<char, 8192> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
        line += buffer.data();
        // One read brings at most 8191 characters, so a longer report arrives in pieces and is
        // parsed only once its newline is there: a line of 20,000 takes three reads.
        if (line.empty() || line.back() != '\n') {
            continue;
        }
        nlohmann::json run = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        line.clear();
        // With exceptions off, text that does not parse becomes a discarded value, which is not an
        // object. Such lines are passed over, and a run without a usable report shows up as failed
        // in RunBalance.
        if (!run.is_object() || !run.contains("seed") || !run["seed"].is_number_unsigned()) {
            continue;
        }
        const auto job = jobs.find(run["seed"].get<std::uint64_t>());
        if (job == jobs.end()) {
            continue;
        }
        run["run"] = job->second.run;
        run["startLevel"] = job->second.level;
        // Must come before the move below, which empties run. The file keeps finishing order,
        // while the vector is sorted afterwards.
        runLog << run.dump() << '\n';
        runs.push_back(std::move(run));
        progress.Done(static_cast<int>(runs.size()));
    }
    // pclose waits for parallel to end; its exit code is nonzero when a job failed.
    parallelStatus = ExitStatus(pclose(pipe));
    runLog.close();
    // Run order makes the result repeatable: floating-point sums can differ in the last digits
    // with the order of adding.
    std::sort(runs.begin(), runs.end(),
              [](const nlohmann::json& a, const nlohmann::json& b) { return a["run"] < b["run"]; });

    return true;
}

// The reports of an earlier run's runs.jsonl, one a line.
bool ReadRuns(const std::filesystem::path& file, std::vector<nlohmann::json>& runs, std::ostream& err) {
    std::ifstream in(file);
    if (!in) {
        err << "driftholm balance: --from-runs: cannot read '" << file.string() << "'\n";
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        nlohmann::json run = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (!run.is_object() || !run.contains("stages")) {
            err << "driftholm balance: --from-runs: line " << number << " of '" << file.string()
                << "' is not a run's report\n";
            return false;
        }
        runs.push_back(std::move(run));
    }
    return true;
}

// Returns ExitOk only when each run asked for gave a report, parallel exited with 0 and the
// picture was drawn.
int RunBalance(const BalanceOptions& options, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    // Checked first, so that a long batch does not end with nothing to draw it.
    for (const char* program : {"parallel", "gnuplot"}) {
        if (!HaveProgram(program)) {
            err << "driftholm balance: '" << program << "' is not installed (scripts/setup.sh installs it)\n";
            return ExitFailure;
        }
    }
    std::error_code ec;
    fs::create_directories(options.out, ec);
    // The folder itself is tested because create_directories also returns false when it already
    // exists.
    if (!fs::is_directory(options.out, ec)) {
        err << "driftholm balance: --out: cannot make the folder '" << options.out.string() << "'\n";
        return ExitUsage;
    }
    std::vector<nlohmann::json> runs;
    int parallelStatus = 0;
    if (!options.fromRuns.empty() ? !ReadRuns(options.fromRuns, runs, err)
                                  : !PlayRuns(options, runs, parallelStatus, err)) {
        return ExitFailure;
    }
    // Reports read back set their own target, so failedRuns is 0 for them.
    const int asked = options.fromRuns.empty() ? options.runs : static_cast<int>(runs.size());

    nlohmann::ordered_json report;
    report["seed"] = options.seed;
    report["fromLevel"] = options.fromLevel;
    report["levelsAsked"] = options.levels;
    report["failedRuns"] = asked - static_cast<int>(runs.size());
    const nlohmann::ordered_json counted = balance::BuildReport(runs, ReadRecipes(FindContentDir()));
    // ordered_json keeps insertion order, so the batch's settings stand ahead of the counts in
    // report.json.
    for (auto entry = counted.begin(); entry != counted.end(); ++entry) {
        report[entry.key()] = entry.value();
    }
    std::ofstream(options.out / "report.json") << report.dump(2) << '\n';

    const fs::path data = options.out / "report.dat";
    const fs::path script = options.out / "report.gp";
    const fs::path picture = options.out / "report.png";
    // Each temporary stream closes at the end of its statement, so both files are complete when
    // gnuplot starts.
    std::ofstream(data) << balance::PlotData(report);
    std::ofstream(script) << balance::PlotScript(data.string(), picture.string(),
                                                 static_cast<int>(report["stages"].size()));
    // With no stage played there is no curve to draw (gnuplot would refuse the empty table).
    const int plotStatus = report["stages"].empty()
                               ? -1
                               : ExitStatus(std::system(("gnuplot " + Quote(script.string())).c_str()));

    out << report["summary"].get<std::string>() << '\n';
    out << "report: " << (options.out / "report.json").string() << '\n';
    out << "curve:  " << picture.string() << '\n';
    int status = ExitOk;
    // The two conditions are separate: parallel can report a failure even when the number of
    // reports is full.
    if (report["failedRuns"].get<int>() > 0 || parallelStatus != 0) {
        err << "driftholm balance: " << report["failedRuns"].get<int>() << " of " << asked
            << " runs gave no report (parallel's job log: " << (options.out / "joblog.txt").string() << ")\n";
        status = ExitFailure;
    }
    if (plotStatus != 0) {
        err << "driftholm balance: "
            << (plotStatus == -1 ? "no stage was played, so no curve is drawn"
                                 : "gnuplot could not draw " + picture.string())
            << '\n';
        status = ExitFailure;
    }
    return status;
}

}  // namespace driftholm
