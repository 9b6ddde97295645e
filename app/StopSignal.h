#pragma once

namespace driftholm {

// Ctrl+C (SIGINT), SIGTERM and SIGHUP end a run the way closing the window does: the handler only
// notes the signal; the frame loops of `play` and `sim` stop before their next frame, the store is
// saved, and main then ends the process by the same signal, so a parent sees the usual status
// (130 for Ctrl+C, 143 for SIGTERM in a shell).
void InstallStopSignals();

// The signal that asked the run to stop, or 0 while none has.
int StopSignal();

// Ends the process by the signal that stopped it (default action, after flushing the standard
// streams); returns only when no stop signal arrived.
void EndByStopSignal();

}  // namespace driftholm
