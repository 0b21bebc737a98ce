// The OpenGL device's present: the target scaled (or copied) into the window, letterboxed, and
// the swap, paced to the display's refresh when the driver does not wait for it (PresentPacer).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/d3d9_gl_device.h"
#include "platform/letterbox.h"

namespace platform::d3d9 {

// Presents wait for the display's refresh (paced when the driver does not); benchmarks turn it off
// to time frames back to back.
std::atomic<bool> g_pacingAllowed{true};

std::int64_t MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The scaled present's program: the picture sampled at the interpolated coordinate, nothing else.
// It draws what the fixed pipeline's GL_REPLACE draws, but a software driver can tell it is a
// plain filtered copy: Mesa's llvmpipe then stretches the picture with its own 8-bit code in about
// half the time, its rounding at most one step off the general path's.
GLuint MakePresentProgram() {
  if (!gl.glsl) return 0;
  static const char* const kVertex =
      "varying vec2 uv;\n"
      "void main() { uv = gl_MultiTexCoord0.xy; gl_Position = gl_Vertex; }\n";
  static const char* const kFragment =
      "uniform sampler2D picture;\n"
      "varying vec2 uv;\n"
      "void main() { gl_FragColor = texture2D(picture, uv); }\n";
  const auto compile = [](GLenum type, const char* source) -> GLuint {
    const GLuint shader = gl.CreateShader(type);
    if (!shader) return 0;
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
      gl.DeleteShader(shader);
      return 0;
    }
    return shader;
  };
  const GLuint vertex = compile(GL_VERTEX_SHADER, kVertex);
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragment);
  GLuint program = vertex && fragment ? gl.CreateProgram() : 0;
  if (program) {
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, fragment);
    gl.LinkProgram(program);
    GLint ok = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      gl.DeleteProgram(program);
      program = 0;
    }
  }
  // The program keeps its shaders alive for as long as it needs them.
  if (vertex) gl.DeleteShader(vertex);
  if (fragment) gl.DeleteShader(fragment);
  return program;
}

void GlDevice::ApplySwapInterval() {
  // Presenting waits for the display's refresh unless told not to. A driver that will not is paced
  // by the device itself; one that says yes but does not is found out by the pacer as it goes.
  const bool immediate = params_.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE;
  const bool honoured = SDL_GL_SetSwapInterval(immediate ? 0 : 1) == 0 && SDL_GL_GetSwapInterval() != 0;
  int refresh = 0;
  SDL_DisplayMode mode{};
  SDL_Window* w = Window();
  const int display = w ? SDL_GetWindowDisplayIndex(w) : 0;
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0) refresh = mode.refresh_rate;
  pacer_.SetRefreshRate(refresh);
  pacer_.SetEnabled(!immediate);
  if (!immediate && !honoured) pacer_.Restart(true);
}

void GlDevice::CompareWithCheckTarget() {
  const size_t size = static_cast<size_t>(targetWidth_) * targetHeight_ * 4;
  const GLuint fbos[2] = {fbo_, checkFbo_};
  for (int i = 0; i < 2; ++i) {
    checkPixels_[i].resize(size);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbos[i]);
    glReadPixels(0, 0, static_cast<GLsizei>(targetWidth_), static_cast<GLsizei>(targetHeight_), GL_BGRA,
                 GL_UNSIGNED_BYTE, checkPixels_[i].data());
  }
  long differing = 0;
  for (size_t p = 0; p < size; p += 4)
    if (std::memcmp(&checkPixels_[0][p], &checkPixels_[1][p], 4) != 0) ++differing;
  std::lock_guard<std::mutex> lock(g_fillCheckMutex);
  if (differing > 0) {
    if (g_fillCheck.firstDifferingFrame < 0) g_fillCheck.firstDifferingFrame = g_fillCheck.frames;
    ++g_fillCheck.differingFrames;
    g_fillCheck.differingPixels += differing;
  }
  ++g_fillCheck.frames;
}

