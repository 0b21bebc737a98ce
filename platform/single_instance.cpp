#include "platform/single_instance.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32.h"

namespace {

// What a HANDLE from CreateMutexW points at.
struct MutexObject {
  std::u16string name;
  std::string lockPath;  // the lock file this handle holds, or found held by another process
  int lockFd = -1;       // the flock'ed lock file while we hold it
  int peerFd = -1;       // the lock file another process holds, open to read where its socket is
  int listenFd = -1;     // the raise-request socket while we hold the lock
  std::string socketPath;
  // The folder of the lock file (0 when it could not be told), as a second holder asks about it.
  dev_t folderDev = 0;
  ino_t folderIno = 0;
  // The socket of the game that holds this name's folder through another lock file than the one at
  // lockPath (which was removed or replaced while that game ran); empty when there is none.
  std::string holderSocket;
  // The lock file at lockPath was found removed or replaced and could not be taken again (said once).
  bool lockLostTold = false;
  // When the lock file is next looked at (every two seconds while held).
  std::chrono::steady_clock::time_point nextLockCheck{};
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

// This process's latest handle of that name that satisfies which.
MutexObject* Latest(const std::u16string& name, bool (*which)(const MutexObject&)) {
  const auto& all = Mutexes();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->name == name && which(**it)) return *it;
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

// The program's data folder, the first place for the lock.
std::string g_dataFolder;
// What the last named CreateMutexW has to report; empty when nothing.
std::string g_guardProblem;
int (*g_lockCall)(int fd, int operation) = flock;

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : "; ") + part;
  return out;
}

// The data folder as the lock sees it: the folder a link there leads to. The program has accepted
// the folder it gave, a link to a folder of the user's own included; the lock and the socket go to
// the folder itself, so that starts reaching it by different paths meet, and no link is followed
// after this.
std::string DataFolder() {
  if (g_dataFolder.empty()) return g_dataFolder;
  char* resolved = realpath(g_dataFolder.c_str(), nullptr);
  if (!resolved) return g_dataFolder;
  std::string folder = resolved;
  std::free(resolved);
  return folder;
}

std::string RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && runtime[0] == '/' ? WithoutTrailingSlashes(runtime) : std::string();
}

// "vq-<uid>" in the temporary folder ($TMPDIR or /tmp).
std::string SharedFolderPath() {
  const char* tmp = std::getenv("TMPDIR");
  std::string shared = WithoutTrailingSlashes(tmp && tmp[0] == '/' ? tmp : "/tmp");
  return shared + (shared == "/" ? "" : "/") + std::string("vq-") + std::to_string(getuid());
}

// SharedFolderPath, made 0700 when missing. Empty, with a problem noted, when it cannot be made.
std::string SharedFolder(std::vector<std::string>* problems) {
  const std::string shared = SharedFolderPath();
  if (mkdir(shared.c_str(), 0700) != 0 && errno != EEXIST) {
    problems->push_back(shared + ": " + std::strerror(errno));
    return std::string();
  }
  return shared;
}

// Why folder cannot hold the lock or the socket; empty when it can: a folder of this user (not a
// link to one) that no one else may write in, so that no one else can make, replace or remove what
// is in it.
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

// The socket's file name for a lock file: the lock's name and the lock file's identity. Games
// keyed to different lock files never share a socket, and a second start names the socket of the
// lock file it found held without being told.
std::string SocketFileName(const std::string& safeName, const struct stat& lockFile) {
  char identity[64];
  std::snprintf(identity, sizeof identity, "-%llx-%llx.sock",
                static_cast<unsigned long long>(lockFile.st_dev),
                static_cast<unsigned long long>(lockFile.st_ino));
  return safeName + identity;
}

enum class LockResult { kOurs, kTheirs, kNone };

