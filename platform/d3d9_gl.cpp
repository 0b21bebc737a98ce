// The Direct3D 9 device over an OpenGL 2.1 compatibility context.
//
// Everything is drawn into a framebuffer object the size of the back buffer; Present scales it
// into the window, letterboxed. Direct3D's conventions are kept exactly:
// - matrices are row-vector matrices; their 16 floats go to glLoadMatrixf unchanged;
// - clip-space depth 0..w becomes GL's -w..w (z' = 2z - w) in the projection;
// - target row r is GL framebuffer row r (the image is stored top row first, i.e. y-flipped for
//   GL), so read-back needs no flip and Present draws the image upside down; a triangle clockwise
//   on screen (y down) has the same coordinates in GL, whose y points up: counter-clockwise;
// - pixel centres sit on integer coordinates: a half-pixel shift is folded into the projection;
// - pre-transformed (XYZRHW) vertices skip every transform and are never lit.
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/d3d9.h"
#include "platform/d3d9_gl_device.h"
#include "platform/letterbox.h"
#include "platform/window_internal.h"

namespace platform::d3d9 {

// Process-wide table of GL entry points and capability flags. LoadGlFunctions fills it once, from
// whichever context is current at the first call, and every later device reuses the same pointers
// and flags.
GlFunctions gl;

namespace {

// Scans the space-separated GL_EXTENSIONS string for a whole token. For example, searching
// "GL_EXT_foo" in "GL_EXT_foobar GL_EXT_foo" first matches at the start, which fails because the
// next character is 'b'. The search then moves on by the name's length and finds the second,
// complete token. It needs a current context; a null string counts as no extension.
bool HasExtension(const char* name) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!all) return false;
  size_t n = std::strlen(name);
  for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += n) {
    if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

// atoi reads only the leading major number, so "2.1 Mesa ..." gives 2. A null string (no current
// context) gives 0.
int GlMajorVersion() {
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return v ? std::atoi(v) : 0;
}

// Looks up the core name first and the optional fallback name second. The pointer may end up null,
// so callers test every pointer before setting a capability flag.
template <class F>
void Load(F* target, const char* core, const char* ext) {
  void* p = SDL_GL_GetProcAddress(core);
  if (!p && ext) p = SDL_GL_GetProcAddress(ext);
  *target = reinterpret_cast<F>(p);
}

}  // namespace

