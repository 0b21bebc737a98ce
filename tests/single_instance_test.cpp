// The single-instance lock and the raise request of a second instance, and the whole programs run
// headless: exit code, user-data folder, a second start on the same data folder, and the signals
// that end a game.
#include "platform/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/settings.h"
#include "platform/win32.h"
#include "platform/window.h"
#include "platform/window_internal.h"
#include "platform/winfile.h"
#include "tests/child_process.h"

namespace {

namespace fs = std::filesystem;
using child::Spawn;
using child::WaitFor;
using Clock = std::chrono::steady_clock;

std::u16string UniqueName(const char* what) {
  return FromUtf8(std::string("VqTest") + what + std::to_string(getpid()));
}

std::string TempFolder(const char* what) {
  std::string path = std::string(VQ_TEST_TMP) + "/" + what + "-" + std::to_string(getpid());
  fs::remove_all(path);
  fs::create_directories(path);
  chmod(path.c_str(), 0700);
  return path;
}

TEST(SingleInstance, ASecondHolderOfTheNameIsToldItExists) {
  std::u16string name = UniqueName("Lock");
  HANDLE first = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_TRUE(platform::HoldsSingleInstanceLock(name));

  HANDLE second = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(CloseHandle(second));

  // Once the first lets go, the name is free again.
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_FALSE(platform::HoldsSingleInstanceLock(name));
  HANDLE third = CreateMutexW(nullptr, TRUE, name.c_str());
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(third);
  EXPECT_FALSE(CloseHandle(third));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Sets (or, with null, unsets) an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

// The data folder given to the guard for the life of the object.
class ScopedDataFolder {
 public:
  explicit ScopedDataFolder(const std::string& folder) { platform::SetSingleInstanceFolder(folder); }
  ~ScopedDataFolder() { platform::SetSingleInstanceFolder(std::string()); }
};

TEST(SingleInstance, NamesCannotLeaveTheLockFolder) {
  const std::string data = TempFolder("guard-names");
  ScopedDataFolder given(data);
  for (const char16_t* name : {u"../x/y", u"/etc/passwd", u"a\\b", u".hidden"}) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name);
    ASSERT_NE(mutex, nullptr);
    const std::string path = platform::SingleInstanceLockPath(name);
    EXPECT_EQ(path.substr(0, path.rfind('/')), data) << path;
    EXPECT_NE(path[path.rfind('/') + 1], '.') << path;
    const std::string socket = platform::SingleInstanceSocketPath(name);
    EXPECT_EQ(socket.find("/../"), std::string::npos) << socket;
    EXPECT_NE(socket[socket.rfind('/') + 1], '.') << socket;
    CloseHandle(mutex);
  }
}

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The second instance: run as a separate process of this test binary by the test below.
TEST(SingleInstanceChild, DISABLED_AskTheFirstInstanceToComeForward) {
  const char* name = std::getenv("VQ_SINGLE_INSTANCE_NAME");
  if (!name) GTEST_SKIP();
  std::u16string className = FromUtf8(name);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, className.c_str());
  ASSERT_NE(mutex, nullptr);
  ASSERT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  HWND other = FindWindowW(className.c_str(), nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(ShowWindow(other, SW_SHOWNORMAL));
  EXPECT_EQ(SetFocus(other), other);
  EXPECT_TRUE(SetForegroundWindow(other));
  EXPECT_EQ(SetActiveWindow(other), other);
}

