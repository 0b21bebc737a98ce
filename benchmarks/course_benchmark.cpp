// Frame cost of either game's screens on the real OpenGL path: the program runs in-process (WinMain
// and its main loop, as in tests/course_test.cpp) and a script brings it to each screen and lets it
// run there for at least 600 frames, timing the frame-move and frame-render callbacks of every frame
// (CPU time of the main thread) and the whole frame with the graphics driver's work finished (wall
// time, and CPU time of the whole process with the driver's threads). The screens the course
// reaches by playing (splashes, sepia intro, loading, menu) are reached by input; the others are
// entered through the shell's transitions, as the game's own buttons do, so that the figures do not
// depend on a player's luck. Frames are timed back to back (presents not paced); then, at the main
// menu, the game idles for some seconds with presents paced as in play, for its frames a second and
// the cores it keeps busy.
//
// The floor program (benchmarks/floor/floor_program.cpp, a bare SDL2 + OpenGL program) runs first
// in the same conditions, and every figure is printed beside its ratio to the floor: frame costs
// to the floor's frame of one full-screen textured quad, the idle cores to the floor's unpaced
// clear-and-swap loop, the first presented frame and the peak resident memory to the floor's.
//
// The start-up screens (splashes, sepia intro, loading) last only a few seconds each: their
// figures cover the frames they have.
//
// After a screen's timed frames, the next ones (a tenth as many, at least 30) count the pixels each
// frame draws (the device's occlusion queries: every fragment that reaches the target, after the
// fill shortcuts; clears not counted), apart from the timing so that counting costs it nothing.
// With them comes the goal's figure: the process CPU of a finished frame per full screen of pixels
// drawn (800x600, 480,000), as a ratio to the floor's frame of one full-screen textured quad (the
// goal: at most 1.0).
//
// Usage: course_benchmark [brakmere|oltava] [frames per screen (600)] [idle seconds (10)]
//                         [folder of the built game (bin/<game>)]
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/interface_tables.h"
#include "engine/save_block.h"
#include "engine/transitions.h"
#include "platform/window_internal.h"
#include "tests/course_driver.h"
#include "tests/course_player.h"

namespace {

namespace fs = std::filesystem;

struct Span {
  std::string screen;
  std::size_t begin, end;         // indices into Driver::Costs()
  std::vector<long long> pixels;  // pixels drawn by each counted frame after the timed ones
};

constexpr double kScreenPixels = 800.0 * 600.0;

// Runs the floor program beside this one and reads its "key value" lines.
std::map<std::string, double> RunFloor(int frames, double idleSeconds) {
  std::map<std::string, double> floor;
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return floor;
  const fs::path program =
      fs::path(std::string(self, static_cast<std::size_t>(n))).parent_path() / "floor_program";
  const std::string command =
      "'" + program.string() + "' " + std::to_string(frames) + " " + std::to_string(idleSeconds);
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return floor;
  char key[64];
  double value = 0;
  while (std::fscanf(pipe, "%63s %lf", key, &value) == 2) floor[key] = value;
  pclose(pipe);
  return floor;
}

template <class T>
double Percentile(std::vector<T> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
  return static_cast<double>(v[i]);
}

std::string LoadAverage() {
  FILE* f = std::fopen("/proc/loadavg", "r");
  if (!f) return "?";
  char text[64] = {};
  double a = 0, b = 0, c = 0;
  if (std::fscanf(f, "%lf %lf %lf", &a, &b, &c) == 3)
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", a, b, c);
  std::fclose(f);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string gameName = argc > 1 ? argv[1] : "brakmere";
  const bool gameB = gameName == "oltava";
  const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 600;
  const double idleSeconds = argc > 3 ? std::max(1.0, std::atof(argv[3])) : 10.0;
  const fs::path game = argc > 4 ? fs::path(argv[4]) : fs::path(VQ_BIN_DIR) / gameName;
  if (gameName != "brakmere" && !gameB) {
    std::fprintf(stderr, "usage: course_benchmark [brakmere|oltava] [frames] [idle seconds] [game folder]\n");
    return 2;
  }
  SetEdition(gameB ? kOltavaEdition : kBrakmereEdition);
  SetInterfaceTables(gameB ? &kOltavaInterfaceTables : &kBrakmereInterfaceTables);

  // The floor first, alone, in the same conditions.
  std::map<std::string, double> floor = RunFloor(std::min(frames, 300), idleSeconds);
  if (floor.count("quad_cpu_ms") == 0) std::fprintf(stderr, "the floor program did not run\n");
  auto ratio = [&](double value, const char* key) {
    const auto it = floor.find(key);
    return it != floor.end() && it->second > 0 ? value / it->second : 0.0;
  };

  const fs::path root = fs::temp_directory_path() / ("vq-course-bench-" + std::to_string(getpid()));
  fs::create_directories(root / "data");
  fs::create_directories(root / "run");
  chmod((root / "run").c_str(), 0700);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);

