/*
 * Turns a run into a script and reads such a script's settings back. Frames are counted rather
 * than written as they pass, and the count comes out as one `frames N` line just before the next
 * line that changes something, so the lines keep the order of play. Open comes first, since the
 * recording calls write nothing while the file is closed; Start then takes the joystick,
 * BeforeFrame and AfterFrame go around each frame, and Finish writes what is still counted. On the
 * way back, ReadRecordingHeader yields name and value pairs and ApplyRecordingHeader puts them
 * into the run's options.
 */
#include "app/Record.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "app/Harness.h"
#include "engine/core/Input.h"
#include "engine/platform/Platform.h"

namespace driftholm {

namespace {

// The first line of every recording: what tells a recording's header from any other comment.
constexpr const char* HeaderMark = "# Driftholm replay";

// A joystick axis as text that strtod, then a cast to float, turns back into exactly `value`:
// the shortest form when it does, else the full seventeen digits of its double.
std::string AxisText(float value) {
    // Reading back rounds twice, to a double and then to a float, which can land on a neighbouring
    // float, so the round trip is tried here rather than assumed.
    std::string text = fmt::format("{}", value);
    if (static_cast<float>(std::strtod(text.c_str(), nullptr)) != value) {
        text = fmt::format("{:.17g}", static_cast<double>(value));
    }
    return text;
}

bool Given(const std::vector<std::string>& given, const std::string& option) {
    return std::find(given.begin(), given.end(), option) != given.end();
}

}  // namespace

bool Recorder::Open(const std::filesystem::path& file, const std::string& recordedBy,
                    const std::vector<std::pair<std::string, std::string>>& settings, std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) {
        // The error code keeps this call from throwing; if the folder cannot be made, opening the
        // file below fails and reports it.
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    _out.open(file, std::ios::trunc);
    if (!_out) {
        error = "--record: cannot write '" + file.string() + "'";
        return false;
    }
    _out
        << HeaderMark << ", recorded by `" << recordedBy << "`.\n"
        << "# Play it again with `driftholm sim --script FILE`, on a fresh data folder or a copy of the one\n"
        << "# the recording started from; the settings below apply unless the command line gives them.\n";
    for (const auto& [name, value] : settings) {
        _out << "# " << name << ": " << value << '\n';
    }
    // The blank line ends the header for ReadRecordingHeader: a setting written after it would not
    // be read back.
    _out << '\n';
    _out.flush();
    return true;
}

void Recorder::Start(const engine::Input& input) {
    // The present position counts as already known, so a `stick` line appears only once the
    // joystick leaves it.
    _stick = input.joystick();
    _frames = 0;
    _frameOwnedByLine = 0;
}

void Recorder::FlushFrames() {
    if (_frames > 0) {
        _out << "frames " << _frames << '\n';
        // Zeroing the count lets Sync, FlushStick and Line each call this in turn without writing
        // the same frames twice.
        _frames = 0;
    }
}

void Recorder::FlushStick(const engine::Input& input) {
    const engine::Vector2 stick = input.joystick();
    if (stick == _stick) {
        return;
    }
    // The counted frames ran with the old position, so they go first: after 3 frames, a stick
    // moved to (0.5, 0.25) gives `frames 3`, then `stick 0.5 0.25`.
    FlushFrames();
    _out << StickLine(stick) << '\n';
    // This keeps the raw position, not the clamped one StickLine writes, so a stick resting just
    // past the edge is not written again before every frame.
    _stick = stick;
}

void Recorder::Sync(const engine::Input& input) {
    if (!isOpen()) {
        return;
    }
    FlushFrames();
    FlushStick(input);
}

void Recorder::Line(const std::string& line) {
    if (!isOpen()) {
        return;
    }
    FlushFrames();
    // Each action is on the disk at once: a game that crashes right after it still leaves the
    // steps that led there.
    _out << line << std::endl;
}

void Recorder::Key(const engine::Input& input, const std::string& name) {
    if (!isOpen()) {
        return;
    }
    // The `key` line runs a frame itself, so the joystick has to be set in the script before it.
    Sync(input);
    Line("key " + name);
    // AfterFrame uses this up instead of counting the next frame: a key followed by three frames
    // gives the `key` line and then `frames 2`.
    _frameOwnedByLine = 1;
}

void Recorder::BeforeFrame(const engine::Input& input) {
    if (isOpen() && _frameOwnedByLine == 0) {
        // Skipped while a `key` line owns the frame: a `stick` line written now would follow that
        // line and take effect a frame late. The move still differs from _stick, so a later flush
        // picks it up.
        FlushStick(input);
    }
}

void Recorder::AfterFrame() {
    if (!isOpen()) {
        return;
    }
    if (_frameOwnedByLine > 0) {
        --_frameOwnedByLine;
    } else {
        ++_frames;
    }
    // A joystick the frame moved (the on-screen stick under the window's pointer) is written
    // before the next frame: the replay has no pointer, so its stick holds what the lines set.
}

void Recorder::Finish(const engine::Input& input) {
    if (!isOpen()) {
        return;
    }
    Sync(input);
    _out << "# the state the recording ended in\ndump\n";
    // Once the file is closed isOpen is false, so a later Line, Key or second Finish writes
    // nothing.
    _out.close();
}

std::string Recorder::StickLine(engine::Vector2 stick) {
    // The harness takes axes in [-1, 1]; a rounding slip past it is held at the edge.
    const float x = std::clamp(stick.x, -1.0f, 1.0f);
    const float y = std::clamp(stick.y, -1.0f, 1.0f);
    return "stick " + AxisText(x) + " " + AxisText(y);
}

std::vector<std::pair<std::string, std::string>> ReadRecordingHeader(const std::string& script) {
    std::vector<std::pair<std::string, std::string>> header;
    if (script.empty() || script == "-") {
        return header;  // standard input is read once, by the run
    }
    std::ifstream in(script);
    std::string line;
    // The mark must stand at the very start of the first line. A file that cannot be opened fails
    // the getline and also gives an empty header.
    if (!std::getline(in, line) || line.rfind(HeaderMark, 0) != 0) {
        return header;
    }
    while (std::getline(in, line) && !line.empty() && line.front() == '#') {
        // In `# seed: 42` the separator is at 6, so the name is the 4 characters from 2 and the
        // value starts at 8. Only the first colon followed by a space splits the line, so a time
        // such as 12:30:00 stays whole in its value.
        const auto colon = line.find(": ");
        const std::string name =
            line.substr(std::min<std::size_t>(2, line.size()), colon == std::string::npos ? 0 : colon - 2);
        if (colon == std::string::npos || name.empty() || name.find(' ') != std::string::npos) {
            continue;  // the explaining lines
        }
        header.emplace_back(name, line.substr(colon + 2));
    }
    return header;
}

std::string ApplyRecordingHeader(const std::vector<std::pair<std::string, std::string>>& header,
                                 const std::vector<std::string>& given, RunOptions& options) {
    // Entries apply in order, so a repeated name ends with its last value. An error returns at
    // once, with the entries before it already in `options`.
    for (const auto& [name, value] : header) {
        if (Given(given, "--" + name)) {
            continue;
        }
        const std::string where = "the recording's header, " + name + ": ";
        if (name == "seed") {
            errno = 0;
            char* end = nullptr;
            const unsigned long long seed = std::strtoull(value.c_str(), &end, 10);
            // strtoull reads an empty text as 0, wraps "-3" round to a huge number and reports
            // overflow only through errno, hence the separate tests and the errno reset above.
            if (value.empty() || *end != '\0' || value.front() == '-' || errno == ERANGE) {
                return where + "expected a whole number, got '" + value + "'";
            }
            options.seed = seed;
            options.seedGiven = true;
        } else if (name == "clock") {
            options.clock = value;
        } else if (name == "lang") {
            options.lang = value;
        } else if (name == "offline") {
            options.offline = value == "yes";
        } else if (name == "ads") {
            // These words, and those for `review` below, match the ones the command line accepts
            // in main.cpp; a new one has to be added in both places.
            if (value != "fill" && value != "nofill" && value != "fail") {
                return where + "expected fill, nofill or fail, got '" + value + "'";
            }
            options.ads = value;
        } else if (name == "review") {
            if (value != "success" && value != "requestError" && value != "launchError") {
                return where + "expected success, requestError or launchError, got '" + value + "'";
            }
            options.review = value;
        } else if (name == "screen") {
            std::array<float, 2> size{};
            if (std::string error = ParseScreenSize(value, &size); !error.empty()) {
                return where + error;
            }
            options.screen = size;
        } else if (name == "safe-area") {
            std::array<float, 4> area{};
            if (std::string error = ParseSafeArea(value, &area); !error.empty()) {
                return where + error;
            }
            options.safeArea = area;
        } else if (name == "scene") {
            options.scene = value;
        }
        // Other names are notes for the reader (a newer game's settings are left to it).
    }
    return {};
}

std::vector<std::pair<std::string, std::string>> RecordingSettings(const RunOptions& options,
                                                                   std::uint64_t seed) {
    std::vector<std::pair<std::string, std::string>> settings;
    settings.emplace_back("seed", std::to_string(seed));
    // An unset clock is written as the platform's default start, so the recording still names the
    // time it began at.
    settings.emplace_back("clock",
                          options.clock.empty() ? engine::PlatformOptions{}.clockStart : options.clock);
    settings.emplace_back("lang", options.lang);
    // Settings left out from here on (offline, screen, safe area, scene) leave the replay's own
    // option untouched when the header is read.
    if (options.offline) {
        settings.emplace_back("offline", "yes");
    }
    settings.emplace_back("ads", options.ads);
    settings.emplace_back("review", options.review);
    if (options.screen) {
        settings.emplace_back("screen", fmt::format("{}x{}", (*options.screen)[0], (*options.screen)[1]));
    }
    if (options.safeArea) {
        const auto& a = *options.safeArea;
        settings.emplace_back("safe-area", fmt::format("{},{},{},{}", a[0], a[1], a[2], a[3]));
    }
    if (!options.scene.empty()) {
        settings.emplace_back("scene", options.scene);
    }
    return settings;
}

}  // namespace driftholm