TEST(SingleInstance, ASecondInstanceBringsTheFirstWindowForward) {
  std::u16string name = UniqueName("Raise");
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_EQ(GetLastError(), 0u);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = name.c_str();
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND hwnd =
      CreateWindowW(name.c_str(), u"first", WS_CAPTION, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);

  int before = PlatformRemoteRaiseCount();
  pid_t child = Spawn({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                       "--gtest_filter=SingleInstanceChild.DISABLED_AskTheFirstInstanceToComeForward"},
                      {"VQ_SINGLE_INSTANCE_NAME=" + ToUtf8(name)});
  ASSERT_GT(child, 0);
  // Our message pump answers the child's questions while it runs.
  int status = WaitFor(child, 30, [] {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(PlatformRemoteRaiseCount() - before, 4);
  EXPECT_TRUE(IsWindowVisible(hwnd));

  DestroyWindow(hwnd);
  UnregisterClassW(name.c_str(), nullptr);
  CloseHandle(mutex);
}

// ---- Where the lock and the socket live ----

TEST(SingleInstance, WithoutARuntimeFolderTheLockLivesInAFolderOfTheUsersOwn) {
  std::string tmp = TempFolder("lock-tmp");
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv tmpdir("TMPDIR", tmp.c_str());
  std::u16string name = UniqueName("Private");
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  const std::string folder = tmp + "/vq-" + std::to_string(getuid());
  EXPECT_EQ(platform::SingleInstanceLockPath(name), folder + "/" + ToUtf8(name) + ".lock");
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_TRUE(fs::exists(folder + "/" + ToUtf8(name) + ".lock"));
  CloseHandle(mutex);

  // A runtime folder others may write in is not used either.
  std::string shared = TempFolder("lock-shared");
  chmod(shared.c_str(), 0777);
  ScopedEnv sharedRuntime("XDG_RUNTIME_DIR", shared.c_str());
  mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(platform::SingleInstanceLockPath(name), folder + "/" + ToUtf8(name) + ".lock");
  EXPECT_TRUE(fs::is_empty(shared));
  CloseHandle(mutex);
}

// Someone made the folder first (open to all, or a link): no lock, and the reason is known.
TEST(SingleInstance, AFolderSomeoneElseMadeFirstGivesNoLock) {
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  std::u16string name = UniqueName("Planted");
  for (bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link" : "a folder open to all");
    std::string tmp = TempFolder(link ? "lock-link" : "lock-open");
    ScopedEnv tmpdir("TMPDIR", tmp.c_str());
    const std::string folder = tmp + "/vq-" + std::to_string(getuid());
    if (link) {
      std::string real = TempFolder("lock-link-target");
      fs::create_directory_symlink(real, folder);
    } else {
      ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
      chmod(folder.c_str(), 0777);
    }
    EXPECT_EQ(CreateMutexW(nullptr, TRUE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_NE(platform::SingleInstanceLockProblem().find(folder), std::string::npos)
        << platform::SingleInstanceLockProblem();
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_FALSE(platform::SendRemoteRequest(name, platform::RemoteRequest::kFind, 0, 100));
  }
}

// The ways a folder can be unfit for the lock.
enum class Unfit {
  kNot,
  kOpenToAll,
  kGroupWritable,
  kOtherOwner,
  kLink,
  kPipeAtLock,
  kFolderAtLock,
  kLinkAtLock,
  kCannotLock
};

// The folder whose lock files cannot be locked (a file system without locks), for FailingLock.
std::string g_unlockable;

// flock, failing as a file system without locks does for files in g_unlockable.
int FailingLock(int fd, int operation) {
  char path[PATH_MAX] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  if (readlink(link.c_str(), path, sizeof path - 1) > 0 &&
      std::string(path).rfind(g_unlockable + "/", 0) == 0) {
    errno = ENOLCK;
    return -1;
  }
  return flock(fd, operation);
}

// Makes folder (a private folder of ours) unfit in that way. False when this process cannot (only
// root can give a folder to another user).
bool MakeUnfit(const std::string& folder, const std::string& lockFile, Unfit how) {
  const std::string lock = folder + "/" + lockFile;
  switch (how) {
    case Unfit::kNot:
      return true;
    case Unfit::kOpenToAll:
      return chmod(folder.c_str(), 0777) == 0;
    case Unfit::kGroupWritable:
      return chmod(folder.c_str(), 0770) == 0;
    case Unfit::kOtherOwner:
      return chown(folder.c_str(), 4242, 4242) == 0;
    case Unfit::kLink:
      // A link to a private folder of ours: whoever made the link could point it elsewhere.
      fs::rename(folder, folder + "-real");
      fs::create_directory_symlink(folder + "-real", folder);
      return true;
    case Unfit::kPipeAtLock:
      return mkfifo(lock.c_str(), 0600) == 0;
    case Unfit::kFolderAtLock:
      return mkdir(lock.c_str(), 0700) == 0;
    case Unfit::kLinkAtLock:
      std::ofstream(folder + "-file") << "x";
      return symlink((folder + "-file").c_str(), lock.c_str()) == 0;
    case Unfit::kCannotLock:
      g_unlockable = folder;
      platform::SetSingleInstanceLockCallForTests(FailingLock);
      return true;
  }
  return false;
}

// What a folder holds: names and kinds, links not followed.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    out.push_back(entry.path().filename().string() + ":" +
                  std::to_string(static_cast<int>(entry.symlink_status().type())));
  std::sort(out.begin(), out.end());
  return out;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lock goes to the first folder that no one else can change, where nothing but our own lock
// file lies at the lock's path and where it can be locked: the data folder the program gives, then
// the runtime folder, then the temporary folder's "vq-<uid>". Each unfit folder is passed over and
// left as it is; when the data folder is passed over, the problem says so. A data folder that is a
// link (the program has accepted it) is the folder it leads to; a runtime folder that is a link is
// passed over. The socket goes to the runtime folder, else the data folder, else "vq-<uid>", and
// the lock file says where.
TEST(SingleInstance, TheLockLivesOnlyInAFolderNoOneElseCanChange) {
  const std::u16string name = UniqueName("Checks");
  const std::string lockFile = ToUtf8(name) + ".lock";
  struct Case {
    const char* what;
    Unfit how;
  };
  const Case cases[] = {
      {"fit", Unfit::kNot},
      {"open to all", Unfit::kOpenToAll},
      {"group-writable", Unfit::kGroupWritable},
      {"another owner's folder", Unfit::kOtherOwner},
      {"a link", Unfit::kLink},
      {"a pipe at the lock's path", Unfit::kPipeAtLock},
      {"a folder at the lock's path", Unfit::kFolderAtLock},
      {"a link at the lock's path", Unfit::kLinkAtLock},
      {"a file system without locks", Unfit::kCannotLock},
  };
  struct Setting {
    const char* what;
    bool dataGiven, runtimeSet;
  };
  const Setting settings[] = {
      {"data folder (runtime folder set) ", true, true},
      {"data folder (no runtime folder) ", true, false},
      {"no data folder, runtime folder ", false, true},
  };
  for (const Setting& setting : settings) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(setting.what) + c.what);
      if (c.how == Unfit::kOtherOwner && geteuid() != 0) continue;  // only root can give a folder away
      const std::string root = TempFolder("guard-checks");
      const std::string runtime = root + "/run", data = root + "/data", tmp = root + "/tmp";
      const std::string shared = tmp + "/vq-" + std::to_string(getuid());
      for (const std::string& folder : {runtime, data, tmp}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
      ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", setting.runtimeSet ? runtime.c_str() : nullptr);
      ScopedEnv tmpdir("TMPDIR", tmp.c_str());
      ScopedDataFolder given(setting.dataGiven ? data : std::string());
      const std::string tested = setting.dataGiven ? data : runtime;
      ASSERT_TRUE(MakeUnfit(tested, lockFile, c.how));
      const std::vector<std::string> before = Listing(tested);

      HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
      platform::SetSingleInstanceLockCallForTests(nullptr);
      ASSERT_NE(mutex, nullptr);
      EXPECT_EQ(GetLastError(), 0u);
      const bool followed = c.how == Unfit::kLink && setting.dataGiven;
      const bool fit = c.how == Unfit::kNot || followed;
      const std::string place = followed ? tested + "-real" : tested;
      const std::string expected = fit ? place : setting.dataGiven && setting.runtimeSet ? runtime : shared;
      EXPECT_EQ(platform::SingleInstanceLockPath(name), expected + "/" + lockFile);
      struct stat st {};
      ASSERT_EQ(lstat((expected + "/" + lockFile).c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, 0600u);
      const std::string problem = platform::SingleInstanceLockProblem();
      if (fit || (!setting.dataGiven && c.how != Unfit::kCannotLock)) {
        EXPECT_EQ(problem, "");
      } else if (!setting.dataGiven) {
        EXPECT_EQ(problem, tested + "/" + lockFile + ": cannot be locked (" + std::strerror(ENOLCK) +
                               "); the lock is " + expected + "/" + lockFile);
      } else {
        EXPECT_EQ(problem.rfind(tested, 0), 0u) << problem;
        EXPECT_NE(problem.find("the lock is " + expected + "/" + lockFile + ", not in the data folder"),
                  std::string::npos)
            << problem;
      }
      if (c.how == Unfit::kCannotLock) {
        EXPECT_NE(problem.find(std::strerror(ENOLCK)), std::string::npos) << problem;
      }

      // A lock file that cannot be had leaves the folder fit for a socket; an unfit folder does not.
      const bool folderFit = c.how != Unfit::kOpenToAll && c.how != Unfit::kGroupWritable &&
                             c.how != Unfit::kOtherOwner && (c.how != Unfit::kLink || followed);
      const std::string socketFolder = !setting.dataGiven   ? (folderFit ? runtime : shared)
                                       : setting.runtimeSet ? runtime
                                       : folderFit          ? place
                                                            : shared;
      const std::string socket = platform::SingleInstanceSocketPath(name);
      EXPECT_EQ(socket, socketFolder + "/" + platform::SingleInstanceSocketFile(expected + "/" + lockFile));
      EXPECT_EQ(ReadAll(expected + "/" + lockFile), socket + "\n");
      ASSERT_EQ(lstat(socket.c_str(), &st), 0);
      EXPECT_TRUE(S_ISSOCK(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, 0600u);
      if (!fit && c.how != Unfit::kCannotLock && socketFolder != tested) {
        EXPECT_EQ(Listing(tested), before);
      }
      if (expected != shared && socketFolder != shared) {
        EXPECT_TRUE(fs::is_empty(tmp));
      }
      CloseHandle(mutex);
      EXPECT_FALSE(fs::exists(socket));
      EXPECT_EQ(ReadAll(expected + "/" + lockFile), "");
    }
  }
}

// Answers every request on a socket at path with "1" (a holder's yes) until it goes, and counts
// the connections.
class Answerer {
 public:
  explicit Answerer(const std::string& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() < sizeof address.sun_path) std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ok_ = fd_ >= 0 && path.size() < sizeof address.sun_path &&
          bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 8) == 0;
    if (ok_) thread_ = std::thread([this] { Run(); });
  }
  ~Answerer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    if (ok_) unlink(path_.c_str());
  }
  bool ok() const { return ok_; }
  int connections() const { return connections_; }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      ++connections_;
      // The request first, as a holder reads it: closing before it arrives would fail its send.
      for (char c = 0; c != '\n';) {
        pollfd in{client, POLLIN, 0};
        if (poll(&in, 1, 5000) <= 0 || read(client, &c, 1) != 1) break;
      }
      const char yes[] = "1\n";
      (void)!send(client, yes, 2, MSG_NOSIGNAL);
      close(client);
    }
  }
  std::string path_;
  int fd_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// Another process's lock file names the socket to ask through. Only an absolute path to a socket