HRESULT GlDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                          const void* dirtyRegion) {
  if (sourceRect || destRect || dirtyRegion) return D3DERR_INVALIDCALL;
  if (destWindowOverride && destWindowOverride != hwnd_) return D3DERR_INVALIDCALL;
  if (IsLost() || !MakeCurrent()) return D3DERR_DEVICELOST;
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  if (dw <= 0 || dh <= 0) return D3D_OK;  // minimised: nothing to show
  Letterbox box = ComputeLetterbox(dw, dh);

  if (checkFbo_) CompareWithCheckTarget();
  if (Logging()) {
    std::fprintf(stderr,
                 "present %ld: %ld draws, %.2f M pixels (%.2f screens), %.2f M blended, %.2f M filtered\n",
                 presents_, logTotals_.draws, logTotals_.pixels / 1e6,
                 logTotals_.pixels / (static_cast<double>(targetWidth_) * targetHeight_),
                 logTotals_.blendedPixels / 1e6, logTotals_.linearPixels / 1e6);
  }
  logTotals_ = {};
  if (pixelQueriesUsed_ > 0 || g_countDrawnPixels.load(std::memory_order_relaxed)) CollectPixelCount();
  ++presents_;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Only the bars beside or above and below the picture are cleared; the picture covers the rest.
  // (GL's window rows count from the bottom.)
  glClearColor(0, 0, 0, 1);
  glEnable(GL_SCISSOR_TEST);
  auto clearBar = [&](int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    glScissor(x, dh - y - height, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  clearBar(0, 0, dw, box.y);
  clearBar(0, box.y + box.height, dw, dh - box.y - box.height);
  clearBar(0, box.y, box.x, box.height);
  clearBar(box.x + box.width, box.y, dw - box.x - box.width, box.height);
  glDisable(GL_SCISSOR_TEST);
  const bool oneToOne =
      box.width == static_cast<int>(targetWidth_) && box.height == static_cast<int>(targetHeight_);
  if (oneToOne && gl.BlitFramebuffer) {
    // Unscaled: a straight copy, turned over (the target's first row is the top of the picture).
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    gl.BlitFramebuffer(0, 0, box.width, box.height, box.x, dh - box.y, box.x + box.width,
                       dh - box.y - box.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  } else {
    glViewport(box.x, dh - box.y - box.height, box.width, box.height);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, colorTexture_);
    // Scaled pictures are filtered; an unscaled one samples texel centres, which filtering leaves
    // as they are.
    const GLint filter = oneToOne ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    if (!presentProgramTried_) {
      presentProgramTried_ = true;
      presentProgram_ = MakePresentProgram();
    }
    if (presentProgram_) gl.UseProgram(presentProgram_);
    // The target's first row is the top of the picture.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, 1);
    glTexCoord2f(0, 0);
    glVertex2f(-1, 1);
    glEnd();
    if (presentProgram_) gl.UseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  const bool paced = g_pacingAllowed.load(std::memory_order_relaxed);
  if (paced != pacingApplied_) {
    pacingApplied_ = paced;
    if (paced) {
      ApplySwapInterval();
    } else {
      SDL_GL_SetSwapInterval(0);
    }
  }
  if (paced) {
    // While pacing, the frame's drawing is finished before the sleep: a software driver draws
    // when the swap flushes, which would make the swap look as if it waited for the refresh
    // (and pacing stop), and the sleep would not know how long the frame really took.
    if (pacer_.Pacing()) glFinish();
    const std::int64_t sleep = pacer_.SleepBeforeSwap(MonotonicNs());
    if (sleep > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(sleep));
    const std::int64_t swapStart = MonotonicNs();
    SDL_GL_SwapWindow(window_);
    pacer_.AfterSwap(swapStart, MonotonicNs());
  } else {
    SDL_GL_SwapWindow(window_);
  }
  if (tally_) {
    // After the swap: the first line is the moment the first frame went to the window.
    const std::int64_t now = MonotonicNs();
    if (now - lastTallyNs_ >= 1000000000) {
      lastTallyNs_ = now;
      std::fprintf(stderr, "presents %ld at %.3f s\n", presents_, static_cast<double>(now) / 1e9);
    }
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  shadow_.valid = false;
  shadow_.envValid = false;
  shadow_.projectionValid = shadow_.modelviewValid = false;
  shadow_.texture = 0;
  return D3D_OK;
}

}  // namespace platform::d3d9

void PlatformAllowPresentPacing(bool allowed) {
  platform::d3d9::g_pacingAllowed.store(allowed);
}

bool PlatformReadPresentedPicture(int* width, int* height, std::vector<unsigned char>* bgra) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (!SDL_GL_GetCurrentContext() || !window || !width || !height || !bgra) return false;
  SDL_GL_GetDrawableSize(window, width, height);
  if (*width <= 0 || *height <= 0) return false;
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  platform::d3d9::gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_FRONT);
  bgra->assign(static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height) * 4, 0);
  const std::size_t row = static_cast<std::size_t>(*width) * 4;
  for (int y = 0; y < *height; ++y)  // GL counts rows from the bottom
    glReadPixels(0, *height - 1 - y, *width, 1, GL_BGRA, GL_UNSIGNED_BYTE, bgra->data() + row * y);
  glReadBuffer(GL_BACK);
  platform::d3d9::gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  return true;
}

void PlatformFinishRendering() {
  if (SDL_GL_GetCurrentContext()) glFinish();
}