  std::vector<Span> spans;
  const int countFrames = std::max(30, frames / 10);
  double firstFrameMs = 0;
  std::vector<course::FrameCost> all;
  std::string stopped;
  double idleFps = 0, idleCores = 0;

  auto startUp = [&](course::Driver& d) {
    auto mark = [&](const std::string& screen, int state) {
      const std::size_t begin = d.Costs().size();
      d.Until([state] { return g_screenState != state; }, 100000);
      spans.push_back({screen, begin, d.Costs().size(), {}});
    };
    mark("splash", 0);
    mark("sepia intro", 1);
    mark("loading", 2);
  };
  // Runs `step` (one frame or more) until `count` more frames have run or `still` is false, with
  // the pixel count on, and keeps each frame's count.
  auto countPixels = [&](course::Driver& drv, Span& span, const std::function<void()>& step,
                         const std::function<bool()>& still) {
    PlatformCountDrawnPixels(true);
    drv.Frame();  // a whole frame counted before the first figure is kept
    const int start = drv.FrameNumber();
    while (drv.FrameNumber() - start < countFrames && still()) {
      const int before = drv.FrameNumber();
      step();
      if (drv.FrameNumber() != before && PlatformDrawnPixels() >= 0)
        span.pixels.push_back(PlatformDrawnPixels());
    }
    PlatformCountDrawnPixels(false);
  };

