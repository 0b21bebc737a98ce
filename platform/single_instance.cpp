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

// The folder the program gave for the lock when $XDG_RUNTIME_DIR cannot be used.
std::string g_privateLockFolder;
// Why the last start of the guard failed; empty when it did not.
std::string g_guardProblem;

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Why folder cannot hold the lock; empty when it can: a folder of this user (not a link to one)
// that no one else may write in, so that no one else can make, replace or remove what is in it.
std::string FolderProblem(const std::string& folder) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISLNK(st.st_mode)) return "a link";
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  if (st.st_uid != geteuid()) return "another user's folder";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "others may write in it";
  return std::string();
}

// Why the lock file at path cannot be used; empty when it can: nothing there yet, or a regular
// file of this user.
std::string LockFileProblem(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
  if (S_ISLNK(st.st_mode)) return "a link";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (st.st_uid != geteuid()) return "another user's file";
  return std::string();
}

// "<folder>/<name>" for the lock ("<base>.lock") and the socket ("<base>.sock"). The folder is the
// first of these that only this user can change and whose lock path is free or this user's lock
// file: $XDG_RUNTIME_DIR; the folder the program gave (its own data folder); "vq-<uid>" in the
// temporary folder ($TMPDIR or /tmp), made 0700. Another user can make the last one first, so it is
// only the last resort. Empty, with *why saying why (when given), when none can be had.
std::string LockBase(const std::u16string& name, std::string* why = nullptr) {
  const std::string file = SafeName(name);
  std::vector<std::string> problems;
  auto usable = [&](const std::string& folder) {
    std::string problem = FolderProblem(folder);
    if (problem.empty()) problem = LockFileProblem(folder + "/" + file + ".lock");
    if (problem.empty()) return true;
    problems.push_back(folder + ": " + problem);
    return false;
  };
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder;
  if (runtime && runtime[0] == '/' && usable(WithoutTrailingSlashes(runtime))) {
    folder = WithoutTrailingSlashes(runtime);
  } else if (!g_privateLockFolder.empty() && usable(g_privateLockFolder)) {
    folder = g_privateLockFolder;
  } else {
    const char* tmp = std::getenv("TMPDIR");
    std::string shared = WithoutTrailingSlashes(tmp && tmp[0] == '/' ? tmp : "/tmp");
    shared += (shared == "/" ? "" : "/") + std::string("vq-") + std::to_string(getuid());
    if (mkdir(shared.c_str(), 0700) != 0 && errno != EEXIST)
      problems.push_back(shared + ": " + std::strerror(errno));
    else if (usable(shared))
      folder = shared;
  }
  if (why) {
    why->clear();
    if (folder.empty())
      for (const std::string& problem : problems) *why += (why->empty() ? "" : "; ") + problem;
  }
  return folder.empty() ? folder : folder + "/" + file;
}

// A Unix socket's address for path. sun_path holds 107 bytes: a longer path is reached through a
// descriptor of its folder ("/proc/self/fd/<n>/<file>"), held open until the address is let go.
class SocketAddress {
 public:
  explicit SocketAddress(const std::string& path) {
    std::memset(&address_, 0, sizeof address_);
    address_.sun_family = AF_UNIX;
    std::string reach = path;
    if (reach.size() >= sizeof address_.sun_path) {
      const std::size_t slash = path.rfind('/');
      if (slash == std::string::npos) return;
      folderFd_ = open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (folderFd_ < 0) return;
      reach = "/proc/self/fd/" + std::to_string(folderFd_) + path.substr(slash);
      if (reach.size() >= sizeof address_.sun_path) return;
    }
    std::memcpy(address_.sun_path, reach.c_str(), reach.size() + 1);
    ok_ = true;
  }
  ~SocketAddress() {
    if (folderFd_ >= 0) close(folderFd_);
  }
  SocketAddress(const SocketAddress&) = delete;
  SocketAddress& operator=(const SocketAddress&) = delete;

  bool ok() const { return ok_; }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
  socklen_t size() const { return sizeof address_; }

 private:
  sockaddr_un address_;
  int folderFd_ = -1;
  bool ok_ = false;
};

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
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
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

// Listens for a second instance's requests beside the lock. When that fails the lock is still
// held, but a second instance cannot find the window and starts anyway: g_guardProblem says so.
void StartListening(MutexObject* m, const std::string& base) {
  const std::string path = base + ".sock";
  const SocketAddress address(path);
  int fd = -1;
  std::string why;
  if (!address.ok()) {
    why = "the path cannot be reached";
  } else if ((fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) < 0) {
    why = std::strerror(errno);
  } else {
    // We hold the lock, so a socket file left there belongs to an instance that has ended.
    unlink(path.c_str());
    if (bind(fd, address.get(), address.size()) != 0 || listen(fd, 8) != 0) {
      why = std::strerror(errno);
      close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    g_guardProblem = path + ": " + why;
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
    const std::string base = LockBase(m->name, &g_guardProblem);
    if (base.empty()) {
      delete m;
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    const std::string lockPath = base + ".lock";
    // Without blocking and without following a link: only a regular file of ours is a lock.
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_uid != geteuid() || !S_ISREG(st.st_mode)) {
      const DWORD error = fd < 0 ? ErrorFromErrno(errno) : ERROR_ACCESS_DENIED;
      g_guardProblem = lockPath + ": " + (fd < 0 ? std::strerror(errno) : "not a regular file of this user");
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
    StartListening(m, base);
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

void SetSingleInstanceFolder(const std::string& folder) {
  g_privateLockFolder = folder.empty() ? folder : WithoutTrailingSlashes(folder);
}

std::string SingleInstanceLockPath(const std::u16string& name) {
  const std::string base = LockBase(name);
  return base.empty() ? base : base + ".lock";
}
std::string SingleInstanceSocketPath(const std::u16string& name) {
  const std::string base = LockBase(name);
  return base.empty() ? base : base + ".sock";
}

std::string SingleInstanceLockProblem() {
  return g_guardProblem;
}

bool SendRemoteRequest(const std::u16string& className, RemoteRequest request, int argument, int timeoutMs) {
  const std::string socketPath = SingleInstanceSocketPath(className);
  if (socketPath.empty()) return false;
  const SocketAddress address(socketPath);
  if (!address.ok()) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool yes = false;
  if (connect(fd, address.get(), address.size()) == 0 && PeerIsUs(fd)) {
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