// Opens and locks "<folder>/<file>". kOurs and kTheirs give the open lock file in *fd; kNone says
// why in *why, and sets *failed when the folder passed the checks but the file could not be
// opened or locked there (a read-only folder, a file system without locks).
LockResult TryLock(const std::string& folder, const std::string& file, int* fd, std::string* why,
                   bool* failed) {
  const std::string path = folder + "/" + file;
  if (std::string problem = FolderProblem(folder); !problem.empty()) {
    *why = folder + ": " + problem;
    return LockResult::kNone;
  }
  if (std::string problem = LockFileProblem(path); !problem.empty()) {
    *why = path + ": " + problem;
    return LockResult::kNone;
  }
  // Without blocking and without following a link: only a regular file of ours is a lock.
  const int lockFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  struct stat st {};
  if (lockFd < 0 || fstat(lockFd, &st) != 0 || st.st_uid != geteuid() || !S_ISREG(st.st_mode)) {
    *why = path + ": " + (lockFd < 0 ? std::strerror(errno) : "not a regular file of this user");
    if (lockFd >= 0) close(lockFd);
    *failed = true;
    return LockResult::kNone;
  }
  int r;
  do r = g_lockCall(lockFd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r == 0 || errno == EWOULDBLOCK) {
    *fd = lockFd;
    return r == 0 ? LockResult::kOurs : LockResult::kTheirs;
  }
  *why = path + ": cannot be locked (" + std::strerror(errno) + ")";
  close(lockFd);
  *failed = true;
  return LockResult::kNone;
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

// A socket file of ours at path that no one listens on: left by a holder of the same lock that
// ended without its clean-up.
bool IsStaleSocket(const std::string& path, const SocketAddress& address) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) return false;
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (probe < 0) return false;
  const bool refused = connect(probe, address.get(), address.size()) != 0 && errno == ECONNREFUSED;
  close(probe);
  return refused;
}

// A listening socket at path, or -1 with *why saying why.
int Listen(const std::string& path, std::string* why) {
  const SocketAddress address(path);
  if (!address.ok()) {
    *why = "the path cannot be reached";
    return -1;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *why = std::strerror(errno);
    return -1;
  }
  int r = bind(fd, address.get(), address.size());
  // We hold the lock the name belongs to: a socket there that no one answers on is our own
  // predecessor's. Anything else there is left alone.
  if (r != 0 && errno == EADDRINUSE && IsStaleSocket(path, address) && unlink(path.c_str()) == 0)
    r = bind(fd, address.get(), address.size());
  if (r != 0 || listen(fd, 8) != 0) {
    *why = std::strerror(errno);
    close(fd);
    return -1;
  }
  chmod(path.c_str(), 0600);
  return fd;
}

