#include "app/Harness.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/Error.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/Platform.h"
#include "engine/platform/StandIns.h"
#include "engine/render/Render.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/ui/UI.h"
#include "game/Game.h"

namespace driftholm {

namespace {

constexpr double FrameSeconds = 1.0 / 60.0;  // the harness's fixed clock

// A script line that cannot run: stops the run with exit status 2.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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

std::vector<ScriptLine> ReadScript(const std::string& source) {
    std::vector<ScriptLine> lines;
    if (source.empty()) {
        return lines;
    }
    std::ifstream file;
    std::istream* in = &std::cin;
    if (source != "-") {
        file.open(source);
        if (!file) {
            throw ScriptError("cannot open script '" + source + "'");
        }
        in = &file;
    }
    int number = 0;
    for (std::string text; std::getline(*in, text);) {
        ++number;
        const auto hash = text.find('#');
        const std::string code = hash == std::string::npos ? text : text.substr(0, hash);
        auto words = SplitWords(code);
        if (!words.empty()) {
            lines.push_back({number, text, std::move(words)});
        }
    }
    return lines;
}

double ParseNumber(const ScriptLine& line, std::size_t index, const char* what) {
    if (index >= line.words.size()) {
        throw ScriptError(std::string("missing ") + what);
    }
    const std::string& word = line.words[index];
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || !std::isfinite(value)) {
        throw ScriptError(std::string("expected a number for ") + what + ", got '" + word + "'");
    }
    return value;
}

void ExpectWords(const ScriptLine& line, std::size_t minimum, std::size_t maximum, const char* usage) {
    if (line.words.size() < minimum || line.words.size() > maximum) {
        throw ScriptError(std::string("usage: ") + usage);
    }
}

// The game running headless: one engine, the game registered, the content project loaded.
class Session {
public:
    Session(const RunOptions& options, bool virtualClock)
        : _engine(MakeEngineConfig(options, virtualClock)), _sceneName(StartGame(_engine, options.scene)) {}

    engine::Engine& engine() { return _engine; }
    const std::string& sceneName() const { return _sceneName; }

    void RunFrames(long frames) {
        for (long i = 0; i < frames && !quit(); ++i) {
            _engine.Frame(static_cast<float>(FrameSeconds));
        }
    }
    void RunSeconds(double seconds) { RunFrames(std::lround(seconds / FrameSeconds)); }
    bool quit() { return _quit || _engine.platform().device().quitRequested(); }
    void Quit() { _quit = true; }

    // The offscreen renderer for screenshots, made on first use at the phone's 1080x1920; null
    // with `error` filled when this machine cannot render offscreen.
    engine::Renderer* renderer(std::string& error) {
        if (!_renderer) {
            _renderer = engine::CreateOffscreenRenderer(_engine, engine::Camera::DefaultPixelWidth,
                                                        engine::Camera::DefaultPixelHeight, error);
            if (_renderer) {
                _renderer->SetUiHook([this] {
                    return &engine::ui::BuildDrawList(_engine.scene(), _engine.input().screenSize());
                });
            }
        }
        return _renderer.get();
    }
    bool Screenshot(const std::string& path, std::string& error) {
        engine::Renderer* r = renderer(error);
        if (r == nullptr) {
            error = "no offscreen renderer: " + error;
            return false;
        }
        return engine::SaveScreenshot(*r, path, error);
    }

