#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The in-game developer console's command registry. Game components register named commands when
// they start; the console window (play) or the harness's `console` line runs them by command line:
// "call.boss" for a command without argument, "player.add.healty 25" for one taking a number.
// "help" lists every command. The console starts hidden; the game shows it for developers.
//
// The registry is the same on every target, so it is a plain class rather than an interface.
class DebugConsole {
public:
    using Action = std::function<void()>;
    using NumberAction = std::function<void(float)>;

    struct Command {
        std::string name;
        std::string description;
        bool takesNumber = false;
    };

    // Outcome of Run(): ok with the command's output (the help listing), or an error message.
    struct Result {
        bool ok = false;
        std::string message;
        explicit operator bool() const { return ok; }
    };

    // Registering a name again replaces the earlier command: a component registers its commands
    // each time its scene starts. A component whose callback refers to itself unregisters it when
    // it goes away.
    void RegisterCommand(const std::string& name, const std::string& description, Action action);
    void RegisterCommand(const std::string& name, const std::string& description, NumberAction action);
    void UnregisterCommand(const std::string& name);
    bool HasCommand(const std::string& name) const;

    // Every command, sorted by name.
    std::vector<Command> Commands() const;

    // Runs one command line. Errors (unknown command, missing, extra or unreadable argument, a
    // command whose callback failed) come back as a result and are logged at error level; they
    // never throw.
    Result Run(std::string_view line);

    bool visible() const { return _visible; }
    void SetVisible(bool visible) { _visible = visible; }

private:
    struct Entry {
        std::string description;
        Action action;
        NumberAction numberAction;  // set instead of `action` for one-number commands
    };

    Result Fail(std::string message) const;
    std::string HelpText() const;

    std::map<std::string, Entry> _commands;
    bool _visible = false;
};

}  // namespace engine
