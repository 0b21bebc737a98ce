// Runs the real program in-process (WinMain and its main loop) and drives it like a player: a
// script runs on a second thread in lock step with the main loop, so that it reads like a player's
// session ("click here, wait until the map shows") while everything it does happens between two
// frames. The main loop calls g_beforeFrameHook before each frame; there the hook hands control to
// the script until the script asks for the next frame. The script only queues what touches the
// window or the device (synthetic input through the platform's injection hooks, screenshots); the
// hook carries those out on the main thread. The main thread is blocked while the script runs, so
// the script may read and change the game's globals freely.
//
// A run repeats itself: the program's clocks (the tick count that seeds its random numbers at
// start-up, the framework's timer and the time of day of its log lines) are driven by the frame
// number, a frame lasting what the command line's -constantframetime gives (20 ms in most courses,
// 40 ms, the longest step the game takes, where a course waits out a clock), so two runs of the
// same script draw the same boards and pass the same states at the same frames. SetStartTicks (or
// the environment's COURSE_START_TICKS) chooses another start and so other boards.
//
// Shared by the course test (tests/course_test.cpp) and the frame-cost benchmark
// (benchmarks/course_benchmark.cpp); it uses no test framework.
#pragma once

#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/framework_adapt.h"
#include "engine/globals.h"
#include "engine/winmain.h"
#include "platform/crt.h"
#include "platform/d3d9.h"
#include "platform/dxut.h"
#include "platform/end_signals.h"
#include "platform/letterbox.h"
#include "platform/win32.h"
#include "platform/window.h"
#include "platform/window_internal.h"
#include "platform/winfile.h"
#include "tests/png_writer.h"

namespace course {

namespace fs = std::filesystem;

using testpng::WritePng;

// ---- Timing ----

inline std::int64_t ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline std::int64_t ProcessCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline std::int64_t WallNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What one frame cost: the screen state it ran in and the main thread's CPU and wall time of the
// frame-move and frame-render callbacks; and the whole frame (from the end of the script's turn
// to the start of the next, with the graphics driver's work finished) in wall time and in CPU time
// of the whole process, the driver's threads included.
struct FrameCost {
  int screenState;
  std::int64_t moveCpu, moveWall, renderCpu, renderWall;
  std::int64_t frameWall = 0, frameCpu = 0;
};

// Thrown inside the script when the program has ended, to unwind it.
struct ProgramEnded {};

class Driver {
 public:
  // gameFolder: the folder of the program file, holding Resources and Publishers.
  // program: the program file's name in that folder.
  explicit Driver(fs::path gameFolder, std::string program = "brakmere")
      : gameFolder_(std::move(gameFolder)), program_(std::move(program)) {
    if (const char* ticks = std::getenv("COURSE_START_TICKS"))
      startTicks_ = static_cast<DWORD>(std::strtoul(ticks, nullptr, 10));
  }

  // The tick count at start-up, which the program seeds its random numbers with.
  void SetStartTicks(DWORD ticks) { startTicks_ = ticks; }
  DWORD StartTicks() const { return startTicks_; }

  // ---- Running ----