    nlohmann::ordered_json Dump() {
        nlohmann::ordered_json dump;
        const engine::Time& time = _engine.time();
        dump["time"] = std::round(time.time * 1000.0) / 1000.0;
        dump["frame"] = time.frameCount;
        dump["timeScale"] = time.timeScale;
        dump["scene"] = _engine.activeSceneIndex();
        dump["objects"] = _engine.scene().objectCount();
        nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
        for (const auto& [key, value] : _engine.prefs().All()) {
            std::visit([&](const auto& v) { prefs[key] = v; }, value);
        }
        dump["prefs"] = std::move(prefs);
        Kesto::Dump(_engine, dump);
        return dump;
    }

private:
    engine::Engine _engine;
    std::string _sceneName;
    bool _quit = false;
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

// `click PATH`: presses the button (or flips the toggle) there.
void ClickWidget(engine::Engine& engine, const std::string& path) {
    engine::GameObject& object = ActiveObjectAt(engine, path, "click");
    if (auto* button = object.GetComponent<engine::ui::Button>()) {
        if (!button->Click()) {
            throw ScriptError("click: the Button at '" + path + "' is not interactable");
        }
        return;
    }
    if (auto* toggle = object.GetComponent<engine::ui::Toggle>()) {
        if (!toggle->Click()) {
            throw ScriptError("click: the Toggle at '" + path + "' is not interactable");
        }
        return;
    }
    throw ScriptError("click: no Button at '" + path + "'");
}

// `type PATH TEXT`: focuses the input field, types the text as the keyboard would (it replaces the
// field's text, as a first keystroke does) and ends the edit.
void TypeIntoField(engine::Engine& engine, const std::string& path, const std::string& text) {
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
    const std::string code = line.text.substr(0, line.text.find('#'));
    std::size_t at = 0;
    for (int word = 0; word < 2; ++word) {  // past "type" and PATH
        at = code.find_first_not_of(" \t", at);
        at = code.find_first_of(" \t", at);
    }
    at = code.find_first_not_of(" \t", at);
    const std::size_t end = code.find_last_not_of(" \t\r");
    return at == std::string::npos || end < at ? std::string() : code.substr(at, end + 1 - at);
}

void Execute(Session& session, const ScriptLine& line, std::ostream& out) {
    const std::string& command = line.words[0];
    engine::Engine& engine = session.engine();
    if (command == "wait") {
        ExpectWords(line, 2, 2, "wait SECONDS");
        const double seconds = ParseNumber(line, 1, "SECONDS");
        if (seconds < 0) {
            throw ScriptError("SECONDS must not be negative");
        }
        session.RunSeconds(seconds);
    } else if (command == "frames") {
        ExpectWords(line, 2, 2, "frames N");
        const double frames = ParseNumber(line, 1, "N");
        if (frames < 0 || frames != std::floor(frames)) {
            throw ScriptError("N must be a whole number of frames");
        }
        session.RunFrames(static_cast<long>(frames));
    } else if (command == "console") {
        ExpectWords(line, 2, 3, "console COMMAND [NUM]");
        if (line.words.size() == 3) {
            ParseNumber(line, 2, "NUM");
        }
        const std::string commandLine =
            line.words.size() == 3 ? line.words[1] + " " + line.words[2] : line.words[1];
        const auto result = engine.platform().console().Run(commandLine);
        if (!result) {
            throw ScriptError(result.message);
        }
        if (!result.message.empty()) {
            out << result.message << '\n';
        }
    } else if (command == "stick") {
        ExpectWords(line, 3, 3, "stick X Y");
        const double x = ParseNumber(line, 1, "X");
        const double y = ParseNumber(line, 2, "Y");
        if (std::abs(x) > 1.0 || std::abs(y) > 1.0) {
            throw ScriptError("X and Y must lie in [-1, 1]");
        }
        engine.input().SetJoystick({static_cast<float>(x), static_cast<float>(y)});
    } else if (command == "key") {
        ExpectWords(line, 2, 2, "key NAME");
        engine.input().PressKey(line.words[1]);
        session.RunFrames(1);
    } else if (command == "ad") {
        ExpectWords(line, 2, 2, "ad load|show|close|click|reward|fail");
        engine::StandInPlatform* standIn = engine.platform().standIn();
        std::string error;
        if (standIn == nullptr || !standIn->ads().Drive(line.words[1], &error)) {
            throw ScriptError(error.empty() ? "the advert stand-in is not available" : error);
        }
    } else if (command == "spawn") {
        ExpectWords(line, 4, 4, "spawn PREFAB X Z");
        const double x = ParseNumber(line, 2, "X");
        const double z = ParseNumber(line, 3, "Z");
        try {
            engine.content().Instantiate(engine.content().GetPrefab(line.words[1]),
                                         {static_cast<float>(x), 0.0f, static_cast<float>(z)},
                                         engine::math::Identity);
        } catch (const engine::Error& e) {
            throw ScriptError(e.what());
        }
    } else if (command == "dump") {
        ExpectWords(line, 1, 1, "dump");
        out << session.Dump().dump() << '\n';
        out.flush();
    } else if (command == "screenshot") {
        ExpectWords(line, 2, 2, "screenshot FILE");
        std::string error;
        if (!session.Screenshot(line.words[1], error)) {
            throw ScriptError("screenshot: " + error);
        }
    } else if (command == "click") {
        ExpectWords(line, 2, 2, "click PATH");
        ClickWidget(engine, line.words[1]);
    } else if (command == "type") {
        ExpectWords(line, 3, line.words.size(), "type PATH TEXT");
        TypeIntoField(engine, line.words[1], TypedText(line));
    } else if (command == "quit") {
        ExpectWords(line, 1, 1, "quit");
        session.Quit();
    } else {
        throw ScriptError("unknown command '" + command + "'");
    }
}

void OpenLog(const RunOptions& options) {
    if (!options.log.empty() && !engine::Log::SetFile(options.log)) {
        throw std::runtime_error("cannot write the log file " + options.log.string());
    }
}

}  // namespace

engine::EngineConfig MakeEngineConfig(const RunOptions& options, bool virtualClock) {
    engine::EngineConfig config;
    config.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    config.contentDir = FindContentDir();
    if (options.seedGiven) {
        config.seed = options.seed;
    } else if (virtualClock) {
        config.seed = 1;  // the harness repeats exactly unless told otherwise
    } else {
        config.seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    config.platform.language = options.lang;
    config.platform.offline = options.offline;
    config.platform.eventsFile = options.events;
    config.platform.adsMode = options.ads;
    config.platform.virtualClock = virtualClock;
    if (!options.clock.empty()) {
        config.platform.clockStart = options.clock;
    }
    config.platform.config = engine::Config::Load(config.contentDir / "config.json");
    return config;
}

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

std::filesystem::path FindContentDir() {
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("DRIFTHOLM_CONTENT"); env != nullptr && *env != '\0') {
        return env;
    }
    if (fs::is_regular_file("content/project.json")) {
        return fs::absolute("content");
    }
    // build/driftholm -> <repository>/content
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            if (fs::is_regular_file(dir / "content" / "project.json")) {
                return dir / "content";
            }
        }
    }
    return fs::absolute("content");
}

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::filesystem::path(xdg) / "driftholm";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "driftholm";
    }
    return std::filesystem::current_path() / "driftholm-data";
}