// Needs a current context.
void LoadGlFunctions() {
  // The flags are computed once per process; a second device made on another context takes the
  // first context's results without asking again.
  if (gl.loaded) return;
  // Core names are used when GL is 3.0 or later or ARB_framebuffer_object is present, and EXT
  // names otherwise. With neither, every framebuffer pointer stays null, gl.fbo is false and
  // Create fails with D3DERR_NOTAVAILABLE.
  bool core = GlMajorVersion() >= 3 || HasExtension("GL_ARB_framebuffer_object");
  bool ext = HasExtension("GL_EXT_framebuffer_object");
  if (core) {
    Load(&gl.GenFramebuffers, "glGenFramebuffers", nullptr);
    Load(&gl.DeleteFramebuffers, "glDeleteFramebuffers", nullptr);
    Load(&gl.BindFramebuffer, "glBindFramebuffer", nullptr);
    Load(&gl.FramebufferTexture2D, "glFramebufferTexture2D", nullptr);
    Load(&gl.CheckFramebufferStatus, "glCheckFramebufferStatus", nullptr);
    Load(&gl.GenRenderbuffers, "glGenRenderbuffers", nullptr);
    Load(&gl.DeleteRenderbuffers, "glDeleteRenderbuffers", nullptr);
    Load(&gl.BindRenderbuffer, "glBindRenderbuffer", nullptr);
    Load(&gl.RenderbufferStorage, "glRenderbufferStorage", nullptr);
    Load(&gl.FramebufferRenderbuffer, "glFramebufferRenderbuffer", nullptr);
    Load(&gl.BlitFramebuffer, "glBlitFramebuffer", nullptr);
  } else if (ext) {
    Load(&gl.GenFramebuffers, "glGenFramebuffersEXT", nullptr);
    Load(&gl.DeleteFramebuffers, "glDeleteFramebuffersEXT", nullptr);
    Load(&gl.BindFramebuffer, "glBindFramebufferEXT", nullptr);
    Load(&gl.FramebufferTexture2D, "glFramebufferTexture2DEXT", nullptr);
    Load(&gl.CheckFramebufferStatus, "glCheckFramebufferStatusEXT", nullptr);
    Load(&gl.GenRenderbuffers, "glGenRenderbuffersEXT", nullptr);
    Load(&gl.DeleteRenderbuffers, "glDeleteRenderbuffersEXT", nullptr);
    Load(&gl.BindRenderbuffer, "glBindRenderbufferEXT", nullptr);
    Load(&gl.RenderbufferStorage, "glRenderbufferStorageEXT", nullptr);
    Load(&gl.FramebufferRenderbuffer, "glFramebufferRenderbufferEXT", nullptr);
    // Under the EXT path the blit entry point exists only with its own extension. BlitFramebuffer
    // is not part of the gl.fbo test, so it may stay null while gl.fbo is true.
    if (HasExtension("GL_EXT_framebuffer_blit")) Load(&gl.BlitFramebuffer, "glBlitFramebufferEXT", nullptr);
  }
  // gl.fbo is true only when all ten framebuffer and renderbuffer functions other than the blit
  // were found.
  gl.fbo = gl.GenFramebuffers && gl.DeleteFramebuffers && gl.BindFramebuffer && gl.FramebufferTexture2D &&
           gl.CheckFramebufferStatus && gl.GenRenderbuffers && gl.DeleteRenderbuffers &&
           gl.BindRenderbuffer && gl.RenderbufferStorage && gl.FramebufferRenderbuffer;
  gl.packedDepthStencil = GlMajorVersion() >= 3 || HasExtension("GL_EXT_packed_depth_stencil") ||
                          HasExtension("GL_ARB_framebuffer_object");
  // Decides whether DrawOnce hands D3DCOLOR bytes to glColorPointer as GL_BGRA directly or first
  // swizzles them into a scratch RGBA array.
  gl.bgraColors = GlMajorVersion() >= 4 || HasExtension("GL_ARB_vertex_array_bgra") ||
                  HasExtension("GL_EXT_vertex_array_bgra");
  // The provoking-vertex call may remain null on old drivers; Create calls it only when present.
  if (HasExtension("GL_ARB_provoking_vertex") || GlMajorVersion() >= 4)
    Load(&gl.ProvokingVertex, "glProvokingVertex", nullptr);
  else if (HasExtension("GL_EXT_provoking_vertex"))
    Load(&gl.ProvokingVertex, "glProvokingVertexEXT", nullptr);
  // gl.glsl is set only on GL 2.0 or later and only when all eleven shader and program functions
  // resolved; otherwise it keeps its previous value.
  if (GlMajorVersion() >= 2) {
    Load(&gl.CreateShader, "glCreateShader", nullptr);
    Load(&gl.ShaderSource, "glShaderSource", nullptr);
    Load(&gl.CompileShader, "glCompileShader", nullptr);
    Load(&gl.GetShaderiv, "glGetShaderiv", nullptr);
    Load(&gl.DeleteShader, "glDeleteShader", nullptr);
    Load(&gl.CreateProgram, "glCreateProgram", nullptr);
    Load(&gl.AttachShader, "glAttachShader", nullptr);
    Load(&gl.LinkProgram, "glLinkProgram", nullptr);
    Load(&gl.GetProgramiv, "glGetProgramiv", nullptr);
    Load(&gl.UseProgram, "glUseProgram", nullptr);
    Load(&gl.DeleteProgram, "glDeleteProgram", nullptr);
    gl.glsl = gl.CreateShader && gl.ShaderSource && gl.CompileShader && gl.GetShaderiv && gl.DeleteShader &&
              gl.CreateProgram && gl.AttachShader && gl.LinkProgram && gl.GetProgramiv && gl.UseProgram &&
              gl.DeleteProgram;
  }
  // Occlusion-query functions come from core names with ARB fallbacks; gl.queries is true only
  // when all five are present.
  Load(&gl.GenQueries, "glGenQueries", "glGenQueriesARB");
  Load(&gl.DeleteQueries, "glDeleteQueries", "glDeleteQueriesARB");
  Load(&gl.BeginQuery, "glBeginQuery", "glBeginQueryARB");
  Load(&gl.EndQuery, "glEndQuery", "glEndQueryARB");
  Load(&gl.GetQueryObjectuiv, "glGetQueryObjectuiv", "glGetQueryObjectuivARB");
  gl.queries = gl.GenQueries && gl.DeleteQueries && gl.BeginQuery && gl.EndQuery && gl.GetQueryObjectuiv;
  gl.loaded = true;
}

// Must run before a GL window and context are made. ProbeMaxTextureSize and Create both call it,
// so the probe context matches the attributes of the window it may later be moved to.
void SetGlAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The device draws into a framebuffer of its own, with its own depth buffer; the window only
  // receives the finished picture and needs none.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
}

// Fill shortcuts (blending left off where every fragment is opaque, nearest sampling where texels
// sit 1:1 on pixel centres) are on unless turned off. In check mode a device made while it is on
// draws everything a second time without them into a second target and compares the two
// pictures at every present.
std::atomic<bool> g_fillShortcutsAllowed{true};
// g_fillCheckRequested is set by PlatformCheckFillShortcuts. g_fillCheckMutex guards every read
// and write of the g_fillCheck counters.
std::atomic<bool> g_fillCheckRequested{false};
std::mutex g_fillCheckMutex;
FillShortcutCheck g_fillCheck;
// g_countDrawnPixels turns on the occlusion query around each main draw in DoDraw. g_drawnPixels
// starts at -1 and is what PlatformDrawnPixels reports.
std::atomic<bool> g_countDrawnPixels{false};
std::atomic<long long> g_drawnPixels{-1};

