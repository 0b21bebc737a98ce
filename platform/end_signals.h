// The signals that ask a program to end (SIGHUP when its terminal goes, SIGINT, SIGQUIT, SIGTERM)
// end the game as closing its window does: the handler only notes the signal, and the message pump
// (PeekMessageW) turns the note into a close of every window once one exists. A signal that comes
// during start-up therefore ends the game once start-up reaches the main loop, and a save under way
// always finishes. SDL's own SIGINT/SIGTERM handlers are kept out, so these are the only ones.
#pragma once

namespace platform {

// Installs the handlers (keeping the dispositions they replace) and forgets any earlier note.
void CatchEndSignals();
// Puts back the dispositions CatchEndSignals replaced.
void ReleaseEndSignals();
// The signal noted since the last call (0 for none); the note is cleared.
int TakeEndSignal();

}  // namespace platform
