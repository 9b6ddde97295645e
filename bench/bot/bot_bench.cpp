// The bot playing whole levels through the harness, as the balance runner plays them: each run is
// a `driftholm sim --bot --seed S` process with a data folder of its own. Two figures:
//   - speed on one core: the game time the bot played divided by the wall time its runs took,
//     one run at a time (seeds 1..K); beside it the same over the processor time the runs were
//     given (user and system), which a busy or shared machine does not inflate as it does the wall;
//   - many attempts: the wall time of N level attempts (seeds 1..N), J processes at a time.
// Prints
//   run seed=<S> game_s=<g> wall_s=<w> speed=<x> cpu_s=<c> cpu_speed=<y>   one line per one-core run
//   one_core runs=<K> game_s=<g> wall_s=<w> speed=<x> cpu_s=<c> cpu_speed=<y>
//   attempts runs=<N> jobs=<J> failed=<f> game_s=<g> wall_s=<w> runs_per_s=<r>
// and exits non-zero when a run failed (its status or its last line).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Options {
    std::string binary = DRIFTHOLM_BINARY;
    int seeds = 5;
    int runs = 1000;
    int jobs = static_cast<int>(std::thread::hardware_concurrency());
};

struct Child {
    int seed = 0;
    fs::path folder;
};

double Now() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Starts one run; its output goes to a file in its own data folder.
bool Spawn(const Options& options, int seed, const fs::path& scratch, std::map<pid_t, Child>& children) {
    const fs::path folder = scratch / ("run" + std::to_string(seed));
    fs::create_directories(folder);
    const std::string seedText = std::to_string(seed);
    const std::string data = folder.string();
    const std::string out = (folder / "out.jsonl").string();
    std::vector<std::string> words = {options.binary, "sim", "--bot", "--seed", seedText, "--data-dir", data};
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, options.binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "bot_bench: cannot start %s: %s\n", options.binary.c_str(),
                     std::strerror(error));
        return false;
    }
    children[pid] = {seed, folder};
    return true;
}

// The game time of a finished run from its last line ("botSeconds":<g>), or a negative number.
double GameSeconds(const fs::path& folder) {
    std::ifstream in(folder / "out.jsonl");
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            last = line;
        }
    }
    const std::string key = "\"botSeconds\":";
    const auto at = last.rfind(key);
    if (at == std::string::npos) {
        return -1.0;
    }
    return std::strtod(last.c_str() + at + key.size(), nullptr);
}

// Waits for one child; its game seconds (negative when it failed) and the processor seconds it used.
double Reap(std::map<pid_t, Child>& children, int& seed, double* cpu = nullptr) {
    int status = 0;
    rusage usage{};
    const pid_t pid = wait4(-1, &status, 0, &usage);
    if (cpu != nullptr) {
        auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
        *cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    const auto it = children.find(pid);
    if (it == children.end()) {
        seed = -1;
        return -1.0;
    }
    seed = it->second.seed;
    double game = -1.0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        game = GameSeconds(it->second.folder);
    }
    std::error_code ec;
    fs::remove_all(it->second.folder, ec);
    children.erase(it);
    return game;
}

int Run(const Options& options) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/driftholm-bot-bench.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "bot_bench: cannot make a scratch folder\n");
        return 1;
    }
    const fs::path scratch = pattern;
    int failed = 0;
    std::map<pid_t, Child> children;

    // One core: one run at a time.
    double oneGame = 0.0;
    double oneWall = 0.0;
    double oneCpu = 0.0;
    for (int seed = 1; seed <= options.seeds; ++seed) {
        const double start = Now();
        if (!Spawn(options, seed, scratch, children)) {
            return 1;
        }
        int reaped = 0;
        double cpu = 0.0;
        const double game = Reap(children, reaped, &cpu);
        const double wall = Now() - start;
        if (game < 0.0) {
            ++failed;
            std::printf("run seed=%d failed\n", seed);
            continue;
        }
        oneGame += game;
        oneWall += wall;
        oneCpu += cpu;
        std::printf("run seed=%d game_s=%.1f wall_s=%.3f speed=%.0f cpu_s=%.3f cpu_speed=%.0f\n", seed, game,
                    wall, game / wall, cpu, cpu > 0.0 ? game / cpu : 0.0);
        std::fflush(stdout);
    }
    std::printf("one_core runs=%d game_s=%.1f wall_s=%.3f speed=%.0f cpu_s=%.3f cpu_speed=%.0f\n",
                options.seeds, oneGame, oneWall, oneWall > 0.0 ? oneGame / oneWall : 0.0, oneCpu,
                oneCpu > 0.0 ? oneGame / oneCpu : 0.0);
    std::fflush(stdout);

    // Many attempts: `jobs` processes at a time.
    double manyGame = 0.0;
    int manyFailed = 0;
    const double start = Now();
    int next = 1;
    while (next <= options.runs || !children.empty()) {
        while (next <= options.runs && static_cast<int>(children.size()) < options.jobs) {
            if (!Spawn(options, next++, scratch, children)) {
                return 1;
            }
        }
        int seed = 0;
        const double game = Reap(children, seed);
        if (game < 0.0) {
            ++manyFailed;
            std::fprintf(stderr, "bot_bench: the run with seed %d failed\n", seed);
        } else {
            manyGame += game;
        }
    }
    const double wall = Now() - start;
    std::printf("attempts runs=%d jobs=%d failed=%d game_s=%.0f wall_s=%.2f runs_per_s=%.1f\n", options.runs,
                options.jobs, manyFailed, manyGame, wall, wall > 0.0 ? options.runs / wall : 0.0);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return failed + manyFailed > 0 ? 1 : 0;
}

bool ReadCount(int argc, char** argv, int& i, int& value) {
    if (i + 1 >= argc) {
        return false;
    }
    char* end = nullptr;
    const long parsed = std::strtol(argv[++i], &end, 10);
    if (*end != '\0' || parsed < 0 || parsed > 1000000) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        bool ok = true;
        if (arg == "--seeds") {
            ok = ReadCount(argc, argv, i, options.seeds);
        } else if (arg == "--runs") {
            ok = ReadCount(argc, argv, i, options.runs);
        } else if (arg == "--jobs") {
            ok = ReadCount(argc, argv, i, options.jobs) && options.jobs > 0;
        } else if (arg == "--driftholm" && i + 1 < argc) {
            options.binary = argv[++i];
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "usage: bot_bench [--seeds K] [--runs N] [--jobs J] [--driftholm PATH]\n");
            return 2;
        }
    }
    if (options.jobs <= 0) {
        options.jobs = 1;
    }
    return Run(options);
}
