// The driftholm executable: `play` (the game), `sim` (the headless harness), `validate` (content
// check), `save` (the store exported or imported) and `balance` (the difficulty curve, played by the
// bot). See README.md.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "app/Balance.h"
#include "app/Harness.h"
#include "app/Play.h"
#include "app/SaveCommand.h"
#include "app/StopSignal.h"
#include "engine/platform/Locale.h"

namespace {

// Game seconds: a number from 0 to a day, said plainly when it is not.
std::string CheckSeconds(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // No digits at all leaves `end` at the start, and "10s" leaves it on the "s". The range is
    // tested as a negated "inside" so that "nan", which strtod accepts and which fails every
    // comparison, is refused too.
    if (end == text.c_str() || *end != '\0' || !(value >= 0.0 && value <= driftholm::MaxRunSeconds)) {
        return "expected a number of seconds from 0 to " +
               std::to_string(static_cast<long>(driftholm::MaxRunSeconds)) + ", got '" + text + "'";
    }
    return {};
}

// A seed: a whole number that fits 64 bits (CLI11 alone would wrap "-3" round to a huge one).
std::string CheckSeed(const std::string& text) {
    errno = 0;
    // An empty text has no wrong character, so it needs its own test. strtoull runs only once the
    // text is all digits, and errno is what tells 18446744073709551615 itself from a larger
    // number, since both return that value.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        (std::strtoull(text.c_str(), nullptr, 10), errno == ERANGE)) {
        return "expected a whole number from 0 to 18446744073709551615, got '" + text + "'";
    }
    return {};
}

// The options of `play` and `sim`; only `sim` reads a script.
void AddRunOptions(CLI::App& command, driftholm::RunOptions& o, bool sim) {
    // CLI11 keeps references to the fields of `o` and fills them during app.parse, so `o` has to
    // outlive the parse. The long names matter as well: ApplyRecordingHeader puts "--" before a
    // header name and looks for it among the options given, so renaming one here would let a
    // recording override the command line.
    command.add_option("--data-dir", o.dataDir,
                       "Folder for the store and analytics (default: user data folder)");
    // The seed's value alone cannot show whether it was asked for, as any number is valid, so a
    // flag is set when the option is parsed.
    command.add_option("--seed", o.seed, "Seed of the shared random source")
        ->each([&o](const std::string&) { o.seedGiven = true; })
        ->check(CLI::Validator(CheckSeed, "N"));
    if (sim) {
        command.add_option("--script", o.script, "Script file to run, or - for standard input");
    }
    command.add_option("--seconds", o.seconds, "Game seconds to run (at most a day)")
        ->check(CLI::Validator(CheckSeconds, "SECONDS"));
    command.add_flag("--bot", o.bot, "Let the autopilot play");
    if (sim) {
        command
            .add_option("--bot-levels", o.botLevels,
                        "Levels the autopilot plays before the run ends (default 1)")
            ->check(CLI::Range(1, 1000));
        command.add_option("--bot-report", o.botReport,
                           "Write the autopilot's tally and each stage it played (JSON) to this file");
    }
    command.add_option("--scene", o.scene, "Load content/scenes/NAME.json instead of the boot scene");
    command.add_option("--record", o.record,
                       "Write what the player does to FILE as a script that `sim --script FILE` replays");
    command.add_option("--events", o.events, "Write analytics events to this file");
    command.add_option("--log", o.log, "Write the log to this file");
    command.add_option(
        "--lang", o.lang,
        sim ? "Device language: a platform name (English, Japanese, ChineseSimplified, ...) or a "
              "locale (ja_JP); default English"
            : "Device language: a platform name (English, Japanese, ...) or a locale (ja_JP); "
              "default from LC_ALL, LC_MESSAGES or LANG");
    command.add_flag("--offline", o.offline, "Report no internet connection");
    // ApplyRecordingHeader tests a recording's adverts and review values against the same words,
    // so the lists here and there have to agree.
    command.add_option("--ads", o.ads, "Advert stand-in: fill, nofill or fail")
        ->check(CLI::IsMember({"fill", "nofill", "fail"}));
    command.add_option("--review", o.review, "Review stand-in: success, requestError or launchError")
        ->check(CLI::IsMember({"success", "requestError", "launchError"}));
    command.add_option("--clock", o.clock, "Virtual wall clock start, \"YYYY-MM-DD HH:MM:SS\"");
    command
        .add_option_function<std::string>(
            "--safe-area",
            [&o](const std::string& text) {
                // CLI11 runs the check below before this callback, so the text is known to parse
                // and the returned error is not looked at. The same holds for --screen.
                std::array<float, 4> area{};
                driftholm::ParseSafeArea(text, &area);
                o.safeArea = area;
            },
            "Simulate a phone's safe area X,Y,W,H in pixels (origin bottom-left)")
        ->check(CLI::Validator([](const std::string& t) { return driftholm::ParseSafeArea(t); }, "X,Y,W,H"));
    command
        .add_option_function<std::string>(
            "--screen",
            [&o](const std::string& text) {
                std::array<float, 2> size{};
                driftholm::ParseScreenSize(text, &size);
                o.screen = size;
            },
            "Screen size WxH in pixels for headless runs (default 1080x1920)")
        ->check(CLI::Validator([](const std::string& t) { return driftholm::ParseScreenSize(t); }, "WxH"));
}

}  // namespace

