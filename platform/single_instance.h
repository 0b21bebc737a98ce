// Named mutexes as a per-user single-instance lock, and the channel through which a second
// instance asks the first to bring its window to the front.
//
// A named mutex is a lock file "<name>.lock", held with flock for the life of the handle, in the
// first of these folders that only the user can change (a folder of the user's, not a link, that
// no one else may write in), in which nothing but the user's own regular file lies at the lock's
// path, and where the lock file can be opened and locked: the folder the program gave with
// SetSingleInstanceFolder (its own data folder, so that two starts on one data folder always meet;
// the program has accepted it, so when it is reached through a link the folder the link leads to is
// used); $XDG_RUNTIME_DIR; "vq-<uid>" in the temporary folder ($TMPDIR or /tmp), made with mode 0700 -
// which another local user could make first, so it is only the last resort. When none can be had,
// a named CreateMutexW fails (ERROR_ACCESS_DENIED) and SingleInstanceLockProblem says why. When
// another process holds the lock, CreateMutexW still returns a handle and sets the last error to
// ERROR_ALREADY_EXISTS. That holds too when the lock file a running game holds was removed or
// replaced while it ran: a start that locks the file now at the lock's path asks every holder's
// socket of the name in the places below (and this process's own handles) whether it holds a lock
// in the same folder, and a yes makes it let its lock go and ask that holder as a second start does.
//
// The holder listens on a Unix socket "<name>-<lock file's device and inode>.sock" in the first
// of $XDG_RUNTIME_DIR, the program's folder and "vq-<uid>" that passes the same folder checks and
// where the socket can be bound (a path too long for a socket address is reached through a
// descriptor of its folder), and writes the socket's path into its lock file. A second instance
// reads that path from the lock file it found held, takes it only when it is an absolute path of a
// socket of that expected name owned by the user, and asks through it: FindWindowW in another
// process asks whether a window of that class exists, and the stand-in handle it returns passes
// ShowWindow, SetForegroundWindow, SetFocus, SetActiveWindow and BringWindowToTop on as requests
// that the holder's message pump carries out. Only processes of the user's own may ask or answer.
// Names are reduced to letters, digits, '_', '-' and '.'.
#pragma once

#include <functional>
#include <string>

#include "platform/wintypes.h"

// securityAttributes is ignored. Null name: a private, unnamed mutex. Null on failure (the last
// error tells why); otherwise the last error is 0 or ERROR_ALREADY_EXISTS.
HANDLE CreateMutexW(void* securityAttributes, BOOL initialOwner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);
// Closes a handle made by CreateMutexW; the lock (and the socket of a holder) is given up with it.
BOOL CloseHandle(HANDLE handle);

namespace platform {

// The requests a second instance can send for a window of the lock's class.
enum class RemoteRequest { kFind, kShow, kRaise, kFocus, kActivate };

// Client side: sends the request to the process holding the lock named className, through the
// socket named in the lock file that this process's handle of that name found held, and waits for
// its answer (up to timeoutMs). True when it answered yes (kFind: a window exists; others: done).
// False without such a handle.
bool SendRemoteRequest(const std::u16string& className, RemoteRequest request, int argument, int timeoutMs);

// Where the lock code's later news goes (a lock file removed or replaced while the game ran, taken
// again or not); nowhere until set.
void SetSingleInstanceNoteSink(std::function<void(const std::string& note)> sink);

// Server side: keeps each lock this process holds in its file (one removed or replaced while held
// is taken again) and answers the requests waiting on them. handler(class,
// request, argument) returns the answer; it runs on the calling thread.
void ServeRemoteRequests(
    const std::function<bool(const std::u16string& className, RemoteRequest request, int argument)>& handler);

// True when this process holds the lock of that name.
bool HoldsSingleInstanceLock(const std::u16string& name);

// The program's data folder (a host path), the first place for the lock; empty for none. Set
// before CreateMutexW.
void SetSingleInstanceFolder(const std::string& folder);

// The lock file of this process's latest handle of that name (held, or found held by another
// process), and the socket it listens on while it holds the lock; empty when there is none.
std::string SingleInstanceLockPath(const std::u16string& name);
std::string SingleInstanceSocketPath(const std::u16string& name);
// The socket's file name for the lock file at lockPath (which must exist); empty when it does not.
std::string SingleInstanceSocketFile(const std::string& lockPath);
// A line for the log about the last named CreateMutexW, empty when all went as it should: why it
// gave no guard (null handle), or what is less than it should be: a data folder was given but the
// lock is elsewhere (a start with another runtime folder is then not stopped), a lock file could
// not be opened or locked where it should have been, or no socket could be made (a second start
// is stopped but cannot bring this window forward), a holder's socket did not answer whether it
// holds the folder, or the lock file was found held through a holder's socket, not the file.
std::string SingleInstanceLockProblem();

// Tests: the call that locks a lock file (flock by default; null puts it back).
void SetSingleInstanceLockCallForTests(int (*lockCall)(int fd, int operation));

}  // namespace platform
