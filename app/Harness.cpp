/*
 * Runs the game without a window: one engine is stepped at a fixed sixtieth of a second while a
 * script, the autopilot or a plain time limit drives it. Both run functions check the options and
 * open the log first, then validate the content in a throwaway engine, and then build a Session,
 * which owns the real one. In a sim run the script lines go one by one through Execute, and a
 * ScriptError ends the run with the line's number and text. An attached recorder hears of frames
 * and actions as they happen. Stored values are saved at the end of a run that gets that far.
 */
#include "app/Harness.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/Bot.h"
#include "app/Play.h"
#include "app/Record.h"
#include "app/StopSignal.h"
#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/Error.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/Device.h"
#include "engine/platform/Locale.h"
#include "engine/platform/Platform.h"
#include "engine/platform/StandIns.h"
#include "engine/render/Render.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/ui/UI.h"
#include "game/Game.h"

namespace driftholm {

namespace {

constexpr double FrameSeconds = 1.0 / 60.0;  // the harness's fixed clock

std::string g_programPath;  // argv[0]

// The running binary: /proc/self/exe where there is one, else the program path, looked up in PATH
// when it names no folder.
std::filesystem::path BinaryPath() {
    namespace fs = std::filesystem;
    // The error_code overloads report failure without throwing, so a system with no such link
    // falls through to the program path below.
    std::error_code ec;
    if (fs::path exe = fs::read_symlink("/proc/self/exe", ec); !ec) {
        return exe;
    }
    // SetProgramPath must have run before this fallback can find anything. The empty result tells
    // FindContentDir to skip its search upward from the binary.
    if (g_programPath.empty()) {
        return {};
    }
    // A name with a slash is taken relative to the current folder, as a shell does, and PATH is
    // not consulted. The answer therefore depends on the folder the process is in when this is
    // called.
    if (g_programPath.find('/') != std::string::npos) {
        return fs::weakly_canonical(fs::absolute(g_programPath, ec), ec);
    }
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path == nullptr ? "" : path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // An empty PATH entry means the current folder: "/usr/bin::/bin" gives "/usr/bin", ".",
        // "/bin". With PATH unset the stream is empty and the loop body does not run.
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / g_programPath;
        if (fs::is_regular_file(candidate, ec)) {
            return fs::weakly_canonical(fs::absolute(candidate, ec), ec);
        }
    }
    return {};
}

// A script line that cannot run: stops the run with exit status 2.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A line of the script with something to run on it. `text` is the raw line with its comment, for
// error messages and TypedText; `words` comes from the part before '#'. ReadScript drops lines
// without words, so words[0], the command, can be read without a check.
struct ScriptLine {
    int number = 0;
    std::string text;
    std::vector<std::string> words;
};

std::vector<std::string> SplitWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

// Reads the whole source before anything runs, so with "-" the run starts only when standard input
// ends. An empty source means no script and yields no lines.
std::vector<ScriptLine> ReadScript(const std::string& source) {
    std::vector<ScriptLine> lines;
    if (source.empty()) {
        return lines;
    }
    std::ifstream file;
    std::istream* in = &std::cin;
    if (source != "-") {
        // A folder opens as a stream on this system and reads as empty: say so instead.
        if (std::filesystem::is_directory(source)) {
            throw ScriptError("--script: '" + source + "' is a folder, not a script file");
        }
        file.open(source);
        if (!file) {
            throw ScriptError("--script: cannot open '" + source + "'");
        }
        in = &file;
    }
    // Counts blank and comment lines too, so that the number in an error message is the one an
    // editor shows.
    int number = 0;
    for (std::string text; std::getline(*in, text);) {
        ++number;
        // A '#' cuts the line wherever it stands, even inside a word, and there is no way to
        // escape it: "click Menu#2" runs as "click Menu".
        const auto hash = text.find('#');
        const std::string code = hash == std::string::npos ? text : text.substr(0, hash);
        auto words = SplitWords(code);
        if (!words.empty()) {
            lines.push_back({number, text, std::move(words)});
        }
    }
    return lines;
}

// Takes the word at `index` as a finite number or throws; `what` names the argument in the
// message. Bounds and whole-number rules are left to the caller.
double ParseNumber(const ScriptLine& line, std::size_t index, const char* what) {
    if (index >= line.words.size()) {
        throw ScriptError(std::string("missing ") + what);
    }
    const std::string& word = line.words[index];
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // The whole word has to be consumed: "12x" stops at the 'x' and is refused. The finite test
    // turns away "inf" and "nan", and also "1e999", which strtod turns into infinity.
    if (end == word.c_str() || *end != '\0' || !std::isfinite(value)) {
        throw ScriptError(std::string("expected a number for ") + what + ", got '" + word + "'");
    }
    return value;
}

// The limits count the command itself, so "wait 2" has two words.
void ExpectWords(const ScriptLine& line, std::size_t minimum, std::size_t maximum, const char* usage) {
    if (line.words.size() < minimum || line.words.size() > maximum) {
        throw ScriptError(std::string("usage: ") + usage);
    }
}

// The game running headless: one engine, the game registered, the content project loaded.
class Session {
public:
    // Members are built in the order they are declared, so the engine exists when the scene name
    // is worked out. The comma expression sets the screen size and safe area before StartGame
    // builds the scene; the other way round, the scene would be built against the default screen.
    Session(const RunOptions& options, bool virtualClock)
        : _engine(MakeEngineConfig(options, virtualClock)),
          _sceneName((ApplyScreenOptions(_engine, options), StartGame(_engine, options.scene))) {
        ApplyReviewOption(_engine, options);
    }

    engine::Engine& engine() { return _engine; }
    const std::string& sceneName() const { return _sceneName; }

    // Quit and the stop signal are looked at before each frame, so a long wait ends within one
    // frame of either. The recorder gets the input before the engine's frame runs, and the frame
    // is reported to it afterwards.
    void RunFrames(long frames) {
        for (long i = 0; i < frames && !quit() && StopSignal() == 0; ++i) {
            if (_recorder != nullptr) {
                _recorder->BeforeFrame(_engine.input());
            }
            _engine.Frame(static_cast<float>(FrameSeconds));
            if (_recorder != nullptr) {
                _recorder->AfterFrame();
            }
        }
    }
    // Rounds to the nearest frame, since the division is seldom exact: 0.5 s is 30 frames, 0.01 s
    // is 0.6 and runs one, 0.008 s is 0.48 and runs none.
    void RunSeconds(double seconds) { RunFrames(std::lround(seconds / FrameSeconds)); }
    // True when the script asked to quit or when the engine's device did; callers need not tell
    // the two apart.
    bool quit() { return _quit || _engine.platform().device().quitRequested(); }
    void Quit() { _quit = true; }

