// The floor the games' figures are compared with: a bare SDL2 + OpenGL 2.1 program with nothing of
// the games in it. It opens an 800x600 window (double buffered, 24-bit depth, swap interval 1, as
// the games ask) and reports, one "key value" line each:
//   first_frame_ms      milliseconds from the start of main to the return of the first swap
//   first_swap_at_s     the monotonic clock's time at that moment, in seconds (written at once,
//                         for timing the start from exec: benchmarks/startup_benchmark.cpp)
//   clear_wall_ms       median wall time of a frame that clears and swaps, finished (glFinish)
//   clear_cpu_ms        median process CPU time (every thread, the driver's too) of that frame
//   quad_wall_ms        the same for a frame that clears, draws one full-screen 800x600 textured
//   quad_cpu_ms           quad (linear filtering, alpha blended) and swaps
//   quad_cpu_p10_ms     the 10th percentile of that frame's process CPU time (steadier on a busy machine)
//   idle_fps            frames a second of the clear-and-swap loop over the idle period, unpaced
//                         (or, with a rate given, of the quad's frame paced to that rate by sleeping)
//   idle_cores          process CPU time over wall time in that period
//   peak_rss_mb         peak resident memory of the process
// Usage: floor_program [frames (300)] [idle seconds (0: skip)] [idle frames a second (0: unpaced)]
#include <GL/gl.h>
#include <SDL.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double Seconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

void DrawQuad(GLuint texture) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // 800x600 texels of a 1024x1024 texture over the whole window.
  const float u = 800.0f / 1024.0f, v = 600.0f / 1024.0f;
  glBegin(GL_QUADS);
  glTexCoord2f(0, v);
  glVertex2f(-1, -1);
  glTexCoord2f(u, v);
  glVertex2f(1, -1);
  glTexCoord2f(u, 0);
  glVertex2f(1, 1);
  glTexCoord2f(0, 0);
  glVertex2f(-1, 1);
  glEnd();
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
}

}  // namespace

int main(int argc, char** argv) {
  const double start = Seconds(CLOCK_MONOTONIC);
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  const double idleSeconds = argc > 2 ? std::atof(argv[2]) : 0.0;
  const double idleRate = argc > 3 ? std::max(0.0, std::atof(argv[3])) : 0.0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!window) {
    std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::fprintf(stderr, "SDL_GL_CreateContext: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(1);
  glViewport(0, 0, 800, 600);
  glClearColor(0, 0, 0, 1);

  auto pump = [] {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
  };
  pump();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  const double firstSwap = Seconds(CLOCK_MONOTONIC);
  std::printf("first_frame_ms %.2f\nfirst_swap_at_s %.6f\n", (firstSwap - start) * 1000, firstSwap);
  std::fflush(stdout);

  // A picture with some alpha in it, so that blending does real work.
  std::vector<std::uint32_t> texels(1024 * 1024);
  for (std::size_t i = 0; i < texels.size(); ++i)
    texels[i] = (0xC0u << 24) | static_cast<std::uint32_t>((i * 2654435761u) & 0xFFFFFFu);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 1024, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
  texels = {};

  auto measure = [&](bool quad, double* wall, double* cpu, double* cpuLow) {
    std::vector<double> walls, cpus;
    glFinish();
    for (int i = 0; i < frames; ++i) {
      const double w0 = Seconds(CLOCK_MONOTONIC), c0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
      pump();
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      if (quad) DrawQuad(texture);
      SDL_GL_SwapWindow(window);
      glFinish();
      walls.push_back((Seconds(CLOCK_MONOTONIC) - w0) * 1000);
      cpus.push_back((Seconds(CLOCK_PROCESS_CPUTIME_ID) - c0) * 1000);
    }
    *wall = Percentile(walls, 0.5);
    *cpu = Percentile(cpus, 0.5);
    *cpuLow = Percentile(cpus, 0.1);
  };
  double wall = 0, cpu = 0, cpuLow = 0;
  measure(false, &wall, &cpu, &cpuLow);
  std::printf("clear_wall_ms %.3f\nclear_cpu_ms %.3f\n", wall, cpu);
  measure(true, &wall, &cpu, &cpuLow);
  std::printf("quad_wall_ms %.3f\nquad_cpu_ms %.3f\nquad_cpu_p10_ms %.3f\n", wall, cpu, cpuLow);

  if (idleSeconds > 0) {
    const double w0 = Seconds(CLOCK_MONOTONIC), c0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    long count = 0;
    while (Seconds(CLOCK_MONOTONIC) - w0 < idleSeconds) {
      pump();
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      if (idleRate > 0) {
        // A game's idle frame at its rate: the quad drawn and finished, then a sleep to the next
        // frame's time (the swap interval is not honoured everywhere).
        DrawQuad(texture);
        glFinish();
        const double next = w0 + static_cast<double>(count + 1) / idleRate, now = Seconds(CLOCK_MONOTONIC);
        if (next > now) usleep(static_cast<useconds_t>((next - now) * 1e6));
      }
      SDL_GL_SwapWindow(window);
      ++count;
    }
    const double w = Seconds(CLOCK_MONOTONIC) - w0, c = Seconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
    std::printf("idle_fps %.1f\nidle_cores %.2f\n", static_cast<double>(count) / w, c / w);
  }

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak_rss_mb %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  glDeleteTextures(1, &texture);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
