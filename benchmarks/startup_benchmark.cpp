// The wait a player has from starting a game to its first picture: each game is started as a
// separate process, as a launcher would (fork, then exec of the program in its own folder), on a
// first start (an empty scratch XDG_DATA_HOME: no profile, no settings), and the time is taken from
// just before the exec to the return of the first present's swap. The game writes that moment with
// its present tally (VQ_PRESENT_TALLY: the first "presents 1 at T s" line on stderr, T on the
// monotonic clock); the floor program (benchmarks/floor/floor_program.cpp, a bare SDL2 + OpenGL
// program clearing and swapping an 800x600 window) writes its own (first_swap_at_s on stdout). The
// floor and the games are started in turn, the order rotated each run, so that the load of the
// machine weighs on each alike; each run prints its times, the processor count and the load
// average, and the end gives the medians and each game's ratio to the floor (the ratio of the
// medians, and the median of the ratios within a run).
//
// Runs in whatever display the environment gives (SDL's offscreen driver when SDL_VIDEODRIVER says
// so, or the X display of DISPLAY). Each process is stopped once its first frame is seen.
//
// Usage: startup_benchmark [runs (7)] [folder of the built games (bin)]
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Target {
  std::string name;
  fs::path program;
  bool floor = false;
};

// Starts the target with a fresh scratch home and returns the milliseconds from just before its
// exec to its first presented frame, or a negative number when it gave none within the timeout.
double TimeFirstFrame(const Target& target, double timeoutSeconds) {
  char scratchTemplate[] = "/tmp/vq-startup-XXXXXX";
  const char* scratch = mkdtemp(scratchTemplate);
  if (!scratch) return -1;
  const fs::path home = fs::path(scratch) / "data", run = fs::path(scratch) / "run";
  fs::create_directories(home);
  fs::create_directories(run);
  chmod(run.c_str(), 0700);

  int output[2], clock[2];
  if (pipe(output) != 0) return -1;
  if (pipe2(clock, O_CLOEXEC) != 0) {
    close(output[0]);
    close(output[1]);
    return -1;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // The game writes its marker on stderr, the floor on stdout; the other stream is dropped.
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(output[1], target.floor ? STDOUT_FILENO : STDERR_FILENO);
    dup2(devNull, target.floor ? STDERR_FILENO : STDOUT_FILENO);
    close(output[0]);
    close(output[1]);
    close(devNull);
    close(clock[0]);
    if (chdir(target.program.parent_path().c_str()) != 0) _exit(127);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    setenv("VQ_PRESENT_TALLY", "1", 1);
    const std::string path = target.program.string();
    const double start = MonotonicSeconds();
    if (write(clock[1], &start, sizeof start) != static_cast<ssize_t>(sizeof start)) _exit(127);
    if (target.floor) {
      execl(path.c_str(), path.c_str(), "10", "0", static_cast<char*>(nullptr));
    } else {
      execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(output[1]);
  close(clock[1]);
  double start = 0, firstFrame = -1;
  if (pid > 0 && read(clock[0], &start, sizeof start) == static_cast<ssize_t>(sizeof start)) {
    // Read the output line by line until the marker, within the timeout.
    const int flags = fcntl(output[0], F_GETFL);
    fcntl(output[0], F_SETFL, flags | O_NONBLOCK);
    std::string pending;
    const double deadline = MonotonicSeconds() + timeoutSeconds;
    while (firstFrame < 0 && MonotonicSeconds() < deadline) {
      char buffer[4096];
      const ssize_t n = read(output[0], buffer, sizeof buffer);
      if (n == 0) break;  // the process ended
      if (n < 0) {
        usleep(1000);
        continue;
      }
      pending.append(buffer, static_cast<std::size_t>(n));
      std::size_t end;
      while (firstFrame < 0 && (end = pending.find('\n')) != std::string::npos) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        long presents = 0;
        double at = 0;
        if (target.floor ? std::sscanf(line.c_str(), "first_swap_at_s %lf", &at) == 1
                         : std::sscanf(line.c_str(), "presents %ld at %lf s", &presents, &at) == 2)
          firstFrame = (at - start) * 1000;
      }
    }
  }
  close(clock[0]);
  close(output[0]);
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return firstFrame;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const fs::path bin = argc > 2 ? fs::path(argv[2]) : fs::path(VQ_BIN_DIR);
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  const fs::path here = fs::path(std::string(self, static_cast<std::size_t>(n))).parent_path();
  const std::vector<Target> targets = {
      {"floor", here / "floor_program", true},
      {"brakmere", fs::absolute(bin / "brakmere" / "brakmere"), false},
      {"oltava", fs::absolute(bin / "oltava" / "oltava"), false},
  };
  for (const Target& t : targets)
    if (!fs::exists(t.program)) {
      std::fprintf(stderr, "startup_benchmark: %s is missing\n", t.program.c_str());
      return 2;
    }

  std::printf("first presented frame from exec, ms; %ld processors online; video driver %s%s\n",
              sysconf(_SC_NPROCESSORS_ONLN),
              std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "x11",
              std::getenv("DISPLAY") ? (std::string(", DISPLAY ") + std::getenv("DISPLAY")).c_str() : "");
  std::printf("%-4s %9s %9s %9s %7s %7s   %s\n", "run", "floor", "brakmere", "oltava", "A/floor", "B/floor",
              "load average before");
  std::map<std::string, std::vector<double>> times, ratios;
  // Each process once before the runs, so that every run finds the files in the page cache.
  for (const Target& t : targets) TimeFirstFrame(t, 30);
  for (int r = 0; r < runs; ++r) {
    const std::string load = LoadAverage();
    std::map<std::string, double> now;
    for (std::size_t k = 0; k < targets.size(); ++k) {
      const Target& t = targets[(k + static_cast<std::size_t>(r)) % targets.size()];
      now[t.name] = TimeFirstFrame(t, 30);
      if (now[t.name] >= 0) times[t.name].push_back(now[t.name]);
    }
    const double f = now["floor"];
    auto ratio = [&](const char* name) { return f > 0 && now[name] > 0 ? now[name] / f : 0.0; };
    if (ratio("brakmere") > 0) ratios["brakmere"].push_back(ratio("brakmere"));
    if (ratio("oltava") > 0) ratios["oltava"].push_back(ratio("oltava"));
    std::printf("%-4d %9.1f %9.1f %9.1f %7.2f %7.2f   %s\n", r + 1, f, now["brakmere"], now["oltava"],
                ratio("brakmere"), ratio("oltava"), load.c_str());
    std::fflush(stdout);
  }
  const double floor = Median(times["floor"]);
  std::printf("median %9.1f %9.1f %9.1f   (load average after: %s)\n", floor, Median(times["brakmere"]),
              Median(times["oltava"]), LoadAverage().c_str());
  for (const char* game : {"brakmere", "oltava"}) {
    const double m = Median(times[game]);
    std::printf("%-8s ratio of medians %.2f, median of the runs' ratios %.2f (%zu of %d runs)\n", game,
                floor > 0 ? m / floor : 0.0, Median(ratios[game]), times[game].size(), runs);
  }
  return times["floor"].empty() || times["brakmere"].empty() || times["oltava"].empty() ? 1 : 0;
}