    // --record: what the script and the autopilot do goes into the recorder as they do it.
    void SetRecorder(Recorder* recorder) {
        // Borrowed, not owned: the recorder has to stay alive as long as frames run. Null switches
        // recording off.
        _recorder = recorder;
        if (_recorder != nullptr) {
            _recorder->Start(_engine.input());
        }
    }
    Recorder* recorder() { return _recorder; }
    // An action that has just happened between frames, as the script line that does it.
    void Record(const std::string& line) {
        // The input goes to the recorder before the line does, so a joystick change made since the
        // last frame can be put ahead of the action that followed it.
        if (_recorder != nullptr) {
            _recorder->Sync(_engine.input());
            _recorder->Line(line);
        }
    }

    // The offscreen renderer for screenshots, made on first use at the screen's size (the phone's
    // 1080x1920 unless --screen says otherwise); null with `error` filled when this machine cannot
    // render offscreen.
    engine::Renderer* renderer(std::string& error) {
        // A failed attempt leaves this null, so a later call tries again and fills `error` anew.
        // Once made, the renderer keeps the size it was created with.
        if (!_renderer) {
            const engine::Vector2 screen = _engine.input().screenSize();
            _renderer = engine::CreateOffscreenRenderer(_engine, static_cast<int>(screen.x),
                                                        static_cast<int>(screen.y), error);
            if (_renderer) {
                // The hook asks for the scene and the screen size each time it is called, so it
                // follows a scene change. It captures `this`, so a Session must stay where it was
                // built. BuildDrawList returns a reference, and its address is what the renderer
                // gets.
                _renderer->SetUiHook([this] {
                    return &engine::ui::BuildDrawList(_engine.scene(), _engine.input().screenSize());
                });
            }
        }
        return _renderer.get();
    }
    // `width` > 0: the picture scaled down to that many pixels across (the gallery's small copies).
    bool Screenshot(const std::string& path, int width, std::string& error) {
        // A `width` of 0 asks for no scaling. Rendering happens on demand: the frames run by
        // RunFrames need no renderer.
        engine::Renderer* r = renderer(error);
        if (r == nullptr) {
            error = "no offscreen renderer: " + error;
            return false;
        }
        return engine::SaveScreenshot(*r, path, width, error);
    }