// Writes where our socket is (nothing when there is none) into the lock file we hold.
void PublishSocket(int lockFd, const std::string& socketPath) {
  const std::string text = socketPath.empty() ? std::string() : socketPath + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = pwrite(lockFd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  int r;
  do r = ftruncate(lockFd, static_cast<off_t>(done));
  while (r != 0 && errno == EINTR);
}

// Listens for a second instance's requests, in the first folder of $XDG_RUNTIME_DIR, the data
// folder and "vq-<uid>" that passes the folder checks and where the socket can be made (a file
// system without Unix sockets cannot hold one). When none can, the lock is still held and a second
// start still ends, but it cannot bring this window forward; the returned text says why.
std::string StartListening(MutexObject* m, const std::string& dataFolder) {
  struct stat lockFile {};
  if (fstat(m->lockFd, &lockFile) != 0) return m->lockPath + ": " + std::strerror(errno);
  const std::string file = SocketFileName(SafeName(m->name), lockFile);
  std::vector<std::string> problems;
  std::vector<std::string> folders;
  if (std::string runtime = RuntimeFolder(); !runtime.empty()) folders.push_back(runtime);
  if (!dataFolder.empty()) folders.push_back(dataFolder);
  folders.push_back(std::string());  // "vq-<uid>", made only when it is reached
  for (std::string& folder : folders) {
    if (folder.empty() && (folder = SharedFolder(&problems)).empty()) continue;
    if (std::string problem = FolderProblem(folder); !problem.empty()) {
      problems.push_back(folder + ": " + problem);
      continue;
    }
    const std::string path = folder + "/" + file;
    std::string why;
    const int fd = Listen(path, &why);
    if (fd >= 0) {
      m->listenFd = fd;
      m->socketPath = path;
      PublishSocket(m->lockFd, path);
      return std::string();
    }
    problems.push_back(path + ": " + why);
  }
  PublishSocket(m->lockFd, std::string());
  return "no socket through which a second start could bring this window forward (" + Joined(problems) + ")";
}

// Whether path, read from the lock file another process holds, names the socket that process
// should have made: an absolute path without "." or ".." steps whose last part is expectedFile,
// of a socket owned by this user. Nothing is made or opened on its word.
bool AcceptablePeerSocket(const std::string& path, const std::string& expectedFile) {
  if (path.size() < 2 || path[0] != '/' || path.size() >= PATH_MAX || path.find('\0') != std::string::npos)
    return false;
  std::size_t at = 1;
  std::string part;
  while (at <= path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    part = path.substr(at, slash - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = slash + 1;
  }
  if (part != expectedFile) return false;
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid();
}

// The socket path the holder of the lock file m found held has written there; empty when there is
// none fit to use.
std::string PeerSocketPath(const MutexObject& m) {
  if (!m.holderSocket.empty()) return m.holderSocket;
  struct stat lockFile {};
  if (m.peerFd < 0 || fstat(m.peerFd, &lockFile) != 0) return std::string();
  char text[PATH_MAX + 1];
  ssize_t n;
  do n = pread(m.peerFd, text, sizeof text, 0);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return std::string();
  const std::string content(text, static_cast<std::size_t>(n));
  const std::size_t end = content.find('\n');
  if (end == std::string::npos) return std::string();
  const std::string path = content.substr(0, end);
  return AcceptablePeerSocket(path, SocketFileName(SafeName(m.name), lockFile)) ? path : std::string();
}

// The question a start that took a lock asks a holder's socket: whether it holds a lock of its
// name in the folder of that identity.
const char kHoldsWord[] = "HOLDS";

std::string HoldsQuestion(dev_t folderDev, ino_t folderIno) {
  char text[64];
  std::snprintf(text, sizeof text, "%s %llx %llx\n", kHoldsWord, static_cast<unsigned long long>(folderDev),
                static_cast<unsigned long long>(folderIno));
  return text;
}

// Whether name, a file in a folder of sockets, is a holder's socket of a lock named safeName:
// "<safeName>-<hex>-<hex>.sock".
bool IsHolderSocketName(const std::string& name, const std::string& safeName) {
  const std::string prefix = safeName + "-", suffix = ".sock";
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  const std::string identity = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const std::size_t dash = identity.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == identity.size()) return false;
  for (std::size_t i = 0; i < identity.size(); ++i)
    if (i != dash && !std::isxdigit(static_cast<unsigned char>(identity[i]))) return false;
  return true;
}

// What asking one socket whether its game holds our folder gave.
enum class HolderAnswer { kNo, kYes, kSilent };

HolderAnswer AskHolder(const std::string& path, const std::string& question, int timeoutMs) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != geteuid())
    return HolderAnswer::kNo;
  const SocketAddress address(path);
  if (!address.ok()) return HolderAnswer::kNo;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return HolderAnswer::kNo;
  const timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  HolderAnswer answer = HolderAnswer::kNo;
  // A socket no one listens on is a holder's that ended without its clean-up.
  if (connect(fd, address.get(), address.size()) == 0 && PeerIsUs(fd)) {
    std::string reply;
    if (!WriteAll(fd, question) || !ReadLine(fd, timeoutMs, &reply))
      answer = HolderAnswer::kSilent;
    else if (reply == "1")
      answer = HolderAnswer::kYes;
  }
  close(fd);
  return answer;
}