namespace {

// The largest texture of this machine's GL, found once with a hidden window when no device has
// told it yet.
GLint g_maxTextureSize = 0;

// The context that found it, with its hidden window, kept for the device made next: a software
// driver takes a good part of the start-up to make a context.
SDL_Window* g_probeWindow = nullptr;
// Always paired with g_probeWindow; FreeProbeContext and TakeProbeContext leave both null or hand
// them on together.
SDL_GLContext g_probeContext = nullptr;

// Unbinds the context first if it is current, so no deleted context stays current. Both globals
// are nulled, so a second call does nothing.
void FreeProbeContext() {
  if (g_probeContext) {
    if (SDL_GL_GetCurrentContext() == g_probeContext) SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(g_probeContext);
  }
  if (g_probeWindow) SDL_DestroyWindow(g_probeWindow);
  g_probeContext = nullptr;
  g_probeWindow = nullptr;
}

// The probe's context made current on window (made with the same attributes), for a device to
// own; null when there is none or it does not fit the window (it is freed then).
SDL_GLContext TakeProbeContext(SDL_Window* window) {
  // Clears the global before trying, so ownership passes to the caller only on success. If the
  // context cannot be made current on window, it is put back and freed so it is never offered
  // again. On success the hidden probe window is destroyed, since the context now lives on the
  // caller's window.
  if (!g_probeContext) return nullptr;
  SDL_GLContext c = g_probeContext;
  g_probeContext = nullptr;
  if (SDL_GL_MakeCurrent(window, c) != 0) {
    g_probeContext = c;
    FreeProbeContext();
    return nullptr;
  }
  if (g_probeWindow) SDL_DestroyWindow(g_probeWindow);
  g_probeWindow = nullptr;
  return c;
}

// Returns the cached size once a device or an earlier probe found it. It returns 0 when the driver
// cannot be pinned or no window or context can be made. Any earlier probe is freed first. The
// caller's current window and context are saved and restored around the probe, because creating a
// context makes it current.
GLint ProbeMaxTextureSize() {
  if (g_maxTextureSize > 0) return g_maxTextureSize;
  if (!PlatformPinGlDriver()) return 0;
  FreeProbeContext();
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  SetGlAttributes();
  SDL_Window* w = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) return 0;
  SDL_GLContext c = SDL_GL_CreateContext(w);
  if (c) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &g_maxTextureSize);
  // The probe is kept for the next device only when it produced a usable size; otherwise both the
  // context and the window are destroyed at once.
  if (c && g_maxTextureSize > 0) {
    g_probeWindow = w;
    g_probeContext = c;
  } else {
    if (c) SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
  }
  SDL_GL_MakeCurrent(previousWindow, previous);
  return g_maxTextureSize;
}

