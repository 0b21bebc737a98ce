// Named mutexes as a per-user single-instance lock, and the channel through which a second
// instance asks the first to bring its window to the front.
//
// A named mutex is a lock file "<name>.lock" in the first of these folders that only the user can
// change (a folder of the user's, not a link, that no one else may write in) and in which nothing
// but the user's own regular file lies at the lock's path: $XDG_RUNTIME_DIR; the folder the program
// gave with SetSingleInstanceFolder (its own data folder); "vq-<uid>" in the temporary folder
// ($TMPDIR or /tmp), made with mode 0700 - which another local user could make first, so it is only
// the last resort. When none can be had, a named CreateMutexW fails (ERROR_ACCESS_DENIED) and
// SingleInstanceLockProblem says why. The lock is held with flock for the life of the handle. When
// another holder has it, CreateMutexW still returns a handle and sets the last error to
// ERROR_ALREADY_EXISTS. The holder also listens on a Unix socket "<name>.sock" beside the lock file
// (a path too long for a socket address is reached through a descriptor of its folder);
// FindWindowW in another process asks through it whether a window of that class exists, and the
// stand-in handle it returns passes ShowWindow, SetForegroundWindow, SetFocus, SetActiveWindow and
// BringWindowToTop on as requests that the holder's message pump carries out. When the socket
// cannot be made, the lock is held but a second instance cannot find the window;
// SingleInstanceLockProblem then says why. Names are reduced to letters, digits, '_', '-' and '.'.
#pragma once

#include <functional>
#include <string>

#include "platform/wintypes.h"

// securityAttributes is ignored. Null name: a private, unnamed mutex. Null on failure (the last
// error tells why); otherwise the last error is 0 or ERROR_ALREADY_EXISTS.
HANDLE CreateMutexW(void* securityAttributes, BOOL initialOwner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);
// Closes a handle made by CreateMutexW; the lock is given up with it.
BOOL CloseHandle(HANDLE handle);

namespace platform {

// The requests a second instance can send for a window of the lock's class.
enum class RemoteRequest { kFind, kShow, kRaise, kFocus, kActivate };

// Client side: sends the request to the process holding the lock named className and waits for
// its answer (up to timeoutMs). True when it answered yes (kFind: a window exists; others: done).
bool SendRemoteRequest(const std::u16string& className, RemoteRequest request, int argument, int timeoutMs);

// Server side: answers the requests waiting on every lock this process holds. handler(class,
// request, argument) returns the answer; it runs on the calling thread.
void ServeRemoteRequests(
    const std::function<bool(const std::u16string& className, RemoteRequest request, int argument)>& handler);

// True when this process holds the lock of that name.
bool HoldsSingleInstanceLock(const std::u16string& name);

// The folder (a host path) for the lock and socket when $XDG_RUNTIME_DIR cannot hold them; empty
// for none. Set before CreateMutexW.
void SetSingleInstanceFolder(const std::string& folder);

// The lock and socket paths for a name (tests); empty when there is no lock folder.
std::string SingleInstanceLockPath(const std::u16string& name);
std::string SingleInstanceSocketPath(const std::u16string& name);
// Why the last named CreateMutexW gives no guard (a line for the log): no lock folder, or no socket
// beside the lock. Empty when it gave one.
std::string SingleInstanceLockProblem();

}  // namespace platform
