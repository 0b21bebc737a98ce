// The single-instance lock and the raise request of a second instance, and the whole programs run
// headless: exit code, user-data folder, and a second start while the first runs.
#include "platform/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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

TEST(SingleInstance, NamesCannotLeaveTheRuntimeFolder) {
  std::string plain = platform::SingleInstanceLockPath(u"Plain");
  std::string folder = plain.substr(0, plain.rfind('/'));
  for (const char16_t* name : {u"../x/y", u"/etc/passwd", u"a\\b", u".hidden"}) {
    std::string path = platform::SingleInstanceLockPath(name);
    EXPECT_EQ(path.substr(0, path.rfind('/')), folder) << path;
    EXPECT_NE(path[path.rfind('/') + 1], '.') << path;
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

// ---- Without $XDG_RUNTIME_DIR ----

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
  kLinkAtLock
};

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

// The lock goes to the first folder that no one else can change and where nothing but our own
// lock file lies at the lock's path: the runtime folder, then the data folder the program gives,
// then the temporary folder's "vq-<uid>". Each unfit folder is passed over and left as it is.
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
  };
  for (const bool runtimeSet : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(runtimeSet ? "runtime folder " : "no runtime folder, data folder ") + c.what);
      if (c.how == Unfit::kOtherOwner && geteuid() != 0) continue;  // only root can give a folder away
      const std::string root = TempFolder("guard-checks");
      const std::string runtime = root + "/run", data = root + "/data", tmp = root + "/tmp";
      for (const std::string& folder : {runtime, data, tmp}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
      ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtimeSet ? runtime.c_str() : nullptr);
      ScopedEnv tmpdir("TMPDIR", tmp.c_str());
      platform::SetSingleInstanceFolder(data);
      const std::string tested = runtimeSet ? runtime : data;
      ASSERT_TRUE(MakeUnfit(tested, lockFile, c.how));
      const std::vector<std::string> before = Listing(tested);

      HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
      ASSERT_NE(mutex, nullptr);
      EXPECT_EQ(GetLastError(), 0u);
      EXPECT_EQ(platform::SingleInstanceLockProblem(), "");
      const std::string expected = c.how == Unfit::kNot ? tested
                                   : runtimeSet         ? data
                                                        : tmp + "/vq-" + std::to_string(getuid());
      EXPECT_EQ(platform::SingleInstanceLockPath(name), expected + "/" + lockFile);
      struct stat st {};
      ASSERT_EQ(lstat((expected + "/" + lockFile).c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, 0600u);
      const std::string socket = platform::SingleInstanceSocketPath(name);
      EXPECT_EQ(socket, expected + "/" + ToUtf8(name) + ".sock");
      ASSERT_EQ(lstat(socket.c_str(), &st), 0);
      EXPECT_TRUE(S_ISSOCK(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, 0600u);
      if (c.how != Unfit::kNot) {
        EXPECT_EQ(Listing(tested), before);
      }
      if (runtimeSet) {
        EXPECT_TRUE(fs::is_empty(tmp));
      }
      CloseHandle(mutex);
      EXPECT_FALSE(fs::exists(socket));
    }
  }
  platform::SetSingleInstanceFolder(std::string());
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
  platform::SetSingleInstanceFolder(data);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(platform::SingleInstanceLockProblem(), "");
  const std::string socket = platform::SingleInstanceSocketPath(name);
  EXPECT_EQ(socket, data + "/" + ToUtf8(name) + ".sock");
  EXPECT_GT(socket.size(), sizeof(sockaddr_un{}.sun_path));
  struct stat st {};
  ASSERT_EQ(lstat(socket.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));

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
  CloseHandle(mutex);
  EXPECT_FALSE(fs::exists(socket));
  platform::SetSingleInstanceFolder(std::string());
}

// The lock is held but no socket can be made beside it (a folder in its place): a second start
// could not find the window, and the reason is given for the log.
TEST(SingleInstance, ASocketThatCannotBeMadeIsReported) {
  const std::u16string name = UniqueName("NoSocket");
  const std::string runtime = TempFolder("guard-nosocket");
  ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.c_str());
  const std::string socket = runtime + "/" + ToUtf8(name) + ".sock";
  ASSERT_EQ(mkdir(socket.c_str(), 0700), 0);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_TRUE(platform::HoldsSingleInstanceLock(name));
  EXPECT_EQ(platform::SingleInstanceLockProblem().rfind(socket + ": ", 0), 0u)
      << platform::SingleInstanceLockProblem();
  EXPECT_TRUE(fs::is_directory(socket));
  CloseHandle(mutex);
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

// A second start ends at once with 0 while the first runs: with a runtime folder, and without one
// while another user has made the temporary folder's "vq-<uid>" first (the lock is then in the
// player's data folder).
TEST_P(ProgramRun, ASecondStartEndsAtOnceWhileTheFirstRuns) {
  const ProgramCase& c = GetParam();
  const std::string binary = std::string(VQ_BIN_DIR) + "/" + c.program + "/" + c.program;
  const std::u16string className =
      std::string(c.program) == "oltava" ? u"OltavaQuessitWindowClass" : u"BrakmereQuessitWindowClass";
  for (const bool runtimeSet : {true, false}) {
    SCOPED_TRACE(runtimeSet ? "runtime folder" : "no runtime folder, vq-<uid> made by another user");
    const std::string root = TempFolder((std::string(c.program) + "-second").c_str());
    const std::string data = root + "/data", runtime = root + "/run", tmp = root + "/tmp";
    for (const std::string& folder : {data, runtime, tmp}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string planted = tmp + "/vq-" + std::to_string(getuid());
    ASSERT_EQ(mkdir(planted.c_str(), 0700), 0);
    chmod(planted.c_str(), 0777);
    // The test asks as a second instance would, so it looks where the programs look.
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtimeSet ? runtime.c_str() : nullptr);
    ScopedEnv tmpdir("TMPDIR", tmp.c_str());
    platform::SetSingleInstanceFolder(data + "/" + c.folder);
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + data, "TMPDIR=" + tmp,
                                          "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    pid_t first = Spawn({binary, "-quitafterframe:1000000"}, env);
    ASSERT_GT(first, 0);

    // Wait until the first one answers for its window.
    bool answered = false;
    int early = 0;
    for (auto deadline = Clock::now() + std::chrono::seconds(60); !answered && Clock::now() < deadline;) {
      if (waitpid(first, &early, WNOHANG) == first) break;  // it ended instead of running
      answered = platform::SendRemoteRequest(className, platform::RemoteRequest::kFind, 0, 500);
      if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!answered) kill(first, SIGKILL), waitpid(first, nullptr, 0);
    ASSERT_TRUE(answered);
    EXPECT_EQ(platform::SingleInstanceLockPath(className).rfind((runtimeSet ? runtime : data) + "/", 0), 0u)
        << platform::SingleInstanceLockPath(className);

    auto start = Clock::now();
    pid_t second = Spawn({binary}, env);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitFor(second, 30), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    // The first one still runs; a termination request closes it normally.
    int status = 0;
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0);
    kill(first, SIGTERM);
    EXPECT_EQ(WaitFor(first, 60), 0);
    EXPECT_TRUE(fs::is_empty(planted));
  }
  platform::SetSingleInstanceFolder(std::string());
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