  // Runs WinMain with the command line, and the script beside it; returns WinMain's exit code.
  // The script ends with the program (ProgramEnded is caught here) or by returning, after which
  // the program is ended with the quit message after `graceFrames` more frames.
  int Run(const std::u16string& commandLine, std::function<void(Driver&)> script, bool measure = false,
          int graceFrames = 50) {
    script_ = std::move(script);
    measure_ = measure;
    graceFrames_ = graceFrames;
    frameMs_ = FrameMsOf(commandLine);
    watcher_ = nullptr;
    startWall_ = WallNs();
    SetModuleFileNameForTests((gameFolder_ / program_).string().c_str());
    current_ = this;
    g_beforeFrameHook = &Driver::Hook;
    SetTickCountSourceForTests(&Driver::Ticks);
    DXUTSetTimerSourceForTests(&Driver::Seconds);
    SetClockHookForTests([] {
      return kStartTime + (current_ ? std::time_t{current_->frame_} * current_->frameMs_ / 1000 : 0);
    });
    // Frames run back to back: the script, not the display, sets the pace.
    PlatformAllowPresentPacing(false);
    std::u16string line = commandLine;
    const int code = WinMain(GetModuleHandleW(nullptr), nullptr, line.data(), SW_SHOWDEFAULT);
    // The game keeps the end signals until its process ends; this process goes on.
    platform::ReleaseEndSignals();
    g_beforeFrameHook = nullptr;
    PlatformAllowPresentPacing(true);
    SetTickCountSourceForTests(nullptr);
    DXUTSetTimerSourceForTests(nullptr);
    SetClockHookForTests({});
    {
      std::unique_lock lock(mutex_);
      ended_ = true;
      scriptTurn_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    // The framework's own shutdown, which otherwise waits for the process exit.
    DXUTShutdown(DXUTGetExitCode());
    DXUTResetStateForTests();
    // Closing the window posts a quit message of its own; a later run must not find it.
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    current_ = nullptr;
    SetModuleFileNameForTests(nullptr);
    return code;
  }

  // ---- Used by the script ----

  // Lets n frames run.
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) Yield();
  }
  // Runs frames until pred holds (checked before each frame); false when the budget ran out.
  bool Until(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      Yield();
    }
    return pred();
  }
  int FrameNumber() const { return frame_; }
  // Runs `watcher` after every frame from now on (nothing: no more), on the script's side with the
  // main thread waiting, as the script itself runs; it may read the game but not ask for frames.
  void Watch(std::function<void()> watcher) { watcher_ = std::move(watcher); }

  // Mouse and keys, in game-screen pixels; each takes effect in the frames after the call.
  void MoveTo(int x, int y) {
    mouseX_ = x;
    mouseY_ = y;
    Queue([this, x, y] { PlatformInjectMouseMove(DXUTGetHWND(), WindowX(x), WindowY(y)); });
  }
  void Press() {
    Queue([this] { PlatformInjectMouseButton(DXUTGetHWND(), 1, true, WindowX(mouseX_), WindowY(mouseY_)); });
  }
  void Release() {
    Queue([this] { PlatformInjectMouseButton(DXUTGetHWND(), 1, false, WindowX(mouseX_), WindowY(mouseY_)); });
  }
  // A quick click, as a player's often is: the press and the release reach the window together,
  // between two frames. The main loop dispatches them before the next frame; the button machine
  // shows the press at the end of that frame's move and the release at the end of the next, and
  // the readers act on each one frame later. So the fourth frame after the click starts with the
  // release read.
  void RightClick() {
    QuickClick(3);
    Frame(kClickFrames);
  }
  // Move, wait, then a quick click there.
  void Click(int x, int y) {
    MoveTo(x, y);
    Frame(3);
    QuickClick(1);
    Frame(kClickFrames);
  }
  // Press at the first point, move through the others, release at the last.
  void Drag(const std::vector<std::array<int, 2>>& path) {
    MoveTo(path[0][0], path[0][1]);
    Frame(3);
    Press();
    Frame(3);
    for (std::size_t i = 1; i < path.size(); ++i) {
      MoveTo(path[i][0], path[i][1]);
      Frame(3);
    }
    Release();
    Frame(3);
  }
  void Key(int virtualKey) {
    Queue([virtualKey] {
      PlatformInjectKey(DXUTGetHWND(), virtualKey, true, false);
      PlatformInjectKey(DXUTGetHWND(), virtualKey, false, false);
    });
    Frame(3);
  }
  // The window gains the focus, as when a player clicks it (a window started without it idles).
  void Focus() {
    Queue([] { PlatformInjectFocus(DXUTGetHWND(), true); });
    Frame();
  }
  void Type(const std::string& utf8) {
    Queue([utf8] { PlatformInjectChar(DXUTGetHWND(), utf8.c_str()); });
    Frame(3);
  }
  // Runs job on the main thread before the next frame, as the input above is carried out.
  void Do(std::function<void()> job) { Queue(std::move(job)); }
  // The window pixel that a game pixel maps to through the window's letterbox.
  int WindowPointX(int x) const { return WindowX(x); }
  int WindowPointY(int y) const { return WindowY(y); }
  // Saves the last presented frame as <dir>/course_<name>.png.
  void Screenshot(const std::string& name) {
    if (screenshotDir_.empty()) return;
    Queue([this, name] { SaveScreenshot(screenshotDir_ / ("course_" + name + ".png")); });
    Frame();
  }
  void SetScreenshotDir(fs::path dir) { screenshotDir_ = std::move(dir); }

  // Screen states passed through, in order (each change once), and the frame each was first seen.
  const std::vector<int>& States() const { return states_; }
  const std::vector<int>& StateFrames() const { return stateFrames_; }
  // Costs of every frame since the start (only when measuring).
  const std::vector<FrameCost>& Costs() const { return costs_; }
  // Milliseconds from Run to the end of the first presented frame.
  double FirstFrameMs() const { return firstFrameMs_; }
  const std::vector<std::string>& Screenshots() const { return saved_; }
  // For each saved screenshot, the share of its pixels that differ from its most common colour
  // (0 for a frame of one flat colour).
  const std::vector<double>& ScreenshotVariety() const { return variety_; }

 private:
  static inline Driver* current_ = nullptr;
  // 2024-01-01 00:00:00 UTC: the log's time of day at the first frame.
  static constexpr std::time_t kStartTime = 1704067200;

  // The program's clocks, run by the frame number (read on the main thread, between frames).
  static DWORD Ticks() {
    return current_ ? current_->startTicks_ +
                          static_cast<DWORD>(current_->frameMs_) * static_cast<DWORD>(current_->frame_)
                    : 0;
  }
  static double Seconds() { return current_ ? 0.001 * current_->frameMs_ * current_->frame_ : 0.0; }

  // The frame time that the command line's -constantframetime:<seconds> sets, in whole
  // milliseconds; 20 without it.
  static int FrameMsOf(const std::u16string& commandLine) {
    const std::u16string flag = u"-constantframetime:";
    const std::size_t at = commandLine.find(flag);
    if (at == std::u16string::npos) return 20;
    std::string number;
    for (std::size_t i = at + flag.size(); i < commandLine.size() && commandLine[i] != u' '; ++i)
      number += static_cast<char>(commandLine[i]);
    const int ms = static_cast<int>(std::lround(std::strtod(number.c_str(), nullptr) * 1000));
    return ms > 0 ? ms : 20;
  }

  // The window pixel that maps back onto game pixel x (y): the letterbox maps by floor division.
  int WindowX(int x) const {
    const platform::Letterbox box = platform::ComputeLetterbox(clientW_, clientH_);
    return box.x + (x * box.width + platform::kScreenWidth - 1) / platform::kScreenWidth;
  }
  int WindowY(int y) const {
    const platform::Letterbox box = platform::ComputeLetterbox(clientW_, clientH_);
    return box.y + (y * box.height + platform::kScreenHeight - 1) / platform::kScreenHeight;
  }

  void Queue(std::function<void()> job) { jobs_.push_back(std::move(job)); }

  static constexpr int kClickFrames = 4;
  // button: 1 left, 3 right, as SDL numbers them.
  void QuickClick(int button) {
    Queue([this, button] {
      PlatformInjectMouseButton(DXUTGetHWND(), button, true, WindowX(mouseX_), WindowY(mouseY_));
      PlatformInjectMouseButton(DXUTGetHWND(), button, false, WindowX(mouseX_), WindowY(mouseY_));
    });
  }

  void SaveScreenshot(const fs::path& path) {
    IDirect3DDevice9* device = DXUTGetD3D9Device();
    if (!device) return;
    IDirect3DSurface9* bb = nullptr;
    if (device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb) != D3D_OK || !bb) return;
    D3DSURFACE_DESC desc{};
    bb->GetDesc(&desc);
    D3DLOCKED_RECT lr{};
    if (bb->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      const int w = static_cast<int>(desc.Width), h = static_cast<int>(desc.Height);
      std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
      for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(lr.pBits) +
                                                                 static_cast<std::ptrdiff_t>(y) * lr.Pitch);
        std::copy(row, row + w, pixels.begin() + static_cast<std::ptrdiff_t>(y) * w);
      }
      bb->UnlockRect();
      if (WritePng(path, pixels, w, h)) {
        saved_.push_back(path.string());
        std::vector<std::uint32_t> sorted = pixels;
        std::sort(sorted.begin(), sorted.end());
        std::size_t best = 0, run = 0;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
          run = (i > 0 && sorted[i] == sorted[i - 1]) ? run + 1 : 1;
          best = std::max(best, run);
        }
        variety_.push_back(
            sorted.empty() ? 0.0 : 1.0 - static_cast<double>(best) / static_cast<double>(sorted.size()));
      }
    }
    bb->Release();
  }

  // Script side: hand the turn to the main loop and wait for it to come back.
  void Yield() {
    {
      std::unique_lock lock(mutex_);
      scriptTurn_ = false;
      cv_.notify_all();
      cv_.wait(lock, [this] { return scriptTurn_; });
      if (ended_) throw ProgramEnded{};
    }
    if (watcher_) watcher_();
  }

  static void Hook() {
    if (current_) current_->BeforeFrame();
  }

  static void TimedMove(IDirect3DDevice9* device, double time, float elapsed) {
    const std::int64_t c0 = ThreadCpuNs(), w0 = WallNs();
    current_->move_(device, time, elapsed);
    current_->pending_.moveCpu = ThreadCpuNs() - c0;
    current_->pending_.moveWall = WallNs() - w0;
  }
  static void TimedRender(IDirect3DDevice9* device, double time, float elapsed) {
    const std::int64_t c0 = ThreadCpuNs(), w0 = WallNs();
    current_->render_(device, time, elapsed);
    current_->pending_.renderCpu = ThreadCpuNs() - c0;
    current_->pending_.renderWall = WallNs() - w0;
  }

  void BeforeFrame() {
    DXUTState& s = DXUTGetState();
    if (frame_ == 1) firstFrameMs_ = (WallNs() - startWall_) / 1e6;
    if (measure_) {
      PlatformFinishRendering();
      pending_.frameWall = WallNs() - frameStartWall_;
      pending_.frameCpu = ProcessCpuNs() - frameStartCpu_;
      if (frame_ > 0) costs_.push_back(pending_);
      pending_ = {g_screenState, 0, 0, 0, 0};
      if (s.frameMove != &Driver::TimedMove) {
        move_ = s.frameMove;
        render_ = s.frameRender;
        s.frameMove = &Driver::TimedMove;
        s.frameRender = &Driver::TimedRender;
      }
    }
    ++frame_;
    if (states_.empty() || states_.back() != g_screenState) {
      states_.push_back(g_screenState);
      stateFrames_.push_back(frame_);
    }
    RECT client{};
    if (GetClientRect(DXUTGetHWND(), &client) && client.right > 0 && client.bottom > 0) {
      clientW_ = client.right;
      clientH_ = client.bottom;
    }

    if (scriptDone_) {
      if (--graceFrames_ == 0) PostQuitMessage(0);
      return;
    }
    if (!thread_.joinable()) {
      scriptTurn_ = false;
      thread_ = std::thread([this] {
        {
          std::unique_lock lock(mutex_);
          cv_.wait(lock, [this] { return scriptTurn_; });
        }
        try {
          if (!ended_) script_(*this);
        } catch (const ProgramEnded&) {
        }
        std::unique_lock lock(mutex_);
        scriptDone_ = true;
        scriptTurn_ = false;
        cv_.notify_all();
      });
    }
    {
      std::unique_lock lock(mutex_);
      scriptTurn_ = true;
      cv_.notify_all();
      cv_.wait(lock, [this] { return !scriptTurn_; });
    }
    std::vector<std::function<void()>> jobs;
    jobs.swap(jobs_);
    for (auto& job : jobs) job();
    frameStartWall_ = WallNs();
    frameStartCpu_ = ProcessCpuNs();
  }

  fs::path gameFolder_;
  std::string program_;
  fs::path screenshotDir_;
  std::function<void(Driver&)> script_;
  std::function<void()> watcher_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool scriptTurn_ = false;
  bool scriptDone_ = false;
  bool ended_ = false;
  int graceFrames_ = 50;
  int frame_ = 0;
  int frameMs_ = 20;
  int mouseX_ = 0, mouseY_ = 0;
  int clientW_ = 800, clientH_ = 600;
  std::vector<std::function<void()>> jobs_;
  std::vector<int> states_;
  std::vector<int> stateFrames_;
  DWORD startTicks_ = 1000;
  std::vector<std::string> saved_;
  std::vector<double> variety_;
  bool measure_ = false;
  LPDXUTCALLBACKFRAMEMOVE move_ = nullptr;
  LPDXUTCALLBACKD3D9FRAMERENDER render_ = nullptr;
  FrameCost pending_{};
  std::vector<FrameCost> costs_;
  std::int64_t startWall_ = 0;
  std::int64_t frameStartWall_ = 0, frameStartCpu_ = 0;
  double firstFrameMs_ = 0;
};

}  // namespace course
