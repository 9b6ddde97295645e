// `driftholm balance` end to end: a few bot levels through GNU parallel, the report and the
// curve it writes, and a run that repeats on its own from its seed.
#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/Run.h"

namespace {

using e2e::Quote;

using e2e::TempDir;
using nlohmann::json;

std::vector<json> JsonLines(const std::filesystem::path& file) {
    std::vector<json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(json::parse(line));
    }
    return lines;
}

// Four attempts, two at a time, going round levels 2 and 3: each run starts at its level, the
// report counts them all, the picture is drawn, the progress bar reaches the end, and a run
// played again alone from its seed and level meets the same stages.
TEST(BalanceRunner, PlaysItsRunsThroughParallelAndReportsEveryStageTheyMet) {
    TempDir dir("balance");
    const auto out = dir.path() / "report";
    const auto result =
        e2e::Run("balance --runs 4 --jobs 2 --seed 5 --from-level 2 --levels 2 --out " + Quote(out.string()),
                 dir, "timeout 100");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.rfind("4 runs; level 2 won ", 0), 0u) << result.out;
    EXPECT_NE(result.err.find("4/4 runs"), std::string::npos) << result.err;

    const auto runs = JsonLines(out / "runs.jsonl");
    ASSERT_EQ(runs.size(), 4u);
    std::set<std::uint64_t> seeds;
    for (const json& run : runs) {
        seeds.insert(run["seed"].get<std::uint64_t>());
        const int level = run["startLevel"];
        EXPECT_EQ(level, 2 + run["run"].get<int>() % 2);
        ASSERT_FALSE(run["stages"].empty());
        EXPECT_EQ(run["stages"][0]["level"], level);  // the preset store's level is the one played
        EXPECT_EQ(run["stages"][0]["stage"], 1);
        EXPECT_EQ(run["bot"]["levels"], 1);
    }
    EXPECT_EQ(seeds.size(), 4u) << "each run has its own seed";

    std::ifstream file(out / "report.json");
    const json report = json::parse(file);
    EXPECT_EQ(report["runs"], 4);
    EXPECT_EQ(report["failedRuns"], 0);
    ASSERT_EQ(report["levels"].size(), 2u);
    EXPECT_EQ(report["levels"][0]["level"], 2);
    EXPECT_EQ(report["levels"][0]["attempts"].get<int>() + report["levels"][0]["unfinished"].get<int>(), 2);
    const json& first = report["stages"][0];
    EXPECT_EQ(first["level"], 2);
    EXPECT_EQ(first["stage"], 1);
    EXPECT_EQ(first["recipe"], "stage6");
    EXPECT_EQ(first["attempts"], 2);
    EXPECT_GT(first["seconds"].get<double>(), 0.0);
    EXPECT_GE(first["ci"][1].get<double>(), first["winRate"].get<double>());
    EXPECT_EQ(report["summary"].get<std::string>() + "\n", result.out.substr(0, result.out.find('\n') + 1));

    // The same report again from the runs alone, as after a run cut short or gathered elsewhere.
    const auto again = out.parent_path() / "again";
    const auto rebuilt = e2e::Run(
        "balance --from-runs " + Quote((out / "runs.jsonl").string()) + " --out " + Quote(again.string()),
        dir);
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
    std::ifstream rebuiltFile(again / "report.json");
    const json rebuiltReport = json::parse(rebuiltFile);
    EXPECT_EQ(rebuiltReport["stages"], report["stages"]);
    EXPECT_EQ(rebuiltReport["summary"], report["summary"]);

    std::ifstream picture(out / "report.png", std::ios::binary);
    std::string signature(8, '\0');
    picture.read(signature.data(), 8);
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");

    // Run 1 (level 3) again by hand: a store preset to two completed levels, then the bot.
    const json& alone1 = *std::find_if(runs.begin(), runs.end(), [](const json& r) { return r["run"] == 1; });
    const auto data = Quote((dir.path() / "alone").string());
    const auto script = dir.Write("preset.txt", "pref Level 2\n");
    ASSERT_EQ(e2e::Run("sim --data-dir " + data + " --script " + Quote(script.string()), dir).status, 0);
    const auto alone = dir.path() / "alone.json";
    const auto replay = e2e::Run("sim --bot --seed " + std::to_string(alone1["seed"].get<std::uint64_t>()) +
                                     " --data-dir " + data + " --bot-report " + Quote(alone.string()),
                                 dir, "timeout 60");
    ASSERT_EQ(replay.status, 0) << replay.err;
    const auto repeated = JsonLines(alone);
    ASSERT_EQ(repeated.size(), 1u);
    EXPECT_EQ(repeated[0]["stages"], alone1["stages"]);
    EXPECT_EQ(repeated[0]["bot"], alone1["bot"]);
}