// Maps the six Direct3D primitive types one to one; any other value falls back to GL_TRIANGLES.
GLenum PrimitiveMode(D3DPRIMITIVETYPE t) {
  switch (t) {
    case D3DPT_POINTLIST:
      return GL_POINTS;
    case D3DPT_LINELIST:
      return GL_LINES;
    case D3DPT_LINESTRIP:
      return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST:
      return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP:
      return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
      return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

}  // namespace

// The context is made current before ReleaseBindings so the textures it frees can delete their GL
// objects. The target and the queries are deleted only when the context could be made current. The
// context is unbound before deletion, and an owned window is destroyed last.
GlDevice::~GlDevice() {
  // Bound textures are freed here, while the context still exists. When the window has gone
  // already, deleting the context frees every GL object with it.
  bool live = MakeCurrent();
  ReleaseBindings();
  if (live) DestroyTarget();
  if (live && !pixelQueries_.empty())
    gl.DeleteQueries(static_cast<GLsizei>(pixelQueries_.size()), pixelQueries_.data());
  if (context_) {
    if (live) SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
  }
  if (ownWindow_ && window_) SDL_DestroyWindow(window_);
}

// For a device on the game's window, the SDL window for hwnd_ is looked up on each call because it
// can change. On a change the GL shadow is invalidated and the context unbound, so the next
// MakeCurrent binds it to the new window.
SDL_Window* GlDevice::Window() {
  if (ownWindow_) return window_;
  SDL_Window* w = PlatformGetSdlWindow(hwnd_);
  if (w != window_) {
    window_ = w;
    shadow_.valid = false;
    if (context_ && SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(nullptr, nullptr);
  }
  return w;
}

// Rebinds only when the current context or window differs from the device's. After a rebind the
// shadow is marked invalid, so the next draw issues each cached GL state again instead of trusting
// the cache.
bool GlDevice::MakeCurrent() {
  if (!context_) return false;
  SDL_Window* w = Window();
  if (!w) return false;
  if (SDL_GL_GetCurrentContext() != context_ || SDL_GL_GetCurrentWindow() != w) {
    if (SDL_GL_MakeCurrent(w, context_) != 0) return false;
    shadow_.valid = false;
  }
  return true;
}

// Takes parameters already normalized by CreateDevice. The order is: window, context (reusing the
// probe when possible), make current, load functions, check FBO support, read the texture limit,
// build the target, set fixed GL state, then reset to defaults. An early failure leaves partial
// state behind; CreateDevice then releases the device and the destructor cleans it up.
HRESULT GlDevice::Create(const D3DPRESENT_PARAMETERS& params) {
  params_ = params;
  hwnd_ = params.hDeviceWindow ? params.hDeviceWindow : creation_.hFocusWindow;
  window_ = hwnd_ ? PlatformGetSdlWindow(hwnd_) : nullptr;
  if (!window_) {
    // No window of ours: render off screen into a hidden window of the default size.
    SetGlAttributes();
    // No game window: a hidden window of the default size is made and owned by the device.
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800, 600,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) return D3DERR_NOTAVAILABLE;
    ownWindow_ = true;
  }
  context_ = TakeProbeContext(window_);
  if (!context_) context_ = SDL_GL_CreateContext(window_);
  if (!context_) return D3DERR_NOTAVAILABLE;
  SDL_GL_MakeCurrent(window_, context_);
  LoadGlFunctions();
  if (!gl.fbo) return D3DERR_NOTAVAILABLE;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
  if (maxTextureSize_ <= 0) return D3DERR_NOTAVAILABLE;
  // Publishing the size lets a later GetDeviceCaps on the Direct3D object skip making a hidden
  // probe window.
  g_maxTextureSize = maxTextureSize_;
  if (!CreateTarget()) return D3DERR_OUTOFVIDEOMEMORY;

  // Alignment 1 keeps rows tightly packed in both directions, so a 3-pixel-wide 32-bit row is
  // exactly 12 bytes with no padding on read-back or upload.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Separate specular adds the specular colour after texturing instead of letting the texture
  // modulate it.
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  // Flat shading takes the first vertex's colour, as in Direct3D.
  if (gl.ProvokingVertex) gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  ApplySwapInterval();
  // The value is parsed as a long and negative values clamp to 0; a non-numeric value also gives
  // 0.
  if (const char* log = std::getenv("VQ_DRAW_LOG")) logEvery_ = std::max(0L, std::atol(log));
  // Any value of VQ_PRESENT_TALLY, even an empty one, turns the tally on.
  tally_ = std::getenv("VQ_PRESENT_TALLY") != nullptr;

  // Locking the back buffer pulls the GL pixels into its CPU copy, and unlocking pushes them back.
  // Both hooks are set before the application can reach the surface.
  backBuffer_.onLock = [this](std::vector<BYTE>& pixels) { ReadBackBuffer(pixels); };
  backBuffer_.onUnlock = [this](const std::vector<BYTE>& pixels) { WriteBackBuffer(pixels); };
  ResetStateToDefaults();
  return D3D_OK;
}

// Reset calls this after params_ holds the new, checked parameters. The GL target is rebuilt only
// when the size or the presence of stencil changed; otherwise only the surface descriptions take
// the new formats. For example, 800x600 to 1024x768 rebuilds the target, while switching D24X8 to
// D16 at the same size keeps it and only redescribes the depth buffer.
HRESULT GlDevice::OnReset() {
  if (!MakeCurrent()) return D3DERR_DEVICELOST;
  bool stencil = params_.EnableAutoDepthStencil && params_.AutoDepthStencilFormat == D3DFMT_D24S8;
  if (params_.BackBufferWidth != targetWidth_ || params_.BackBufferHeight != targetHeight_ ||
      stencil != targetStencil_) {
    DestroyTarget();
    if (!CreateTarget()) return D3DERR_OUTOFVIDEOMEMORY;
  } else {
    backBuffer_.Resize(params_.BackBufferFormat, targetWidth_, targetHeight_);
    // Without an automatic depth buffer the depth surface is still described, as D24X8.
    depthBuffer_.Resize(params_.EnableAutoDepthStencil ? params_.AutoDepthStencilFormat : D3DFMT_D24X8,
                        targetWidth_, targetHeight_);
  }
  ApplySwapInterval();
  shadow_.valid = false;
  return D3D_OK;
}

// Reports this context's texture limit, not the probe's.
HRESULT GlDevice::GetDeviceCaps(D3DCAPS9* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = DefaultDeviceCaps(static_cast<DWORD>(maxTextureSize_));
  caps->AdapterOrdinal = creation_.AdapterOrdinal;
  return D3D_OK;
}

// Uses the display holding the device's window. A negative index from SDL becomes display 0, and a
// failing desktop query falls back to 800x600 at 60 Hz.
HRESULT GlDevice::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) {
  if (!mode || swapChain != 0) return D3DERR_INVALIDCALL;
  SDL_Window* w = Window();
  int display = w ? SDL_GetWindowDisplayIndex(w) : 0;
  SDL_DisplayMode dm{};
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &dm) != 0) {
    *mode = {800, 600, 60, D3DFMT_X8R8G8B8};  // a display-less driver: the game's own size
    return D3D_OK;
  }
  *mode = {static_cast<UINT>(dm.w), static_cast<UINT>(dm.h), static_cast<UINT>(dm.refresh_rate),
           D3DFMT_X8R8G8B8};
  return D3D_OK;
}

HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) {
  // A count must come with rectangles and rectangles with a count; unknown flag bits are rejected.
  if ((count > 0) != (rects != nullptr)) return D3DERR_INVALIDCALL;
  if (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) return D3DERR_INVALIDCALL;
  // Depth clears need an automatic depth buffer, and stencil clears need the D24S8 format.
  if ((flags & D3DCLEAR_ZBUFFER) && !params_.EnableAutoDepthStencil) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_STENCIL) &&
      !(params_.EnableAutoDepthStencil && params_.AutoDepthStencilFormat == D3DFMT_D24S8))
    return D3DERR_INVALIDCALL;
  // Written as a negated range test so that a NaN z also fails.
  if (!(z >= 0.0f && z <= 1.0f)) return D3DERR_INVALIDCALL;
  if (!MakeCurrent()) return D3DERR_INVALIDCALL;
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    GLfloat c[4];
    ColorToFloats(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    // The write masks are opened fully so a clear writes regardless of render state. The shadow
    // records this so the next draw sets the masks back.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    shadow_.colorMask = 0xFFFFFFFF;
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    glClearDepth(z);
    glDepthMask(GL_TRUE);
    shadow_.depthMask = -1;
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_STENCIL) {
    // Only the low 8 bits of the stencil value are used.
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    glStencilMask(0xFF);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  if (mask == 0) return D3D_OK;
  // Direct3D clears inside the viewport, and inside the rectangles when some are given.
  auto clearBox = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
    x1 = std::max<LONG>(x1, static_cast<LONG>(viewport_.X));
    y1 = std::max<LONG>(y1, static_cast<LONG>(viewport_.Y));
    x2 = std::min<LONG>(x2, static_cast<LONG>(viewport_.X + viewport_.Width));
    y2 = std::min<LONG>(y2, static_cast<LONG>(viewport_.Y + viewport_.Height));
    if (x2 <= x1 || y2 <= y1) return;
    glScissor(x1, y1, x2 - x1, y2 - y1);
    glClear(mask);
  };
  // Both targets are cleared alike, the check target first, so the two pictures stay comparable.
  // fbo_ is assumed bound on entry and is bound again after the check target.
  glEnable(GL_SCISSOR_TEST);
  for (GLuint target : {checkFbo_, fbo_}) {
    if (!target) continue;
    if (target != fbo_) gl.BindFramebuffer(GL_FRAMEBUFFER, target);
    if (count == 0) {
      clearBox(0, 0, static_cast<LONG>(targetWidth_), static_cast<LONG>(targetHeight_));
    } else {
      for (DWORD i = 0; i < count; ++i) clearBox(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    }
    if (target != fbo_) gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  }
  glDisable(GL_SCISSOR_TEST);
  return D3D_OK;
}