// A lock file at the lock's path that we could lock is not proof that no game holds the folder:
// the file a running game holds may have been removed or replaced (a sync tool, a player tidying
// the folder). m has just locked the file at its path (open as fd): asks this process's own
// handles, and every holder's socket of that name in the places where one can be
// ($XDG_RUNTIME_DIR, the data folder, "vq-<uid>"), whether they hold a lock of the name in the
// same folder. True when one does, with m->holderSocket naming its socket (empty when it has
// none). A socket that does not answer in time is named in *silent.
bool AnotherHolderOfTheFolder(MutexObject* m, int fd, const std::string& dataFolder,
                              std::vector<std::string>* silent) {
  for (const MutexObject* other : Mutexes()) {
    if (other->lockFd >= 0 && other->name == m->name && other->folderDev == m->folderDev &&
        other->folderIno == m->folderIno) {
      m->holderSocket = other->socketPath;
      return true;
    }
  }
  const std::string safeName = SafeName(m->name);
  const std::string question = HoldsQuestion(m->folderDev, m->folderIno);
  // A socket named for the lock file we hold is not another holder's: theirs is named for the
  // file they hold, which is still open and so cannot share its identity with ours.
  struct stat lockFile {};
  if (fstat(fd, &lockFile) != 0) return false;
  const std::string ownSocketFile = SocketFileName(safeName, lockFile);
  std::vector<std::string> folders;
  if (std::string runtime = RuntimeFolder(); !runtime.empty()) folders.push_back(runtime);
  if (!dataFolder.empty()) folders.push_back(dataFolder);
  folders.push_back(SharedFolderPath());
  std::vector<std::string> seen;
  for (const std::string& folder : folders) {
    if (!FolderProblem(folder).empty() || std::find(seen.begin(), seen.end(), folder) != seen.end()) continue;
    seen.push_back(folder);
    std::vector<std::string> sockets;
    if (DIR* dir = opendir(folder.c_str())) {
      while (const dirent* entry = readdir(dir))
        if (IsHolderSocketName(entry->d_name, safeName) && entry->d_name != ownSocketFile)
          sockets.push_back(folder + "/" + entry->d_name);
      closedir(dir);
    }
    std::sort(sockets.begin(), sockets.end());
    for (const std::string& path : sockets) {
      // Our own handles were asked above; our own message pump does not run while we wait.
      bool ours = false;
      for (const MutexObject* other : Mutexes()) ours = ours || other->socketPath == path;
      if (ours) continue;
      const HolderAnswer answer = AskHolder(path, question, 3000);
      if (answer == HolderAnswer::kYes) {
        m->holderSocket = path;
        return true;
      }
      if (answer == HolderAnswer::kSilent) silent->push_back(path);
    }
  }
  return false;
}

// The answer to a HOLDS question asked of m's socket: whether m holds its lock in that folder.
bool AnswerHolds(const MutexObject& m, const std::string& line) {
  unsigned long long dev = 0, ino = 0;
  char word[8] = {};
  char end = 0;
  if (std::sscanf(line.c_str(), "%7s %llx %llx%c", word, &dev, &ino, &end) != 3 ||
      std::strcmp(word, kHoldsWord) != 0)
    return false;
  return m.lockFd >= 0 && static_cast<unsigned long long>(m.folderDev) == dev &&
         static_cast<unsigned long long>(m.folderIno) == ino;
}

}  // namespace