  PlatformAllowPresentPacing(false);
  // VQ_FILL_SHORTCUTS=0: the device's fill shortcuts off, for the figures without them.
  if (const char* fill = std::getenv("VQ_FILL_SHORTCUTS")) PlatformAllowFillShortcuts(std::atoi(fill) != 0);
  course::Driver d(game, gameName);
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
            spans.push_back({screen, begin, drv.Costs().size(), {}});
            countPixels(
                drv, spans.back(), [&] { drv.Frame(); }, [] { return true; });
          };
          // One move of the player when the board takes one, else a frame.
          auto playStep = [&] {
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
          };
          auto go = [&](int state, int a, int b, int kind) {
            BeginTransition(state, a, b, kind);
            return p.WaitForState(state, 1000);
          };
          if (!p.WaitForState(3, 2000)) {
            stopped = p.why;
            return;
          }
          // A first start: the new-profile window opens over the menu.
          drv.Frame(60);
          stay(UiDimming() ? "menu+profile" : "main menu");
          // Idle at the menu with presents paced as in play.
          {
            PlatformAllowPresentPacing(true);
            drv.Focus();
            drv.Frame(30);
            const std::int64_t w0 = course::WallNs(), c0 = course::ProcessCpuNs();
            const int f0 = drv.FrameNumber();
            while (course::WallNs() - w0 < static_cast<std::int64_t>(idleSeconds * 1e9)) drv.Frame();
            const double wall = (course::WallNs() - w0) / 1e9;
            idleFps = (drv.FrameNumber() - f0) / wall;
            idleCores = (course::ProcessCpuNs() - c0) / 1e9 / wall;
            PlatformAllowPresentPacing(false);
          }
          g_saveBlock[SaveSlot::Level] = 0;
          g_saveBlock[SaveSlot::SceneMarker] = -1;
          if (!go(8, 0, 0, kTransitionPage)) return void(stopped = p.why);
          stay("intro comic");
          if (!go(6, 20, -1, kTransitionPage)) return void(stopped = p.why);
          stay("chapter scene");
          g_saveBlock[SaveSlot::SceneMarker] = 0;
          if (!go(5, 0, 0, kTransitionPage)) return void(stopped = p.why);
          stay("chapter map");
          // Game B has no exchange mode.
          const int modes[] = {Group, Chain, Swap, Exchange};
          const char* names[] = {"play group", "play chain", "play swap", "play exchange"};
          for (int i = 0; i < (gameB ? 3 : 4); ++i) {
            g_saveBlock[SaveSlot::GameMode] = modes[i];
            g_saveBlock[SaveSlot::ShapeChoice] = i % 2 == 0 ? 2 : 0;
            if (!go(4, i, 0, kTransitionPage)) return void(stopped = p.why);
            // The player plays while the frames are timed.
            const std::size_t begin = drv.Costs().size();
            const int start = drv.FrameNumber();
            while (drv.FrameNumber() - start < frames && g_screenState == 4) playStep();
            spans.push_back({names[i], begin, drv.Costs().size(), {}});
            countPixels(drv, spans.back(), playStep, [] { return g_screenState == 4; });
          }
          if (!go(8, 1, 0, kTransitionPage)) return void(stopped = p.why);
          stay("ending comic");
          if (!go(7, 1, 0, kTransitionZoom)) return void(stopped = p.why);
          stay("credits");
          // A level played to its results, which wait for the player's click.
          g_saveBlock[SaveSlot::Level] = 0;
          g_saveBlock[SaveSlot::GameMode] = Group;
          g_saveBlock[SaveSlot::ShapeChoice] = 2;
          if (!go(4, 0, 0, kTransitionPage) || !p.PlayLevel(20000)) return void(stopped = p.why);
          stay("results");
        },
        true, 5);
    firstFrameMs = d.FirstFrameMs();
    all = d.Costs();
  }
  PlatformAllowPresentPacing(true);

  std::printf("%s: times in ms; (x) is the ratio to the floor's frame of one full-screen textured quad\n",
              gameName.c_str());
  std::printf("%-14s %6s %8s %8s %8s %8s %16s %16s %16s %8s %7s %16s\n", "screen", "frames", "move med",
              "move p99", "rend med", "rend p99", "frame wall med", "frame cpu med", "frame cpu p10",
              "px med", "screens", "cpu/screen px");
  std::vector<std::string> order;
  for (const Span& sp : spans)
    if (std::find(order.begin(), order.end(), sp.screen) == order.end()) order.push_back(sp.screen);
  for (const std::string& screen : order) {
    std::vector<std::int64_t> move, render, frameWall, frameCpu;
    std::vector<long long> pixels;
    for (const Span& sp : spans) {
      if (sp.screen != screen) continue;
      pixels.insert(pixels.end(), sp.pixels.begin(), sp.pixels.end());
      for (std::size_t k = sp.begin; k < sp.end; ++k) {
        move.push_back(all[k].moveCpu);
        render.push_back(all[k].renderCpu);
        frameWall.push_back(all[k].frameWall);
        frameCpu.push_back(all[k].frameCpu);
      }
    }
    const double wall = Percentile(frameWall, 0.5) / 1e6, cpu = Percentile(frameCpu, 0.5) / 1e6;
    const double cpuLow = Percentile(frameCpu, 0.1) / 1e6;
    // The frame's CPU per full screen of pixels drawn.
    const double screens = Percentile(pixels, 0.5) / kScreenPixels;
    const double perScreen = screens > 0 ? cpu / screens : 0.0;
    char drawn[64] = "       -       -                -";
    if (!pixels.empty())
      std::snprintf(drawn, sizeof drawn, "%7.2fM %7.2f %8.3f (%5.2f)", Percentile(pixels, 0.5) / 1e6, screens,
                    perScreen, ratio(perScreen, "quad_cpu_ms"));
    std::printf(
        "%-14s %6zu %8.3f %8.3f %8.3f %8.3f %8.3f (%5.2f) %8.3f (%5.2f) %8.3f (%5.2f) %7.2fM %7.2f %8.3f "
        "(%5.2f)\n",
        screen.c_str(), move.size(), Percentile(move, 0.5) / 1e6, Percentile(move, 0.99) / 1e6,
        Percentile(render, 0.5) / 1e6, Percentile(render, 0.99) / 1e6, wall, ratio(wall, "quad_wall_ms"), cpu,
        ratio(cpu, "quad_cpu_ms"), cpuLow, ratio(cpuLow, "quad_cpu_p10_ms"), Percentile(pixels, 0.5) / 1e6,
        screens, perScreen, ratio(perScreen, "quad_cpu_ms"));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double rss = usage.ru_maxrss / 1024.0;
  std::printf(
      "floor: first frame %.1f ms, clear+swap %.3f ms wall %.3f ms cpu, quad %.3f ms wall %.3f ms cpu, "
      "idle %.0f fps %.2f cores, peak rss %.1f MB\n",
      floor["first_frame_ms"], floor["clear_wall_ms"], floor["clear_cpu_ms"], floor["quad_wall_ms"],
      floor["quad_cpu_ms"], floor["idle_fps"], floor["idle_cores"], floor["peak_rss_mb"]);
  std::printf(
      "cpu/screen px: a frame's process CPU (median) per 480,000 pixels drawn (px med, counted\n"
      "  apart from the timed frames), beside the floor's frame of one 800x600 textured quad; goal <= 1.0\n");
  std::printf("%ld processors online, load average at the end %s\n", sysconf(_SC_NPROCESSORS_ONLN),
              LoadAverage().c_str());
  std::printf("idle at the menu: %.1f frames a second, %.2f cores (floor unpaced: %.2f cores)\n", idleFps,
              idleCores, floor["idle_cores"]);
  std::printf("first presented frame: %.1f ms after start (%.2f)\n", firstFrameMs,
              ratio(firstFrameMs, "first_frame_ms"));
  std::printf("peak resident memory: %.1f MB (%.2f)\n", rss, ratio(rss, "peak_rss_mb"));
  if (!stopped.empty()) std::printf("stopped early: %s\n", stopped.c_str());
  std::error_code ec;
  fs::remove_all(root, ec);
  return stopped.empty() ? 0 : 1;
}
