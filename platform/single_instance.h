// Named mutexes as a per-user single-instance lock, and the channel through which a second
// instance asks the first to bring its window to the front.
//
// A named mutex is a lock file "<name>.lock" in $XDG_RUNTIME_DIR when that folder is the user's own
// and no one else may write in it; otherwise in "vq-<uid>" in the temporary folder ($TMPDIR or
// /tmp), made with mode 0700 and used only while it is a folder (not a link) of this user that no
// one else may write in. When neither folder can be had, a named CreateMutexW fails
// (ERROR_ACCESS_DENIED) and SingleInstanceLockProblem says why. The lock is held with flock for
// the life of the handle. When another holder has it, CreateMutexW still
// returns a handle and sets the last error to ERROR_ALREADY_EXISTS. The holder also listens on a
// Unix socket "<name>.sock" beside the lock file; FindWindowW in another process asks through it
// whether a window of that class exists, and the stand-in handle it returns passes ShowWindow,
// SetForegroundWindow, SetFocus, SetActiveWindow and BringWindowToTop on as requests that the
// holder's message pump carries out. Names are reduced to letters, digits, '_', '-' and '.'.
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

// The lock and socket paths for a name (tests); empty when there is no lock folder.
std::string SingleInstanceLockPath(const std::u16string& name);
std::string SingleInstanceSocketPath(const std::u16string& name);
// Why the last look for the lock folder found none (a line for the log); empty when it found one.
std::string SingleInstanceLockProblem();

}  // namespace platform