// With a check target, the draw is first made there without shortcuts, then fbo_ is rebound. The
// main draw uses shortcuts only when they are allowed, and pixel counting wraps only the main
// draw.
HRESULT GlDevice::DoDraw(const Draw& draw, const VertexInput& in) {
  if (!MakeCurrent()) return D3DERR_INVALIDCALL;
  if (checkFbo_) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, checkFbo_);
    DrawOnce(draw, in, false);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  }
  // EndQuery is issued only when BeginPixelCount succeeded, so every end matches a begun query.
  const bool counted = g_countDrawnPixels.load(std::memory_order_relaxed) && BeginPixelCount();
  DrawOnce(draw, in, g_fillShortcutsAllowed.load(std::memory_order_relaxed));
  if (counted) gl.EndQuery(GL_SAMPLES_PASSED);
  return D3D_OK;
}

// Only texture stage 0 is drawn. The shortcut decisions build on one another: raster needs an
// enabled stage environment, nearest needs raster, opaque needs blending on, and parts need raster
// and blending on without opaque. Raster state is applied only after all of them are known.
void GlDevice::DrawOnce(const Draw& draw, const VertexInput& in, bool shortcuts) {
  const UINT n = draw.vertexCount;
  bool lit = renderStates_[D3DRS_LIGHTING] != 0 && !in.pretransformed;
  bool hasColor = in.color.data != nullptr;
  Texture* texture = static_cast<Texture*>(textures_[0]);

  ApplyViewport(in.pretransformed);
  ApplyLighting(lit, hasColor);
  ApplyMatrices(in.pretransformed);
  planner_.Begin({renderStates_.data(), samplerStates_[0].data(), viewport_, shadow_.modelview,
                  shadow_.projection, targetWidth_, targetHeight_, DepthTested()},
                 n);
  TexEnv env = StageEnv(texture);
  // Tried only on unlit draws and may rewrite env before the later decisions read it.
  const bool whiteDropped = shortcuts && !lit && DropWhiteDiffuse(in, n, &env);
  const bool raster = shortcuts && env.enabled && planner_.RasterVertices(draw, in, texture);
  const bool nearest = raster && planner_.TexelsMatchPixels(draw, texture);
  ApplyTexture(texture, env, nearest);
  const bool blend = renderStates_[D3DRS_ALPHABLENDENABLE] != 0;
  const bool opaque = shortcuts && blend && planner_.OpaqueFragments(in, texture, env, lit, nearest);
  const bool inParts = raster && blend && !opaque && planner_.PlanParts(draw, in, texture, env, lit);
  const bool noAlphaTest =
      shortcuts && renderStates_[D3DRS_ALPHATESTENABLE] != 0 && planner_.AlphaTestChangesNothing(opaque);
  ApplyRasterState(opaque, noAlphaTest);
  // Counted only for a shortcut draw while a check target exists, and under the mutex because
  // PlatformFillShortcutCheck may read the counters at any time.
  if (shortcuts && checkFbo_) {
    std::lock_guard<std::mutex> lock(g_fillCheckMutex);
    ++g_fillCheck.draws;
    g_fillCheck.opaqueDraws += opaque;
    g_fillCheck.nearestDraws += nearest;
    g_fillCheck.partDraws += inParts;
    g_fillCheck.alphaTestsLeftOff += noAlphaTest;
    g_fillCheck.whiteDiffuseDropped += whiteDropped;
  }
  if (shortcuts && Logging()) LogDraw(draw, in, texture, opaque, nearest, inParts);

  // Positions: pre-transformed ones become (x w, y w, z w, w) with w = 1 / rhw, so GL's divide
  // gives back the screen position while interpolating with perspective; tweened ones are blended.
  const GLvoid* positions = in.position.data;
  GLint positionSize = ComponentCount(in.position.type);
  GLsizei positionStride = static_cast<GLsizei>(in.position.stride);
  // Reads x, y, z and rhw as floats at byte offsets 0, 4, 8 and 12. For example, x=100, y=50,
  // z=0.5, rhw=0.5 gives w=2 and (200, 100, 1, 2), which GL divides back to (100, 50, 0.5). A zero
  // or non-finite rhw uses w=1. A stride of 0 tells GL the scratch array is tightly packed.
  if (in.pretransformed) {
    scratchPositions_.resize(static_cast<size_t>(n) * 4);
    for (UINT i = 0; i < n; ++i) {
      const BYTE* p = in.position.data + static_cast<size_t>(i) * in.position.stride;
      float rhw = ReadFloat(p + 12);
      float w = (rhw != 0.0f && std::isfinite(rhw)) ? 1.0f / rhw : 1.0f;
      float* out = &scratchPositions_[static_cast<size_t>(i) * 4];
      out[0] = ReadFloat(p) * w;
      out[1] = ReadFloat(p + 4) * w;
      out[2] = ReadFloat(p + 8) * w;
      out[3] = w;
    }
    positions = scratchPositions_.data();
    positionSize = 4;
    positionStride = 0;
  } else if (in.tween) {
    // Direct3D's tweening: v = v1 (1 - t) + v2 t for positions and normals.
    float t = in.tweenFactor;
    size_t comps = static_cast<size_t>(positionSize);
    // Blends as many components as the position type has. For example, t=0.25 with a=0 and b=4
    // gives 1.
    scratchPositions_.resize(n * comps);
    for (UINT i = 0; i < n; ++i) {
      const BYTE* a = in.position.data + static_cast<size_t>(i) * in.position.stride;
      const BYTE* b = in.position1.data + static_cast<size_t>(i) * in.position1.stride;
      for (size_t c = 0; c < comps; ++c)
        scratchPositions_[i * comps + c] = ReadFloat(a + 4 * c) * (1.0f - t) + ReadFloat(b + 4 * c) * t;
    }
    positions = scratchPositions_.data();
    positionStride = 0;
  }
  const GLvoid* normals = in.normal.data;
  GLsizei normalStride = static_cast<GLsizei>(in.normal.stride);
  // Normals are blended only when both normal sets exist; otherwise the first set is used as it
  // is.
  if (in.tween && in.normal.data && in.normal1.data) {
    float t = in.tweenFactor;
    scratchNormals_.resize(static_cast<size_t>(n) * 3);
    for (UINT i = 0; i < n; ++i) {
      const BYTE* a = in.normal.data + static_cast<size_t>(i) * in.normal.stride;
      const BYTE* b = in.normal1.data + static_cast<size_t>(i) * in.normal1.stride;
      for (size_t c = 0; c < 3; ++c)
        scratchNormals_[i * 3 + c] = ReadFloat(a + 4 * c) * (1.0f - t) + ReadFloat(b + 4 * c) * t;
    }
    normals = scratchNormals_.data();
    normalStride = 0;
  }

  // Skips the GL call when the shadow is valid and already holds the wanted state; otherwise it
  // issues the call and records the new state.
  auto clientState = [this](GLenum array, int* shadow, bool on) {
    if (shadow_.valid && *shadow == static_cast<int>(on)) return;
    if (on) {
      glEnableClientState(array);
    } else {
      glDisableClientState(array);
    }
    *shadow = on;
  };
  clientState(GL_VERTEX_ARRAY, &shadow_.vertexArray, true);
  glVertexPointer(positionSize, GL_FLOAT, positionStride, positions);
  bool useNormals = lit && normals != nullptr;
  clientState(GL_NORMAL_ARRAY, &shadow_.normalArray, useNormals);
  if (useNormals) {
    glNormalPointer(GL_FLOAT, normalStride, normals);
  } else if (lit) {
    glNormal3f(0, 0, 0);
  }
  clientState(GL_COLOR_ARRAY, &shadow_.colorArray, hasColor);
  if (hasColor) {
    // D3DCOLOR bytes lie in memory as B, G, R, A. With BGRA support they go straight to GL;
    // otherwise they are swizzled, so bytes 0x10, 0x20, 0x30, 0xFF become R=0x30, G=0x20, B=0x10,
    // A=0xFF.
    if (gl.bgraColors) {
      glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(in.color.stride), in.color.data);
    } else {
      scratchColors_.resize(static_cast<size_t>(n) * 4);
      for (UINT i = 0; i < n; ++i) {
        const BYTE* c = in.color.data + static_cast<size_t>(i) * in.color.stride;
        BYTE* out = &scratchColors_[static_cast<size_t>(i) * 4];
        out[0] = c[2];
        out[1] = c[1];
        out[2] = c[0];
        out[3] = c[3];
      }
      glColorPointer(4, GL_UNSIGNED_BYTE, 0, scratchColors_.data());
    }
  } else {
    glColor4f(1, 1, 1, 1);  // vertices without colour are white
  }
  // Texture coordinates are fed only while a texture is bound; a texture without coordinates
  // samples at (0, 0).
  bool useTexcoords = texture != nullptr && in.texcoord.data != nullptr;
  clientState(GL_TEXTURE_COORD_ARRAY, &shadow_.texcoordArray, useTexcoords);
  if (useTexcoords) {
    glTexCoordPointer(ComponentCount(in.texcoord.type), GL_FLOAT, static_cast<GLsizei>(in.texcoord.stride),
                      in.texcoord.data);
  } else if (texture) {
    glTexCoord2f(0, 0);
  }
  // Every client-state entry of the shadow now matches GL.
  shadow_.valid = true;

  GLenum mode = PrimitiveMode(draw.type);
  // Indices are relative to input vertex 0 and, as Draw promises, below vertexCount. An index size
  // of 2 selects 16-bit indices and anything else 32-bit. Non-indexed draws take the n vertices
  // from 0.
  const auto drawAll = [&] {
    if (draw.indices) {
      glDrawElements(mode, static_cast<GLsizei>(draw.indexCount),
                     draw.indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, draw.indices);
    } else {
      glDrawArrays(mode, 0, static_cast<GLsizei>(n));
    }
  };
  if (!inParts) return drawAll();
  // The same triangles each time, cut by the scissor: every pixel drawn is drawn as it would be.
  glEnable(GL_SCISSOR_TEST);
  // Each part draws all the triangles again under its own scissor rectangle with its own blend
  // setting; the scissor test is turned off afterwards.
  for (const DrawPlanner::Part& part : planner_.Parts()) {
    Enable(GL_BLEND, &shadow_.blend, part.blend);
    glScissor(part.x, part.y, part.width, part.height);
    drawAll();
  }
  glDisable(GL_SCISSOR_TEST);
}