    nlohmann::ordered_json Dump() { return DumpState(_engine); }

private:
    // Has to stay ahead of `_sceneName`, whose initialiser already uses the engine.
    engine::Engine _engine;
    std::string _sceneName;
    bool _quit = false;
    Recorder* _recorder = nullptr;
    std::unique_ptr<engine::Renderer> _renderer;  // after the engine: it goes first
};

// --- the interface commands: they act through the widgets, as a tap and the keyboard would ---

// The object at a scene path, active, or a script error that says which of the two it is not.
engine::GameObject& ActiveObjectAt(engine::Engine& engine, const std::string& path,
                                   const std::string& command) {
    engine::GameObject* object = engine.scene().Find(path);
    if (object == nullptr) {
        throw ScriptError(command + ": no object at '" + path + "'");
    }
    if (!object->activeInHierarchy()) {
        throw ScriptError(command + ": '" + path + "' is inactive");
    }
    return *object;
}

// How a press of the widget at a path went (the bot presses many that are not there yet).
enum class Press { Done, NoObject, Inactive, ButtonNotInteractable, ToggleNotInteractable, NoButton };

// Reports the outcome instead of throwing, because the two callers treat a failure differently:
// ClickWidget turns it into a script error, while the autopilot's callback just answers false. An
// object that has both a Button and a Toggle is pressed as a Button.
Press PressWidget(engine::Engine& engine, const std::string& path) {
    engine::GameObject* object = engine.scene().Find(path);
    if (object == nullptr) {
        return Press::NoObject;
    }
    if (!object->activeInHierarchy()) {
        return Press::Inactive;
    }
    if (auto* button = object->GetComponent<engine::ui::Button>()) {
        return button->Click() ? Press::Done : Press::ButtonNotInteractable;
    }
    if (auto* toggle = object->GetComponent<engine::ui::Toggle>()) {
        return toggle->Click() ? Press::Done : Press::ToggleNotInteractable;
    }
    return Press::NoButton;
}

// `click PATH`: presses the button (or flips the toggle) there.
void ClickWidget(engine::Engine& engine, const std::string& path) {
    switch (PressWidget(engine, path)) {
        case Press::Done:
            return;
        case Press::NoObject:
            throw ScriptError("click: no object at '" + path + "'");
        case Press::Inactive:
            throw ScriptError("click: '" + path + "' is inactive");
        case Press::ButtonNotInteractable:
            throw ScriptError("click: the Button at '" + path + "' is not interactable");
        case Press::ToggleNotInteractable:
            throw ScriptError("click: the Toggle at '" + path + "' is not interactable");
        case Press::NoButton:
            break;
    }
    throw ScriptError("click: no Button at '" + path + "'");
}

// `type PATH TEXT`: focuses the input field, types the text as the keyboard would (it replaces the
// field's text, as a first keystroke does) and ends the edit.
void TypeIntoField(engine::Engine& engine, const std::string& path, const std::string& text) {
    // The field must be activated before text goes in, and the refusal of ActivateInputField is
    // the test for a field that is not interactable.
    engine::GameObject& object = ActiveObjectAt(engine, path, "type");
    auto* field = object.GetComponent<engine::ui::InputField>();
    if (field == nullptr) {
        throw ScriptError("type: no InputField at '" + path + "'");
    }
    if (!field->ActivateInputField()) {
        throw ScriptError("type: the InputField at '" + path + "' is not interactable");
    }
    field->InsertText(text);
    field->DeactivateInputField();
}

// The TEXT of `type PATH TEXT` as written: inner spaces kept, the comment and trailing spaces cut.
std::string TypedText(const ScriptLine& line) {
    // Works on the raw text because `words` has lost the spacing. "type Menu/Name  Ann  Lee  # hi"
    // skips two words, starts at the 'A' and ends at the last 'e', giving "Ann  Lee". With no '#',
    // find returns npos and substr keeps the whole line.
    const std::string code = line.text.substr(0, line.text.find('#'));
    std::size_t at = 0;
    for (int word = 0; word < 2; ++word) {  // past "type" and PATH
        // If the words run out, `at` becomes npos and stays so, since both searches return npos
        // when started there.
        at = code.find_first_not_of(" \t", at);
        at = code.find_first_of(" \t", at);
    }
    at = code.find_first_not_of(" \t", at);
    // The carriage return is in this set so that a script with Windows line ends does not type one
    // into the field.
    const std::size_t end = code.find_last_not_of(" \t\r");
    return at == std::string::npos || end < at ? std::string() : code.substr(at, end + 1 - at);
}

// `pref KEY VALUE`: stores the value as the game would, an int when it reads as a whole number
// that fits one, a string otherwise. Like every write, it is committed by the next save.
void SetPref(engine::Engine& engine, const std::string& key, const std::string& value) {
    // strtol reports overflow through errno and does not clear it on success, so an old value
    // would make a good number look out of range.
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    // "42" is stored as an int and "42a" as a string, because parsing stops at the 'a'.
    // "3000000000" may fit a long but not an int, so it is stored as a string too. Leading zeros
    // are lost: "007" becomes the int 7.
    if (*end == '\0' && errno == 0 && number >= std::numeric_limits<int>::min() &&
        number <= std::numeric_limits<int>::max()) {
        engine.prefs().SetInt(key, static_cast<int>(number));
    } else {
        engine.prefs().SetString(key, value);
    }
}

// Runs one debug-console command line. The console logs a failing command at error level; the
// script's own message names the line, so on standard error the console's copy is left out (the
// log file still has it). Other warnings the command logs are shown as usual.
engine::DebugConsole::Result RunConsoleLine(engine::Engine& engine, const std::string& commandLine) {
    // Entries are held back rather than printed at once: whether one of them repeats the failure
    // message is known only after Run has returned.
    std::vector<engine::LogEntry> shown;
    const int sink = engine::Log::AddSink([&](const engine::LogEntry& entry) {
        if (entry.level >= engine::LogLevel::Warning) {
            shown.push_back(entry);
        }
    });
    engine::Log::SetConsole(false);
    auto result = engine.platform().console().Run(commandLine);
    // Puts back the level that RunSim sets before the session starts; the two must agree, or
    // console lines would change what the rest of the run prints.
    engine::Log::SetConsole(true, engine::LogLevel::Warning);
    engine::Log::RemoveSink(sink);
    for (const engine::LogEntry& entry : shown) {
        // After success every held entry is printed. After a failure the ones whose text equals
        // the result's message are dropped, because the caller throws that same message.
        if (result || entry.message != result.message) {
            std::cerr << '[' << engine::LogLevelName(entry.level) << "] " << entry.message << '\n';
        }
    }
    return result;
}

// Runs one line by its first word. A line that cannot run throws ScriptError, and arguments are
// checked before the engine is touched. Only `wait`, `frames` and `key` run frames; the other
// commands act between frames, so their effect on the game shows in the frames of a later line.
// Results go to `out`, never errors.
void Execute(Session& session, const ScriptLine& line, std::ostream& out) {
    const std::string& command = line.words[0];
    engine::Engine& engine = session.engine();
    if (command == "wait") {
        ExpectWords(line, 2, 2, "wait SECONDS");
        const double seconds = ParseNumber(line, 1, "SECONDS");
        if (seconds < 0 || seconds > MaxRunSeconds) {
            throw ScriptError(fmt::format("SECONDS must lie in [0, {}] (a day of game time)", MaxRunSeconds));
        }
        session.RunSeconds(seconds);
    } else if (command == "frames") {
        ExpectWords(line, 2, 2, "frames N");
        const double frames = ParseNumber(line, 1, "N");
        if (frames < 0 || frames != std::floor(frames)) {
            throw ScriptError("N must be a whole number of frames");
        }
        // Checked as a double before the cast to long below, because converting a double that does
        // not fit is undefined.
        if (frames > static_cast<double>(MaxRunFrames)) {
            throw ScriptError(fmt::format("N must be at most {} frames (a day of game time)", MaxRunFrames));
        }
        session.RunFrames(static_cast<long>(frames));
    } else if (command == "console") {
        ExpectWords(line, 2, 3, "console COMMAND [NUM]");
        if (line.words.size() == 3) {
            // Called for its check alone: a word that is not a number throws here. The command
            // line below passes the word on as it was written.
            ParseNumber(line, 2, "NUM");
        }
        const std::string commandLine =
            line.words.size() == 3 ? line.words[1] + " " + line.words[2] : line.words[1];
        const auto result = RunConsoleLine(engine, commandLine);
        if (!result) {
            throw ScriptError(result.message);
        }
        // Commands with nothing to say print no blank line. The flush lets a reader on a pipe see
        // the answer before the next script line runs.
        if (!result.message.empty()) {
            out << result.message << std::endl;
        }
    } else if (command == "stick") {
        ExpectWords(line, 3, 3, "stick X Y");
        const double x = ParseNumber(line, 1, "X");
        const double y = ParseNumber(line, 2, "Y");
        // Each axis is checked on its own, so "stick 1 1" is accepted although that vector is
        // longer than 1.
        if (std::abs(x) > 1.0 || std::abs(y) > 1.0) {
            throw ScriptError("X and Y must lie in [-1, 1]");
        }
        engine.input().SetJoystick({static_cast<float>(x), static_cast<float>(y)});
    } else if (command == "key") {
        ExpectWords(line, 2, 2, "key NAME");
        if (!engine::Input::IsKeyName(line.words[1])) {
            throw ScriptError("key: no key named '" + line.words[1] +
                              "' (A..Z, Alpha0..Alpha9, F1..F12, Escape, Return, Space, LeftArrow, ...)");
        }
        // The press is followed by one frame at once, so the game sees the key before the next
        // script line acts. `key` thus moves game time on by a sixtieth of a second.
        engine.input().PressKey(line.words[1]);
        session.RunFrames(1);
    } else if (command == "ad") {
        ExpectWords(line, 2, 2, "ad load|show|close|click|reward|fail|finish");
        engine::StandInPlatform* standIn = engine.platform().standIn();
        std::string error;
        if (standIn == nullptr || !standIn->ads().Drive(line.words[1], &error)) {
            throw ScriptError(error.empty() ? "the advert stand-in is not available" : error);
        }
    } else if (command == "spawn") {
        ExpectWords(line, 4, 4, "spawn PREFAB X Z");
        const double x = ParseNumber(line, 2, "X");
        const double z = ParseNumber(line, 3, "Z");
        // RunSim catches only ScriptError around a line. An unknown prefab's engine error is
        // converted here so that it is reported with the line number instead of leaving the run as
        // an exception.
        try {
            engine.content().Instantiate(engine.content().GetPrefab(line.words[1]),
                                         {static_cast<float>(x), 0.0f, static_cast<float>(z)},
                                         engine::math::Identity);
        } catch (const engine::Error& e) {
            throw ScriptError(e.what());
        }
    } else if (command == "stage") {
        ExpectWords(line, 3, 3, "stage LEVEL STAGE");
        const double level = ParseNumber(line, 1, "LEVEL");
        const double stage = ParseNumber(line, 2, "STAGE");
        // The limit of a million keeps both values well inside an int before the casts below;
        // fractions and negative numbers are refused in the same test.
        if (level < 0 || stage < 0 || level != std::floor(level) || stage != std::floor(stage) ||
            level > 1e6 || stage > 1e6) {
            throw ScriptError("LEVEL and STAGE must be whole numbers, 0 or more");
        }
        std::string error;
        if (!Kesto::StartStage(engine, static_cast<int>(level), static_cast<int>(stage), error)) {
            throw ScriptError("stage: " + error);
        }
    } else if (command == "dump") {
        ExpectWords(line, 1, 1, "dump");
        // One flushed line per dump: a reader on a pipe sees each as soon as it is written.
        out << session.Dump().dump() << std::endl;
    } else if (command == "screenshot") {
        ExpectWords(line, 2, 3, "screenshot FILE [WIDTH]");
        // Stays 0 when WIDTH is left out, which Screenshot passes on as "do not scale".
        int width = 0;
        if (line.words.size() == 3) {
            const double w = ParseNumber(line, 2, "WIDTH");
            if (w < 16 || w > 16384 || w != std::floor(w)) {
                throw ScriptError("WIDTH must be a whole number of pixels from 16 to 16384");
            }
            width = static_cast<int>(w);
        }
        std::string error;
        if (!session.Screenshot(line.words[1], width, error)) {
            throw ScriptError("screenshot: " + error);
        }
    } else if (command == "click") {
        ExpectWords(line, 2, 2, "click PATH");
        ClickWidget(engine, line.words[1]);
    } else if (command == "type") {
        // The upper limit is the line's own word count, so TEXT may have any number of words; only
        // a missing TEXT is refused.
        ExpectWords(line, 3, line.words.size(), "type PATH TEXT");
        TypeIntoField(engine, line.words[1], TypedText(line));
    } else if (command == "pref") {
        ExpectWords(line, 3, 3, "pref KEY VALUE");
        SetPref(engine, line.words[1], line.words[2]);
    } else if (command == "hidden") {
        ExpectWords(line, 2, 2, "hidden 1|0");
        // Compared as text, so "true" and "01" are refused rather than read as a value.
        if (line.words[1] != "1" && line.words[1] != "0") {
            throw ScriptError("expected 1 (the window is hidden) or 0 (it is back), got '" + line.words[1] +
                              "'");
        }
        engine.SetHidden(line.words[1] == "1");
    } else if (command == "quit") {
        ExpectWords(line, 1, 1, "quit");
        // Only sets a flag. RunSim sees it before the next line, skips the rest of the script and
        // the autopilot or timed run, and still goes through the normal ending.
        session.Quit();
    } else {
        throw ScriptError("unknown command '" + command + "'");
    }
}

// `--bot`: the autopilot plays --bot-levels levels, looking and moving every tenth of a second,
// for at most --seconds of game time (an hour unless told); then one dump line with its tally
// under `bot` and `botSeconds`, the game time it played.
void RunBot(Session& session, const RunOptions& options, std::ostream& out) {
    // Six frames at 60 a second make the tenth of a second between two decisions of the autopilot.
    constexpr long FramesPerStep = 6;
    engine::Engine& engine = session.engine();
    // It presses buttons as `click PATH` does; one it cannot press now it tries again later.
    Bot bot(
        engine,
        [&engine, &session](const std::string& path) {
            // Only a press that worked is recorded, so the bot's retries leave no lines that would
            // fail when the recording is played back as a script.
            if (PressWidget(engine, path) != Press::Done) {
                return false;
            }
            session.Record("click " + path);
            return true;
        },
        options.botLevels);
    // A script may have run before the bot, so its play time is measured from here and not from
    // zero.
    const double started = engine.time().time;
    // The integer division drops an incomplete step: 0.25 s is 15 frames, which makes 2 steps, or
    // 12 frames. Less than six frames' worth gives no step at all, but the dump line is still
    // written.
    const long steps =
        std::lround(options.seconds.value_or(BotDefaultSeconds) / FrameSeconds) / FramesPerStep;
    for (long step = 0; step < steps && !bot.done() && !session.quit() && StopSignal() == 0; ++step) {
        bot.Step();
        session.RunFrames(FramesPerStep);
    }
    nlohmann::ordered_json dump = session.Dump();
    dump["bot"] = bot.Tally();
    dump["botSeconds"] = std::round((engine.time().time - started) * 1000.0) / 1000.0;
    out << dump.dump() << std::endl;
    // The report repeats the tally next to the seed the engine really used and the counts per
    // stage. It replaces what the file held before.
    if (!options.botReport.empty()) {
        nlohmann::ordered_json report;
        report["seed"] = engine.config().seed;
        report["bot"] = dump["bot"];
        report["botSeconds"] = dump["botSeconds"];
        report["stages"] = bot.StageTally();
        std::ofstream(options.botReport) << report.dump() << '\n';
    }
}

// --record: a script line goes into the recording as it reads. The frames it runs are counted
// as they run and the joystick it sets is written before the next frame; a picture is no action.
void RecordBefore(Session& session, const ScriptLine& line) {
    // Runs before Execute has checked the line, hence the word count: a `key` line without a name
    // is left for Execute to refuse. A key has to be noted ahead of its frame, since that frame is
    // counted while Execute is still running.
    Recorder* recorder = session.recorder();
    if (recorder != nullptr && line.words[0] == "key" && line.words.size() == 2) {
        recorder->Key(session.engine().input(), line.words[1]);  // the key runs its own frame
    }
}

// Reached only when Execute did not throw, so a line that failed this way is not recorded. The
// commands skipped here are those that reach the recorder by another way, and `screenshot`.
void RecordAfter(Session& session, const ScriptLine& line) {
    const std::string& command = line.words[0];
    if (session.recorder() == nullptr || command == "wait" || command == "frames" || command == "stick" ||
        command == "key" || command == "screenshot") {
        return;
    }
    if (command == "type") {
        // TypedText keeps the inner spaces; joining the words as below would shrink "Ann  Lee" to
        // "Ann Lee" and the replay would type something else.
        session.Record("type " + line.words[1] + " " + TypedText(line));
        return;
    }
    // Rebuilt from the words, so comments and extra spacing do not reach the recording.
    std::string text = command;
    for (std::size_t i = 1; i < line.words.size(); ++i) {
        text += " " + line.words[i];
    }
    session.Record(text);
}

// Opens --log; false with the reason in `error` when it cannot be written.
bool OpenLog(const RunOptions& options, std::string& error) {
    if (!options.log.empty() && !engine::Log::SetFile(options.log)) {
        error = "--log: cannot write '" + options.log.string() + "'";
        return false;
    }
    return true;
}

}  // namespace

