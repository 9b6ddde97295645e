#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"

namespace driftholm {

// Options shared by `play` and `sim`.
struct RunOptions {
    std::filesystem::path dataDir;  // empty: the user's data folder
    std::uint64_t seed = 0;         // 0: from the clock
    bool seedGiven = false;
    std::string script;               // a file, "-" for standard input, empty for none
    std::optional<double> seconds;    // game seconds to run (after the script, if any)
    bool bot = false;                 // sim: the autopilot plays (after the script, if any)
    int botLevels = 1;                // sim --bot: the levels it plays before the run ends
    std::filesystem::path botReport;  // sim --bot: also write its tally and every stage it met here
    std::string scene;                // content/scenes/<scene>.json instead of the boot scene
    std::filesystem::path events;     // analytics lines; empty: <data dir>/analytics.jsonl
    std::filesystem::path log;        // LEVEL<TAB>message lines
    std::filesystem::path saveLog;    // a JSON line for each store save (Prefs::SetSaveLog)
    std::string lang = "English";
    bool offline = false;
    std::string ads = "fill";          // fill | nofill | fail
    std::string review = "success";    // success | requestError | launchError
    std::string clock;                 // virtual wall clock start, "YYYY-MM-DD HH:MM:SS"
    std::filesystem::path screenshot;  // play: write a picture of the last frame here
    // A phone's screen in pixels (sim and headless play; the window has its own) and the part of
    // it clear of notches: x, y (from the bottom-left corner), width, height.
    std::optional<std::array<float, 2>> screen;
    std::optional<std::array<float, 4>> safeArea;
    std::filesystem::path record;    // write what the player does here, as a script (Record.h)
    std::vector<std::string> given;  // the options the command line gave ("--seed", "--lang", ...)
};

// Reads "X,Y,W,H" (--safe-area) or "WxH" (--screen): whole or decimal pixels, none negative,
// sizes above 0. Empty when the text reads, else what is wrong with it.
std::string ParseSafeArea(const std::string& text, std::array<float, 4>* out = nullptr);
std::string ParseScreenSize(const std::string& text, std::array<float, 2>* out = nullptr);
// Puts the options' screen size and safe area into the engine's input, before the scene is made.
void ApplyScreenOptions(engine::Engine& engine, const RunOptions& options);

// The engine settings every run shares: data and content folders, the seed (fixed in the
// harness, from the clock otherwise), the platform stand-ins' options.
engine::EngineConfig MakeEngineConfig(const RunOptions& options, bool virtualClock);

// Sets the review stand-in's outcome from --review (an unknown word was refused by the parser).
void ApplyReviewOption(engine::Engine& engine, const RunOptions& options);

// Registers the game, loads the project and builds content/scenes/<scene>.json, or requests the
// boot scene when `scene` is empty. Returns the scene's content path.
std::string StartGame(engine::Engine& engine, const std::string& scene);

// Exit statuses of the command line: 0 success, 2 bad arguments or a bad script line, 1 otherwise.
// A run stopped by Ctrl+C or SIGTERM ends by that signal (see StopSignal.h).
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

// The longest a run, a `wait` or a `frames` line may last: a day of game time. Anything longer is
// a slip (`frames 1e12` would run for years), refused as a bad argument.
inline constexpr double MaxRunSeconds = 86400.0;
inline constexpr long MaxRunFrames = 86400L * 60L;
// The longest `sim --bot` plays unless --seconds says otherwise: an hour of game time, so a bot
// stuck on a stage it can neither win nor lose still ends.
inline constexpr double BotDefaultSeconds = 3600.0;

// The script commands with their arguments, one per line, as `sim --help` and the README list them.
extern const char* const ScriptCommandHelp;

// Checks what `play` and `sim` can check before the game starts: the script is a readable file
// (sim), the scene exists, the data folder can be made, the clock start reads as a date-time, the log and
// events files can be written. Empty when all is well, else one message saying which option is wrong and why.
std::string CheckRunOptions(const RunOptions& options, bool sim);

// The headless harness: runs the real game with null rendering and audio at a fixed 60 frames a
// second, driven by a script (see README). Prints `dump` lines to `out`.
int RunSim(const RunOptions& options, std::ostream& out, std::ostream& err);

// What the script command `dump` prints: the game's state as one JSON object (the web page's
// dump hook returns the same).
nlohmann::ordered_json DumpState(engine::Engine& engine);

// `play` without a display: runs the game from the boot scene (or the scene --scene names) for a
// few seconds with the offscreen renderer, writes a screenshot (--screenshot FILE, or
// screenshots/play.png in the data folder) and prints its path.
int RunPlayHeadless(const RunOptions& options, std::ostream& out, std::ostream& err);

// `play` and `sim` refuse to start on broken content: the game would otherwise meet a bad file only
// when it first uses it, in the middle of a level. Runs the validator over the content folder;
// false, with the first errors and a one-line verdict written to `err`, when it finds any.
bool CheckContentBeforeStart(const char* command, std::ostream& err);

// Loads every content file and prints every error; 0 when clean, 1 otherwise.
int RunValidate(const std::filesystem::path& contentDir, std::ostream& out, std::ostream& err);

// Where content/ lives: $DRIFTHOLM_CONTENT, ./content, or beside a folder above the binary (found
// through /proc/self/exe, or through the program path main was started with where there is no
// /proc, as in a browser's file system).
std::filesystem::path FindContentDir();
// The program path the process was started with (argv[0]), for FindContentDir.
void SetProgramPath(const char* argv0);
// The running binary's absolute path (empty when it cannot be told), for commands that start it again.
std::filesystem::path RunningBinary();

// The default data folder: $XDG_DATA_HOME/driftholm or ~/.local/share/driftholm.
std::filesystem::path DefaultDataDir();

}  // namespace driftholm