int main(int argc, char** argv) {
    driftholm::SetProgramPath(argc > 0 ? argv[0] : nullptr);
    // From here on a stop signal no longer ends the process by itself: it is noted, and
    // EndByStopSignal at the bottom of main acts on it.
    driftholm::InstallStopSignals();
    CLI::App app{"Driftholm: steer a floating island, gather rafts, sink the boss."};
    // No subcommand at all is allowed; the dispatch below then falls through to the game, with
    // playOptions at their defaults.
    app.require_subcommand(0, 1);

    driftholm::RunOptions playOptions;
    // Set before parsing, so --lang overwrites it. `sim` has its own options and does not take the
    // system's language, which would make a run depend on the machine.
    playOptions.lang = engine::SystemLanguage();  // the player's own language unless --lang says otherwise
    CLI::App* play = app.add_subcommand("play", "Start the game");
    AddRunOptions(*play, playOptions, /*sim=*/false);
    play->add_option("--screenshot", playOptions.screenshot,
                     "Write a PNG of the last frame to FILE (with --seconds: after that long)");

    driftholm::RunOptions simOptions;
    CLI::App* sim = app.add_subcommand("sim", "Run the game headless, driven by a script");
    AddRunOptions(*sim, simOptions, /*sim=*/true);
    sim->footer(driftholm::ScriptCommandHelp);

    std::string contentDir;
    CLI::App* validate = app.add_subcommand("validate", "Check every content file and report all errors");
    validate->add_option("--content", contentDir, "Content folder (default: the game's content/)");

    driftholm::BalanceOptions balanceOptions;
    // hardware_concurrency may return 0 when the number of cores is unknown, and --jobs needs at
    // least 1.
    balanceOptions.jobs = std::max(1U, std::thread::hardware_concurrency());
    CLI::App* balance = app.add_subcommand(
        "balance",
        "Play many level attempts with the bot through GNU parallel and report the difficulty curve");
    balance->add_option("--runs", balanceOptions.runs, "Level attempts to play")
        ->check(CLI::Range(1, 1000000));
    balance->add_option("--jobs", balanceOptions.jobs, "Runs at a time (on each host; default: the cores)")
        ->check(CLI::Range(1, 4096));
    balance->add_option("--seed", balanceOptions.seed, "Seed the runs' own seeds come from")
        ->check(CLI::Validator(CheckSeed, "N"));
    // CLI11 asks for this only when `balance` is the subcommand in use, so the other commands run
    // without it.
    balance->add_option("--out", balanceOptions.out, "Folder for report.json, report.png and the runs")
        ->required();
    balance->add_option("--from-level", balanceOptions.fromLevel, "First level played, from 1")
        ->check(CLI::Range(1, 1000));
    balance->add_option("--levels", balanceOptions.levels, "Levels the runs go round, from --from-level")
        ->check(CLI::Range(1, 1000));
    balance
        ->add_option("--hosts", balanceOptions.hosts,
                     "An ssh login file: parallel spreads the runs over them")
        ->check(CLI::ExistingFile);
    balance
        ->add_option("--from-runs", balanceOptions.fromRuns,
                     "Play nothing: make the report again from an earlier runs.jsonl")
        ->check(CLI::ExistingFile);
    std::string saveFile;
    std::string saveDataDir;
    CLI::App* save =
        app.add_subcommand("save", "Take the progress to another device: export or import the store");
    // Unlike the app itself, `save` needs one of its subcommands, so a bare `save` is a usage
    // error and never reaches the dispatch.
    save->require_subcommand(1);
    CLI::App* saveExport = save->add_subcommand("export", "Write every stored key and value to FILE");
    CLI::App* saveImport = save->add_subcommand(
        "import",
        "Replace the store with FILE's keys and values (a foreign or damaged file changes nothing)");
    for (CLI::App* command : {saveExport, saveImport}) {
        // Both subcommands write to the same two variables; only one of them can be on a command
        // line, so they cannot overwrite each other.
        command->add_option("FILE", saveFile, "The progress file")->required();
        command->add_option("--data-dir", saveDataDir, "Folder of the store (default: user data folder)");
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Asking for help also arrives as a ParseError, with code 0. CLI11's own codes for real
        // errors are folded into ExitUsage.
        const int code = app.exit(e);
        return code == 0 ? driftholm::ExitOk : driftholm::ExitUsage;
    }

    // Which options the command line gave: a recording's header fills in only the others.
    for (const auto& [command, options] : {std::pair{play, &playOptions}, std::pair{sim, &simOptions}}) {
        for (const CLI::Option* option : command->get_options()) {
            // A default does not raise the count, so the language preset for `play` is not taken
            // for a given option. The subcommand that was not called has only zero counts and adds
            // nothing.
            if (option->count() > 0) {
                options->given.push_back(option->get_name());
            }
        }
    }

    // An exception caught below leaves this value in place, so the process reports failure.
    int status = driftholm::ExitFailure;
    try {
        // A subcommand converts to true when it was on the command line. `play` is not tested: it
        // shares the last two branches with a bare `driftholm`.
        if (*sim) {
            status = driftholm::RunSim(simOptions, std::cout, std::cerr);
        } else if (*balance) {
            status = driftholm::RunBalance(balanceOptions, std::cout, std::cerr);
        } else if (*saveExport) {
            status = driftholm::RunSaveExport(saveFile, saveDataDir, std::cout, std::cerr);
        } else if (*saveImport) {
            // A --content folder that does not exist is a usage error, caught before RunValidate;
            // this branch must stay ahead of the plain `validate` one, which would take the call
            // first.
            status = driftholm::RunSaveImport(saveFile, saveDataDir, std::cout, std::cerr);
        } else if (*validate && !contentDir.empty() && !std::filesystem::is_directory(contentDir)) {
            std::cerr << "driftholm validate: --content: no folder '" << contentDir << "'\n";
            status = driftholm::ExitUsage;
        } else if (*validate) {
            status = driftholm::RunValidate(
                contentDir.empty() ? driftholm::FindContentDir() : std::filesystem::path(contentDir),
                std::cout, std::cerr);
        } else if (driftholm::CanOpenWindow()) {
            status = driftholm::RunPlayWindowed(playOptions, std::cout, std::cerr);
        } else {
            // With no display to open a window on, the game still runs, with the same options.
            status = driftholm::RunPlayHeadless(playOptions, std::cout, std::cerr);
        }
    } catch (const std::exception& e) {
        std::cerr << "driftholm: " << e.what() << '\n';
    }
    // The game is gone and its store saved: a stop signal now ends the process as it asked.
    driftholm::EndByStopSignal();
    // Reached only when no stop signal arrived; otherwise the signal, not `status`, decides what
    // the parent process sees.
    return status;
}
