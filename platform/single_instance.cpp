#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32.h"

namespace {

// What a HANDLE from CreateMutexW points at.
struct MutexObject {
  std::u16string name;
  int lockFd = -1;    // the flock'ed lock file, -1 when another process holds the lock
  int listenFd = -1;  // the raise-request socket while we hold the lock
  std::string socketPath;
};

// Never destroyed: handles stay valid until the process ends.
std::vector<MutexObject*>& Mutexes() {
  static auto* mutexes = new std::vector<MutexObject*>;
  return *mutexes;
}

MutexObject* FromHandle(HANDLE handle) {
  for (MutexObject* m : Mutexes())
    if (reinterpret_cast<HANDLE>(m) == handle) return m;
  return nullptr;
}

std::string SafeName(const std::u16string& name) {
  std::string out;
  for (char16_t c : name) {
    bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
              c == u'-' || c == u'.';
    out += ok ? static_cast<char>(c) : '_';
  }
  if (out.empty() || out[0] == '.') out.insert(out.begin(), '_');
  return out;
}

// Why the last lock folder could not be had; empty when it could.
std::string g_lockFolderProblem;

// A folder only this user can change: ours, a folder (not a link to one), no write access for
// anyone else.
bool IsPrivateFolder(const std::string& path, bool followLink) {
  struct stat st {};
  if ((followLink ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder of the lock and socket files: $XDG_RUNTIME_DIR when it is private to the user; else a
// folder of the user's own in the temporary folder ("vq-<uid>", made 0700, owner and mode checked
// before each use). Empty when neither can be had (someone else made that folder first): there is
// then no lock.
std::string LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime, true)) {
    g_lockFolderProblem.clear();
    return runtime;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && tmp[0] == '/' ? tmp : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  folder += (folder == "/" ? "" : "/") + std::string("vq-") + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    g_lockFolderProblem = folder + ": " + std::strerror(errno);
    return std::string();
  }
  if (!IsPrivateFolder(folder, false)) {
    g_lockFolderProblem = folder + " is not a private folder of this user";
    return std::string();
  }
  g_lockFolderProblem.clear();
  return folder;
}

// "<folder>/<name>", or empty when there is no lock folder.
std::string RuntimeBase(const std::u16string& name) {
  const std::string folder = LockFolder();
  return folder.empty() ? folder : folder + "/" + SafeName(name);
}

const char* RequestWord(platform::RemoteRequest request) {
  switch (request) {
    case platform::RemoteRequest::kFind:
      return "FIND";
    case platform::RemoteRequest::kShow:
      return "SHOW";
    case platform::RemoteRequest::kRaise:
      return "RAISE";
    case platform::RemoteRequest::kFocus:
      return "FOCUS";
    case platform::RemoteRequest::kActivate:
      return "ACTIVATE";
  }
  return "";
}

bool ParseRequest(const std::string& line, platform::RemoteRequest* request, int* argument) {
  static const platform::RemoteRequest kAll[] = {
      platform::RemoteRequest::kFind, platform::RemoteRequest::kShow, platform::RemoteRequest::kRaise,
      platform::RemoteRequest::kFocus, platform::RemoteRequest::kActivate};
  std::string word = line.substr(0, line.find(' '));
  for (platform::RemoteRequest r : kAll) {
    if (word == RequestWord(r)) {
      *request = r;
      *argument = 0;
      if (word.size() < line.size()) *argument = std::atoi(line.c_str() + word.size() + 1);
      return true;
    }
  }
  return false;
}

// Only processes of our own user may ask or answer.
bool PeerIsUs(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

bool FillAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Reads one line (up to '\n', at most 64 bytes) within timeoutMs.
bool ReadLine(int fd, int timeoutMs, std::string* line) {
  line->clear();
  while (line->size() < 64) {
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char c;
    ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    *line += c;
  }
  return false;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void StartListening(MutexObject* m) {
  const std::string base = RuntimeBase(m->name);
  if (base.empty()) return;
  std::string path = base + ".sock";
  sockaddr_un address;
  if (!FillAddress(path, &address)) return;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  // We hold the lock, so a socket file left there belongs to an instance that has ended.
  unlink(path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return;
  }
  chmod(path.c_str(), 0600);
  m->listenFd = fd;
  m->socketPath = path;
}

}  // namespace

HANDLE CreateMutexW(void*, BOOL, LPCWSTR name) {
  auto* m = new MutexObject;
  if (name) {
    m->name = name;
    const std::string base = RuntimeBase(m->name);
    if (base.empty()) {
      delete m;
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    std::string lockPath = base + ".lock";
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_uid != getuid() || !S_ISREG(st.st_mode)) {
      DWORD error = fd < 0 ? ErrorFromErrno(errno) : ERROR_ACCESS_DENIED;
      if (fd >= 0) close(fd);
      delete m;
      SetLastError(error);
      return nullptr;
    }
    int r;
    do r = flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
      close(fd);
      Mutexes().push_back(m);
      SetLastError(ERROR_ALREADY_EXISTS);
      return reinterpret_cast<HANDLE>(m);
    }
    m->lockFd = fd;
    StartListening(m);
  }
  Mutexes().push_back(m);
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HANDLE>(m);
}

BOOL ReleaseMutex(HANDLE mutex) {
  if (!FromHandle(mutex)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  MutexObject* m = FromHandle(handle);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (m->listenFd >= 0) {
    close(m->listenFd);
    unlink(m->socketPath.c_str());
  }
  if (m->lockFd >= 0) close(m->lockFd);
  auto& all = Mutexes();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == m) all.erase(all.begin() + static_cast<long>(i));
  delete m;
  return TRUE;
}

namespace platform {

bool HoldsSingleInstanceLock(const std::u16string& name) {
  for (MutexObject* m : Mutexes())
    if (m->lockFd >= 0 && m->name == name) return true;
  return false;
}

std::string SingleInstanceLockPath(const std::u16string& name) {
  const std::string base = RuntimeBase(name);
  return base.empty() ? base : base + ".lock";
}
std::string SingleInstanceSocketPath(const std::u16string& name) {
  const std::string base = RuntimeBase(name);
  return base.empty() ? base : base + ".sock";
}

std::string SingleInstanceLockProblem() {
  return g_lockFolderProblem;
}

bool SendRemoteRequest(const std::u16string& className, RemoteRequest request, int argument, int timeoutMs) {
  sockaddr_un address;
  const std::string socketPath = SingleInstanceSocketPath(className);
  if (socketPath.empty() || !FillAddress(socketPath, &address)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool yes = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && PeerIsUs(fd)) {
    std::string text = std::string(RequestWord(request)) + " " + std::to_string(argument) + "\n";
    std::string reply;
    if (WriteAll(fd, text) && ReadLine(fd, timeoutMs, &reply)) yes = reply == "1";
  }
  close(fd);
  return yes;
}

void ServeRemoteRequests(const std::function<bool(const std::u16string& className, RemoteRequest request,
                                                  int argument)>& handler) {
  // Copy: a handler may close handles.
  std::vector<MutexObject*> serving;
  for (MutexObject* m : Mutexes())
    if (m->listenFd >= 0) serving.push_back(m);
  for (MutexObject* m : serving) {
    int listenFd = m->listenFd;
    std::u16string name = m->name;
    for (int i = 0; i < 8; ++i) {
      int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) break;
      std::string line;
      RemoteRequest request;
      int argument = 0;
      // The client writes its request right after connecting; do not let a silent one hold us up.
      if (PeerIsUs(fd) && ReadLine(fd, 200, &line) && ParseRequest(line, &request, &argument))
        WriteAll(fd, handler(name, request, argument) ? "1\n" : "0\n");
      close(fd);
    }
  }
}

}  // namespace platform
