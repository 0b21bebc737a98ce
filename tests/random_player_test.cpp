// A seeded random player: the real program (WinMain and its main loop, headless, constant frame
// time) driven through the platform's window messages and input with a stream of events no script
// plans: pointer moves, clicks, double clicks and drags anywhere on the picture or on the controls
// of the top interface window, keys (letters, digits, Enter, Escape, Space, Pause, Alt+Enter),
// minimise and restore, losing and regaining the focus, a second start's restore request, sizing,
// and at the end a close. After every frame it checks that
// - the program is never stuck: once the window is restored, active, not being sized and the
//   Pause key was pressed an even number of times, game time runs and frames are drawn again
//   within one second of game time;
// - the Pause key holds: with the window restored, active and not being sized after an odd number
//   of presses, game time stands still (whatever focus changes, minimising and restoring came
//   between the presses);
// - every player file written reads back valid (profiles, saves, settings, high scores);
// - the frame loop keeps coming round.
// A crash, a sanitizer report or a failed check prints the seed and the last events; the same seed
// plays the same run again (the program's clocks run by the frame number, the player's choices by
// the seed).
//
// The fixed seeds run with the courses. scripts/random-player runs fresh seeds for as long as asked,
// through RandomPlayer.FromEnvironment: RANDOM_PLAYER_GAME (brakmere or oltava), RANDOM_PLAYER_SEED
// and RANDOM_PLAYER_FRAMES.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/edition.h"
#include "engine/framework_adapt.h"
#include "engine/globals.h"
#include "engine/high_scores.h"
#include "engine/interface_manager.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/user_files.h"
#include "platform/dxut.h"
#include "platform/window.h"
#include "platform/window_internal.h"
#include "tests/course_checks.h"
#include "tests/course_driver.h"

namespace {

namespace fs = std::filesystem;

// The last events, kept where a fatal signal's handler can still print them.
struct EventTrail {
  static constexpr int kLines = 48;
  static constexpr int kWidth = 96;
  char lines[kLines][kWidth];
  int next = 0;
  int count = 0;
  std::uint32_t seed = 0;
  const char* game = "";
  bool armed = false;