int RunSim(const RunOptions& options, std::ostream& out, std::ostream& err) {
    std::vector<ScriptLine> script;
    try {
        script = ReadScript(options.script);
    } catch (const ScriptError& e) {
        err << "driftholm sim: " << e.what() << '\n';
        return ExitUsage;
    }
    OpenLog(options);
    engine::Log::SetConsole(true, engine::LogLevel::Warning);
    Session session(options, /*virtualClock=*/true);
    for (const ScriptLine& line : script) {
        if (session.quit()) {
            break;
        }
        try {
            Execute(session, line, out);
        } catch (const ScriptError& e) {
            err << "driftholm sim: script line " << line.number << ": '" << line.text << "': " << e.what()
                << '\n';
            return ExitUsage;
        }
    }
    if (options.seconds && !session.quit()) {
        session.RunSeconds(*options.seconds);
    }
    return ExitOk;
}

int RunPlayHeadless(const RunOptions& options, std::ostream& out, std::ostream& err) {
    OpenLog(options);
    engine::Log::SetConsole(true, engine::LogLevel::Warning);
    RunOptions play = options;
    if (play.scene.empty()) {
        play.scene = DefaultPlayScene;
    }
    Session session(play, /*virtualClock=*/false);
    engine::Engine& engine = session.engine();
    out << "Driftholm (no display: running '" << session.sceneName() << "' headless)\n";
    out << "  data folder: " << engine.config().dataDir.string() << '\n';
    out << "  store:       " << (engine.config().dataDir / "prefs.sqlite").string() << '\n';
    out << "  analytics:   "
        << (options.events.empty() ? engine.config().dataDir / "analytics.jsonl" : options.events).string()
        << '\n';

    const double seconds = options.seconds.value_or(5.0);
    session.RunSeconds(seconds);
    out << "  ran " << engine.time().frameCount << " frames, " << engine.time().time << " s of game time, "
        << engine.scene().objectCount() << " objects\n";

    std::filesystem::path picture = options.screenshot;
    if (picture.empty()) {
        picture = engine.config().dataDir / "screenshots" / "play.png";
        std::error_code ec;
        std::filesystem::create_directories(picture.parent_path(), ec);
    }
    std::string error;
    const bool written = session.Screenshot(picture.string(), error);
    engine.prefs().Save();
    if (!written) {
        err << "driftholm play: no screenshot: " << error << '\n';
        return options.screenshot.empty() ? ExitOk : ExitFailure;
    }
    out << "  screenshot: " << std::filesystem::absolute(picture).string() << '\n';
    return ExitOk;
}

int RunValidate(const std::filesystem::path& contentDir, std::ostream& out, std::ostream& err) {
    engine::Log::SetConsole(false);
    engine::EngineConfig config;
    config.contentDir = contentDir;
    config.openStore = false;
    engine::Engine engine(std::move(config));
    Kesto::RegisterGame(engine.content());
    const auto errors = engine.content().ValidateAll();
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

}  // namespace driftholm