HANDLE CreateMutexW(void*, BOOL, LPCWSTR name) {
  auto* m = new MutexObject;
  if (name) {
    m->name = name;
    g_guardProblem.clear();
    const std::string file = SafeName(m->name) + ".lock";
    // The data folder first, so that two starts on one data folder meet whatever their runtime
    // folders. A folder whose lock cannot be had (unfit, or a file system that cannot lock) passes
    // the lock on to the next.
    std::vector<std::string> problems, failures;
    std::vector<std::string> folders;
    const std::string dataFolder = DataFolder();
    if (!dataFolder.empty()) folders.push_back(dataFolder);
    if (std::string runtime = RuntimeFolder(); !runtime.empty()) folders.push_back(runtime);
    folders.push_back(std::string());  // "vq-<uid>", made only when it is reached
    LockResult result = LockResult::kNone;
    int fd = -1;
    for (std::string& folder : folders) {
      if (folder.empty() && (folder = SharedFolder(&problems)).empty()) continue;
      std::string why;
      bool failed = false;
      result = TryLock(folder, file, &fd, &why, &failed);
      if (result != LockResult::kNone) {
        m->lockPath = folder + "/" + file;
        struct stat st {};
        if (stat(folder.c_str(), &st) == 0) {
          m->folderDev = st.st_dev;
          m->folderIno = st.st_ino;
        }
        break;
      }
      problems.push_back(why);
      if (failed) failures.push_back(why);
    }
    if (result == LockResult::kNone) {
      g_guardProblem = Joined(problems);
      delete m;
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    // An unfit folder passed over is no news, unless it is the data folder; a lock that could not
    // be had where it should have been always is.
    std::vector<std::string> notes;
    if (!dataFolder.empty() && m->lockPath != dataFolder + "/" + file)
      notes.push_back(Joined(problems) + "; the lock is " + m->lockPath +
                      ", not in the data folder: a start with another runtime folder is not stopped");
    else if (!failures.empty())
      notes.push_back(Joined(failures) + "; the lock is " + m->lockPath);
    if (result == LockResult::kTheirs) {
      m->peerFd = fd;
      g_guardProblem = Joined(notes);
      Mutexes().push_back(m);
      SetLastError(ERROR_ALREADY_EXISTS);
      return reinterpret_cast<HANDLE>(m);
    }
    std::vector<std::string> silent;
    if (m->folderIno != 0 && AnotherHolderOfTheFolder(m, fd, dataFolder, &silent)) {
      // The file at the lock's path is not the one the running game holds: let it go and end as
      // any second start does.
      close(fd);
      notes.push_back(m->lockPath +
                      " is not the lock file of the game that holds this folder (it was removed or "
                      "replaced while that game ran)");
      g_guardProblem = Joined(notes);
      Mutexes().push_back(m);
      SetLastError(ERROR_ALREADY_EXISTS);
      return reinterpret_cast<HANDLE>(m);
    }
    if (!silent.empty())
      notes.push_back(Joined(silent) + ": did not answer whether a game holds this folder");
    m->lockFd = fd;
    if (std::string problem = StartListening(m, dataFolder); !problem.empty()) notes.push_back(problem);
    g_guardProblem = Joined(notes);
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
  if (m->lockFd >= 0) {
    // The socket is gone: no one is to look for it any more.
    PublishSocket(m->lockFd, std::string());
    close(m->lockFd);
  }
  if (m->peerFd >= 0) close(m->peerFd);
  auto& all = Mutexes();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == m) all.erase(all.begin() + static_cast<long>(i));
  delete m;
  return TRUE;
}

namespace platform {

bool HoldsSingleInstanceLock(const std::u16string& name) {
  return Latest(name, [](const MutexObject& m) { return m.lockFd >= 0; }) != nullptr;
}

void SetSingleInstanceFolder(const std::string& folder) {
  g_dataFolder = folder.empty() ? folder : WithoutTrailingSlashes(folder);
}

std::string SingleInstanceLockPath(const std::u16string& name) {
  const MutexObject* m = Latest(name, [](const MutexObject& x) { return !x.lockPath.empty(); });
  return m ? m->lockPath : std::string();
}
std::string SingleInstanceSocketPath(const std::u16string& name) {
  const MutexObject* m = Latest(name, [](const MutexObject& x) { return x.listenFd >= 0; });
  return m ? m->socketPath : std::string();
}

std::string SingleInstanceSocketFile(const std::string& lockPath) {
  struct stat st {};
  if (lstat(lockPath.c_str(), &st) != 0) return std::string();
  const std::size_t slash = lockPath.rfind('/');
  std::string file = lockPath.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::size_t dot = file.rfind(".lock");
  if (dot != std::string::npos && dot + 5 == file.size()) file.resize(dot);
  return SocketFileName(file, st);
}

std::string SingleInstanceLockProblem() {
  return g_guardProblem;
}

void SetSingleInstanceLockCallForTests(int (*lockCall)(int fd, int operation)) {
  g_lockCall = lockCall ? lockCall : flock;
}

bool SendRemoteRequest(const std::u16string& className, RemoteRequest request, int argument, int timeoutMs) {
  const MutexObject* asker =
      Latest(className, [](const MutexObject& m) { return m.peerFd >= 0 || !m.holderSocket.empty(); });
  if (!asker) return false;
  const std::string socketPath = PeerSocketPath(*asker);
  if (socketPath.empty()) return false;
  const SocketAddress address(socketPath);
  if (!address.ok()) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A holder that does not accept (its thread waits elsewhere) with a full queue would keep the
  // connect waiting: it waits no longer than the answer may.
  const timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  bool yes = false;
  if (connect(fd, address.get(), address.size()) == 0 && PeerIsUs(fd)) {
    std::string text = std::string(RequestWord(request)) + " " + std::to_string(argument) + "\n";
    std::string reply;
    if (WriteAll(fd, text) && ReadLine(fd, timeoutMs, &reply)) yes = reply == "1";
  }
  close(fd);
  return yes;
}

namespace {

std::function<void(const std::string&)> g_noteSink;

void Note(const std::string& text) {
  if (g_noteSink) g_noteSink(text);
}

// A lock file removed or replaced while its game runs (a sync tool, a player tidying the folder)
// guards nothing: a start with another runtime folder would not find this game's socket. The game
// takes a lock at the same path again, with a socket named for the new file, so that any later
// start on the folder meets it.
void KeepLockFile(MutexObject* m) {
  if (m->lockFd < 0 || m->lockPath.empty()) return;
  // Not at every frame; and not at once, so that a second start that has just asked this game
  // whether it holds the folder still finds its socket when it asks for the window.
  const auto now = std::chrono::steady_clock::now();
  if (m->nextLockCheck == std::chrono::steady_clock::time_point{})
    m->nextLockCheck = now + std::chrono::seconds(2);
  if (now < m->nextLockCheck) return;
  m->nextLockCheck = now + std::chrono::seconds(2);
  struct stat held {
  }, there{};
  if (fstat(m->lockFd, &held) != 0) return;
  if (lstat(m->lockPath.c_str(), &there) == 0 && there.st_dev == held.st_dev && there.st_ino == held.st_ino) {
    m->lockLostTold = false;
    return;
  }
  const std::size_t slash = m->lockPath.rfind('/');
  if (slash == std::string::npos) return;
  int fd = -1;
  std::string why;
  bool failed = false;
  const LockResult result =
      TryLock(m->lockPath.substr(0, slash), m->lockPath.substr(slash + 1), &fd, &why, &failed);
  if (result != LockResult::kOurs) {
    if (result == LockResult::kTheirs) {
      close(fd);
      why = "another start holds the file now in its place";
    }
    if (!m->lockLostTold)
      Note(m->lockPath + " was removed or replaced while this game ran and cannot be taken again (" + why +
           "): a later start on this folder may not be stopped");
    m->lockLostTold = true;
    return;
  }
  close(m->lockFd);
  m->lockFd = fd;
  if (m->listenFd >= 0) {
    close(m->listenFd);
    m->listenFd = -1;
    unlink(m->socketPath.c_str());
    m->socketPath.clear();
  }
  std::string note = m->lockPath + " was removed or replaced while this game ran: it is taken again";
  if (std::string problem = StartListening(m, DataFolder()); !problem.empty()) note += "; " + problem;
  m->lockLostTold = false;
  Note(note);
}

}  // namespace

void SetSingleInstanceNoteSink(std::function<void(const std::string& note)> sink) {
  g_noteSink = std::move(sink);
}

void ServeRemoteRequests(const std::function<bool(const std::u16string& className, RemoteRequest request,
                                                  int argument)>& handler) {
  for (MutexObject* m : Mutexes()) KeepLockFile(m);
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
      if (PeerIsUs(fd) && ReadLine(fd, 200, &line)) {
        if (line.rfind(kHoldsWord, 0) == 0)
          WriteAll(fd, FromHandle(reinterpret_cast<HANDLE>(m)) && AnswerHolds(*m, line) ? "1\n" : "0\n");
        else if (ParseRequest(line, &request, &argument))
          WriteAll(fd, handler(name, request, argument) ? "1\n" : "0\n");
      }
      close(fd);
    }
  }
}

}  // namespace platform
