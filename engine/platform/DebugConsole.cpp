/*
 * Stores named commands in a sorted map and runs them from a typed line. Run splits the line at
 * white space, looks up the first word, and checks the arguments against the kind of callback the
 * entry holds before calling it. Rejected lines go through Fail, which logs the message and
 * returns it. An engine::Error thrown by a callback is likewise logged and turned into a failed
 * Result.
 */
#include <cctype>
#include <cmath>
#include <locale>
#include <optional>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/DebugConsole.h"

namespace engine {

namespace {

// The returned views point into the text behind line, which must outlive them. Trailing white
// space leaves start equal to at, so no empty word is added.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])) != 0) {
            ++at;
        }
        const std::size_t start = at;
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])) == 0) {
            ++at;
        }
        if (at > start) {
            words.push_back(line.substr(start, at - start));
        }
    }
    return words;
}

// Reads the whole word as a finite number, whatever the process locale ("2.5", "-3", "1e2").
std::optional<float> ParseNumber(std::string_view word) {
    std::istringstream in{std::string(word)};
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    // eof() requires the whole word to be consumed, so "25x" is refused. The limit lies just below
    // the largest float, which keeps the cast finite.
    if (in.fail() || !in.eof() || !std::isfinite(value) || std::fabs(value) > 3.4e38) {
        return std::nullopt;
    }
    return static_cast<float>(value);
}

constexpr std::string_view kHelp = "help";

}  // namespace

// A name containing white space could be registered but not run, since Run looks up a single word.
// The other callback stays empty, and numberAction alone tells the two kinds apart.
void DebugConsole::RegisterCommand(const std::string& name, const std::string& description, Action action) {
    _commands[name] = Entry{description, std::move(action), {}};
}

void DebugConsole::RegisterCommand(const std::string& name, const std::string& description,
                                   NumberAction action) {
    _commands[name] = Entry{description, {}, std::move(action)};
}

void DebugConsole::UnregisterCommand(const std::string& name) {
    _commands.erase(name);
}

bool DebugConsole::HasCommand(const std::string& name) const {
    return _commands.count(name) != 0;
}

std::vector<DebugConsole::Command> DebugConsole::Commands() const {
    std::vector<Command> commands;
    commands.reserve(_commands.size());
    for (const auto& [name, entry] : _commands) {
        commands.push_back({name, entry.description, static_cast<bool>(entry.numberAction)});
    }
    return commands;
}

DebugConsole::Result DebugConsole::Run(std::string_view line) {
    const auto words = SplitWords(line);
    if (words.empty()) {
        return Fail("Console: empty command line");
    }
    const std::string name(words[0]);
    const auto it = _commands.find(name);
    if (it == _commands.end()) {
        // The built-in help is reached only when the lookup fails, so a registered command named
        // "help" replaces it.
        if (name == kHelp && words.size() == 1) {
            std::string text = HelpText();
            Log::Info("{}", text);
            return {true, std::move(text)};
        }
        return Fail(fmt::format("Console: unknown command \"{}\" (help lists the commands)", name));
    }

    // Copied: the command may register or unregister commands, itself included.
    const Entry entry = it->second;
    if (!entry.numberAction && words.size() > 1) {
        return Fail(fmt::format("Console: command \"{}\" takes no argument, got \"{}\"", name, words[1]));
    }
    std::optional<float> number;
    if (entry.numberAction) {
        if (words.size() < 2) {
            return Fail(fmt::format("Console: command \"{}\" needs a number", name));
        }
        // words includes the command name: "player.add.healty 25 3" has three words and is
        // reported as 2 arguments.
        if (words.size() > 2) {
            return Fail(fmt::format("Console: command \"{}\" takes one number, got {} arguments", name,
                                    words.size() - 1));
        }
        number = ParseNumber(words[1]);
        if (!number) {
            return Fail(fmt::format("Console: command \"{}\": \"{}\" is not a number", name, words[1]));
        }
    }

    // Logged after the checks and before the call, so anything the callback logs follows its
    // command line. Joining with one space evens out the typed spacing.
    Log::Info("Console: {}", fmt::join(words, " "));
    try {
        // An entry registered with an empty callback does nothing and succeeds; calling an empty
        // std::function would throw.
        if (entry.numberAction) {
            entry.numberAction(*number);
        } else if (entry.action) {
            entry.action();
        }
    } catch (const Error& error) {
        Log::Error("{}", error.what());
        return {false, error.what()};
    }
    return {true, {}};
}

DebugConsole::Result DebugConsole::Fail(std::string message) const {
    // The log call must come before the return, which moves the message away.
    Log::Error("{}", message);
    return {false, std::move(message)};
}

// Lists registered commands only, in the map's name order; the built-in help does not appear. Each
// entry brings its own leading newline, so the text ends without one.
std::string DebugConsole::HelpText() const {
    std::string text = "Commands:";
    for (const auto& [name, entry] : _commands) {
        text += fmt::format("\n  {}{}", name, entry.numberAction ? " <number>" : "");
        if (!entry.description.empty()) {
            text += " - " + entry.description;
        }
    }
    return text;
}

}  // namespace engine
