#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace driftholm {

// Options shared by `play` and `sim`.
struct RunOptions {
    std::filesystem::path dataDir;  // empty: the user's data folder
    std::uint64_t seed = 0;         // 0: from the clock
    bool seedGiven = false;
    std::string script;             // a file, "-" for standard input, empty for none
    std::optional<double> seconds;  // game seconds to run (after the script, if any)
    bool bot = false;               // the autopilot plays (once it exists)
    std::string scene;              // content/scenes/<scene>.json instead of the boot scene
    std::filesystem::path events;   // analytics lines; empty: <data dir>/analytics.jsonl
    std::filesystem::path log;      // LEVEL<TAB>message lines
    std::string lang = "English";
    bool offline = false;
    std::string ads = "fill";  // fill | nofill | fail
    std::string clock;         // virtual wall clock start, "YYYY-MM-DD HH:MM:SS"
};

// Exit statuses of the command line: 0 success, 2 bad arguments or a bad script line, 1 otherwise.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

// The headless harness: runs the real game with null rendering and audio at a fixed 60 frames a
// second, driven by a script (see README). Prints `dump` lines to `out`.
int RunSim(const RunOptions& options, std::ostream& out, std::ostream& err);

// The game without a window yet: boot scene, then the game scene, for a few seconds, reporting
// what happened.
int RunPlayHeadless(const RunOptions& options, std::ostream& out, std::ostream& err);

// Loads every content file and prints every error; 0 when clean, 1 otherwise.
int RunValidate(const std::filesystem::path& contentDir, std::ostream& out, std::ostream& err);

// Where content/ lives: $DRIFTHOLM_CONTENT, ./content, or next to the binary's folder.
std::filesystem::path FindContentDir();

// The default data folder: $XDG_DATA_HOME/driftholm or ~/.local/share/driftholm.
std::filesystem::path DefaultDataDir();

}  // namespace driftholm