namespace {

// ---------------------------------------------------------------------------------------------
// The Direct3D object

class GlDirect3D final : public IDirect3D9 {
 public:
  // Remembers whether the video subsystem started, so the destructor quits it only then.
  bool Init() {
    videoStarted_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return videoStarted_;
  }
  ULONG AddRef() override { return ++refs_; }
  // The object deletes itself when the count reaches zero; the private destructor leaves Release
  // as the only way to free it.
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // Reports at least one adapter, even when SDL finds no displays or returns an error.
  UINT GetAdapterCount() override { return static_cast<UINT>(std::max(1, SDL_GetNumVideoDisplays())); }

  UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
    return static_cast<UINT>(Modes(adapter, format).size());
  }

  // The mode list is rebuilt on every call, so an index is only meaningful for the list as SDL
  // reports it now.
  HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override {
    if (!out || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    std::vector<D3DDISPLAYMODE> modes = Modes(adapter, format);
    if (mode >= modes.size()) return D3DERR_INVALIDCALL;
    *out = modes[mode];
    return D3D_OK;
  }

  // Falls back to 800x600 at 60 Hz when SDL cannot report the desktop mode.
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    if (!mode || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    SDL_DisplayMode dm{};
    if (SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &dm) != 0) {
      *mode = {800, 600, 60, D3DFMT_X8R8G8B8};  // a display-less driver: the game's own size
      return D3D_OK;
    }
    *mode = {static_cast<UINT>(dm.w), static_cast<UINT>(dm.h), static_cast<UINT>(dm.refresh_rate),
             D3DFMT_X8R8G8B8};
    return D3D_OK;
  }

