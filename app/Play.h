#pragma once

#include <iosfwd>
#include <string>

#include "app/Harness.h"

namespace driftholm {

// Whether `play` can open a window here (a display server is reachable).
bool CanOpenWindow();

// `play` in a window: the game from the boot scene (or the scene --scene names) at the target frame
// rate until the window closes, or for --seconds, writing --screenshot FILE at the end. Falls
// back to RunPlayHeadless when no window opens.
int RunPlayWindowed(const RunOptions& options, std::ostream& out, std::ostream& err);

// The windowed game between two frames: the window, the engine and what draws, sounds and shows
// the console. Made by RunPlayWindowed.
struct PlaySession;

// One frame of the windowed game (see the order in Play.cpp). False once the game should end: the
// window closed, the game quit or a stop signal arrived. It never waits for the next frame: the
// desktop loop sleeps to the target frame rate between calls, a browser would call it once per
// animation frame.
bool PlayFrame(PlaySession& session);

class Recorder;
// --record for `play`: opens the recording with the settings this game runs under (its seed, the
// clock and screen it started with) and exports the store beside it (FILE.progress.json), so that a
// replay can start from the same progress. False with the reason when the file cannot be written.
bool StartRecording(Recorder& recorder, engine::Engine& engine, const RunOptions& options, int width,
                    int height, const std::string& recordedBy, std::string& error);

}  // namespace driftholm