// of the expected name, owned by us, is taken; anything else is not connected to (each planted
// socket would answer yes), and nothing at a refused path is opened (a pipe would hold a reader).
TEST(SingleInstance, OnlyTheExpectedSocketNamedInTheLockFileIsAsked) {
  const std::u16string name = UniqueName("N");
  const std::string root = TempFolder("guard-named");
  const std::string data = root + "/data", run = root + "/r";
  for (const std::string& folder : {data, run}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ScopedDataFolder given(data);
  const std::string lockPath = data + "/" + ToUtf8(name) + ".lock";
  // The other holder: its own open of the lock file, locked.
  const int holder = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  const std::string expected = platform::SingleInstanceSocketFile(lockPath);
  ASSERT_FALSE(expected.empty());
  const std::string socket = run + "/" + expected;
  // Short relative paths for the cases that name one, from the test's working folder.
  const std::string relative = fs::relative(socket).string();
  struct Case {
    const char* what;
    std::string content;  // the lock file's text
    std::string plant;    // an answering socket there ("" for none)
    bool asked;
  };
  const Case cases[] = {
      {"the expected socket", socket + "\n", socket, true},
      {"no line end", socket, socket, false},
      {"an empty file", "", socket, false},
      {"a relative path", relative + "\n", socket, false},
      {"another name", run + "/other.sock\n", run + "/other.sock", false},
      {"a step back", run + "/../r/" + expected + "\n", socket, false},
      {"a doubled slash", run + "//" + expected + "\n", socket, false},
      {"a link to the socket", data + "/" + expected + "\n", socket, false},
      {"a pipe of that name", data + "/" + expected + "\n", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(ftruncate(holder, 0), 0);
    ASSERT_EQ(pwrite(holder, c.content.data(), c.content.size(), 0), static_cast<ssize_t>(c.content.size()));
    std::unique_ptr<Answerer> answerer;
    if (!c.plant.empty()) {
      answerer = std::make_unique<Answerer>(c.plant);
      ASSERT_TRUE(answerer->ok());
    }
    if (std::string(c.what) == "a link to the socket") fs::create_symlink(socket, data + "/" + expected);
    if (std::string(c.what) == "a pipe of that name") {
      ASSERT_EQ(mkfifo((data + "/" + expected).c_str(), 0600), 0);
    }

    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // A refused path is never connected to, so only the asked case waits for its answer (long
    // enough for a busy machine).
    const std::string answer = child::RunWithin(60, [&] {
      return platform::SendRemoteRequest(name, platform::RemoteRequest::kFind, 0, 20000) ? "yes" : "no";
    });
    EXPECT_EQ(answer, c.asked ? "yes" : "no");
    if (answerer) {
      EXPECT_EQ(answerer->connections(), c.asked ? 1 : 0);
    }
    CloseHandle(mutex);
    fs::remove(data + "/" + expected);
  }
  close(holder);
}

// A lock folder deeper than a socket address can name (108 bytes) still takes the socket, and a
// second instance's question reaches the holder.
TEST(SingleInstance, ALockFolderTooDeepForASocketAddressStillAnswers) {
  const std::u16string name = UniqueName("Deep");
  std::string data = TempFolder("guard-deep");
  for (int i = 0; i < 8; ++i) data += "/a-folder-of-sixteen";
  fs::create_directories(data);
  chmod(data.c_str(), 0700);
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  ScopedDataFolder given(data);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(platform::SingleInstanceLockProblem(), "");
  const std::string lock = data + "/" + ToUtf8(name) + ".lock";
  const std::string socket = platform::SingleInstanceSocketPath(name);
  EXPECT_EQ(socket, data + "/" + platform::SingleInstanceSocketFile(lock));
  EXPECT_GT(socket.size(), sizeof(sockaddr_un{}.sun_path));
  struct stat st {};
  ASSERT_EQ(lstat(socket.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));

  HANDLE second = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  std::atomic<int> answer{-1};
  std::thread asker(
      [&] { answer = platform::SendRemoteRequest(name, platform::RemoteRequest::kFind, 0, 10000); });
  bool asked = false;
  for (auto deadline = Clock::now() + std::chrono::seconds(20); answer < 0 && Clock::now() < deadline;) {
    platform::ServeRemoteRequests([&](const std::u16string& className, platform::RemoteRequest request, int) {
      if (className == name && request == platform::RemoteRequest::kFind) asked = true;
      return className == name;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  asker.join();
  EXPECT_TRUE(asked);
  EXPECT_EQ(answer, 1);
  CloseHandle(second);
  CloseHandle(mutex);
  EXPECT_FALSE(fs::exists(socket));
}

// Where a folder cannot hold the socket (a file system without Unix sockets; here something else
// in the socket's place), the next one is used, and a second instance still reaches the holder
// through the path in the lock file. Only a socket of ours that no one answers on is replaced.
// With no folder for it, the lock is still held and the reason is given for the log.
TEST(SingleInstance, TheSocketGoesToTheNextFolderWhereTheFirstCannotHoldIt) {
  const std::u16string name = UniqueName("S");
  enum Blocker { kNothing, kFolder, kStaleSocket, kLiveSocket };
  struct Case {
    const char* what;
    Blocker runtime, data, shared;
    const char* expected;  // "run", "data", "shared", or "" for no socket
  };
  const Case cases[] = {
      {"a folder in the runtime folder's place", kFolder, kNothing, kNothing, "data"},
      {"a stale socket in the runtime folder", kStaleSocket, kNothing, kNothing, "run"},
      {"a live socket in the runtime folder", kLiveSocket, kNothing, kNothing, "data"},
      {"runtime and data folders blocked", kFolder, kFolder, kNothing, "shared"},
      {"every folder blocked", kFolder, kFolder, kFolder, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = TempFolder("guard-sock");
    const std::string run = root + "/run", data = root + "/data", tmp = root + "/tmp";
    const std::string shared = tmp + "/vq-" + std::to_string(getuid());
    for (const std::string& folder : {run, data, tmp, shared}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", run.c_str());
    ScopedEnv tmpdir("TMPDIR", tmp.c_str());
    ScopedDataFolder given(data);
    const std::string lock = data + "/" + ToUtf8(name) + ".lock";
    std::ofstream(lock).close();
    chmod(lock.c_str(), 0600);
    const std::string file = platform::SingleInstanceSocketFile(lock);
    std::unique_ptr<Answerer> live;
    const std::pair<std::string, Blocker> blockers[] = {{run, c.runtime}, {data, c.data}, {shared, c.shared}};
    for (const auto& [folder, blocker] : blockers) {
      const std::string at = folder + "/" + file;
      if (blocker == kFolder) {
        ASSERT_EQ(mkdir(at.c_str(), 0700), 0);
      }
      // A socket whose process ended without removing it.
      if (blocker == kStaleSocket) {
        ASSERT_EQ(mknod(at.c_str(), S_IFSOCK | 0600, 0), 0);
      }
      if (blocker == kLiveSocket) {
        live = std::make_unique<Answerer>(at);
        ASSERT_TRUE(live->ok());
      }
    }

    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_TRUE(platform::HoldsSingleInstanceLock(name));
    const std::string folder = std::string(c.expected) == "run"    ? run
                               : std::string(c.expected) == "data" ? data
                               : *c.expected                       ? shared
                                                                   : std::string();
    const std::string socket = platform::SingleInstanceSocketPath(name);
    EXPECT_EQ(socket, folder.empty() ? std::string() : folder + "/" + file);
    EXPECT_EQ(ReadAll(lock), folder.empty() ? std::string() : socket + "\n");
    const std::string problem = platform::SingleInstanceLockProblem();
    if (folder.empty()) {
      for (const std::string& f : {run, data, shared})
        EXPECT_NE(problem.find(f + "/" + file + ": "), std::string::npos) << problem;
    } else {
      EXPECT_EQ(problem, "");
    }
    if (c.runtime == kFolder) {
      EXPECT_TRUE(fs::is_directory(run + "/" + file));
    }

    // A second instance asks through the path in the lock file; without a socket it cannot.
    HANDLE second = CreateMutexW(nullptr, TRUE, name.c_str());
    ASSERT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    std::atomic<int> answer{-1};
    std::thread asker(
        [&] { answer = platform::SendRemoteRequest(name, platform::RemoteRequest::kFind, 0, 20000); });
    bool asked = false;
    for (auto deadline = Clock::now() + std::chrono::seconds(30); answer < 0 && Clock::now() < deadline;) {
      platform::ServeRemoteRequests([&](const std::u16string& className, platform::RemoteRequest, int) {
        asked = true;
        return className == name;
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    asker.join();
    EXPECT_EQ(answer, folder.empty() ? 0 : 1);
    EXPECT_EQ(asked, !folder.empty());
    if (live) {
      // Someone else's socket stays where it is, still answering.
      struct stat st {};
      EXPECT_TRUE(lstat((run + "/" + file).c_str(), &st) == 0 && S_ISSOCK(st.st_mode));
    }
    CloseHandle(second);
    CloseHandle(mutex);
    if (!folder.empty()) {
      EXPECT_FALSE(fs::exists(socket));
    }
  }
}

// ---- Where the lock file is not the one the running game holds ----

// A data folder reached through a link is the folder the link leads to: a start through the link
// and one through the folder itself, each with a runtime folder of its own, meet on one lock file.
TEST(SingleInstance, StartsThroughALinkAndThroughTheFolderItLeadsToMeet) {
  const std::u16string name = UniqueName("Linked");
  const std::string lockFile = ToUtf8(name) + ".lock";
  for (const bool linkAbove : {false, true}) {
    SCOPED_TRACE(linkAbove ? "a folder above the data folder is a link" : "the data folder is a link");
    const std::string root = TempFolder("guard-linked");
    const std::string run1 = root + "/run1", run2 = root + "/run2", disk = root + "/disk",
                      tmp = root + "/tmp";
    for (const std::string& folder : {run1, run2, disk, tmp, disk + "/game"})
      ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string real = disk + "/game";
    const std::string linked = linkAbove ? root + "/moved/game" : root + "/game";
    ASSERT_EQ(symlink(linkAbove ? disk.c_str() : real.c_str(),
                      linkAbove ? (root + "/moved").c_str() : linked.c_str()),
              0);
    ScopedEnv tmpdir("TMPDIR", tmp.c_str());
    HANDLE first = nullptr, second = nullptr;
    {
      ScopedEnv runtime("XDG_RUNTIME_DIR", run1.c_str());
      ScopedDataFolder given(linked);
      first = CreateMutexW(nullptr, TRUE, name.c_str());
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(GetLastError(), 0u);
      EXPECT_EQ(platform::SingleInstanceLockPath(name), real + "/" + lockFile);
      EXPECT_EQ(platform::SingleInstanceLockProblem(), "");
    }
    {
      ScopedEnv runtime("XDG_RUNTIME_DIR", run2.c_str());
      ScopedDataFolder given(real);
      second = CreateMutexW(nullptr, TRUE, name.c_str());
      ASSERT_NE(second, nullptr);
      EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
      EXPECT_EQ(platform::SingleInstanceLockPath(name), real + "/" + lockFile);
    }
    EXPECT_TRUE(fs::is_empty(run2));
    EXPECT_TRUE(fs::is_empty(tmp));
    CloseHandle(second);
    CloseHandle(first);
  }
}

// The holder in another process for the test below: holds the lock of VQ_HOLD_NAME with the data
// folder VQ_HOLD_FOLDER, answering every request with yes, until VQ_HOLD_FOLDER/stop appears.
TEST(SingleInstanceChild, DISABLED_HoldTheLockUntilTold) {
  const char* name = std::getenv("VQ_HOLD_NAME");
  const char* folder = std::getenv("VQ_HOLD_FOLDER");
  if (!name || !folder) GTEST_SKIP();
  ScopedDataFolder given(folder);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, FromUtf8(name).c_str());
  ASSERT_NE(mutex, nullptr);
  ASSERT_EQ(GetLastError(), 0u);
  const std::string stop = std::string(folder) + "/stop";
  for (auto deadline = Clock::now() + std::chrono::seconds(90);
       !fs::exists(stop) && Clock::now() < deadline;) {
    platform::ServeRemoteRequests([](const std::u16string&, platform::RemoteRequest, int) { return true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(fs::exists(stop));
  CloseHandle(mutex);
}

// Asks the holder the handle of that name found, as a second start does; with serveHere this
// process's pump answers (the holder is ours).
bool HolderAnswersFind(const std::u16string& name, bool serveHere) {
  if (!serveHere) return platform::SendRemoteRequest(name, platform::RemoteRequest::kFind, 0, 20000);
  std::atomic<int> answer{-1};
  std::thread asker(
      [&] { answer = platform::SendRemoteRequest(name, platform::RemoteRequest::kFind, 0, 20000); });
  for (auto deadline = Clock::now() + std::chrono::seconds(30); answer < 0 && Clock::now() < deadline;) {
    platform::ServeRemoteRequests(
        [&](const std::u16string& className, platform::RemoteRequest, int) { return className == name; });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  asker.join();
  return answer == 1;
}

// A lock file removed, or replaced by another file, while a game holds it does not guard by
// itself: a start that locks the file now at the lock's path still asks the holders' sockets in
// its runtime folder, data folder and "vq-<uid>" (and this process's own handles), lets its lock
// go when one holds the same folder, and asks that one to come forward. A holder of another data
// folder does not stop it; a socket that does not answer is named for the log.
TEST(SingleInstance, ALockFileRemovedOrReplacedWhileHeldStillStopsASecondStart) {
  const std::u16string name = UniqueName("Gone");
  const std::string lockFile = ToUtf8(name) + ".lock";
  enum class Holder { kThisProcess, kOtherProcess, kOtherFolder, kSilentSocket };
  enum class Change { kNone, kRemoved, kReplaced };
  struct Case {
    const char* what;
    Holder holder;
    Change change;
    bool stopped;
    // The second start has a runtime folder of its own, where the holder's socket is not: only the
    // lock file the holder takes again stops it.
    bool otherRuntime = false;
  };
  const Case cases[] = {
      {"removed, held in this process", Holder::kThisProcess, Change::kRemoved, true},
      {"replaced, held in this process", Holder::kThisProcess, Change::kReplaced, true},
      {"removed, held by another process", Holder::kOtherProcess, Change::kRemoved, true},
      {"replaced, held by another process", Holder::kOtherProcess, Change::kReplaced, true},
      {"another process holds another data folder", Holder::kOtherFolder, Change::kNone, false},
      {"a holder's socket that does not answer", Holder::kSilentSocket, Change::kNone, false},
      {"removed, held by another process, a start with another runtime folder", Holder::kOtherProcess,
       Change::kRemoved, true, true},
      {"replaced, held by another process, a start with another runtime folder", Holder::kOtherProcess,
       Change::kReplaced, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = TempFolder("guard-gone");
    const std::string data = root + "/data", other = root + "/other", run = root + "/run",
                      tmp = root + "/tmp", run2 = root + "/run2";
    for (const std::string& folder : {data, other, run, tmp, run2}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ScopedEnv runtime("XDG_RUNTIME_DIR", run.c_str());
    ScopedEnv tmpdir("TMPDIR", tmp.c_str());
    const std::string lock = data + "/" + lockFile;

    HANDLE holder = nullptr;
    pid_t child = -1;
    int silent = -1;
    const std::string silentSocket = run + "/" + ToUtf8(name) + "-1-2.sock";
    if (c.holder == Holder::kThisProcess) {
      ScopedDataFolder given(data);
      holder = CreateMutexW(nullptr, TRUE, name.c_str());
      ASSERT_EQ(GetLastError(), 0u);
    } else if (c.holder == Holder::kSilentSocket) {
      // Listening, never accepting: a holder whose pump does not run.
      silent = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(silentSocket.size(), sizeof address.sun_path);
      std::memcpy(address.sun_path, silentSocket.c_str(), silentSocket.size() + 1);
      ASSERT_EQ(bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
      ASSERT_EQ(listen(silent, 8), 0);
    } else {
      const std::string held = c.holder == Holder::kOtherFolder ? other : data;
      child = Spawn({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                     "--gtest_filter=SingleInstanceChild.DISABLED_HoldTheLockUntilTold"},
                    {"VQ_HOLD_NAME=" + ToUtf8(name), "VQ_HOLD_FOLDER=" + held});
      ASSERT_GT(child, 0);
      // It holds the lock once its lock file names its socket.
      for (auto deadline = Clock::now() + std::chrono::seconds(60);
           ReadAll(held + "/" + lockFile).empty() && Clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_FALSE(ReadAll(held + "/" + lockFile).empty());
    }
    if (c.change == Change::kRemoved) {
      ASSERT_TRUE(fs::remove(lock));
    } else if (c.change == Change::kReplaced) {
      std::ofstream(lock + ".new") << "x";
      fs::rename(lock + ".new", lock);
    }
    if (c.otherRuntime) {
      // The holder takes the file at its lock's path again and names its new socket there.
      const auto retaken = [&] {
        const std::string text = ReadAll(lock);
        return text.size() > 6 && text.compare(text.size() - 6, 6, ".sock\n") == 0;
      };
      for (auto deadline = Clock::now() + std::chrono::seconds(30); !retaken() && Clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_TRUE(retaken());
    }

    {
      ScopedEnv secondRuntime("XDG_RUNTIME_DIR", (c.otherRuntime ? run2 : run).c_str());
      ScopedDataFolder given(data);
      HANDLE second = CreateMutexW(nullptr, TRUE, name.c_str());
      ASSERT_NE(second, nullptr);
      const std::string problem = platform::SingleInstanceLockProblem();
      EXPECT_EQ(platform::SingleInstanceLockPath(name), lock);
      // The file at the lock's path is held by a start that runs, or by the holder that took it
      // again; a stopped start leaves the one it found as it was. (A holder in another process on
      // the same runtime folder may or may not have taken it again by now.)
      const int probe = open(lock.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(probe, 0);
      const bool free = flock(probe, LOCK_EX | LOCK_NB) == 0;
      if (c.holder != Holder::kOtherProcess || c.otherRuntime) {
        EXPECT_EQ(free, c.stopped && !c.otherRuntime);
      }
      close(probe);
      if (c.stopped) {
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        // The holder in this process cannot have taken its file again (its pump has not run); the
        // one in another process may have, before this start.
        if (c.holder == Holder::kThisProcess) {
          EXPECT_NE(problem.find(lock + " is not the lock file of the game that holds this folder"),
                    std::string::npos)
              << problem;
        }
        EXPECT_TRUE(HolderAnswersFind(name, c.holder == Holder::kThisProcess));
      } else {
        EXPECT_EQ(GetLastError(), 0u);
        EXPECT_TRUE(platform::HoldsSingleInstanceLock(name));
        EXPECT_EQ(problem, c.holder == Holder::kSilentSocket
                               ? silentSocket + ": did not answer whether a game holds this folder"
                               : std::string())
            << problem;
      }
      CloseHandle(second);
    }
    if (holder) CloseHandle(holder);
    if (silent >= 0) close(silent);
    if (child > 0) {
      std::ofstream(data + "/stop").close();
      std::ofstream(other + "/stop").close();
      EXPECT_EQ(WaitFor(child, 60), 0);
    }
  }
}

// ---- The whole programs ----

struct ProgramCase {
  const char* program;
  const char* folder;
};

class ProgramRun : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramRun, RunsHeadlessForSomeFramesAndMakesItsDataFolder) {
  const ProgramCase& c = GetParam();
  std::string data = TempFolder((std::string(c.program) + "-data").c_str());
  std::string runtime = TempFolder((std::string(c.program) + "-run").c_str());
  std::string binary = std::string(VQ_BIN_DIR) + "/" + c.program + "/" + c.program;
  pid_t pid = Spawn({binary, "-quitafterframe:30"}, {"XDG_DATA_HOME=" + data, "XDG_RUNTIME_DIR=" + runtime,
                                                     "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitFor(pid, 120), 0);
  EXPECT_TRUE(fs::is_directory(data + "/" + c.folder));
}

std::u16string ClassOf(const ProgramCase& c) {
  return std::string(c.program) == "oltava" ? u"OltavaQuessitWindowClass" : u"BrakmereQuessitWindowClass";
}

std::string BinaryOf(const ProgramCase& c) {
  return std::string(VQ_BIN_DIR) + "/" + c.program + "/" + c.program;
}

// True while the child runs (it is not reaped).
bool Running(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// The player's files in the game's data folder with their contents: all but the log, the scratch
// file and the single-instance lock.
std::map<std::string, std::string> PlayerFiles(const std::string& game) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(game, ec)) {
    const std::string name = entry.path().filename().string();
    if (name != "error.log" && name != "data.tmp" && entry.path().extension() != ".lock")
      files[name] = ReadAll(entry.path().string());
  }
  return files;
}

// The player's files once no save has changed them for a moment.
std::map<std::string, std::string> SettledPlayerFiles(const std::string& game) {
  std::map<std::string, std::string> files = PlayerFiles(game), again;
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    again = PlayerFiles(game);
    if (again == files) break;
    files = again;
  }
  return files;
}

// Waits until the game pid, keyed to the data folder game, answers for its window as a second
// start asks: through the lock file there. False when it ends first or does not answer in 60 s.
bool WaitUntilItAnswers(pid_t pid, const ProgramCase& c, const std::string& game) {
  ScopedDataFolder given(game);
  const std::u16string className = ClassOf(c);
  const std::string lock = game + "/" + ToUtf8(className) + ".lock";
  for (auto deadline = Clock::now() + std::chrono::seconds(60); Clock::now() < deadline;) {
    if (!Running(pid)) return false;
    // The game holds the lock once it has written where its socket is.
    if (!ReadAll(lock).empty()) {
      HANDLE mutex = CreateMutexW(nullptr, TRUE, className.c_str());
      const bool theirs = mutex && GetLastError() == ERROR_ALREADY_EXISTS;
      const bool answered =
          theirs && platform::SendRemoteRequest(className, platform::RemoteRequest::kFind, 0, 500);
      if (mutex) CloseHandle(mutex);
      if (answered) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// One game per data folder: while a game runs, a second start on its data folder ends at once
// with 0 and writes no player file, whatever its runtime folder: another one, or none while another
// user has made the temporary folder's "vq-<uid>" first; and with the same runtime folder, also
// once the lock file the game holds is gone or replaced.
TEST_P(ProgramRun, ASecondStartOnTheSameDataFolderEndsAtOnce) {
  const ProgramCase& c = GetParam();
  const std::string root = TempFolder((std::string(c.program) + "-second").c_str());
  const std::string data = root + "/data", run1 = root + "/run1", run2 = root + "/run2", tmp = root + "/tmp";
  for (const std::string& folder : {data, run1, run2, tmp}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string planted = tmp + "/vq-" + std::to_string(getuid());
  ASSERT_EQ(mkdir(planted.c_str(), 0700), 0);
  chmod(planted.c_str(), 0777);
  const std::string game = data + "/" + c.folder;
  ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv tmpdir("TMPDIR", tmp.c_str());
  const std::vector<std::string> env = {"XDG_DATA_HOME=" + data, "TMPDIR=" + tmp, "SDL_VIDEODRIVER=offscreen",
                                        "SDL_AUDIODRIVER=dummy"};
  std::vector<std::string> firstEnv = env;
  firstEnv.push_back("XDG_RUNTIME_DIR=" + run1);
  const pid_t first = Spawn({BinaryOf(c), "-quitafterframe:1000000"}, firstEnv);
  ASSERT_GT(first, 0);
  if (!WaitUntilItAnswers(first, c, game)) {
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    FAIL() << "the first game did not answer";
  }
  EXPECT_TRUE(fs::is_regular_file(game + "/" + ToUtf8(ClassOf(c)) + ".lock"));
  const std::map<std::string, std::string> before = SettledPlayerFiles(game);
  EXPECT_TRUE(before.count("settings.dat"));

  // A second start with this environment ends with 0 at once, writes no player file and leaves
  // the first running.
  const auto SecondStartEndsAtOnce = [&](const std::vector<std::string>& secondEnv) {
    const auto start = Clock::now();
    const pid_t second = Spawn({BinaryOf(c)}, secondEnv);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitFor(second, 30), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(PlayerFiles(game), before);
    EXPECT_TRUE(Running(first));
  };
  for (const bool runtimeSet : {true, false}) {
    SCOPED_TRACE(runtimeSet ? "another runtime folder" : "no runtime folder");
    std::vector<std::string> secondEnv = env;
    if (runtimeSet) secondEnv.push_back("XDG_RUNTIME_DIR=" + run2);
    SecondStartEndsAtOnce(secondEnv);
  }

  // The lock file removed, or replaced by another file, while the first runs: a second start with
  // the first's runtime folder finds the first through its socket, ends all the same and says why;
  // or, when the first has taken its lock file again already, finds it held (the first's log says
  // so).
  const std::string lock = game + "/" + ToUtf8(ClassOf(c)) + ".lock";
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "the lock file replaced" : "the lock file removed");
    if (replaced) {
      std::ofstream(lock + ".new") << "x";
      fs::rename(lock + ".new", lock);
    } else {
      ASSERT_TRUE(fs::remove(lock));
    }
    std::vector<std::string> secondEnv = env;
    secondEnv.push_back("XDG_RUNTIME_DIR=" + run1);
    SecondStartEndsAtOnce(secondEnv);
    const std::string log = ReadAll(game + "/error.log");
    EXPECT_TRUE(log.find(lock + " is not the lock file of the game that holds this folder") !=
                    std::string::npos ||
                log.find(lock + " was removed or replaced while this game ran: it is taken again") !=
                    std::string::npos)
        << log;
  }
  EXPECT_TRUE(fs::is_empty(run2));
  EXPECT_TRUE(fs::is_empty(planted));
  kill(first, SIGTERM);
  EXPECT_EQ(WaitFor(first, 60), 0);
}

// A first game that holds the data folder but does not answer (its thread waits in a message box,
// or it has no socket to be asked through) still keeps a second start from running: the second
// ends with 0 within the wait for an answer, says why in the log and writes no player file.
TEST_P(ProgramRun, ASecondStartEndsWhenTheFirstDoesNotAnswer) {
  const ProgramCase& c = GetParam();
  const std::u16string className = ClassOf(c);
  for (const bool withSocket : {true, false}) {
    SCOPED_TRACE(withSocket ? "a first that does not answer" : "a first without a socket");
    const std::string root = TempFolder((std::string(c.program) + "-silent").c_str());
    const std::string data = root + "/data", run1 = root + "/run1", run2 = root + "/run2",
                      tmp = root + "/tmp";
    for (const std::string& folder : {data, run1, run2, tmp}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string game = data + "/" + c.folder;
    ASSERT_EQ(mkdir(game.c_str(), 0700), 0);
    const std::string lock = game + "/" + ToUtf8(className) + ".lock";
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", run1.c_str());
    ScopedEnv tmpdir("TMPDIR", tmp.c_str());
    // The first game: this process, holding the lock and never serving its socket.
    ScopedDataFolder given(game);
    HANDLE first = nullptr;
    int bare = -1;
    if (withSocket) {
      first = CreateMutexW(nullptr, TRUE, className.c_str());
      ASSERT_EQ(GetLastError(), 0u);
      ASSERT_FALSE(platform::SingleInstanceSocketPath(className).empty());
    } else {
      bare = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      ASSERT_EQ(flock(bare, LOCK_EX | LOCK_NB), 0);
    }

    const auto start = Clock::now();
    const pid_t second =
        Spawn({BinaryOf(c)}, {"XDG_DATA_HOME=" + data, "XDG_RUNTIME_DIR=" + run2, "TMPDIR=" + tmp,
                              "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitFor(second, 30), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(game)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{ToUtf8(className) + ".lock", "error.log"}));
    const std::string log = ReadAll(game + "/error.log");
    EXPECT_NE(log.find("A game is already running on this data folder (" + lock + ")"), std::string::npos)
        << log;
    EXPECT_TRUE(fs::is_empty(run2));
    EXPECT_TRUE(fs::is_empty(tmp));
    if (first) CloseHandle(first);
    if (bare >= 0) close(bare);
  }
}

// The signals that ask a program to end (the terminal closed, Ctrl+C, Ctrl+\, a termination
// request) close the game as closing its window does: exit 0, its private scratch folder and its
// socket gone, no save left half-written and no new save made.
TEST_P(ProgramRun, EndSignalsCloseTheGameAsItsWindowDoes) {
  const ProgramCase& c = GetParam();
  struct Run {
    int signal;
    std::string run, tmp, game;
    pid_t pid = -1;
  };
  std::vector<Run> runs;
  for (const int signal : {SIGHUP, SIGQUIT, SIGTERM, SIGINT}) {
    const std::string root =
        TempFolder((std::string(c.program) + "-signal" + std::to_string(signal)).c_str());
    const std::string data = root + "/data";
    Run r{signal, root + "/run", root + "/tmp", data + "/" + c.folder};
    for (const std::string& folder : {data, r.run, r.tmp}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // A folder where the scratch file would be written: it moves to a private temporary folder.
    fs::create_directories(r.game + "/data.tmp");
    // The four games run side by side; game time runs fast, so that each reaches its loading
    // screen's meshes soon.
    r.pid = Spawn({BinaryOf(c), "-constantframetime:0.1", "-quitafterframe:1000000"},
                  {"XDG_DATA_HOME=" + data, "XDG_RUNTIME_DIR=" + r.run, "TMPDIR=" + r.tmp,
                   "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
    ASSERT_GT(r.pid, 0);
    runs.push_back(r);
  }
  for (const Run& r : runs) {
    SCOPED_TRACE(strsignal(r.signal));
    const std::string moves = "\tCould not write " + r.game + "/data.tmp (";
    bool ready = false;
    for (auto deadline = Clock::now() + std::chrono::seconds(120);
         !ready && Running(r.pid) && Clock::now() < deadline;) {
      ready = ReadAll(r.game + "/error.log").find(moves) != std::string::npos;
      if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ready || !WaitUntilItAnswers(r.pid, c, r.game)) {
      ADD_FAILURE() << "the game did not reach its loading screen";
      kill(r.pid, SIGKILL);
      waitpid(r.pid, nullptr, 0);
      continue;
    }
    EXPECT_FALSE(fs::is_empty(r.tmp));
    EXPECT_FALSE(fs::is_empty(r.run));
    const std::map<std::string, std::string> before = SettledPlayerFiles(r.game);

    kill(r.pid, r.signal);
    EXPECT_EQ(WaitFor(r.pid, 60), 0);
    EXPECT_TRUE(fs::is_empty(r.tmp));
    EXPECT_TRUE(fs::is_empty(r.run));
    EXPECT_EQ(PlayerFiles(r.game), before);
    for (const auto& entry : fs::directory_iterator(r.game))
      EXPECT_NE(entry.path().filename().string().back(), '~') << entry.path();
  }
}

// Whether the process has a handler of its own for that signal.
bool Catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
  return false;
}

// The terminal closed while the game starts (before its window exists): start-up goes on, its
// save finishes, and the game ends as soon as its loop runs, with 0 and nothing left behind.
TEST_P(ProgramRun, AnEndSignalDuringStartUpEndsTheGameOnceItsLoopRuns) {
  const ProgramCase& c = GetParam();
  const std::string root = TempFolder((std::string(c.program) + "-early").c_str());
  const std::string data = root + "/data", run = root + "/run", tmp = root + "/tmp";
  for (const std::string& folder : {data, run, tmp}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string game = data + "/" + c.folder;
  const pid_t pid = Spawn({BinaryOf(c), "-quitafterframe:1000000"},
                          {"XDG_DATA_HOME=" + data, "XDG_RUNTIME_DIR=" + run, "TMPDIR=" + tmp,
                           "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
  ASSERT_GT(pid, 0);
  // The first thing the program does is to take the signal for itself.
  bool caught = false;
  for (auto deadline = Clock::now() + std::chrono::seconds(30);
       !caught && Running(pid) && Clock::now() < deadline;)
    caught = Catches(pid, SIGHUP);
  if (!caught) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "the program does not take the signal";
  }
  kill(pid, SIGHUP);
  EXPECT_EQ(WaitFor(pid, 60), 0);
  EXPECT_TRUE(fs::is_empty(run));
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_EQ(ReadAll(game + "/settings.dat").size(), kSettingsFileSize);
  for (const auto& entry : fs::directory_iterator(game))
    EXPECT_NE(entry.path().filename().string().back(), '~') << entry.path();
}

// No user-data folder (a relative XDG_DATA_HOME, no home folder), no runtime folder, and the
// temporary folder's "vq-<uid>" made by another user: the game runs and ends normally, tells the
// player once that nothing will be saved, logs (to the standard error stream) that there is no
// guard, and leaves nothing behind in the temporary folder.
TEST_P(ProgramRun, WithoutAFolderOfItsOwnItRunsUnguardedAndSaysSo) {
  const ProgramCase& c = GetParam();
  const std::string root = TempFolder((std::string(c.program) + "-nofolder").c_str());
  const std::string tmp = root + "/tmp";
  ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
  const std::string planted = tmp + "/vq-" + std::to_string(getuid());
  ASSERT_EQ(mkdir(planted.c_str(), 0700), 0);
  chmod(planted.c_str(), 0777);
  const std::string binary = std::string(VQ_BIN_DIR) + "/" + c.program + "/" + c.program;
  const std::vector<std::string> env = {"XDG_DATA_HOME=relative/data", "HOME=", "TMPDIR=" + tmp,
                                        "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  pid_t pid = Spawn({binary, "-quitafterframe:30"}, env, root + "/stderr.txt");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitFor(pid, 120), 0);
  const std::string err = ReadAll(root + "/stderr.txt");
  EXPECT_NE(err.find("No single-instance guard (" + planted), std::string::npos) << err;
  EXPECT_NE(err.find("The user-data folder could not be found"), std::string::npos) << err;
  const std::size_t box = err.find("Your progress cannot be saved");
  EXPECT_NE(box, std::string::npos) << err;
  EXPECT_EQ(err.find("Your progress cannot be saved", box + 1), std::string::npos) << err;
  EXPECT_TRUE(fs::is_empty(planted));
  // The private scratch folder the run made went with it.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tmp)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"vq-" + std::to_string(getuid())});
  EXPECT_FALSE(fs::exists("relative"));
}

// When data.tmp cannot be written in the data folder the scratch file moves to a private temporary
// folder; the log names both paths as the system writes them, and the folder goes when the game
// ends, by the quit message or by the window's close.
TEST_P(ProgramRun, AMovedScratchFileGoesWithTheProgram) {
  const ProgramCase& c = GetParam();
  const std::string binary = std::string(VQ_BIN_DIR) + "/" + c.program + "/" + c.program;
  for (const bool closeWindow : {false, true}) {
    SCOPED_TRACE(closeWindow ? "the window closed" : "the quit message");
    const std::string root = TempFolder((std::string(c.program) + "-scratch").c_str());
    const std::string data = root + "/data", runtime = root + "/run", tmp = root + "/tmp";
    for (const std::string& folder : {data, runtime, tmp}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string game = data + "/" + c.folder;
    // A folder where the scratch file would be written.
    fs::create_directories(game + "/data.tmp");
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + data, "XDG_RUNTIME_DIR=" + runtime,
                                          "TMPDIR=" + tmp, "SDL_VIDEODRIVER=offscreen",
                                          "SDL_AUDIODRIVER=dummy"};
    const std::string moves = "\tCould not write " + game + "/data.tmp (";
    // Game time runs fast, so that the loading screen extracts the meshes within the frames given.
    pid_t pid = Spawn(
        {binary, "-constantframetime:0.1", closeWindow ? "-quitafterframe:1000000" : "-quitafterframe:500"},
        env);
    ASSERT_GT(pid, 0);
    std::string log;
    const int status = WaitFor(pid, closeWindow ? 120 : 180, [&] {
      if (!closeWindow || log.find(moves) != std::string::npos) return;
      log = ReadAll(game + "/error.log");
      if (log.find(moves) != std::string::npos) kill(pid, SIGTERM);
    });
    EXPECT_EQ(status, 0);
    log = ReadAll(game + "/error.log");
    const std::size_t at = log.find(moves);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_EQ(line.find('\\'), std::string::npos) << line;
    const std::string to = "): the scratch file moves to ";
    ASSERT_NE(line.find(to + tmp + "/vq-"), std::string::npos) << line;
    const std::string moved = line.substr(line.find(to) + to.size());
    ASSERT_EQ(moved.rfind("/data.tmp\r"), moved.size() - 10) << moved;
    EXPECT_FALSE(fs::exists(moved.substr(0, moved.size() - 10))) << moved;
    EXPECT_TRUE(fs::is_empty(tmp));
  }
}

INSTANTIATE_TEST_SUITE_P(BothGames, ProgramRun,
                         ::testing::Values(ProgramCase{"brakmere", "TheVorlBrakmereQuessit"},
                                           ProgramCase{"oltava", "TheVorlOltavaQuessit"}),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) {
                           return std::string(info.param.program);
                         });

}  // namespace
