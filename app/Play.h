#pragma once

#include <iosfwd>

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

}  // namespace driftholm