// Nothing ties this text to the branches of Execute: a command added or changed there has to be
// described here by hand, along with its limits.
const char* const ScriptCommandHelp =
    "Script lines (# starts a comment), run in order between frames:\n"
    "  wait SECONDS           run frames for that many seconds (60 frames a second, at most a day)\n"
    "  frames N               run N frames (at most a day's worth)\n"
    "  console COMMAND [NUM]  run a debug-console command (console help lists them)\n"
    "  stick X Y              hold the on-screen joystick at (X, Y), each in [-1, 1]\n"
    "  key NAME               press a key for one frame (Escape, Return, Alpha1, A, F1, ...)\n"
    "  ad load|show|close|click|reward|fail|finish   drive the advert stand-in (README: Adverts)\n"
    "  spawn PREFAB X Z       instantiate a content prefab at (X, 0, Z)\n"
    "  stage LEVEL STAGE      the scene's generator starts that stage (zero-based) at once\n"
    "  click PATH             press the button or toggle at that scene path\n"
    "  type PATH TEXT         type TEXT into the input field at PATH and end the edit\n"
    "  pref KEY VALUE         store VALUE under KEY (a whole number as an int, else a string)\n"
    "  hidden 1|0             the window loses focus or is iconified (1), or is back (0)\n"
    "  dump                   print one JSON line describing the game state\n"
    "  screenshot FILE [WIDTH]  write a PNG (when offscreen rendering is available), scaled down\n"
    "                         to WIDTH pixels across when given\n"
    "  quit                   end the run\n";

