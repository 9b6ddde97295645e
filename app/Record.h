#pragma once

// Replays for bug reports: `play --record FILE` and `sim --record FILE` write what the player did
// as a harness script, so that `sim --script FILE` plays it again. The script holds the joystick
// as `stick X Y` lines between `frames N` lines, the controls pressed (`click PATH`), the keys
// (`key NAME`), the texts typed (`type PATH TEXT`) and the harness commands a script ran, each
// at the frame boundary where it happened. Its header comment carries the settings the run
// depends on (seed, clock start, language, adverts, screen...); `sim` reads them back from there
// for every option its command line does not give.
//
// A recording of `sim` (a script, the autopilot) replays exactly: the same frames, the same state.
// One of `play` replays the same actions frame by frame, but the window's frames last as long as
// they took, so the replayed game only comes close.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Math.h"

namespace engine {
class Input;
}

namespace driftholm {

struct RunOptions;

class Recorder {
public:
    // Starts the file with its header: `settings` as `# NAME: VALUE` lines, in order. False with
    // the reason when the file cannot be written.
    bool Open(const std::filesystem::path& file, const std::string& recordedBy,
              const std::vector<std::pair<std::string, std::string>>& settings, std::string& error);
    bool isOpen() const { return _out.is_open(); }

    // The joystick as the recording starts (the replay's starts the same way).
    void Start(const engine::Input& input);

    // Between frames, before what the player does next: the frames run since the last line, and
    // the joystick if it moved, are written first.
    void Sync(const engine::Input& input);
    // A line of script the player's action reads as ("click Canvas/HUD/Settings"), written after
    // Sync (between frames) or during a frame (a click the frame's pointer made: it goes before
    // that frame, where the replay does it).
    void Line(const std::string& line);
    // `key NAME`: a key pressed for the one frame that follows, which the line itself runs.
    void Key(const engine::Input& input, const std::string& name);

    // Around each frame: the joystick set before it is written as `stick`, and the frame counted.
    void BeforeFrame(const engine::Input& input);
    void AfterFrame();

    // Ends the script: the last frames, and a `dump` so that the replay shows the state it reached.
    void Finish(const engine::Input& input);

    // The stick line for a joystick position, with numbers that read back as exactly that float.
    static std::string StickLine(engine::Vector2 stick);

private:
    void FlushFrames();
    void FlushStick(const engine::Input& input);

    std::ofstream _out;
    long _frames = 0;              // frames run since the last line written
    long _frameOwnedByLine = 0;    // frames a written line runs itself (`key`), not to be counted
    engine::Vector2 _stick{0.0f};  // where the replay's joystick is now
};

// The header settings of a recorded script (`# NAME: VALUE` in its opening comment); empty for a
// script that is not a recording.
std::vector<std::pair<std::string, std::string>> ReadRecordingHeader(const std::string& script);

// Fills the options a recording's header names and the command line did not give (`given` holds
// the options the command line gave, "--seed", "--lang", ...). Empty when all is well, else what
// in the header is wrong.
std::string ApplyRecordingHeader(const std::vector<std::pair<std::string, std::string>>& header,
                                 const std::vector<std::string>& given, RunOptions& options);

// The settings a recording's header holds for these options (the seed the run actually used; the
// clock the virtual clock starts at).
std::vector<std::pair<std::string, std::string>> RecordingSettings(const RunOptions& options,
                                                                   std::uint64_t seed);

}  // namespace driftholm