  void Add(int frame, const std::string& what) {
    std::snprintf(lines[next], kWidth, "frame %d: %s\n", frame, what.c_str());
    next = (next + 1) % kLines;
    if (count < kLines) ++count;
  }
  std::string Text() const {
    std::string out;
    for (int i = 0; i < count; ++i) out += lines[(next - count + i + kLines) % kLines];
    return out;
  }
};
EventTrail g_trail;

void WriteAll(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = write(2, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

// A crash or a sanitizer's abort: the seed and the trail, then the signal's own end.
void OnFatalSignal(int signal) {
  if (g_trail.armed) {
    char head[160];
    std::snprintf(head, sizeof head, "\nrandom player: %s seed %u died with signal %d; last events:\n",
                  g_trail.game, g_trail.seed, signal);
    WriteAll(head);
    for (int i = 0; i < g_trail.count; ++i)
      WriteAll(g_trail.lines[(g_trail.next - g_trail.count + i + EventTrail::kLines) % EventTrail::kLines]);
  }
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void NoSleep(DWORD) {}

// One changed player file checked with the game's own readers; the game's state is put back.
std::string CheckPlayerFile(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::string bytes = course::ReadText(path);
  if (name == "settings.dat") {
    if (bytes.size() != kSettingsFileSize)
      return "settings.dat has " + std::to_string(bytes.size()) + " bytes";
    float volumes[2];
    std::memcpy(volumes, bytes.data(), sizeof volumes);
    for (float v : volumes)
      if (!(v >= 0.0f && v <= 1.0f)) return "settings.dat holds a volume of " + std::to_string(v);
    for (int i = 8; i < 11; ++i)
      if (bytes[i] != 0 && bytes[i] != 1) return "settings.dat byte " + std::to_string(i) + " is not a flag";
    return {};
  }
  if (name == "hs.dat") {
    HighScoreRow kept[kHighScoreCapacity];
    std::memcpy(kept, g_highScores, sizeof kept);
    const bool read = LoadHighScores();
    std::string fault;
    if (!read) fault = "hs.dat does not read back";
    for (int r = 0; fault.empty() && r < HighScoreRows(); ++r) {
      const auto* end = std::find(std::begin(g_highScores[r].name), std::end(g_highScores[r].name), u'\0');
      if (end == std::end(g_highScores[r].name))
        fault = "hs.dat row " + std::to_string(r) + " has no name end";
      if (std::memcmp(&g_highScores[r], &kept[r], sizeof kept[r]) != 0)
        fault = "hs.dat row " + std::to_string(r) + " differs from the table just saved";
    }
    std::memcpy(g_highScores, kept, sizeof kept);
    return fault;
  }
  if (name == "users.dat") {
    auto keptProfiles = std::move(g_profiles);
    g_profiles.clear();
    const int keptCurrent = g_currentProfile;
    LoadUsers();
    std::string fault;
    if (g_profiles.size() != keptProfiles.size()) {
      fault = "users.dat reads back " + std::to_string(g_profiles.size()) + " profiles, the game has " +
              std::to_string(keptProfiles.size());
    } else {
      for (std::size_t i = 0; fault.empty() && i < g_profiles.size(); ++i)
        if (std::u16string(g_profiles[i]->name) != std::u16string(keptProfiles[i]->name))
          fault = "users.dat profile " + std::to_string(i) + " reads back under another name";
      if (fault.empty() && g_currentProfile != keptCurrent)
        fault = "users.dat names profile " + std::to_string(g_currentProfile) + " as current, the game " +
                std::to_string(keptCurrent);
    }
    g_profiles = std::move(keptProfiles);
    g_currentProfile = keptCurrent;
    return fault;
  }
  if (path.extension() == ".sav") {
    const std::size_t size = static_cast<std::size_t>(SaveBlockSize()) * 4;
    if (bytes.size() != size) return name + " has " + std::to_string(bytes.size()) + " bytes";
    std::int32_t kept[kSaveBlockCapacity];
    std::memcpy(kept, g_saveBlock, sizeof kept);
    DecodeSaveBlock(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    std::int32_t read[kSaveBlockCapacity];
    std::memcpy(read, g_saveBlock, sizeof read);
    CheckSaveBlockRanges();
    std::string fault;
    for (int i = 0; fault.empty() && i < SaveBlockSize(); ++i)
      if (g_saveBlock[i] != read[i])
        fault =
            name + " slot " + std::to_string(i) + " holds " + std::to_string(read[i]) + ", out of its range";
    std::memcpy(g_saveBlock, kept, sizeof kept);
    return fault;
  }
  return {};
}

struct Outcome {
  std::string failure;  // empty: every check held
  int frames = 0;
  int exitCode = -1;
  std::vector<int> states;
};

// Plays `frames` frames of random events on the game in gameFolder, then closes the window.
Outcome PlayRandomly(course::Driver& d, const fs::path& userFolder, std::uint32_t seed, int frames) {
  Outcome out;
  g_frameworkSleep = NoSleep;  // the frame time is constant; an idle window's sleeps only cost time
  d.SetStartTicks(1000 + seed % 100000);
  out.exitCode = d.Run(course::kCommandLine, [&](course::Driver& drv) {
    std::mt19937 rng(seed);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p; };
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
    auto note = [&](const std::string& what) { g_trail.Add(drv.FrameNumber(), what); };
    auto fail = [&](const std::string& why) {
      if (out.failure.empty()) out.failure = why;
    };

    // The player's view of the window, which the never-stuck check goes by.
    bool minimized = false, active = true, sizing = false, holding = false;
    int pausePresses = 0;
    // Frames since the window was last restored and active, with time free or held by the key.
    int runningFrames = 0, keyPausedFrames = 0;
    double lastTime = 0.0;
    int lastFrameNumber = -1;
    std::map<fs::path, std::pair<fs::file_time_type, std::uintmax_t>> seenFiles;
    int x = 400, y = 300;

    auto hwnd = [] { return DXUTGetHWND(); };
    auto move = [&](int nx, int ny) {
      x = nx;
      y = ny;
      const int wx = drv.WindowPointX(nx), wy = drv.WindowPointY(ny);
      drv.Do([=] { PlatformInjectMouseMove(hwnd(), wx, wy); });
    };
    auto button = [&](int which, bool down, int clicks = 1) {
      const int wx = drv.WindowPointX(x), wy = drv.WindowPointY(y);
      drv.Do([=] { PlatformInjectMouseButton(hwnd(), which, down, wx, wy, clicks); });
    };
    auto key = [&](int vk, bool alt = false) {
      drv.Do([=] {
        PlatformInjectKey(hwnd(), vk, true, alt);
        PlatformInjectKey(hwnd(), vk, false, alt);
      });
    };
    auto post = [&](UINT message, WPARAM w, LPARAM l) {
      drv.Do([=] { PostMessageW(hwnd(), message, w, l); });
    };
    auto focus = [&](bool gained) { drv.Do([=] { PlatformInjectFocus(hwnd(), gained); }); };
    // A point on the picture: half the time on a control of the top interface window.
    auto somewhere = [&]() -> std::array<int, 2> {
      if (chance(0.5) && !g_interfaceManager.windows.empty()) {
        const auto& controls = g_interfaceManager.windows.back()->controls;
        if (!controls.empty()) {
          const CInterfaceControl* c =
              controls[static_cast<std::size_t>(below(static_cast<int>(controls.size())))];
          if (c->width > 0 && c->height > 0) return {c->x + below(c->width), c->y + below(c->height)};
        }
      }
      return {below(800), below(600)};
    };

    drv.Frame();
    focus(true);
    note("focus");
    for (int frame = 0; frame < frames && out.failure.empty(); ++frame) {
      // One event now and then; most frames just run.
      if (sizing) {
        if (chance(0.1)) {
          post(WM_EXITSIZEMOVE, 0, 0);
          sizing = false;
          note("size-move ends");
        }
      } else if (holding && chance(0.15)) {
        const auto p = somewhere();
        move(p[0], p[1]);
        button(1, false);
        holding = false;
        note("drag released at " + std::to_string(p[0]) + "," + std::to_string(p[1]));
      } else if (minimized && chance(0.02)) {
        if (chance(0.5)) {
          post(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
          minimized = false;
          note("restore");
        } else {
          drv.Do([=] { ShowWindow(hwnd(), SW_SHOWNORMAL); });
          post(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
          focus(true);
          minimized = false;
          active = true;
          note("second start restores");
        }
      } else if (!active && chance(0.03)) {
        focus(true);
        active = true;
        note("activate");
      } else if (chance(0.3)) {
        const int pick = below(1000);
        if (pick < 300) {
          const auto p = somewhere();
          move(p[0], p[1]);
          note("move " + std::to_string(p[0]) + "," + std::to_string(p[1]));
        } else if (pick < 600) {
          const auto p = somewhere();
          move(p[0], p[1]);
          button(1, true);
          button(1, false);
          note("click " + std::to_string(p[0]) + "," + std::to_string(p[1]));
        } else if (pick < 640) {
          const auto p = somewhere();
          move(p[0], p[1]);
          button(1, true);
          button(1, false);
          button(1, true, 2);
          button(1, false, 2);
          note("double click " + std::to_string(p[0]) + "," + std::to_string(p[1]));
        } else if (pick < 670) {
          button(3, true);
          button(3, false);
          note("right click");
        } else if (pick < 710) {
          if (!holding) {
            const auto p = somewhere();
            move(p[0], p[1]);
            button(1, true);
            holding = true;
            note("drag pressed at " + std::to_string(p[0]) + "," + std::to_string(p[1]));
          }
        } else if (pick < 800) {
          const int vk = chance(0.7) ? 'A' + below(26) : '0' + below(10);
          key(vk);
          const char text[2] = {static_cast<char>(vk), 0};
          drv.Do([=] { PlatformInjectChar(hwnd(), text); });
          note(std::string("key ") + text);
        } else if (pick < 830) {
          key(VK_RETURN);
          note("Enter");
        } else if (pick < 860) {
          key(VK_ESCAPE);
          note("Escape");
        } else if (pick < 880) {
          key(VK_SPACE);
          note("Space");
        } else if (pick < 905) {
          key(VK_PAUSE);
          ++pausePresses;
          note("Pause");
        } else if (pick < 910) {
          key(VK_RETURN, true);
          note("Alt+Enter");
        } else if (pick < 930) {
          if (!minimized) {
            post(WM_SIZE, SIZE_MINIMIZED, 0);
            minimized = true;
            if (active && chance(0.5)) {
              focus(false);
              active = false;
            }
            note(active ? "minimise" : "minimise, focus lost");
          }
        } else if (pick < 955) {
          if (active) {
            focus(false);
            active = false;
            note("focus lost");
          }
        } else if (pick < 970) {
          drv.Do([=] { ShowWindow(hwnd(), SW_SHOWNORMAL); });
          post(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
          post(WM_PAINT, 0, 0);
          focus(true);
          minimized = false;
          active = true;
          note("second start restores");
        } else if (pick < 985) {
          post(WM_ENTERSIZEMOVE, 0, 0);
          sizing = true;
          note("size-move starts");
        } else {
          if (!active) {
            focus(true);
            active = true;
            note("activate");
          }
        }
      }

      drv.Frame();

      // ---- Checks after the frame ----
      const DXUTState& s = DXUTGetState();
      if (s.currentFrameNumber == lastFrameNumber) fail("the frame loop stopped stepping");
      lastFrameNumber = s.currentFrameNumber;
      const bool restored = !minimized && active && !sizing;
      const bool keyPaused = pausePresses % 2 == 1;
      runningFrames = restored && !keyPaused ? runningFrames + 1 : 0;
      keyPausedFrames = restored && keyPaused ? keyPausedFrames + 1 : 0;
      if (runningFrames > 50) {
        if (DXUTIsTimePaused())
          fail("game time still paused one second after the window was restored and active");
        if (DXUTIsRenderingPaused())
          fail("rendering still paused one second after the window was restored and active");
        if (s.time <= lastTime)
          fail("game time stands still one second after the window was restored and active");
      }
      // The press and the restoring messages are handled after the frame they were sent before,
      // and the next frame is the first to run under them.
      if (keyPausedFrames > 2) {
        if (!DXUTIsTimePaused())
          fail("game time runs after an odd number of Pause presses, the window restored and active");
        else if (s.time != lastTime)
          fail("game time moves after an odd number of Pause presses, the window restored and active");
      }
      lastTime = s.time;
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(userFolder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const auto stamp = std::make_pair(entry.last_write_time(ec), entry.file_size(ec));
        auto& seen = seenFiles[entry.path()];
        if (seen == stamp) continue;
        seen = stamp;
        const std::string fault = CheckPlayerFile(entry.path());
        if (!fault.empty()) fail(fault);
      }
      ++out.frames;
    }
    if (holding) button(1, false);
    if (sizing) post(WM_EXITSIZEMOVE, 0, 0);
    note("close");
    drv.Do([=] { PlatformInjectClose(hwnd()); });
    drv.Frame(200);
    fail("the program did not end after its window was closed");
  });
  g_frameworkSleep = Sleep;
  out.states = d.States();
  return out;
}

class RandomPlayer : public course::CourseFixture {
 protected:
  void TearDown() override {
    SetEdition(kBrakmereEdition);
    g_trail.armed = false;
    CourseFixture::TearDown();
  }

  void Play(bool gameB, std::uint32_t seed, int frames) {
    const char* game = gameB ? "oltava" : "brakmere";
    SetEdition(gameB ? kOltavaEdition : kBrakmereEdition);
    MakeFolders(std::string("random-") + game + "-" + std::to_string(seed),
                gameB ? "TheVorlOltavaQuessit" : "TheVorlBrakmereQuessit");
    // The folder as the game leaves it after a start of its own: the player's alone.
    fs::create_directories(user_);
    fs::permissions(user_, fs::perms::owner_all, fs::perm_options::replace);
    g_trail = EventTrail{};
    g_trail.seed = seed;
    g_trail.game = game;
    g_trail.armed = true;
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, OnFatalSignal);
    course::Driver d(fs::path(VQ_BIN_DIR) / game, game);
    const Outcome out = PlayRandomly(d, user_, seed, frames);
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, SIG_DFL);
    std::printf("random player: %s seed %u, %d frames, screen states %s\n", game, seed, out.frames,
                course::Join(out.states).c_str());
    EXPECT_TRUE(out.failure.empty()) << game << " seed " << seed << ": " << out.failure << "\nlast events:\n"
                                     << g_trail.Text();
    EXPECT_EQ(0, out.exitCode) << game << " seed " << seed << "\nlast events:\n" << g_trail.Text();
    const std::vector<std::string> log = course::UnexpectedLogLines(user_ / "error.log");
    for (const std::string& line : log) ADD_FAILURE() << game << " seed " << seed << " logged: " << line;
  }
};

// A few fixed seeds of each game, run with the courses.
struct FixedRun {
  bool gameB;
  std::uint32_t seed;
};
class RandomPlayerSeeds : public RandomPlayer, public ::testing::WithParamInterface<FixedRun> {};

TEST_P(RandomPlayerSeeds, PlaysWithoutFault) {
  Play(GetParam().gameB, GetParam().seed, 3500);
}

INSTANTIATE_TEST_SUITE_P(Fixed, RandomPlayerSeeds,
                         ::testing::Values(FixedRun{false, 1}, FixedRun{false, 2}, FixedRun{false, 3},
                                           FixedRun{true, 1}, FixedRun{true, 2}, FixedRun{true, 3}),
                         [](const ::testing::TestParamInfo<FixedRun>& info) {
                           return std::string(info.param.gameB ? "oltava_" : "brakmere_") +
                                  std::to_string(info.param.seed);
                         });

// One run chosen by the environment (scripts/random-player); skipped without it.
TEST_F(RandomPlayer, FromEnvironment) {
  const char* seed = std::getenv("RANDOM_PLAYER_SEED");
  if (!seed) GTEST_SKIP() << "RANDOM_PLAYER_SEED not set";
  const char* game = std::getenv("RANDOM_PLAYER_GAME");
  const char* frames = std::getenv("RANDOM_PLAYER_FRAMES");
  Play(game && std::string(game) == "oltava", static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)),
       frames ? std::atoi(frames) : 20000);
}

}  // namespace
