// The signals that ask a program to end (SIGHUP when its terminal goes, SIGINT, SIGQUIT, SIGTERM)
// end the game as closing its window does: the handler only notes the signal, and the message pump
// (PeekMessageW) turns the note into a close of every window once one exists. A signal that comes
// during start-up therefore ends the game once start-up reaches the main loop, and a save under way
// always finishes. SDL's own SIGINT/SIGTERM handlers are kept out, so these are the only ones.
//
// A signal the process was started ignoring (nohup, a background job's SIGINT and SIGQUIT) stays
// ignored. Once caught, the signals stay caught until the process ends, so that a second one
// during the end (a logout sends SIGHUP and SIGTERM together) finds the same handler.
#pragma once

namespace platform {

// Installs the handlers on the end signals that are not ignored, keeping the dispositions they
// replace. A later call while they are installed changes nothing (an earlier note is kept).
void CatchEndSignals();
// Puts back the dispositions CatchEndSignals replaced and forgets any note; for a host that runs
// the game more than once in one process.
void ReleaseEndSignals();
// The signal noted since the last call (0 for none); the note is cleared.
int TakeEndSignal();

}  // namespace platform