  // Accepts only HAL devices on an X8R8G8B8 adapter, with an X8R8G8B8 or A8R8G8B8 back buffer, or
  // UNKNOWN when windowed.
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                          BOOL windowed) override {
    if (adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || adapterFormat != D3DFMT_X8R8G8B8) return D3DERR_NOTAVAILABLE;
    if (backBufferFormat == D3DFMT_X8R8G8B8 || backBufferFormat == D3DFMT_A8R8G8B8) return D3D_OK;
    if (backBufferFormat == D3DFMT_UNKNOWN && windowed) return D3D_OK;
    return D3DERR_NOTAVAILABLE;
  }

  // A depth-stencil usage needs a surface resource and one of the four depth formats. Other uses
  // need a texture or surface whose format has a known size, with no render-target or
  // autogen-mipmap usage.
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override {
    if (adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || adapterFormat != D3DFMT_X8R8G8B8) return D3DERR_NOTAVAILABLE;
    if (usage & D3DUSAGE_DEPTHSTENCIL) {
      if (resourceType != D3DRTYPE_SURFACE) return D3DERR_NOTAVAILABLE;
      return IsDepthFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    if (resourceType != D3DRTYPE_TEXTURE && resourceType != D3DRTYPE_SURFACE) return D3DERR_NOTAVAILABLE;
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP)) return D3DERR_NOTAVAILABLE;
    return TextureFormatSize(checkFormat) != 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                 D3DFORMAT renderTarget, D3DFORMAT depthStencil) override {
    if (adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || adapterFormat != D3DFMT_X8R8G8B8) return D3DERR_NOTAVAILABLE;
    if (renderTarget != D3DFMT_X8R8G8B8 && renderTarget != D3DFMT_A8R8G8B8) return D3DERR_NOTAVAILABLE;
    return IsDepthFormat(depthStencil) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  // Before any device exists, the texture limit comes from a hidden probe context, which is kept
  // for the next device.
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
    if (!caps || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    GLint max = ProbeMaxTextureSize();
    if (max <= 0) return D3DERR_NOTAVAILABLE;
    *caps = DefaultDeviceCaps(static_cast<DWORD>(max));
    caps->AdapterOrdinal = adapter;
    return D3D_OK;
  }

  HMONITOR GetAdapterMonitor(UINT adapter) override {
    if (adapter >= GetAdapterCount()) return nullptr;
    // Adapter n gives the handle n + 1, so adapter 0 never yields a null monitor.
    return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(adapter) + 1);
  }

  // Exactly one vertex-processing flag is required, and a pure device needs hardware processing. A
  // copy of the parameters is normalized and written back to the caller only once the device is
  // created. On failure, Release deletes the partly made device.
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override {
    if (!device || !params) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    DWORD processing = behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                   D3DCREATE_MIXED_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_HARDWARE_VERTEXPROCESSING && processing != D3DCREATE_MIXED_VERTEXPROCESSING)
      return D3DERR_INVALIDCALL;
    if ((behavior & D3DCREATE_PUREDEVICE) && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
      return D3DERR_INVALIDCALL;
    D3DPRESENT_PARAMETERS p = *params;
    if (FAILED(DeviceBaseAccess::Normalize(&p))) return D3DERR_INVALIDCALL;
    GlDevice* d = new GlDevice(this, adapter, type, focusWindow, behavior);
    HRESULT hr = d->Create(p);
    if (FAILED(hr)) {
      d->Release();
      return hr;
    }
    *params = p;
    *device = d;
    return D3D_OK;
  }

 private:
  // The probe context and window are freed before the video subsystem is shut down.
  ~GlDirect3D() override {
    FreeProbeContext();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Derives from DeviceBase only to reach its protected static NormalizeParameters.
  struct DeviceBaseAccess : DeviceBase {
    static HRESULT Normalize(D3DPRESENT_PARAMETERS* p) { return NormalizeParameters(p); }
  };

  static bool IsDepthFormat(D3DFORMAT f) {
    return f == D3DFMT_D16 || f == D3DFMT_D24S8 || f == D3DFMT_D24X8 || f == D3DFMT_D32;
  }

  // Lists only X8R8G8B8 modes. SDL modes under 24 bits are skipped, and duplicates by width,
  // height and refresh rate are dropped. An empty list gets the desktop mode, and the game size is
  // added with the first mode's refresh rate when it is absent.
  std::vector<D3DDISPLAYMODE> Modes(UINT adapter, D3DFORMAT format) {
    std::vector<D3DDISPLAYMODE> modes;
    if (adapter >= GetAdapterCount() || format != D3DFMT_X8R8G8B8) return modes;
    int count = SDL_GetNumDisplayModes(static_cast<int>(adapter));
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode dm{};
      if (SDL_GetDisplayMode(static_cast<int>(adapter), i, &dm) != 0 || SDL_BITSPERPIXEL(dm.format) < 24)
        continue;
      D3DDISPLAYMODE m{static_cast<UINT>(dm.w), static_cast<UINT>(dm.h), static_cast<UINT>(dm.refresh_rate),
                       D3DFMT_X8R8G8B8};
      bool seen = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& o) {
        return o.Width == m.Width && o.Height == m.Height && o.RefreshRate == m.RefreshRate;
      });
      if (!seen) modes.push_back(m);
    }
    if (modes.empty()) {
      D3DDISPLAYMODE desktop{};
      GetAdapterDisplayMode(adapter, &desktop);
      modes.push_back(desktop);
    }
    // Full screen is the desktop with the back buffer scaled into it, so the game's own 800x600
    // is always a mode, whatever sizes the display itself lists.
    const bool hasScreenSize = std::any_of(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& o) {
      return o.Width == platform::kScreenWidth && o.Height == platform::kScreenHeight;
    });
    if (!hasScreenSize) {
      modes.push_back(
          {platform::kScreenWidth, platform::kScreenHeight, modes.front().RefreshRate, D3DFMT_X8R8G8B8});
    }
    return modes;
  }

  // Starts at 1, the reference returned by Direct3DCreate9.
  std::atomic<ULONG> refs_{1};
  bool videoStarted_ = false;
};

}  // namespace
}  // namespace platform::d3d9