// Turns options into an engine configuration; the engine itself is started by the caller.
// `virtualClock` separates a repeatable sim run from play, and besides the clock it changes the
// default seed and the length of adverts.
engine::EngineConfig MakeEngineConfig(const RunOptions& options, bool virtualClock) {
    engine::EngineConfig config;
    config.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    config.contentDir = FindContentDir();
    config.saveLog = options.saveLog;
    if (options.seedGiven) {
        config.seed = options.seed;
    } else if (virtualClock) {
        config.seed = 1;  // the harness repeats exactly unless told otherwise
    } else {
        // The tick count of the monotonic clock differs from run to run, so play without a seed is
        // not repeatable. A recording of such a run has to note the seed that came out of this.
        config.seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    config.platform.language = engine::PlatformLanguageName(options.lang);
    config.platform.offline = options.offline;
    config.platform.eventsFile = options.events;
    config.platform.adsMode = options.ads;
    if (virtualClock) {
        config.platform.adShowSeconds = 3.0f;  // the harness's adverts play three seconds, then close
    }
    config.platform.virtualClock = virtualClock;
    // With no --clock the platform's own default start stays in place. The text has already been
    // parsed once by CheckRunOptions.
    if (!options.clock.empty()) {
        config.platform.clockStart = options.clock;
    }
    // Reads from the content folder chosen above, so `contentDir` must be set before this line.
    config.platform.config = engine::Config::Load(config.contentDir / "config.json");
    return config;
}

void ApplyReviewOption(engine::Engine& engine, const RunOptions& options) {
    const auto mode = engine::ParseReviewMode(options.review);
    engine::StandInPlatform* standIn = engine.platform().standIn();
    if (mode && standIn != nullptr) {
        standIn->review().SetMode(*mode);
    }
}

// The order matters: the game is registered with the content before a scene is built, and the
// scene builder is in place before LoadScene(0) needs it. A named scene is built directly, so
// "harbour" builds and returns "scenes/harbour"; the builder then serves later loads by index.
std::string StartGame(engine::Engine& engine, const std::string& scene) {
    engine::Content& content = engine.content();
    Kesto::RegisterGame(content);
    engine.SetSceneBuilder(
        [](engine::Engine& e, int index) { e.content().BuildScene(e.content().ScenePath(index)); });
    if (!scene.empty()) {
        content.BuildScene("scenes/" + scene);
        return "scenes/" + scene;
    }
    engine.LoadScene(0);
    return content.ScenePath(0);
}

void SetProgramPath(const char* argv0) {
    // argv[0] may be null, and building a std::string from a null pointer is undefined.
    g_programPath = argv0 == nullptr ? std::string() : std::string(argv0);
}

std::filesystem::path RunningBinary() {
    return BinaryPath();
}

std::filesystem::path FindContentDir() {
    namespace fs = std::filesystem;
    // The environment variable wins and is returned without looking at the folder, so a wrong
    // value shows up later, when the content is read. Set but empty counts as not set.
    if (const char* env = std::getenv("DRIFTHOLM_CONTENT"); env != nullptr && *env != '\0') {
        return env;
    }
    if (fs::is_regular_file("content/project.json")) {
        return fs::absolute("content");
    }
    // build/driftholm -> <repository>/content
    if (const fs::path binary = BinaryPath(); !binary.empty()) {
        // Climbs from the binary's folder: for /a/b/build/driftholm it tries /a/b/build, /a/b and
        // /a. The root itself is not tried, which also ends the loop.
        for (fs::path dir = binary.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            if (fs::is_regular_file(dir / "content" / "project.json")) {
                return dir / "content";
            }
        }
    }
    // Nothing was found, so this folder may not exist. Returning it anyway gives later messages a
    // full path to name.
    return fs::absolute("content");
}

namespace {

// Numbers separated by `separator`, exactly `count` of them, none negative.
std::string ParseNumbers(const std::string& text, char separator, std::size_t count, float* out,
                         const char* form) {
    // Collects into a vector first, so `out` is left untouched on every failure. The result is an
    // empty string on success and otherwise the message for the user.
    std::vector<float> values;
    std::size_t start = 0;
    while (true) {
        // Cuts at each separator: "0,60,1080,1800" yields "0", "60", "1080" and, with no separator
        // left, the rest, "1800", after which the loop ends.
        const std::size_t end = text.find(separator, start);
        const std::string part =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        char* stop = nullptr;
        const double value = std::strtod(part.c_str(), &stop);
        // The empty test is needed on its own: strtod on "" gives 0 and stops at the terminator,
        // so "1,,3,4" or a trailing comma would otherwise pass as a zero.
        if (part.empty() || *stop != '\0' || !std::isfinite(value) || value < 0.0 || value > 100000.0) {
            return std::string("expected ") + form + " in pixels, got '" + text + "'";
        }
        values.push_back(static_cast<float>(value));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // Must come before the copy, as `out` has room for `count` values only.
    if (values.size() != count) {
        return std::string("expected ") + form + " in pixels, got '" + text + "'";
    }
    std::copy(values.begin(), values.end(), out);
    return {};
}

}  // namespace

std::string ParseSafeArea(const std::string& text, std::array<float, 4>* out) {
    // X and Y may be 0, but an area without width or height is refused. `out` may be null when the
    // caller wants only the check; it is written only when there is no error.
    std::array<float, 4> area{};
    std::string error = ParseNumbers(text, ',', 4, area.data(), "X,Y,W,H");
    if (error.empty() && (area[2] <= 0.0f || area[3] <= 0.0f)) {
        error = "the safe area needs a width and a height above 0, got '" + text + "'";
    }
    if (error.empty() && out != nullptr) {
        *out = area;
    }
    return error;
}

std::string ParseScreenSize(const std::string& text, std::array<float, 2>* out) {
    std::array<float, 2> size{};
    std::string error = ParseNumbers(text, 'x', 2, size.data(), "WxH");
    // Session's renderer casts the size to int, so a fraction below 1 would become an image of
    // size 0.
    if (error.empty() && (size[0] < 1.0f || size[1] < 1.0f)) {
        error = "the screen needs a width and a height of at least 1, got '" + text + "'";
    }
    if (error.empty() && out != nullptr) {
        *out = size;
    }
    return error;
}

// An option that was not given leaves the engine's own value. Session calls this before the scene
// is built.
void ApplyScreenOptions(engine::Engine& engine, const RunOptions& options) {
    engine::Input& input = engine.input();
    if (options.screen) {
        input.SetScreenSize({(*options.screen)[0], (*options.screen)[1]});
    }
    if (options.safeArea) {
        const auto& a = *options.safeArea;
        // The option holds a position and a size, the engine takes two corners: 0,60,1080,1800
        // becomes (0, 60) to (1080, 1860).
        input.SetSafeArea({{a[0], a[1]}, {a[0] + a[2], a[1] + a[3]}});
    }
}

// Returns the first problem as a message, or an empty string. It runs before the engine starts, so
// a bad option costs no start-up. It is not read-only: it creates the data folder, the events
// folder and the output files it tests.
std::string CheckRunOptions(const RunOptions& options, bool sim) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A play run without --screen has no known size to compare with at this point, so the area
    // goes unchecked.
    if (options.safeArea && (sim || options.screen)) {
        // Headless runs know their screen: the area must lie on it.
        const auto& a = *options.safeArea;
        // These defaults stand for the engine's own screen size and must follow it if it changes.
        // With them 0,60,1080,1900 is refused, since 60 + 1900 = 1960 is more than 1920.
        const float width = options.screen ? (*options.screen)[0] : 1080.0f;
        const float height = options.screen ? (*options.screen)[1] : 1920.0f;
        if (a[0] + a[2] > width || a[1] + a[3] > height) {
            return fmt::format("--safe-area: {},{},{},{} does not lie on the {}x{} screen", a[0], a[1], a[2],
                               a[3], width, height);
        }
    }
    // Standard input cannot be tested without consuming it, so "-" is left to ReadScript.
    if (sim && !options.script.empty() && options.script != "-") {
        if (fs::is_directory(options.script, ec)) {
            return "--script: '" + options.script + "' is a folder, not a script file";
        }
        if (!fs::is_regular_file(options.script, ec) || !std::ifstream(options.script)) {
            return "--script: cannot open '" + options.script + "'";
        }
    }
    if (!options.scene.empty()) {
        const fs::path content = FindContentDir();
        if (!fs::is_regular_file(content / "scenes" / (options.scene + ".json"), ec)) {
            std::vector<std::string> names;
            // With an error code a missing folder gives an empty range, not an exception, and the
            // message then leaves out the list of scenes.
            for (const auto& entry : fs::directory_iterator(content / "scenes", ec)) {
                if (entry.path().extension() == ".json") {
                    names.push_back(entry.path().stem().string());
                }
            }
            // Directory order is unspecified; sorting keeps the message the same from one machine
            // to the next.
            std::sort(names.begin(), names.end());
            std::string known;
            for (const std::string& name : names) {
                known += (known.empty() ? "" : ", ") + name;
            }
            return "--scene: no scene '" + options.scene + "' in " + (content / "scenes").string() +
                   (known.empty() ? std::string() : " (there are: " + known + ")");
        }
    }
    if (!options.dataDir.empty()) {
        // The error code is not looked at, because the next test decides: a folder that was
        // already there is as good as a new one.
        fs::create_directories(options.dataDir, ec);
        if (!fs::is_directory(options.dataDir, ec)) {
            return "--data-dir: cannot make the folder '" + options.dataDir.string() + "'";
        }
    }
    if (!options.clock.empty()) {
        std::string error;
        // Only the check is wanted here; the parsed value is dropped and the text itself goes into
        // the engine configuration.
        if (!engine::DateTime::Parse(options.clock, &error)) {
            return "--clock: " + error;
        }
    }
    // Append mode tries the file for writing without emptying it. A missing file is created, and
    // stays behind empty if a later check fails.
    if (!options.botReport.empty() && !std::ofstream(options.botReport, std::ios::app)) {
        return "--bot-report: cannot write '" + options.botReport.string() + "'";
    }
    if (!options.log.empty() && !std::ofstream(options.log, std::ios::app)) {
        return "--log: cannot write '" + options.log.string() + "'";
    }
    if (!options.events.empty()) {
        if (options.events.has_parent_path()) {
            fs::create_directories(options.events.parent_path(), ec);
        }
        if (!std::ofstream(options.events, std::ios::app)) {
            return "--events: cannot write '" + options.events.string() + "'";
        }
    }
    return {};
}

// Used when no --data-dir is given: the XDG data folder, then its usual place under the home
// folder, then the current folder. A variable that is set but empty counts as unset.
std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::filesystem::path(xdg) / "driftholm";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "driftholm";
    }
    return std::filesystem::current_path() / "driftholm-data";
}

