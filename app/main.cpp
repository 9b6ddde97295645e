// The driftholm executable: `play` (the game), `sim` (the headless harness) and `validate`
// (content check). See README.md.
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/Harness.h"
#include "app/Play.h"

namespace {

void AddRunOptions(CLI::App& command, driftholm::RunOptions& o) {
    command.add_option("--data-dir", o.dataDir,
                       "Folder for the store and analytics (default: user data folder)");
    command.add_option("--seed", o.seed, "Seed of the shared random source")->each([&o](const std::string&) {
        o.seedGiven = true;
    });
    command.add_option("--script", o.script, "Script file to run, or - for standard input");
    command.add_option("--seconds", o.seconds, "Game seconds to run")->check(CLI::NonNegativeNumber);
    command.add_flag("--bot", o.bot, "Let the autopilot play");
    command.add_option("--scene", o.scene, "Load content/scenes/NAME.json instead of the boot scene");
    command.add_option("--events", o.events, "Write analytics events to this file");
    command.add_option("--log", o.log, "Write the log to this file");
    command.add_option("--lang", o.lang, "Device language");
    command.add_flag("--offline", o.offline, "Report no internet connection");
    command.add_option("--ads", o.ads, "Advert stand-in: fill, nofill or fail")
        ->check(CLI::IsMember({"fill", "nofill", "fail"}));
    command.add_option("--clock", o.clock, "Virtual wall clock start, \"YYYY-MM-DD HH:MM:SS\"");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Driftholm: steer a floating island, gather rafts, sink the boss."};
    app.require_subcommand(0, 1);

    driftholm::RunOptions playOptions;
    CLI::App* play = app.add_subcommand("play", "Start the game");
    AddRunOptions(*play, playOptions);
    play->add_option("--screenshot", playOptions.screenshot,
                     "Write a PNG of the last frame to FILE (with --seconds: after that long)");

    driftholm::RunOptions simOptions;
    CLI::App* sim = app.add_subcommand("sim", "Run the game headless, driven by a script");
    AddRunOptions(*sim, simOptions);

    std::string contentDir;
    CLI::App* validate = app.add_subcommand("validate", "Check every content file and report all errors");
    validate->add_option("--content", contentDir, "Content folder (default: the game's content/)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? driftholm::ExitOk : driftholm::ExitUsage;
    }

    try {
        if (*sim) {
            return driftholm::RunSim(simOptions, std::cout, std::cerr);
        }
        if (*validate) {
            return driftholm::RunValidate(
                contentDir.empty() ? driftholm::FindContentDir() : std::filesystem::path(contentDir),
                std::cout, std::cerr);
        }
        if (driftholm::CanOpenWindow()) {
            return driftholm::RunPlayWindowed(playOptions, std::cout, std::cerr);
        }
        return driftholm::RunPlayHeadless(playOptions, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "driftholm: " << e.what() << '\n';
        return driftholm::ExitFailure;
    }
}
