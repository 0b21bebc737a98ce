// The programs keep the system's conventions for signals: a write to a pipe whose reader has gone
// fails like any other write, a signal the program was started ignoring stays ignored, and a second
// end signal while the game ends ends it as the first does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/settings.h"
#include "tests/child_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Game {
  const char* program;
  const char* folder;
};

void PrintTo(const Game& g, std::ostream* os) {
  *os << g.program;
}

std::string Binary(const Game& g) {
  return std::string(VQ_BIN_DIR) + "/" + g.program + "/" + g.program;
}

std::string Folder(const std::string& what) {
  const std::string path = std::string(VQ_TEST_TMP) + "/" + what + "-" + std::to_string(getpid());
  fs::remove_all(path);
  fs::create_directories(path);
  chmod(path.c_str(), 0700);
  return path;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts the program as a shell or a launcher would: every signal at its default action but those
// in `ignored`, which it is started ignoring (nohup, a background job). With `stderrFd` its
// standard error stream is that descriptor. The environment is this process's with `env` set.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::vector<int>& ignored = {}, int stderrFd = -1) {
  const std::vector<std::string> entries = child::Environment(env);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : entries) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: only calls that are safe after a fork of a threaded process, up to exec.
  for (int s = 1; s < NSIG; ++s)
    if (s != SIGKILL && s != SIGSTOP) signal(s, SIG_DFL);
  for (const int s : ignored) signal(s, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (stderrFd >= 0) dup2(stderrFd, 2);
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

// The mask of one line of /proc/<pid>/status ("SigIgn:", "SigCgt:").
std::uint64_t SignalMask(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stoull(line.substr(field.size()), nullptr, 16);
  return 0;
}

bool Has(std::uint64_t mask, int signal) {
  return (mask >> (signal - 1)) & 1;
}

bool Running(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Waits until the game has taken the end signals and made its first save (settings.dat of a first
// start): its start-up is past the player's files. False when it ends first or takes 60 s.
bool WaitUntilStarted(pid_t pid, const std::string& game) {
  for (auto deadline = Clock::now() + std::chrono::seconds(60); Clock::now() < deadline;) {
    if (!Running(pid)) return false;
    if (Has(SignalMask(pid, "SigCgt:"), SIGTERM) &&
        ReadAll(game + "/settings.dat").size() == kSettingsFileSize)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// What a game leaves in the runtime folder once it has ended: at most its lock files (kept, as
// locks are), never its socket.
bool OnlyLocksLeft(const std::string& run) {
  for (const fs::directory_entry& e : fs::directory_iterator(run))
    if (!e.is_regular_file() || e.path().extension() != ".lock") return false;
  return true;
}

void Kill(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

class ProcessSignals : public ::testing::TestWithParam<Game> {};

// Records go to the standard error stream when error.log cannot be written or there is no data
// folder. With that stream a pipe whose reader has ended, each such record fails to be written,
// and the game goes on: it saves, ends with 0 and leaves nothing behind.
TEST_P(ProcessSignals, AStandardErrorWhoseReaderHasGoneEndsNothing) {
  const Game& g = GetParam();
  for (const bool dataFolder : {true, false}) {
    SCOPED_TRACE(dataFolder ? "error.log cannot be written" : "no data folder");
    const std::string root = Folder(std::string(g.program) + "-pipe");
    const std::string data = root + "/data", run = root + "/run", tmp = root + "/tmp";
    for (const std::string& folder : {data, run, tmp}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string game = data + "/" + g.folder;
    // A folder in the log's place; and one in the scratch file's, whose move is logged later on,
    // when the game is well under way.
    fs::create_directories(game + "/error.log");
    fs::create_directories(game + "/data.tmp");
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + run, "TMPDIR=" + tmp, "SDL_VIDEODRIVER=offscreen",
                                    "SDL_AUDIODRIVER=dummy"};
    if (dataFolder) {
      env.push_back("XDG_DATA_HOME=" + data);
    } else {
      env.push_back("XDG_DATA_HOME=relative/data");
      env.push_back("HOME=" + root + "/nonexistent");
    }
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    close(channel[0]);  // the reader is gone before the first record
    const pid_t pid =
        Start({Binary(g), "-constantframetime:0.1", "-quitafterframe:400"}, env, {}, channel[1]);
    close(channel[1]);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(child::WaitFor(pid, 180), 0);
    if (dataFolder) {
      EXPECT_EQ(ReadAll(game + "/settings.dat").size(), kSettingsFileSize);
    }
    EXPECT_TRUE(OnlyLocksLeft(run));
    EXPECT_TRUE(fs::is_empty(tmp));
  }
}

// Started with the terminal's signals ignored (nohup, a background job's SIGINT and SIGQUIT), the
// game keeps ignoring them; the signals it was not told to ignore still end it as its window's
// close does.
TEST_P(ProcessSignals, ASignalItWasStartedIgnoringStaysIgnored) {
  const Game& g = GetParam();
  const std::string root = Folder(std::string(g.program) + "-nohup");
  const std::string data = root + "/data", run = root + "/run", tmp = root + "/tmp";
  for (const std::string& folder : {data, run, tmp}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string game = data + "/" + g.folder;
  const pid_t pid = Start({Binary(g), "-quitafterframe:1000000"},
                          {"XDG_DATA_HOME=" + data, "XDG_RUNTIME_DIR=" + run, "TMPDIR=" + tmp,
                           "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"},
                          {SIGHUP, SIGINT, SIGQUIT});
  ASSERT_GT(pid, 0);
  if (!WaitUntilStarted(pid, game)) {
    Kill(pid);
    FAIL() << "the game did not start";
  }
  const std::uint64_t ignoredMask = SignalMask(pid, "SigIgn:"), caughtMask = SignalMask(pid, "SigCgt:");
  for (const int s : {SIGHUP, SIGINT, SIGQUIT}) {
    EXPECT_TRUE(Has(ignoredMask, s)) << strsignal(s);
    EXPECT_FALSE(Has(caughtMask, s)) << strsignal(s);
    kill(pid, s);
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(Running(pid));
  kill(pid, SIGTERM);
  EXPECT_EQ(child::WaitFor(pid, 60), 0);
  EXPECT_TRUE(fs::is_empty(run));
  EXPECT_TRUE(fs::is_empty(tmp));
}

// A logout sends SIGHUP and SIGTERM together: the second, wherever it finds the game on its way
// out, ends it as the first does, with 0 and nothing left behind.
TEST_P(ProcessSignals, ASecondEndSignalDuringTheEndEndsTheGameAsTheFirst) {
  const Game& g = GetParam();
  struct Run {
    int delayMs;
    std::string run, tmp, game;
    pid_t pid = -1;
  };
  std::vector<Run> runs;
  for (const int delayMs : {0, 15, 30, 60, 120, 250}) {
    const std::string root = Folder(std::string(g.program) + "-twice" + std::to_string(delayMs));
    const std::string data = root + "/data";
    Run r{delayMs, root + "/run", root + "/tmp", data + "/" + g.folder};
    for (const std::string& folder : {data, r.run, r.tmp}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    r.pid = Start({Binary(g), "-quitafterframe:1000000"},
                  {"XDG_DATA_HOME=" + data, "XDG_RUNTIME_DIR=" + r.run, "TMPDIR=" + r.tmp,
                   "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
    ASSERT_GT(r.pid, 0);
    runs.push_back(r);
  }
  for (const Run& r : runs) {
    SCOPED_TRACE("SIGTERM " + std::to_string(r.delayMs) + " ms after SIGHUP");
    if (!WaitUntilStarted(r.pid, r.game)) {
      ADD_FAILURE() << "the game did not start";
      Kill(r.pid);
      continue;
    }
    kill(r.pid, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
    kill(r.pid, SIGTERM);
    EXPECT_EQ(child::WaitFor(r.pid, 60), 0);
    EXPECT_TRUE(fs::is_empty(r.run));
    EXPECT_TRUE(fs::is_empty(r.tmp));
  }
}

INSTANTIATE_TEST_SUITE_P(BothGames, ProcessSignals,
                         ::testing::Values(Game{"brakmere", "TheVorlBrakmereQuessit"},
                                           Game{"oltava", "TheVorlOltavaQuessit"}),
                         [](const ::testing::TestParamInfo<Game>& info) {
                           return std::string(info.param.program);
                         });

}  // namespace