int RunSim(const RunOptions& commandLine, std::ostream& out, std::ostream& err) {
    // A recorded script brings the settings it was recorded with, unless the command line differs.
    RunOptions options = commandLine;
    // `given` tells which options the user typed, so the header fills in the others. The checks
    // below then see the merged options, so a bad value from a recording is refused like a typed
    // one.
    std::string error = ApplyRecordingHeader(ReadRecordingHeader(options.script), options.given, options);
    if (error.empty()) {
        error = CheckRunOptions(options, /*sim=*/true);
    }
    std::vector<ScriptLine> script;
    if (error.empty()) {
        try {
            script = ReadScript(options.script);
        } catch (const ScriptError& e) {
            error = e.what();
        }
    }
    if (error.empty()) {
        // Only `error` is tested afterwards, so the returned flag can be dropped. Opening comes
        // last so that a refused run does not start a log.
        OpenLog(options, error);
    }
    if (!error.empty()) {
        err << "driftholm sim: " << error << '\n';
        return ExitUsage;
    }
    Recorder recorder;
    // The 1 in the settings has to match the default seed in MakeEngineConfig for a virtual clock,
    // or the recording would name a seed the run did not use.
    if (!options.record.empty() &&
        !recorder.Open(options.record, options.bot ? "driftholm sim --bot" : "driftholm sim",
                       RecordingSettings(options, options.seedGiven ? options.seed : 1), error)) {
        err << "driftholm sim: " << error << '\n';
        return ExitUsage;
    }
    engine::Log::SetConsole(true, engine::LogLevel::Warning);
    // Has to come before the Session, which builds a scene from this content as part of its
    // construction.
    if (!CheckContentBeforeStart("sim", err)) {
        return ExitFailure;
    }
    Session session(options, /*virtualClock=*/true);
    if (recorder.isOpen()) {
        session.SetRecorder(&recorder);
    }
    for (const ScriptLine& line : script) {
        // Checked before each line, because RunFrames merely returns early on a quit or a stop
        // signal and the next line would otherwise still act.
        if (session.quit() || StopSignal() != 0) {
            break;
        }
        try {
            RecordBefore(session, line);
            Execute(session, line, out);
            RecordAfter(session, line);
        } catch (const ScriptError& e) {
            // The return below skips the remaining lines, the autopilot, the recorder's Finish and
            // the final save.
            err << "driftholm sim: script line " << line.number << ": '" << line.text << "': " << e.what()
                << '\n';
            return ExitUsage;
        }
    }
    // With the autopilot, --seconds is its time limit and not an extra run; without it, the
    // seconds are run after the script. With neither, the run ends with the script.
    if (options.bot && !session.quit()) {
        RunBot(session, options, out);
    } else if (options.seconds && !session.quit()) {
        session.RunSeconds(*options.seconds);
    }
    // Reached with or without --record, so Finish has to accept a recorder that was never opened.
    recorder.Finish(session.engine().input());
    session.engine().prefs().Save("quit");  // also when a stop signal ended the run
    return ExitOk;
}

