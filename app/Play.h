#pragma once

#include <iosfwd>

#include "app/Harness.h"

namespace driftholm {

// Whether `play` can open a window here (a display server is reachable).
bool CanOpenWindow();

// `play` in a window: the scene (the playground unless --scene names another) at the real frame
// rate until the window closes, or for --seconds, writing --screenshot FILE at the end. Falls
// back to RunPlayHeadless when no window opens.
int RunPlayWindowed(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace driftholm
