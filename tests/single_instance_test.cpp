// The single-instance lock and the raise request of a second instance, and the whole programs run
// headless: exit code, user-data folder, and a second start while the first runs.
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::u16string UniqueName(const char* what) {
  return FromUtf8(std::string("VqTest") + what + std::to_string(getpid()));
}

// Starts a program with extra environment entries; returns its pid (or -1).
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& x : extraEnv)
      if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// Waits up to seconds for the child; its exit status, or -1000 when it did not end (it is killed).
int WaitFor(pid_t pid, double seconds, const std::function<void()>& whileWaiting = {}) {
  auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < deadline) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -100 - WTERMSIG(status);
    if (whileWaiting) whileWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1000;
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

TEST_P(ProgramRun, ASecondStartEndsAtOnceWhileTheFirstRuns) {
  const ProgramCase& c = GetParam();
  std::string data = TempFolder((std::string(c.program) + "-data2").c_str());
  std::string runtime = TempFolder((std::string(c.program) + "-run2").c_str());
  std::string binary = std::string(VQ_BIN_DIR) + "/" + c.program + "/" + c.program;
  std::vector<std::string> env = {"XDG_DATA_HOME=" + data, "XDG_RUNTIME_DIR=" + runtime,
                                  "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
  pid_t first = Spawn({binary, "-quitafterframe:1000000"}, env);
  ASSERT_GT(first, 0);

  // Wait until the first one answers for its window, asking as a second instance would.
  std::u16string className =
      std::string(c.program) == "oltava" ? u"OltavaQuessitWindowClass" : u"BrakmereQuessitWindowClass";
  const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
  std::string savedRuntime = oldRuntime ? oldRuntime : "";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  bool answered = false;
  int early = 0;
  for (auto deadline = Clock::now() + std::chrono::seconds(60); !answered && Clock::now() < deadline;) {
    if (waitpid(first, &early, WNOHANG) == first) break;  // it ended instead of running
    answered = platform::SendRemoteRequest(className, platform::RemoteRequest::kFind, 0, 500);
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (oldRuntime)
    setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(answered);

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
}

TEST_P(ProgramRun, WithNoLockFolderItRunsWithoutTheGuardAndLogsIt) {
  const ProgramCase& c = GetParam();
  std::string data = TempFolder((std::string(c.program) + "-data3").c_str());
  std::string tmp = TempFolder((std::string(c.program) + "-tmp3").c_str());
  const std::string planted = tmp + "/vq-" + std::to_string(getuid());
  ASSERT_EQ(mkdir(planted.c_str(), 0700), 0);
  chmod(planted.c_str(), 0777);
  std::string binary = std::string(VQ_BIN_DIR) + "/" + c.program + "/" + c.program;
  std::vector<std::string> env = {"XDG_DATA_HOME=" + data, "TMPDIR=" + tmp, "SDL_VIDEODRIVER=offscreen",
                                  "SDL_AUDIODRIVER=dummy"};
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  pid_t pid = Spawn({binary, "-quitafterframe:30"}, env);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitFor(pid, 120), 0);
  std::ifstream in(data + "/" + c.folder + "/error.log", std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(log.find("No single-instance guard (" + planted), std::string::npos) << log;
  EXPECT_TRUE(fs::is_empty(planted));
}

INSTANTIATE_TEST_SUITE_P(BothGames, ProgramRun,
                         ::testing::Values(ProgramCase{"brakmere", "TheVorlBrakmereQuessit"},
                                           ProgramCase{"oltava", "TheVorlOltavaQuessit"}),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) {
                           return std::string(info.param.program);
                         });

}  // namespace