int RunPlayHeadless(const RunOptions& options, std::ostream& out, std::ostream& err) {
    // As this is not a sim run, the script is not checked, and the safe area is compared only when
    // --screen is given.
    std::string error = CheckRunOptions(options, /*sim=*/false);
    if (error.empty()) {
        OpenLog(options, error);
    }
    if (!error.empty()) {
        err << "driftholm play: " << error << '\n';
        return ExitUsage;
    }
    engine::Log::SetConsole(true, engine::LogLevel::Warning);
    if (!CheckContentBeforeStart("play", err)) {
        return ExitFailure;
    }
    RunOptions play = options;
    // The platform gets a real clock, and the default seed varies, but game time still advances by
    // the fixed step in every frame.
    Session session(play, /*virtualClock=*/false);
    engine::Engine& engine = session.engine();
    Recorder recorder;
    // Unlike RunSim, the recording is opened after the session, because its settings are taken
    // from the running engine, such as the real screen size.
    if (!options.record.empty()) {
        const engine::Vector2 screen = engine.input().screenSize();
        if (!StartRecording(recorder, engine, options, static_cast<int>(screen.x), static_cast<int>(screen.y),
                            "driftholm play", error)) {
            err << "driftholm play: " << error << '\n';
            return ExitUsage;
        }
        session.SetRecorder(&recorder);
    }
    out << "Driftholm (no display: running '" << session.sceneName() << "' headless)\n";
    out << "  data folder: " << engine.config().dataDir.string() << '\n';
    out << "  store:       " << (engine.config().dataDir / "prefs.sqlite").string() << '\n';
    out << "  analytics:   "
        << (options.events.empty() ? engine.config().dataDir / "analytics.jsonl" : options.events).string()
        << std::endl;

    // Five seconds by default, which is 300 frames.
    const double seconds = options.seconds.value_or(5.0);
    session.RunSeconds(seconds);
    recorder.Finish(engine.input());
    // A stop signal still saves and counts as a normal end, but the picture is skipped so that the
    // process leaves quickly.
    if (StopSignal() != 0) {
        engine.prefs().Save("quit");
        out << "  stopped after " << engine.time().frameCount << " frames" << std::endl;
        return ExitOk;
    }
    out << "  ran " << engine.time().frameCount << " frames, " << engine.time().time << " s of game time, "
        << engine.scene().objectCount() << " objects\n";

    std::filesystem::path picture = options.screenshot;
    if (picture.empty()) {
        picture = engine.config().dataDir / "screenshots" / "play.png";
        std::error_code ec;
        std::filesystem::create_directories(picture.parent_path(), ec);
    }
    // The result is kept until after the save, so a machine that cannot render offscreen still
    // stores its values.
    const bool written = session.Screenshot(picture.string(), 0, error);
    engine.prefs().Save("quit");
    if (!written) {
        err << "driftholm play: no screenshot: " << error << '\n';
        // The picture is an extra when no --screenshot was given, so its failure is reported
        // without failing the run; one that was asked for makes the exit status a failure.
        return options.screenshot.empty() ? ExitOk : ExitFailure;
    }
    out << "  screenshot: " << std::filesystem::absolute(picture).string() << '\n';
    return ExitOk;
}