// Read at the next draw; a device in check mode still draws the check target without shortcuts.
void PlatformAllowFillShortcuts(bool allowed) {
  platform::d3d9::g_fillShortcutsAllowed.store(allowed);
}

// Takes effect at the next DoDraw.
void PlatformCountDrawnPixels(bool on) {
  platform::d3d9::g_countDrawnPixels.store(on);
}

long long PlatformDrawnPixels() {
  return platform::d3d9::g_drawnPixels.load();
}

// The counters are cleared and the request flag stored under the same lock, so a reader never sees
// old counters together with the new flag.
void PlatformCheckFillShortcuts(bool on) {
  using namespace platform::d3d9;
  std::lock_guard<std::mutex> lock(g_fillCheckMutex);
  g_fillCheck = FillShortcutCheck{};
  g_fillCheckRequested.store(on);
}

// Returns a copy taken under the lock, so the counters are consistent with one another.
FillShortcutCheck PlatformFillShortcutCheck() {
  using namespace platform::d3d9;
  std::lock_guard<std::mutex> lock(g_fillCheckMutex);
  return g_fillCheck;
}

// A mismatched SDK version returns null. The VQ_FILL_SHORTCUTS setting is read again on every
// call, and the GL driver is pinned before SDL video starts. If Init fails, Release deletes the
// object and null is returned.
IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  // VQ_FILL_SHORTCUTS=0 turns the fill shortcuts off for the whole run (1 turns them on), so that a
  // player who sees a picture go wrong on another driver can rule them out.
  if (const char* fill = std::getenv("VQ_FILL_SHORTCUTS")) PlatformAllowFillShortcuts(std::atoi(fill) != 0);
  PlatformPinGlDriver();
  auto* d3d = new platform::d3d9::GlDirect3D();
  if (!d3d->Init()) {
    d3d->Release();
    return nullptr;
  }
  return d3d;
}