// `--hosts`: runs go to the machines in the file through ssh. The machine "farhost" is reached by
// a stand-in for ssh that runs the command it is given here, as sshd would on the far side, so the
// command line parallel sends (quoting, the run's folder, the report on its output) is the one a
// real remote machine gets. One slot there and one on this machine (":"): both take runs.
TEST(BalanceRunner, SpreadsItsRunsOverTheHostsInItsFile) {
    TempDir dir("balance-hosts");
    const auto calls = dir.path() / "ssh-calls.txt";
    const auto ssh =
        dir.Write("fake-ssh",
                  "#!/bin/sh\n"
                  "echo \"$@\" | cut -c1-40 >> " +
                      Quote(calls.string()) +
                      "\n"
                      "while [ $# -gt 0 ]; do case \"$1\" in -o|-l|-p) shift 2;; -*) shift;; *) break;; "
                      "esac; done\n"
                      "shift\n"
                      "[ \"$1\" = \"--\" ] && shift\n"
                      // sshd gives the far side's command a login shell in SHELL, which parallel's
                      // worker there runs the job with; the test's own environment may have none.
                      "SHELL=/bin/sh exec sh -c \"$*\"\n");
    std::filesystem::permissions(ssh, std::filesystem::perms::owner_all);
    const auto hosts = dir.Write("hosts.txt", "1/ " + ssh.string() + " farhost\n1/:\n");
    const auto out = dir.path() / "report";
    const auto result = e2e::Run("balance --runs 4 --jobs 1 --seed 9 --out " + Quote(out.string()) +
                                     " --hosts " + Quote(hosts.string()),
                                 dir, "timeout 100");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(JsonLines(out / "runs.jsonl").size(), 4u);

    std::ifstream log(out / "joblog.txt");
    std::string line;
    std::getline(log, line);  // the column names
    int far = 0;
    int here = 0;
    while (std::getline(log, line)) {
        const auto host = line.substr(line.find('\t') + 1);
        (host.rfind(" farhost", host.find('\t')) != std::string::npos ? far : here) += 1;
        EXPECT_NE(line.find("\t0\t0\t"), std::string::npos) << "each run ends well: " << line;
    }
    EXPECT_GT(far, 0) << "no run went to the far host";
    EXPECT_GT(here, 0) << "no run stayed on this machine";
    std::ifstream callLog(calls);
    std::getline(callLog, line);
    EXPECT_EQ(line.rfind("farhost", 0), 0u) << "ssh is given the host first: " << line;
}

TEST(BalanceRunner, RefusesAMissingOutputFolderOrHostFile) {
    TempDir dir("balance-usage");
    EXPECT_EQ(e2e::Run("balance --runs 4", dir).status, 2);
    const auto hosts = e2e::Run("balance --runs 4 --out " + Quote((dir.path() / "o").string()) + " --hosts " +
                                    Quote((dir.path() / "no-such-file").string()),
                                dir);
    EXPECT_EQ(hosts.status, 2);
    EXPECT_NE(hosts.err.find("--hosts"), std::string::npos) << hosts.err;
}

}  // namespace