namespace {

// Every error of the content folder, found without running any game code, in an engine of its own.
std::vector<engine::ContentError> ValidateContent(const std::filesystem::path& contentDir) {
    // No data folder is named and the store is switched off, so a validation needs no preferences
    // of the player.
    engine::EngineConfig config;
    config.contentDir = contentDir;
    config.openStore = false;
    engine::Engine engine(std::move(config));
    // The same registration StartGame does, so the content is judged against the types the game
    // will have.
    Kesto::RegisterGame(engine.content());
    return engine.content().ValidateAll();
}

}  // namespace

bool CheckContentBeforeStart(const char* command, std::ostream& err) {
    // The same lookup MakeEngineConfig makes, so the folder checked is the folder the game then
    // loads.
    const std::filesystem::path contentDir = FindContentDir();
    // The game about to start reads the files the check has just parsed: it takes them as parsed.
    engine::Content::ShareParsedFiles(true);
    std::vector<engine::ContentError> errors;
    {
        // The check's own engine logs what it reads; only its verdict is of interest here.
        engine::Log::SetConsole(false);
        // An exception becomes one more entry in the list, so it is printed like the others and
        // the console is switched back on below in either case.
        try {
            errors = ValidateContent(contentDir);
        } catch (const std::exception& e) {
            errors.push_back({contentDir.string(), "", e.what()});
        }
        engine::Log::SetConsole(true, engine::LogLevel::Warning);
    }
    if (errors.empty()) {
        return true;
    }
    // With 12 errors the first 10 are printed, and the closing line still gives the full count of
    // 12.
    constexpr std::size_t Shown = 10;
    for (std::size_t i = 0; i < errors.size() && i < Shown; ++i) {
        err << "driftholm " << command << ": " << errors[i].ToString() << '\n';
    }
    err << "driftholm " << command << ": the content in " << contentDir.string() << " has " << errors.size()
        << " error" << (errors.size() == 1 ? "" : "s")
        << "; not starting (driftholm validate lists every one)\n";
    return false;
}

// Prints every error without a limit, to `err`, and keeps the verdict on `out` for success alone.
// Log output is silenced so that only the errors appear.
int RunValidate(const std::filesystem::path& contentDir, std::ostream& out, std::ostream& err) {
    engine::Log::SetConsole(false);
    const auto errors = ValidateContent(contentDir);
    for (const auto& error : errors) {
        err << error.ToString() << '\n';
    }
    if (!errors.empty()) {
        err << errors.size() << " content error" << (errors.size() == 1 ? "" : "s") << '\n';
        return ExitFailure;
    }
    out << "content OK: " << contentDir.string() << '\n';
    return ExitOk;
}

// Builds the state as one object whose keys keep the order in which they are added, so dumps can
// be compared as text. RunBot adds its own keys after these.
nlohmann::ordered_json DumpState(engine::Engine& engine) {
    nlohmann::ordered_json dump;
    const engine::Time& time = engine.time();
    // Rounded to milliseconds, which keeps the digits of repeated float steps out of the output:
    // one frame shows as 0.017.
    dump["time"] = std::round(time.time * 1000.0) / 1000.0;
    dump["frame"] = time.frameCount;
    dump["timeScale"] = time.timeScale;
    dump["scene"] = engine.activeSceneIndex();
    dump["objects"] = engine.scene().objectCount();
    nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
    for (const auto& entry : engine.prefs().All()) {
        // A stored value is a variant, and the visit keeps its type in the JSON: an int becomes a
        // number and a string stays a string.
        std::visit([&](const auto& v) { prefs[entry.first] = v; }, entry.second);
    }
    dump["prefs"] = std::move(prefs);
    // The game writes into the same object, so a key it shares with the ones above would replace
    // that value.
    Kesto::Dump(engine, dump);
    // Characters a text laid out so far (for a screenshot, or measured by the game) could not
    // draw in any font: each showed as a box.
    nlohmann::ordered_json missing = nlohmann::ordered_json::array();
    for (const char32_t c : engine::ui::MissingGlyphs()) {
        // At least four hex digits, padded with zeros: an é is listed as U+00E9, while a longer
        // code such as U+1F600 is kept whole.
        missing.push_back(fmt::format("U+{:04X}", static_cast<std::uint32_t>(c)));
    }
    // Written even when nothing is missing, as an empty array, so a reader can count on the key.
    dump["missingGlyphs"] = std::move(missing);
    return dump;
}
}  // namespace driftholm
