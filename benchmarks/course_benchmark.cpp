// Frame cost of game A's screens on the real OpenGL path: the program runs in-process (WinMain and
// its main loop, as in tests/course_test.cpp) and a script brings it to each screen and lets it run
// there for at least 600 frames, timing the frame-move and frame-render callbacks of every frame
// (CPU time of the main thread, and wall time). The screens the course reaches by playing (splashes,
// sepia intro, loading, menu) are reached by input; the others are entered through the shell's
// transitions, as the game's own buttons do, so that the figures do not depend on a player's luck.
// Prints one line per screen: frames, median and 99th percentile of move and render CPU time (ms),
// render wall time, then the time to the first presented frame and the peak resident memory.
//
// The start-up screens (splashes, sepia intro, loading) last only a few seconds each: their
// figures cover the frames they have.
//
// Usage: course_benchmark [frames per screen (600)] [folder of the built game (bin/brakmere)]
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/interface_tables.h"
#include "engine/save_block.h"
#include "engine/transitions.h"
#include "tests/course_driver.h"
#include "tests/course_player.h"

namespace {

namespace fs = std::filesystem;

struct Span {
  std::string screen;
  std::size_t begin, end;  // indices into Driver::Costs()
};

double Percentile(std::vector<std::int64_t> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
  return v[i] / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
  const fs::path game = argc > 2 ? fs::path(argv[2]) : fs::path(VQ_BIN_DIR) / "brakmere";
  SetEdition(kBrakmereEdition);
  SetInterfaceTables(&kBrakmereInterfaceTables);

  const fs::path root = fs::temp_directory_path() / ("vq-course-bench-" + std::to_string(getpid()));
  fs::create_directories(root / "data");
  fs::create_directories(root / "run");
  chmod((root / "run").c_str(), 0700);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);

  std::vector<Span> spans;
  double firstFrameMs = 0;
  std::vector<course::FrameCost> all;
  std::string stopped;

  auto startUp = [&](course::Driver& d) {
    auto mark = [&](const std::string& screen, int state) {
      const std::size_t begin = d.Costs().size();
      d.Until([state] { return g_screenState != state; }, 100000);
      spans.push_back({screen, begin, d.Costs().size()});
    };
    mark("splash", 0);
    mark("sepia intro", 1);
    mark("loading", 2);
  };

  course::Driver d(game);
  {
    d.Run(
        u"-constantframetime:0.02 -noerrormsgboxes",
        [&](course::Driver& drv) {
          startUp(drv);
          course::Player p(drv);
          auto stay = [&](const std::string& screen) {
            std::fprintf(stderr, "  %s\n", screen.c_str());
            const std::size_t begin = drv.Costs().size();
            drv.Frame(frames);
            spans.push_back({screen, begin, drv.Costs().size()});
          };
          auto go = [&](int state, int a, int b, int kind) {
            BeginTransition(state, a, b, kind);
            return p.WaitForState(state, 1000);
          };
          if (!p.WaitForState(3, 2000)) {
            stopped = p.why;
            return;
          }
          stay("main menu");
          g_saveBlock[SaveSlot::Level] = 0;
          g_saveBlock[SaveSlot::SceneMarker] = -1;
          if (!go(8, 0, 0, kTransitionPage)) return void(stopped = p.why);
          stay("intro comic");
          if (!go(6, 20, -1, kTransitionPage)) return void(stopped = p.why);
          stay("chapter scene");
          g_saveBlock[SaveSlot::SceneMarker] = 0;
          if (!go(5, 0, 0, kTransitionPage)) return void(stopped = p.why);
          stay("chapter map");
          const int modes[] = {Group, Chain, Swap, Exchange};
          const char* names[] = {"play group", "play chain", "play swap", "play exchange"};
          for (int i = 0; i < 4; ++i) {
            g_saveBlock[SaveSlot::GameMode] = modes[i];
            g_saveBlock[SaveSlot::ShapeChoice] = i % 2 == 0 ? 2 : 0;
            if (!go(4, i, 0, kTransitionPage)) return void(stopped = p.why);
            // The player plays while the frames are timed.
            const std::size_t begin = drv.Costs().size();
            const int start = drv.FrameNumber();
            while (drv.FrameNumber() - start < frames && g_screenState == 4) {
              if (course::Player::Ready()) {
                const auto move = p.ChooseMove();
                std::vector<std::array<int, 2>> path;
                for (const auto& c : move) path.push_back(course::Player::CellScreen(c[0], c[1]));
                if (path.size() == 1)
                  drv.Click(path[0][0], path[0][1]);
                else if (!path.empty())
                  drv.Drag(path);
                else
                  drv.Frame();
              } else {
                drv.Frame();
              }
            }
            spans.push_back({names[i], begin, drv.Costs().size()});
          }
          if (!go(8, 1, 0, kTransitionPage)) return void(stopped = p.why);
          stay("ending comic");
          if (!go(7, 1, 0, kTransitionZoom)) return void(stopped = p.why);
          stay("credits");
        },
        true, 5);
    firstFrameMs = d.FirstFrameMs();
    all = d.Costs();
  }

  std::printf("%-16s %7s %10s %10s %10s %10s %10s %10s\n", "screen", "frames", "move med", "move p99",
              "rend med", "rend p99", "rwall med", "rwall p99");
  std::vector<std::string> order;
  for (const Span& sp : spans)
    if (std::find(order.begin(), order.end(), sp.screen) == order.end()) order.push_back(sp.screen);
  for (const std::string& screen : order) {
    std::vector<std::int64_t> move, render, renderWall;
    for (const Span& sp : spans) {
      if (sp.screen != screen) continue;
      for (std::size_t k = sp.begin; k < sp.end; ++k) {
        move.push_back(all[k].moveCpu);
        render.push_back(all[k].renderCpu);
        renderWall.push_back(all[k].renderWall);
      }
    }
    std::printf("%-16s %7zu %10.3f %10.3f %10.3f %10.3f %10.3f %10.3f\n", screen.c_str(), move.size(),
                Percentile(move, 0.5), Percentile(move, 0.99), Percentile(render, 0.5),
                Percentile(render, 0.99), Percentile(renderWall, 0.5), Percentile(renderWall, 0.99));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("first presented frame: %.1f ms after start\n", firstFrameMs);
  std::printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
  if (!stopped.empty()) std::printf("stopped early: %s\n", stopped.c_str());
  std::error_code ec;
  fs::remove_all(root, ec);
  return stopped.empty() ? 0 : 1;
}
