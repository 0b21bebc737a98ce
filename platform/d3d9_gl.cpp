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
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/d3d9.h"
#include "platform/d3d9_device_base.h"
#include "platform/d3d9_resources.h"
#include "platform/fill_shortcuts.h"
#include "platform/letterbox.h"
#include "platform/present_pacer.h"
#include "platform/window_internal.h"

namespace platform::d3d9 {
namespace {

// ---------------------------------------------------------------------------------------------
// GL entry points beyond 1.1

struct GlFunctions {
  bool loaded = false;
  bool fbo = false;
  bool bgraColors = false;
  bool packedDepthStencil = false;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLPROVOKINGVERTEXPROC ProvokingVertex = nullptr;
  PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
  // GLSL (2.0), for the scaled present only.
  PFNGLCREATESHADERPROC CreateShader = nullptr;
  PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
  PFNGLCOMPILESHADERPROC CompileShader = nullptr;
  PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
  PFNGLDELETESHADERPROC DeleteShader = nullptr;
  PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
  PFNGLATTACHSHADERPROC AttachShader = nullptr;
  PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
  PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
  PFNGLUSEPROGRAMPROC UseProgram = nullptr;
  PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;
  bool glsl = false;
};
GlFunctions gl;

bool HasExtension(const char* name) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!all) return false;
  size_t n = std::strlen(name);
  for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += n) {
    if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

int GlMajorVersion() {
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return v ? std::atoi(v) : 0;
}

template <class F>
void Load(F* target, const char* core, const char* ext) {
  void* p = SDL_GL_GetProcAddress(core);
  if (!p && ext) p = SDL_GL_GetProcAddress(ext);
  *target = reinterpret_cast<F>(p);
}

// Needs a current context.
void LoadGlFunctions() {
  if (gl.loaded) return;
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
    if (HasExtension("GL_EXT_framebuffer_blit")) Load(&gl.BlitFramebuffer, "glBlitFramebufferEXT", nullptr);
  }
  gl.fbo = gl.GenFramebuffers && gl.DeleteFramebuffers && gl.BindFramebuffer && gl.FramebufferTexture2D &&
           gl.CheckFramebufferStatus && gl.GenRenderbuffers && gl.DeleteRenderbuffers &&
           gl.BindRenderbuffer && gl.RenderbufferStorage && gl.FramebufferRenderbuffer;
  gl.packedDepthStencil = GlMajorVersion() >= 3 || HasExtension("GL_EXT_packed_depth_stencil") ||
                          HasExtension("GL_ARB_framebuffer_object");
  gl.bgraColors = GlMajorVersion() >= 4 || HasExtension("GL_ARB_vertex_array_bgra") ||
                  HasExtension("GL_EXT_vertex_array_bgra");
  if (HasExtension("GL_ARB_provoking_vertex") || GlMajorVersion() >= 4)
    Load(&gl.ProvokingVertex, "glProvokingVertex", nullptr);
  else if (HasExtension("GL_EXT_provoking_vertex"))
    Load(&gl.ProvokingVertex, "glProvokingVertexEXT", nullptr);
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
  gl.loaded = true;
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

void SetGlAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The device draws into a framebuffer of its own, with its own depth buffer; the window only
  // receives the finished picture and needs none.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
}

// Presents wait for the display's refresh (paced when the driver does not); benchmarks turn it off
// to time frames back to back.
std::atomic<bool> g_pacingAllowed{true};

// Fill shortcuts (blending left off where every fragment is opaque, nearest sampling where texels
// sit 1:1 on pixel centres) are on unless turned off. In check mode a device made while it is on
// draws everything a second time without them into a second target and compares the two
// pictures at every present.
std::atomic<bool> g_fillShortcutsAllowed{true};
std::atomic<bool> g_fillCheckRequested{false};
std::mutex g_fillCheckMutex;
FillShortcutCheck g_fillCheck;

std::int64_t MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The largest texture of this machine's GL, found once with a hidden window when no device has
// told it yet.
GLint g_maxTextureSize = 0;

// The context that found it, with its hidden window, kept for the device made next: a software
// driver takes a good part of the start-up to make a context.
SDL_Window* g_probeWindow = nullptr;
SDL_GLContext g_probeContext = nullptr;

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

// ---------------------------------------------------------------------------------------------
// Small conversions

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] =
          a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

void ColorToFloats(D3DCOLOR c, GLfloat out[4]) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

void ColorValueToFloats(const D3DCOLORVALUE& c, GLfloat out[4]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

GLenum BlendFactor(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_ONE:
      return GL_ONE;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
      return GL_SRC_ALPHA_SATURATE;
    default:
      return GL_ONE;
  }
}

void BlendFactors(DWORD srcBlend, DWORD destBlend, GLenum* src, GLenum* dst) {
  *src = BlendFactor(srcBlend);
  *dst = BlendFactor(destBlend);
  if (srcBlend == D3DBLEND_BOTHSRCALPHA) {
    *src = GL_SRC_ALPHA;
    *dst = GL_ONE_MINUS_SRC_ALPHA;
  } else if (srcBlend == D3DBLEND_BOTHINVSRCALPHA) {
    *src = GL_ONE_MINUS_SRC_ALPHA;
    *dst = GL_SRC_ALPHA;
  }
}

GLenum CompareFunc(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER:
      return GL_NEVER;
    case D3DCMP_LESS:
      return GL_LESS;
    case D3DCMP_EQUAL:
      return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
      return GL_LEQUAL;
    case D3DCMP_GREATER:
      return GL_GREATER;
    case D3DCMP_NOTEQUAL:
      return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

GLenum AddressMode(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR:
    case D3DTADDRESS_MIRRORONCE:
      return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
      return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
      return GL_CLAMP_TO_BORDER;
    default:
      return GL_REPEAT;
  }
}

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

GLint ComponentCount(BYTE declType) {
  switch (declType) {
    case D3DDECLTYPE_FLOAT1:
      return 1;
    case D3DDECLTYPE_FLOAT2:
      return 2;
    case D3DDECLTYPE_FLOAT3:
      return 3;
    case D3DDECLTYPE_FLOAT4:
      return 4;
    default:
      return 0;
  }
}

float ReadFloat(const BYTE* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

// Texture stage 0 as a GL_COMBINE texture environment.
struct TexEnv {
  bool enabled = false;
  GLint combineRgb = GL_MODULATE, combineAlpha = GL_MODULATE;
  GLint srcRgb[3] = {GL_TEXTURE, GL_PRIMARY_COLOR, GL_PRIMARY_COLOR};
  GLint opRgb[3] = {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_ALPHA};
  GLint srcAlpha[3] = {GL_TEXTURE, GL_PRIMARY_COLOR, GL_PRIMARY_COLOR};
  GLint opAlpha[3] = {GL_SRC_ALPHA, GL_SRC_ALPHA, GL_SRC_ALPHA};
  GLfloat scaleRgb = 1, scaleAlpha = 1;
  DWORD factor = 0;
  bool operator==(const TexEnv&) const = default;
};

// One argument of a stage: source and operand for the colour or the alpha combiner.
void StageArg(DWORD arg, bool alpha, GLint* src, GLint* op) {
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_TEXTURE:
      *src = GL_TEXTURE;
      break;
    case D3DTA_TFACTOR:
      *src = GL_CONSTANT;
      break;
    default:
      *src = GL_PRIMARY_COLOR;
      break;  // diffuse, and "current" at stage 0
  }
  bool complement = (arg & D3DTA_COMPLEMENT) != 0;
  if (alpha || (arg & D3DTA_ALPHAREPLICATE)) {
    *op = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  } else {
    *op = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
  }
}

// Fills one combiner (colour or alpha) from a Direct3D operation and its two arguments.
void StageOp(DWORD op, DWORD arg1, DWORD arg2, bool alpha, GLint* combine, GLint src[3], GLint ops[3],
             GLfloat* scale) {
  *scale = 1;
  StageArg(arg1, alpha, &src[0], &ops[0]);
  StageArg(arg2, alpha, &src[1], &ops[1]);
  src[2] = GL_PRIMARY_COLOR;
  ops[2] = GL_SRC_ALPHA;
  switch (op) {
    case D3DTOP_DISABLE:  // the stage passes the diffuse value on
      *combine = GL_REPLACE;
      StageArg(D3DTA_DIFFUSE, alpha, &src[0], &ops[0]);
      break;
    case D3DTOP_SELECTARG1:
      *combine = GL_REPLACE;
      break;
    case D3DTOP_SELECTARG2:
      *combine = GL_REPLACE;
      src[0] = src[1];
      ops[0] = ops[1];
      break;
    case D3DTOP_MODULATE2X:
      *combine = GL_MODULATE;
      *scale = 2;
      break;
    case D3DTOP_MODULATE4X:
      *combine = GL_MODULATE;
      *scale = 4;
      break;
    case D3DTOP_ADD:
      *combine = GL_ADD;
      break;
    case D3DTOP_ADDSIGNED:
      *combine = GL_ADD_SIGNED;
      break;
    case D3DTOP_ADDSIGNED2X:
      *combine = GL_ADD_SIGNED;
      *scale = 2;
      break;
    case D3DTOP_SUBTRACT:
      *combine = GL_SUBTRACT;
      break;
    case D3DTOP_BLENDDIFFUSEALPHA:
      *combine = GL_INTERPOLATE;
      break;
    case D3DTOP_BLENDTEXTUREALPHA:
      *combine = GL_INTERPOLATE;
      src[2] = GL_TEXTURE;
      break;
    default:
      *combine = GL_MODULATE;
      break;
  }
}

// Texture stage 0 without its product with the diffuse colour, when that colour is opaque white
// at every vertex (no colour array counts as white): one times a value is that value, and the
// rasteriser then has a colour less to interpolate and a multiply less a fragment. A combiner is
// changed only when it multiplies (scale 1) by the diffuse colour or alpha as they are, not by
// their complement. False when nothing changed.
bool DropWhiteDiffuse(const VertexInput& in, UINT vertexCount, TexEnv* env) {
  if (!env->enabled) return false;
  const auto diffuseArg = [](const GLint* src, const GLint* op, int i) {
    return src[i] == GL_PRIMARY_COLOR && (op[i] == GL_SRC_COLOR || op[i] == GL_SRC_ALPHA);
  };
  const auto foldable = [&](GLint combine, const GLint* src, const GLint* op, GLfloat scale) {
    return combine == GL_MODULATE && scale == 1.0f && (diffuseArg(src, op, 0) || diffuseArg(src, op, 1));
  };
  const bool rgb = foldable(env->combineRgb, env->srcRgb, env->opRgb, env->scaleRgb);
  const bool alpha = foldable(env->combineAlpha, env->srcAlpha, env->opAlpha, env->scaleAlpha);
  if (!rgb && !alpha) return false;
  if (in.color.data && !AllWhite(in.color.data, vertexCount, in.color.stride)) return false;
  // The other argument is what is left; it goes first, as GL_REPLACE reads argument 0.
  const auto fold = [&](GLint* combine, GLint* src, GLint* op) {
    *combine = GL_REPLACE;
    if (diffuseArg(src, op, 0)) {
      src[0] = src[1];
      op[0] = op[1];
    }
  };
  if (rgb) fold(&env->combineRgb, env->srcRgb, env->opRgb);
  if (alpha) fold(&env->combineAlpha, env->srcAlpha, env->opAlpha);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The device

class GlDirect3D;

class GlDevice final : public DeviceBase {
 public:
  GlDevice(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior)
      : DeviceBase(d3d, adapter, type, focus, behavior),
        backBuffer_(this, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, 800, 600, true, true),
        depthBuffer_(this, D3DFMT_D24X8, D3DUSAGE_DEPTHSTENCIL, 800, 600, false) {}

  HRESULT Create(const D3DPRESENT_PARAMETERS& params);

  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                  const void* dirtyRegion) override;
  HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                        IDirect3DSurface9** surface) override;
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;

 protected:
  HRESULT DoDraw(const Draw& draw, const VertexInput& input) override;
  HRESULT OnReset() override;
  UINT MaxTextureSize() const override { return static_cast<UINT>(maxTextureSize_); }
  void OnTextureDestroyed(unsigned glName) override;
  bool ReadTextureLevel(Texture* texture, UINT level, ZeroedBlock& bits) override;

 private:
  ~GlDevice() override;

  // The SDL window drawn into: our own hidden one, or the one behind the device's window handle
  // (null once that window is destroyed).
  SDL_Window* Window();
  // Makes the device's context current; false when its window is gone.
  bool MakeCurrent();
  bool CreateTarget();
  void DestroyTarget();
  void ApplySwapInterval();
  void ReadBackBuffer(std::vector<BYTE>& pixels);
  void WriteBackBuffer(const std::vector<BYTE>& pixels);
  void ApplyViewport(bool pretransformed);
  // opaque: blending left off; noAlphaTest: the alpha test left off.
  void ApplyRasterState(bool opaque, bool noAlphaTest);
  // Whether the alpha test can be left off without changing a pixel: every fragment it would
  // discard is one the blend would leave the target unchanged for (or there is none), and no
  // depth is written.
  bool AlphaTestChangesNothing(bool opaque) const;
  void ApplyMatrices(bool pretransformed);
  void ApplyLighting(bool lit, bool hasColor);
  TexEnv StageEnv(Texture* texture) const;
  void ApplyTexture(Texture* texture, const TexEnv& env, bool nearest);
  // Whether blending can be left off: the blend keeps the source when its alpha is 1, and every
  // fragment's alpha is 1.
  bool OpaqueFragments(const VertexInput& in, Texture* texture, const TexEnv& env, bool lit,
                       bool nearest) const;
  // Fills scratchRaster_ with the draw's vertices as the rasteriser sees them; false for draws
  // that are not solid textured triangles of a few vertices.
  bool RasterVertices(const Draw& draw, const VertexInput& in, Texture* texture);
  // With scratchRaster_ filled: whether every triangle puts texel centres on pixel centres, one
  // to one.
  bool TexelsMatchPixels(const Draw& draw, Texture* texture);
  // With scratchRaster_ filled: for a blended draw of a texture that is clear in places and
  // opaque in others, the parts of the window to draw with blending and without; parts where
  // every texel it can reach is clear are left out (the blend would keep what is there).
  // False when the draw is better made whole.
  struct Part {
    GLint x, y;
    GLsizei width, height;
    bool blend;
  };
  bool PlanParts(const Draw& draw, const VertexInput& in, Texture* texture, const TexEnv& env, bool lit);
  // Whether every texel the draw can sample has alpha 255.
  // nearest: the draw samples texel centres one to one, and no neighbour.
  bool TexturedAreaOpaque(const VertexInput& in, Texture* texture, bool nearest) const;
  void DrawOnce(const Draw& draw, const VertexInput& in, bool shortcuts);
  // A colour texture (sampled with `filter`), a depth (and stencil) renderbuffer of the target's
  // size, and a framebuffer with both, left bound; true when the framebuffer is complete. The
  // depth buffer stays attached all the time: without one, Mesa's llvmpipe may draw rectangles on
  // a second path that rounds differently from its triangles.
  bool CreateFramebuffer(GLint filter, GLuint* color, GLuint* depth, GLuint* fbo);
  // Whether draws test depth now: Direct3D's depth test needs a depth buffer as well.
  bool DepthTested() const {
    return renderStates_[D3DRS_ZENABLE] != D3DZB_FALSE && params_.EnableAutoDepthStencil;
  }
  void CompareWithCheckTarget();
  void Enable(GLenum cap, int* shadow, bool on);
  // VQ_DRAW_LOG=N: one line on stderr for every draw of every Nth present, for finding what a
  // screen spends its fill on (its window box, blending, filtering, texture).
  bool Logging() const { return logEvery_ > 0 && presents_ % logEvery_ == 0; }
  void LogDraw(const Draw& draw, const VertexInput& in, Texture* texture, bool opaque, bool nearest,
               bool inParts);

  SDL_Window* window_ = nullptr;  // valid only while Window() returns it
  HWND hwnd_ = nullptr;
  bool ownWindow_ = false;
  SDL_GLContext context_ = nullptr;
  GLint maxTextureSize_ = 0;
  GLuint fbo_ = 0, colorTexture_ = 0, depthRenderbuffer_ = 0;
  // The scaled present's program, made at the first scaled present (0: the fixed pipeline draws it).
  GLuint presentProgram_ = 0;
  bool presentProgramTried_ = false;
  // Check mode only: the target drawn without fill shortcuts.
  GLuint checkFbo_ = 0, checkColorTexture_ = 0, checkDepthRenderbuffer_ = 0;
  UINT targetWidth_ = 0, targetHeight_ = 0;
  bool targetStencil_ = false;
  DeviceSurface backBuffer_;
  DeviceSurface depthBuffer_;

  // The GL state last set, so that unchanged Direct3D state costs no GL calls. `valid` false
  // makes the next draw set everything.
  struct Shadow {
    bool valid = false;
    int blend = -1, alphaTest = -1, depthTest = -1, cull = -1, lighting = -1, normalize = -1, texture2d = -1,
        colorMaterial = -1;
    int vertexArray = -1, normalArray = -1, colorArray = -1, texcoordArray = -1;
    GLenum blendSrc = 0, blendDst = 0, alphaFunc = 0, depthFunc = 0, cullFace = 0, frontFace = 0,
           shadeModel = 0, polygonMode = 0;
    GLfloat alphaRef = -1;
    int depthMask = -1;
    DWORD colorMask = 0xFFFFFFFF;
    GLint viewport[4] = {-1, -1, -1, -1};
    GLdouble depthRange[2] = {-1, -1};
    D3DMATRIX projection{}, modelview{};
    bool projectionValid = false, modelviewValid = false;
    GLuint texture = 0;
    TexEnv env;
    bool envValid = false;
    // lighting
    unsigned lightsVersion = 0;
    D3DMATRIX lightView{};
    bool lightsValid = false;
    DWORD ambient = 0, specularEnable = 0, localViewer = 0;
    bool ambientValid = false;
    D3DMATERIAL9 material{};
    GLenum colorMaterialMode = 0;
    bool materialValid = false;
  } shadow_;

  std::vector<float> scratchPositions_, scratchNormals_;
  std::vector<RasterVertex> scratchRaster_;
  std::vector<Part> parts_;
  size_t currentDrawVertices_ = 0;
  std::vector<BYTE> checkPixels_[2];
  std::vector<BYTE> scratchColors_;
  PresentPacer pacer_;
  bool pacingApplied_ = true;
  long presents_ = 0;
  long logEvery_ = 0;  // VQ_DRAW_LOG
  // VQ_PRESENT_TALLY: a line on stderr about once a second with the presents so far, for counting
  // frames a second from outside (benchmarks/run-idle-benchmark.sh).
  bool tally_ = false;
  std::int64_t lastTallyNs_ = 0;
  struct DrawLogTotals {
    long draws = 0;
    double pixels = 0, blendedPixels = 0, linearPixels = 0;
  } logTotals_;
};

GlDevice::~GlDevice() {
  // Bound textures are freed here, while the context still exists. When the window has gone
  // already, deleting the context frees every GL object with it.
  bool live = MakeCurrent();
  ReleaseBindings();
  if (live) DestroyTarget();
  if (context_) {
    if (live) SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
  }
  if (ownWindow_ && window_) SDL_DestroyWindow(window_);
}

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

HRESULT GlDevice::Create(const D3DPRESENT_PARAMETERS& params) {
  params_ = params;
  hwnd_ = params.hDeviceWindow ? params.hDeviceWindow : creation_.hFocusWindow;
  window_ = hwnd_ ? PlatformGetSdlWindow(hwnd_) : nullptr;
  if (!window_) {
    // No window of ours: render off screen into a hidden window of the default size.
    SetGlAttributes();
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
  g_maxTextureSize = maxTextureSize_;
  if (!CreateTarget()) return D3DERR_OUTOFVIDEOMEMORY;

  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  // Flat shading takes the first vertex's colour, as in Direct3D.
  if (gl.ProvokingVertex) gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  ApplySwapInterval();
  if (const char* log = std::getenv("VQ_DRAW_LOG")) logEvery_ = std::max(0L, std::atol(log));
  tally_ = std::getenv("VQ_PRESENT_TALLY") != nullptr;

  backBuffer_.onLock = [this](std::vector<BYTE>& pixels) { ReadBackBuffer(pixels); };
  backBuffer_.onUnlock = [this](const std::vector<BYTE>& pixels) { WriteBackBuffer(pixels); };
  ResetStateToDefaults();
  return D3D_OK;
}

bool GlDevice::CreateTarget() {
  targetWidth_ = params_.BackBufferWidth;
  targetHeight_ = params_.BackBufferHeight;
  backBuffer_.Resize(params_.BackBufferFormat, targetWidth_, targetHeight_);
  depthBuffer_.Resize(params_.EnableAutoDepthStencil ? params_.AutoDepthStencilFormat : D3DFMT_D24X8,
                      targetWidth_, targetHeight_);
  targetStencil_ = params_.EnableAutoDepthStencil && params_.AutoDepthStencilFormat == D3DFMT_D24S8;
  bool complete = CreateFramebuffer(GL_LINEAR, &colorTexture_, &depthRenderbuffer_, &fbo_);
  // A fresh target is black with the far depth.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 0);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  shadow_.valid = false;
  if (complete && g_fillCheckRequested.load()) {
    // The check target draws as plain GL would, its depth buffer always attached.
    complete = CreateFramebuffer(GL_NEAREST, &checkColorTexture_, &checkDepthRenderbuffer_, &checkFbo_);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  }
  return complete;
}

bool GlDevice::CreateFramebuffer(GLint filter, GLuint* color, GLuint* depth, GLuint* fbo) {
  glGenTextures(1, color);
  glBindTexture(GL_TEXTURE_2D, *color);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Unsized, so that a driver free to choose keeps the rows in the order given (B, G, R, A), the
  // window's own: on Mesa's llvmpipe an unscaled present is then a plain copy of memory.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(targetWidth_),
               static_cast<GLsizei>(targetHeight_), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  const bool stencil = targetStencil_ && gl.packedDepthStencil;
  gl.GenRenderbuffers(1, depth);
  gl.BindRenderbuffer(GL_RENDERBUFFER, *depth);
  gl.RenderbufferStorage(GL_RENDERBUFFER, stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24,
                         static_cast<GLsizei>(targetWidth_), static_cast<GLsizei>(targetHeight_));
  gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
  gl.GenFramebuffers(1, fbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, *fbo);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *color, 0);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depth);
  if (stencil) gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, *depth);
  return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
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

void GlDevice::DestroyTarget() {
  if (!context_) return;
  if (fbo_) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.DeleteFramebuffers(1, &fbo_);
  }
  if (depthRenderbuffer_) gl.DeleteRenderbuffers(1, &depthRenderbuffer_);
  if (colorTexture_) glDeleteTextures(1, &colorTexture_);
  fbo_ = depthRenderbuffer_ = colorTexture_ = 0;
  if (presentProgram_) gl.DeleteProgram(presentProgram_);
  presentProgram_ = 0;
  presentProgramTried_ = false;
  if (checkFbo_) gl.DeleteFramebuffers(1, &checkFbo_);
  if (checkDepthRenderbuffer_) gl.DeleteRenderbuffers(1, &checkDepthRenderbuffer_);
  if (checkColorTexture_) glDeleteTextures(1, &checkColorTexture_);
  checkFbo_ = checkDepthRenderbuffer_ = checkColorTexture_ = 0;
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

HRESULT GlDevice::OnReset() {
  if (!MakeCurrent()) return D3DERR_DEVICELOST;
  bool stencil = params_.EnableAutoDepthStencil && params_.AutoDepthStencilFormat == D3DFMT_D24S8;
  if (params_.BackBufferWidth != targetWidth_ || params_.BackBufferHeight != targetHeight_ ||
      stencil != targetStencil_) {
    DestroyTarget();
    if (!CreateTarget()) return D3DERR_OUTOFVIDEOMEMORY;
  } else {
    backBuffer_.Resize(params_.BackBufferFormat, targetWidth_, targetHeight_);
    depthBuffer_.Resize(params_.EnableAutoDepthStencil ? params_.AutoDepthStencilFormat : D3DFMT_D24X8,
                        targetWidth_, targetHeight_);
  }
  ApplySwapInterval();
  shadow_.valid = false;
  return D3D_OK;
}

bool GlDevice::ReadTextureLevel(Texture* texture, UINT level, ZeroedBlock& bits) {
  if (!texture->glName || !texture->glAllocated || !MakeCurrent()) return false;
  const Texture::Level& l = texture->LevelAt(level);
  if (bits.size() < static_cast<size_t>(l.width) * l.height * 4) return false;
  glBindTexture(GL_TEXTURE_2D, texture->glName);
  glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), GL_BGRA, GL_UNSIGNED_BYTE, bits.data());
  glBindTexture(GL_TEXTURE_2D, shadow_.texture);
  return true;
}

void GlDevice::OnTextureDestroyed(unsigned glName) {
  if (!glName || !MakeCurrent()) return;
  GLuint name = glName;
  if (shadow_.texture == name) shadow_.texture = 0;
  glDeleteTextures(1, &name);
}

HRESULT GlDevice::GetDeviceCaps(D3DCAPS9* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = DefaultDeviceCaps(static_cast<DWORD>(maxTextureSize_));
  caps->AdapterOrdinal = creation_.AdapterOrdinal;
  return D3D_OK;
}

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

HRESULT GlDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                IDirect3DSurface9** surface) {
  if (!surface || swapChain != 0 || index >= params_.BackBufferCount || type != D3DBACKBUFFER_TYPE_MONO)
    return D3DERR_INVALIDCALL;
  backBuffer_.AddRef();
  *surface = &backBuffer_;
  return D3D_OK;
}

HRESULT GlDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  if (!surface || index != 0) return D3DERR_INVALIDCALL;
  backBuffer_.AddRef();
  *surface = &backBuffer_;
  return D3D_OK;
}

HRESULT GlDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  if (!params_.EnableAutoDepthStencil) return D3DERR_NOTFOUND;
  depthBuffer_.AddRef();
  *surface = &depthBuffer_;
  return D3D_OK;
}

void GlDevice::ReadBackBuffer(std::vector<BYTE>& pixels) {
  if (!MakeCurrent()) return;
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // Row r of the framebuffer is row r of the target: no flip.
  glReadPixels(0, 0, static_cast<GLsizei>(targetWidth_), static_cast<GLsizei>(targetHeight_), GL_BGRA,
               GL_UNSIGNED_BYTE, pixels.data());
  if (params_.BackBufferFormat == D3DFMT_X8R8G8B8)
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
}

void GlDevice::WriteBackBuffer(const std::vector<BYTE>& pixels) {
  if (!MakeCurrent()) return;
  for (GLuint texture : {colorTexture_, checkColorTexture_}) {
    if (!texture) continue;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(targetWidth_),
                    static_cast<GLsizei>(targetHeight_), GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  }
  glBindTexture(GL_TEXTURE_2D, shadow_.texture);
}

void GlDevice::Enable(GLenum cap, int* shadow, bool on) {
  if (shadow_.valid && *shadow == static_cast<int>(on)) return;
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
  *shadow = on;
}

HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) {
  if ((count > 0) != (rects != nullptr)) return D3DERR_INVALIDCALL;
  if (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_ZBUFFER) && !params_.EnableAutoDepthStencil) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_STENCIL) &&
      !(params_.EnableAutoDepthStencil && params_.AutoDepthStencilFormat == D3DFMT_D24S8))
    return D3DERR_INVALIDCALL;
  if (!(z >= 0.0f && z <= 1.0f)) return D3DERR_INVALIDCALL;
  if (!MakeCurrent()) return D3DERR_INVALIDCALL;
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    GLfloat c[4];
    ColorToFloats(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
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
  ++presents_;
  if (tally_) {
    const std::int64_t now = MonotonicNs();
    if (now - lastTallyNs_ >= 1000000000) {
      lastTallyNs_ = now;
      std::fprintf(stderr, "presents %ld at %.3f s\n", presents_, static_cast<double>(now) / 1e9);
    }
  }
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
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  shadow_.valid = false;
  shadow_.envValid = false;
  shadow_.projectionValid = shadow_.modelviewValid = false;
  shadow_.texture = 0;
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// State application

void GlDevice::ApplyViewport(bool pretransformed) {
  GLint v[4] = {static_cast<GLint>(viewport_.X), static_cast<GLint>(viewport_.Y),
                static_cast<GLint>(viewport_.Width), static_cast<GLint>(viewport_.Height)};
  if (!shadow_.valid || std::memcmp(v, shadow_.viewport, sizeof v) != 0) {
    glViewport(v[0], v[1], v[2], v[3]);
    std::memcpy(shadow_.viewport, v, sizeof v);
  }
  // Pre-transformed depth is used as it is.
  GLdouble n = pretransformed ? 0.0 : viewport_.MinZ, f = pretransformed ? 1.0 : viewport_.MaxZ;
  if (!shadow_.valid || shadow_.depthRange[0] != n || shadow_.depthRange[1] != f) {
    glDepthRange(n, f);
    shadow_.depthRange[0] = n;
    shadow_.depthRange[1] = f;
  }
}

bool GlDevice::AlphaTestChangesNothing(bool opaque) const {
  const auto& rs = renderStates_;
  const DWORD func = rs[D3DRS_ALPHAFUNC], ref = rs[D3DRS_ALPHAREF] & 0xFF;
  if (!rs[D3DRS_ALPHATESTENABLE] || func == D3DCMP_ALWAYS) return true;
  if (DepthTested() && rs[D3DRS_ZWRITEENABLE]) return false;
  // What it discards: nothing when every fragment is opaque and the test passes 1; else only
  // fragments of alpha 0.
  if (opaque)
    return (func == D3DCMP_GREATER && ref < 0xFF) || func == D3DCMP_GREATEREQUAL ||
           (func == D3DCMP_NOTEQUAL && ref != 0xFF);
  if (!((func == D3DCMP_GREATER || func == D3DCMP_NOTEQUAL) && ref == 0)) return false;
  // A fragment of alpha 0 blended as source times its alpha over the target leaves the target.
  if (!rs[D3DRS_ALPHABLENDENABLE]) return false;
  GLenum src = 0, dst = 0;
  BlendFactors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &src, &dst);
  return src == GL_SRC_ALPHA && (dst == GL_ONE_MINUS_SRC_ALPHA || dst == GL_ONE);
}

void GlDevice::ApplyRasterState(bool opaque, bool noAlphaTest) {
  const auto& rs = renderStates_;
  Enable(GL_BLEND, &shadow_.blend, rs[D3DRS_ALPHABLENDENABLE] != 0 && !opaque);
  if (rs[D3DRS_ALPHABLENDENABLE] && !opaque) {
    GLenum src = 0, dst = 0;
    BlendFactors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &src, &dst);
    if (!shadow_.valid || src != shadow_.blendSrc || dst != shadow_.blendDst) {
      glBlendFunc(src, dst);
      shadow_.blendSrc = src;
      shadow_.blendDst = dst;
    }
  }
  const bool alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0 && !noAlphaTest;
  Enable(GL_ALPHA_TEST, &shadow_.alphaTest, alphaTest);
  if (alphaTest) {
    GLenum func = CompareFunc(rs[D3DRS_ALPHAFUNC]);
    GLfloat ref = static_cast<GLfloat>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f;
    if (!shadow_.valid || func != shadow_.alphaFunc || ref != shadow_.alphaRef) {
      glAlphaFunc(func, ref);
      shadow_.alphaFunc = func;
      shadow_.alphaRef = ref;
    }
  }
  bool depth = DepthTested();
  Enable(GL_DEPTH_TEST, &shadow_.depthTest, depth);
  if (depth) {
    GLenum func = CompareFunc(rs[D3DRS_ZFUNC]);
    if (!shadow_.valid || func != shadow_.depthFunc) {
      glDepthFunc(func);
      shadow_.depthFunc = func;
    }
    int mask = rs[D3DRS_ZWRITEENABLE] != 0;
    if (!shadow_.valid || mask != shadow_.depthMask) {
      glDepthMask(mask ? GL_TRUE : GL_FALSE);
      shadow_.depthMask = mask;
    }
  }
  // Clockwise triangles on screen (y down) are front faces. Target rows are GL rows, so GL sees the
  // same coordinates with its y axis pointing up, where they run counter-clockwise.
  DWORD cull = rs[D3DRS_CULLMODE];
  Enable(GL_CULL_FACE, &shadow_.cull, cull == D3DCULL_CW || cull == D3DCULL_CCW);
  if (!shadow_.valid || shadow_.frontFace != GL_CCW) {
    glFrontFace(GL_CCW);
    shadow_.frontFace = GL_CCW;
  }
  if (cull == D3DCULL_CW || cull == D3DCULL_CCW) {
    GLenum face = cull == D3DCULL_CCW ? GL_BACK : GL_FRONT;
    if (!shadow_.valid || face != shadow_.cullFace) {
      glCullFace(face);
      shadow_.cullFace = face;
    }
  }
  GLenum shade = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH;
  if (!shadow_.valid || shade != shadow_.shadeModel) {
    glShadeModel(shade);
    shadow_.shadeModel = shade;
  }
  GLenum fill = rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                          : GL_FILL;
  if (!shadow_.valid || fill != shadow_.polygonMode) {
    glPolygonMode(GL_FRONT_AND_BACK, fill);
    shadow_.polygonMode = fill;
  }
  DWORD colorMask = rs[D3DRS_COLORWRITEENABLE] & 0xF;
  if (!shadow_.valid || colorMask != shadow_.colorMask) {
    // D3DCOLORWRITEENABLE bits: red 1, green 2, blue 4, alpha 8.
    glColorMask((colorMask & 1) != 0, (colorMask & 2) != 0, (colorMask & 4) != 0, (colorMask & 8) != 0);
    shadow_.colorMask = colorMask;
  }
}

void GlDevice::ApplyMatrices(bool pretransformed) {
  const float w = static_cast<float>(viewport_.Width), h = static_cast<float>(viewport_.Height);
  D3DMATRIX projection{};
  if (pretransformed) {
    // Screen pixels straight to clip space, pixel centres on integers: x' = 2 (x + 0.5 - X) / W - 1,
    // y' = 2 (y + 0.5 - Y) / H - 1 (target rows are GL rows), z' = 2z - 1.
    projection._11 = 2.0f / w;
    projection._41 = 2.0f * (0.5f - static_cast<float>(viewport_.X)) / w - 1.0f;
    projection._22 = 2.0f / h;
    projection._42 = 2.0f * (0.5f - static_cast<float>(viewport_.Y)) / h - 1.0f;
    projection._33 = 2.0f;
    projection._43 = -1.0f;
    projection._44 = 1.0f;
  } else {
    // Direct3D clip space to GL's: x + w/W (half-pixel shift), -y + w/H (rows top-down plus the
    // shift), 2z - w (depth 0..w to -w..w).
    D3DMATRIX fix{};
    fix._11 = 1.0f;
    fix._41 = 1.0f / w;
    fix._22 = -1.0f;
    fix._42 = 1.0f / h;
    fix._33 = 2.0f;
    fix._43 = -1.0f;
    fix._44 = 1.0f;
    projection = Multiply(transforms_[D3DTS_PROJECTION], fix);
  }
  if (!shadow_.valid || !shadow_.projectionValid ||
      std::memcmp(&projection, &shadow_.projection, sizeof projection) != 0) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&projection._11);
    shadow_.projection = projection;
    shadow_.projectionValid = true;
  }
  D3DMATRIX modelview =
      pretransformed ? IdentityMatrix() : Multiply(transforms_[D3DTS_WORLD], transforms_[D3DTS_VIEW]);
  if (!shadow_.valid || !shadow_.modelviewValid ||
      std::memcmp(&modelview, &shadow_.modelview, sizeof modelview) != 0) {
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&modelview._11);
    shadow_.modelview = modelview;
    shadow_.modelviewValid = true;
  }
}

void GlDevice::ApplyLighting(bool lit, bool hasColor) {
  const auto& rs = renderStates_;
  Enable(GL_LIGHTING, &shadow_.lighting, lit);
  if (!lit) {
    if (!shadow_.valid || shadow_.colorMaterial != 0) {
      // Colour tracking would change the material while unlit vertices are drawn.
      glDisable(GL_COLOR_MATERIAL);
      shadow_.colorMaterial = 0;
      shadow_.materialValid = false;
    }
    return;
  }
  Enable(GL_NORMALIZE, &shadow_.normalize, rs[D3DRS_NORMALIZENORMALS] != 0);
  if (!shadow_.valid || !shadow_.ambientValid || shadow_.ambient != rs[D3DRS_AMBIENT] ||
      shadow_.localViewer != rs[D3DRS_LOCALVIEWER]) {
    GLfloat a[4];
    ColorToFloats(rs[D3DRS_AMBIENT], a);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, a);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
    shadow_.ambient = rs[D3DRS_AMBIENT];
    shadow_.localViewer = rs[D3DRS_LOCALVIEWER];
    shadow_.ambientValid = true;
  }
  // Vertex colours replace the material colours their sources name.
  GLenum mode = 0;
  if (hasColor && rs[D3DRS_COLORVERTEX]) {
    bool diffuse = rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    bool ambient = rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
    if (diffuse && ambient) {
      mode = GL_AMBIENT_AND_DIFFUSE;
    } else if (diffuse) {
      mode = GL_DIFFUSE;
    } else if (ambient) {
      mode = GL_AMBIENT;
    } else if (rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1) {
      mode = GL_EMISSION;
    }
  }
  bool specular = rs[D3DRS_SPECULARENABLE] != 0;
  if (!shadow_.valid || !shadow_.materialValid || mode != shadow_.colorMaterialMode ||
      std::memcmp(&material_, &shadow_.material, sizeof material_) != 0 ||
      shadow_.specularEnable != rs[D3DRS_SPECULARENABLE]) {
    glDisable(GL_COLOR_MATERIAL);
    GLfloat c[4];
    ColorValueToFloats(material_.Diffuse, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
    ColorValueToFloats(material_.Ambient, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
    ColorValueToFloats(material_.Emissive, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
    if (specular) {
      ColorValueToFloats(material_.Specular, c);
    } else {
      c[0] = c[1] = c[2] = c[3] = 0;
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material_.Power, 0.0f, 128.0f));
    if (mode) {
      glColorMaterial(GL_FRONT_AND_BACK, mode);
      glEnable(GL_COLOR_MATERIAL);
    }
    shadow_.colorMaterial = mode != 0;
    shadow_.colorMaterialMode = mode;
    shadow_.material = material_;
    shadow_.specularEnable = rs[D3DRS_SPECULARENABLE];
    shadow_.materialValid = true;
  }
  // Lights are in world space: GL transforms their positions by the modelview matrix current at
  // glLightfv, so the view matrix alone is loaded while they are set.
  const D3DMATRIX& view = transforms_[D3DTS_VIEW];
  if (!shadow_.valid || !shadow_.lightsValid || shadow_.lightsVersion != lightsVersion_ ||
      std::memcmp(&view, &shadow_.lightView, sizeof view) != 0) {
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&view._11);
    shadow_.modelviewValid = false;
    for (DWORD i = 0; i < kD3DMaxLights; ++i) {
      GLenum id = GL_LIGHT0 + i;
      const LightSlot& slot = lights_[i];
      if (!slot.enabled) {
        glDisable(id);
        continue;
      }
      const D3DLIGHT9& l = slot.light;
      GLfloat c[4];
      ColorValueToFloats(l.Diffuse, c);
      glLightfv(id, GL_DIFFUSE, c);
      ColorValueToFloats(l.Specular, c);
      glLightfv(id, GL_SPECULAR, c);
      ColorValueToFloats(l.Ambient, c);
      glLightfv(id, GL_AMBIENT, c);
      if (l.Type == D3DLIGHT_DIRECTIONAL) {
        // Direction is where the light travels; GL wants the direction towards the light.
        GLfloat pos[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
        glLightfv(id, GL_POSITION, pos);
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
      } else {
        GLfloat pos[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
        glLightfv(id, GL_POSITION, pos);
        bool noAttenuation = l.Attenuation0 == 0.0f && l.Attenuation1 == 0.0f && l.Attenuation2 == 0.0f;
        glLightf(id, GL_CONSTANT_ATTENUATION, noAttenuation ? 1.0f : l.Attenuation0);
        glLightf(id, GL_LINEAR_ATTENUATION, l.Attenuation1);
        glLightf(id, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
        if (l.Type == D3DLIGHT_SPOT) {
          GLfloat dir[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
          glLightfv(id, GL_SPOT_DIRECTION, dir);
          glLightf(id, GL_SPOT_CUTOFF, std::clamp(l.Phi * 0.5f * 57.29578f, 0.0f, 90.0f));
          glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
        } else {
          glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        }
      }
      glEnable(id);
    }
    shadow_.lightsVersion = lightsVersion_;
    shadow_.lightView = view;
    shadow_.lightsValid = true;
  }
}

TexEnv GlDevice::StageEnv(Texture* t) const {
  const auto& ts = stageStates_[0];
  TexEnv env;
  env.enabled = t != nullptr && ts[D3DTSS_COLOROP] != D3DTOP_DISABLE;
  if (env.enabled) {
    StageOp(ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2], false, &env.combineRgb,
            env.srcRgb, env.opRgb, &env.scaleRgb);
    StageOp(ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2], true, &env.combineAlpha,
            env.srcAlpha, env.opAlpha, &env.scaleAlpha);
    env.factor = renderStates_[D3DRS_TEXTUREFACTOR];
  }
  return env;
}

void GlDevice::ApplyTexture(Texture* t, const TexEnv& env, bool nearest) {
  Enable(GL_TEXTURE_2D, &shadow_.texture2d, env.enabled);
  if (env.enabled && (!shadow_.valid || !shadow_.envValid || !(env == shadow_.env))) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, env.combineRgb);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, env.combineAlpha);
    static constexpr GLenum kSrcRgb[3] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB};
    static constexpr GLenum kOpRgb[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
    static constexpr GLenum kSrcAlpha[3] = {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA};
    static constexpr GLenum kOpAlpha[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
    for (int i = 0; i < 3; ++i) {
      glTexEnvi(GL_TEXTURE_ENV, kSrcRgb[i], env.srcRgb[i]);
      glTexEnvi(GL_TEXTURE_ENV, kOpRgb[i], env.opRgb[i]);
      glTexEnvi(GL_TEXTURE_ENV, kSrcAlpha[i], env.srcAlpha[i]);
      glTexEnvi(GL_TEXTURE_ENV, kOpAlpha[i], env.opAlpha[i]);
    }
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, env.scaleRgb);
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, env.scaleAlpha);
    GLfloat factor[4];
    ColorToFloats(env.factor, factor);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    shadow_.env = env;
    shadow_.envValid = true;
  }
  if (!env.enabled) return;

  if (t->glName == 0) {
    GLuint name = 0;
    glGenTextures(1, &name);
    t->glName = name;
    t->glAllocated = false;
  }
  if (!shadow_.valid || shadow_.texture != t->glName) {
    glBindTexture(GL_TEXTURE_2D, t->glName);
    shadow_.texture = t->glName;
  }
  // Upload what the CPU changed since the last draw.
  GLint internal = t->Format() == D3DFMT_X8R8G8B8 ? GL_RGB8 : GL_RGBA8;  // X8: alpha samples as 1
  if (!t->glAllocated) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t->LevelCountU()) - 1);
    for (UINT i = 0; i < t->LevelCountU(); ++i) {
      const Texture::Level& l = t->LevelAt(i);
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), internal, static_cast<GLsizei>(l.width),
                   static_cast<GLsizei>(l.height), 0, GL_BGRA, GL_UNSIGNED_BYTE, l.bits.data());
      t->NoteLevelOpacity(i);
    }
    t->glAllocated = true;
    t->dirtyLevels = 0;
    // The driver has the pixels now; a managed texture's own copy is read back if it is locked again.
    t->DropSystemCopy();
  } else if (t->dirtyLevels) {
    for (UINT i = 0; i < t->LevelCountU() && i < 32; ++i) {
      if (!(t->dirtyLevels & (1u << i))) continue;
      const Texture::Level& l = t->LevelAt(i);
      glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), 0, 0, static_cast<GLsizei>(l.width),
                      static_cast<GLsizei>(l.height), GL_BGRA, GL_UNSIGNED_BYTE, l.bits.data());
      t->NoteLevelOpacity(i);
    }
    t->dirtyLevels = 0;
    t->DropSystemCopy();
  }
  // Sampler state belongs to the stage in Direct3D and to the texture object in GL.
  const auto& ss = samplerStates_[0];
  bool minLinear = ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
  GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
  if (t->LevelCountU() > 1) {
    if (ss[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
      minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (ss[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR)
      minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  }
  GLint magFilter = ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
  if (nearest) minFilter = magFilter = GL_NEAREST;  // texels 1:1 on pixel centres: level 0, unfiltered
  GLint wrapS = static_cast<GLint>(AddressMode(ss[D3DSAMP_ADDRESSU]));
  GLint wrapT = static_cast<GLint>(AddressMode(ss[D3DSAMP_ADDRESSV]));
  if (t->glMin != minFilter) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t->glMin = minFilter);
  if (t->glMag != magFilter) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->glMag = magFilter);
  if (t->glWrapS != wrapS) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t->glWrapS = wrapS);
  if (t->glWrapT != wrapT) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t->glWrapT = wrapT);
}

// ---------------------------------------------------------------------------------------------
// Drawing

bool GlDevice::OpaqueFragments(const VertexInput& in, Texture* t, const TexEnv& env, bool lit,
                               bool nearest) const {
  const auto& rs = renderStates_;
  GLenum src = 0, dst = 0;
  BlendFactors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &src, &dst);
  if ((src != GL_SRC_ALPHA && src != GL_ONE) || (dst != GL_ONE_MINUS_SRC_ALPHA && dst != GL_ZERO))
    return false;
  // The diffuse alpha: vertex colours, or white without them; lighting's is not looked into.
  const auto diffuseOpaque = [&] {
    if (lit) return false;
    return in.color.data == nullptr || AllAlphaOpaque(in.color.data, currentDrawVertices_, in.color.stride);
  };
  if (!env.enabled) return diffuseOpaque();
  if (env.combineAlpha != GL_REPLACE && env.combineAlpha != GL_MODULATE) return false;
  if (env.scaleAlpha != 1.0f) return false;
  const auto argOpaque = [&](int i) {
    if (env.opAlpha[i] != GL_SRC_ALPHA) return false;
    switch (env.srcAlpha[i]) {
      case GL_TEXTURE:
        return TexturedAreaOpaque(in, t, nearest);
      case GL_PRIMARY_COLOR:
        return diffuseOpaque();
      case GL_CONSTANT:
        return (env.factor >> 24) == 0xFF;
      default:
        return false;
    }
  };
  return argOpaque(0) && (env.combineAlpha == GL_REPLACE || argOpaque(1));
}

bool GlDevice::TexturedAreaOpaque(const VertexInput& in, Texture* t, bool nearest) const {
  const auto& ss = samplerStates_[0];
  // A border colour may be transparent.
  if (ss[D3DSAMP_ADDRESSU] == D3DTADDRESS_BORDER || ss[D3DSAMP_ADDRESSV] == D3DTADDRESS_BORDER) return false;
  if (t->Opaque()) return true;
  const UINT n = static_cast<UINT>(currentDrawVertices_);
  if (!in.texcoord.data || n == 0) return false;
  if (in.texcoord.type < D3DDECLTYPE_FLOAT2 || in.texcoord.type > D3DDECLTYPE_FLOAT4) return false;
  // The texels the draw can reach: its coordinates' box, one texel wider for filtering (unless
  // it samples texel centres one to one). Only inside the texture: wrapping or mirroring would
  // reach round to the other side.
  float u0 = INFINITY, v0 = INFINITY, u1 = -INFINITY, v1 = -INFINITY;
  for (UINT i = 0; i < n; ++i) {
    const BYTE* c = in.texcoord.data + static_cast<size_t>(i) * in.texcoord.stride;
    const float u = ReadFloat(c), v = ReadFloat(c + 4);
    u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
  }
  const float w = static_cast<float>(t->LevelAt(0).width), h = static_cast<float>(t->LevelAt(0).height);
  const float margin = nearest ? 0.0f : 1.0f;
  const float x0 = std::floor(u0 * w - margin), y0 = std::floor(v0 * h - margin);
  const float x1 = nearest ? std::ceil(u1 * w) - 1 : std::floor(u1 * w + 1);
  const float y1 = nearest ? std::ceil(v1 * h) - 1 : std::floor(v1 * h + 1);
  if (!(x0 >= -1 && y0 >= -1 && x1 <= w && y1 <= h)) return false;  // also NaN
  const auto clampedAxis = [](DWORD mode) { return mode == D3DTADDRESS_CLAMP; };
  if ((x0 < 0 || x1 >= w) && !clampedAxis(ss[D3DSAMP_ADDRESSU])) return false;
  if ((y0 < 0 || y1 >= h) && !clampedAxis(ss[D3DSAMP_ADDRESSV])) return false;
  const int wi = static_cast<int>(w) - 1, hi = static_cast<int>(h) - 1;
  return t->AreaIs(std::max(0, static_cast<int>(x0)), std::max(0, static_cast<int>(y0)),
                   std::min(wi, static_cast<int>(x1)), std::min(hi, static_cast<int>(y1)), true);
}

bool GlDevice::RasterVertices(const Draw& draw, const VertexInput& in, Texture* t) {
  constexpr UINT kMostVertices = 4096;  // larger meshes are not sprites; not worth the look
  const UINT n = draw.vertexCount;
  if (!t || in.tween || !in.texcoord.data || n == 0 || n > kMostVertices) return false;
  if (in.texcoord.type < D3DDECLTYPE_FLOAT2 || in.texcoord.type > D3DDECLTYPE_FLOAT4) return false;
  if (renderStates_[D3DRS_FILLMODE] != D3DFILL_SOLID) return false;
  if (draw.type != D3DPT_TRIANGLELIST && draw.type != D3DPT_TRIANGLESTRIP && draw.type != D3DPT_TRIANGLEFAN)
    return false;
  const float texW = static_cast<float>(t->LevelAt(0).width), texH = static_cast<float>(t->LevelAt(0).height);
  // Window positions, as GL will compute them (the matrices are those just applied).
  scratchRaster_.resize(n);
  const D3DMATRIX m = in.pretransformed ? IdentityMatrix() : Multiply(shadow_.modelview, shadow_.projection);
  const float vx = static_cast<float>(viewport_.X), vy = static_cast<float>(viewport_.Y);
  const float vw = static_cast<float>(viewport_.Width), vh = static_cast<float>(viewport_.Height);
  const int positionSize = ComponentCount(in.position.type);
  for (UINT i = 0; i < n; ++i) {
    const BYTE* p = in.position.data + static_cast<size_t>(i) * in.position.stride;
    const BYTE* c = in.texcoord.data + static_cast<size_t>(i) * in.texcoord.stride;
    RasterVertex& r = scratchRaster_[i];
    if (in.pretransformed) {
      const float rhw = ReadFloat(p + 12);
      r.x = ReadFloat(p) + 0.5f;
      r.y = ReadFloat(p + 4) + 0.5f;
      r.w = (rhw != 0.0f && std::isfinite(rhw)) ? 1.0f / rhw : 1.0f;
    } else {
      const float x = ReadFloat(p), y = ReadFloat(p + 4), z = ReadFloat(p + 8);
      const float w = positionSize == 4 ? ReadFloat(p + 12) : 1.0f;
      const float cx = x * m._11 + y * m._21 + z * m._31 + w * m._41;
      const float cy = x * m._12 + y * m._22 + z * m._32 + w * m._42;
      const float cw = x * m._14 + y * m._24 + z * m._34 + w * m._44;
      if (!(cw > 0.0f)) return false;
      r.x = vx + (cx / cw + 1.0f) * vw * 0.5f;
      r.y = vy + (cy / cw + 1.0f) * vh * 0.5f;
      r.w = cw;
    }
    r.s = ReadFloat(c) * texW;
    r.t = ReadFloat(c + 4) * texH;
    // What the planner works out from these becomes whole pixels and texels: values that are not
    // numbers, or far beyond any target or texture, leave the draw to be made the plain way.
    constexpr float kFarthest = 1 << 24;
    for (const float value : {r.x, r.y, r.s, r.t})
      if (!(std::fabs(value) <= kFarthest)) return false;
  }
  return true;
}

bool GlDevice::TexelsMatchPixels(const Draw& draw, Texture* t) {
  const auto& ss = samplerStates_[0];
  if (ss[D3DSAMP_MINFILTER] < D3DTEXF_LINEAR && ss[D3DSAMP_MAGFILTER] < D3DTEXF_LINEAR &&
      (t->LevelCountU() == 1 || ss[D3DSAMP_MIPFILTER] == D3DTEXF_NONE))
    return false;  // already unfiltered
  const UINT n = draw.vertexCount;
  const auto index = [&](UINT k) -> UINT {
    if (!draw.indices) return k;
    return draw.indexSize == 2 ? static_cast<const std::uint16_t*>(draw.indices)[k]
                               : static_cast<const std::uint32_t*>(draw.indices)[k];
  };
  for (UINT p = 0; p < draw.primitiveCount; ++p) {
    UINT a = 0, b = 0, c = 0;
    if (draw.type == D3DPT_TRIANGLELIST) {
      a = 3 * p, b = a + 1, c = a + 2;
    } else if (draw.type == D3DPT_TRIANGLESTRIP) {
      a = p, b = p + 1, c = p + 2;
    } else {
      a = 0, b = p + 1, c = p + 2;
    }
    const UINT ia = index(a), ib = index(b), ic = index(c);
    if (ia >= n || ib >= n || ic >= n) return false;
    if (!TexelsOnPixelCentres(scratchRaster_[ia], scratchRaster_[ib], scratchRaster_[ic])) return false;
  }
  return true;
}

bool GlDevice::PlanParts(const Draw& draw, const VertexInput& in, Texture* t, const TexEnv& env, bool lit) {
  const auto& rs = renderStates_;
  GLenum src = 0, dst = 0;
  BlendFactors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &src, &dst);
  if (src != GL_SRC_ALPHA || dst != GL_ONE_MINUS_SRC_ALPHA) return false;
  // A clear fragment must leave everything as it is: no depth written.
  if (DepthTested() && rs[D3DRS_ZWRITEENABLE]) return false;
  const auto& ss = samplerStates_[0];
  if (t->LevelCountU() != 1 || ss[D3DSAMP_ADDRESSU] == D3DTADDRESS_BORDER ||
      ss[D3DSAMP_ADDRESSV] == D3DTADDRESS_BORDER)
    return false;
  // The fragment's alpha: the texture's, or the texture's times the diffuse one. A clear texel
  // gives a clear fragment either way; an opaque one an opaque fragment when the diffuse alpha is 1.
  const auto isTexture = [&](int i) {
    return env.srcAlpha[i] == GL_TEXTURE && env.opAlpha[i] == GL_SRC_ALPHA;
  };
  const auto isDiffuse = [&](int i) {
    return env.srcAlpha[i] == GL_PRIMARY_COLOR && env.opAlpha[i] == GL_SRC_ALPHA;
  };
  const bool diffuseOpaque =
      !lit && (in.color.data == nullptr || AllAlphaOpaque(in.color.data, draw.vertexCount, in.color.stride));
  bool clearGates = false, opaqueAllowed = false;
  if (env.combineAlpha == GL_REPLACE) {
    clearGates = isTexture(0);
    opaqueAllowed = clearGates && env.scaleAlpha == 1.0f;
  } else if (env.combineAlpha == GL_MODULATE) {
    clearGates = isTexture(0) || isTexture(1);
    opaqueAllowed = env.scaleAlpha == 1.0f && diffuseOpaque &&
                    ((isTexture(0) && isDiffuse(1)) || (isDiffuse(0) && isTexture(1)));
  }
  if (!clearGates) return false;
  // One axis-aligned map for the whole draw: s = sx x + s0, t = ty y + t0.
  const std::vector<RasterVertex>& v = scratchRaster_;
  const UINT n = draw.vertexCount;
  if (n < 3 || n > 64) return false;  // sprites and quads
  double sx = 0, ty = 0;
  bool found = false;
  for (UINT i = 1; i < n && !found; ++i) {
    const double dx = v[i].x - v[0].x, dy = v[i].y - v[0].y;
    if (std::fabs(dx) > 0.5 && sx == 0) sx = (v[i].s - v[0].s) / dx;
    if (std::fabs(dy) > 0.5 && ty == 0) ty = (v[i].t - v[0].t) / dy;
    found = sx != 0 && ty != 0;
  }
  if (!found) return false;
  const double s0 = v[0].s - sx * v[0].x, t0 = v[0].t - ty * v[0].y;
  double x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
  for (UINT i = 0; i < n; ++i) {
    if (v[i].w != v[0].w) return false;
    if (std::fabs(v[i].s - (sx * v[i].x + s0)) > 1e-3 || std::fabs(v[i].t - (ty * v[i].y + t0)) > 1e-3)
      return false;
    x0 = std::min<double>(x0, v[i].x), x1 = std::max<double>(x1, v[i].x);
    y0 = std::min<double>(y0, v[i].y), y1 = std::max<double>(y1, v[i].y);
  }
  const int left = std::max(0, static_cast<int>(std::floor(x0)));
  const int top = std::max(0, static_cast<int>(std::floor(y0)));
  const int right = std::min(static_cast<int>(targetWidth_), static_cast<int>(std::ceil(x1)));
  const int bottom = std::min(static_cast<int>(targetHeight_), static_cast<int>(std::ceil(y1)));
  if (right - left < 64 || bottom - top < 64) return false;  // small: not worth cutting
  const int texW = static_cast<int>(t->LevelAt(0).width), texH = static_cast<int>(t->LevelAt(0).height);
  const bool clampU = ss[D3DSAMP_ADDRESSU] == D3DTADDRESS_CLAMP,
             clampV = ss[D3DSAMP_ADDRESSV] == D3DTADDRESS_CLAMP;
  // The texels a span of pixels can reach, with a texel to spare each side for filtering and
  // rounding; false when that reaches out of the texture other than by clamping.
  const auto reach = [&](double a, double b, double scale, double offset, int size, bool clamp, int* lo,
                         int* hi) {
    const double p = scale * a + offset, q = scale * b + offset;
    if (!(std::fabs(p) < 1e9 && std::fabs(q) < 1e9)) return false;  // also NaN
    *lo = static_cast<int>(std::floor(std::min(p, q) - 0.5)) - 1;
    *hi = static_cast<int>(std::floor(std::max(p, q) + 0.5)) + 1;
    if (*lo < 0 || *hi >= size) {
      if (!clamp) return false;
      *lo = std::clamp(*lo, 0, size - 1);
      *hi = std::clamp(*hi, 0, size - 1);
    }
    return true;
  };
  constexpr int kBlock = 32;
  enum Kind : std::uint8_t { kClear, kOpaque, kBlend };
  parts_.clear();
  bool cut = false;
  for (int by = top; by < bottom; by += kBlock) {
    const int byEnd = std::min(bottom, by + kBlock);
    int ty0 = 0, ty1 = 0;
    const bool rowOk = reach(by, byEnd, ty, t0, texH, clampV, &ty0, &ty1);
    Kind runKind = kClear;
    int runStart = left;
    for (int bx = left; bx <= right; bx = bx < right ? std::min(right, bx + kBlock) : right + 1) {
      Kind kind = kClear;
      const int bxEnd = std::min(right, bx + kBlock);
      if (bx < right) {
        int tx0 = 0, tx1 = 0;
        if (!rowOk || !reach(bx, bxEnd, sx, s0, texW, clampU, &tx0, &tx1)) {
          kind = kBlend;
        } else if (t->AreaIs(tx0, ty0, tx1, ty1, false)) {
          kind = kClear;
        } else if (opaqueAllowed && t->AreaIs(tx0, ty0, tx1, ty1, true)) {
          kind = kOpaque;
        } else {
          kind = kBlend;
        }
        if (kind != kBlend) cut = true;
      }
      if (bx >= right || kind != runKind) {
        if (runKind != kClear && bx > runStart) {
          // Join the part above when it spans the same columns the same way.
          Part part{runStart, by, bx - runStart, byEnd - by, runKind == kBlend};
          auto above = std::find_if(parts_.begin(), parts_.end(), [&](const Part& o) {
            return o.x == part.x && o.width == part.width && o.blend == part.blend && o.y + o.height == by;
          });
          if (above != parts_.end()) {
            above->height += part.height;
          } else {
            parts_.push_back(part);
          }
        }
        runKind = kind;
        runStart = bx;
      }
    }
  }
  return cut && parts_.size() <= 32;
}

void GlDevice::LogDraw(const Draw& draw, const VertexInput& in, Texture* t, bool opaque, bool nearest,
                       bool inParts) {
  // The window box of the vertices, as GL will place them (matrices just applied).
  const D3DMATRIX m = in.pretransformed ? IdentityMatrix() : Multiply(shadow_.modelview, shadow_.projection);
  const int positionSize = ComponentCount(in.position.type);
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (UINT i = 0; i < draw.vertexCount && in.position.data; ++i) {
    const BYTE* p = in.position.data + static_cast<size_t>(i) * in.position.stride;
    float x = ReadFloat(p), y = ReadFloat(p + 4);
    if (!in.pretransformed) {
      const float z = ReadFloat(p + 8), w = positionSize == 4 ? ReadFloat(p + 12) : 1.0f;
      const float cx = x * m._11 + y * m._21 + z * m._31 + w * m._41;
      const float cy = x * m._12 + y * m._22 + z * m._32 + w * m._42;
      const float cw = x * m._14 + y * m._24 + z * m._34 + w * m._44;
      if (!(cw > 0.0f)) continue;
      x = viewport_.X + (cx / cw + 1.0f) * viewport_.Width * 0.5f;
      y = viewport_.Y + (cy / cw + 1.0f) * viewport_.Height * 0.5f;
    }
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  const float rx0 = x0, ry0 = y0, rx1 = x1, ry1 = y1;
  x0 = std::max(x0, 0.0f), y0 = std::max(y0, 0.0f);
  x1 = std::min(x1, static_cast<float>(targetWidth_)), y1 = std::min(y1, static_cast<float>(targetHeight_));
  const double area = x1 > x0 && y1 > y0 ? static_cast<double>(x1 - x0) * (y1 - y0) : 0.0;
  const bool blend = renderStates_[D3DRS_ALPHABLENDENABLE] != 0 && !opaque;
  const bool linear = t && !nearest && samplerStates_[0][D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
  ++logTotals_.draws;
  logTotals_.pixels += area;
  if (blend) logTotals_.blendedPixels += area;
  if (linear) logTotals_.linearPixels += area;
  char partList[512] = "";
  size_t used = 0;
  for (size_t i = 0; inParts && i < parts_.size() && used < sizeof partList - 32; ++i)
    used +=
        static_cast<size_t>(std::snprintf(partList + used, sizeof partList - used, " %dx%d%c",
                                          parts_[i].width, parts_[i].height, parts_[i].blend ? 'b' : 'o'));
  const RasterVertex* r = !scratchRaster_.empty() && t ? scratchRaster_.data() : nullptr;
  std::fprintf(stderr, "  raw %.1f,%.1f-%.1f,%.1f%s", rx0, ry0, rx1, ry1, partList);
  if (r && draw.vertexCount >= 3)
    std::fprintf(stderr, " v0 %.2f,%.2f st %.2f,%.2f v2 %.2f,%.2f st %.2f,%.2f", r[0].x, r[0].y, r[0].s,
                 r[0].t, r[2].x, r[2].y, r[2].s, r[2].t);
  std::fprintf(stderr, " src %u dst %u aref %u afunc %u\n", renderStates_[D3DRS_SRCBLEND],
               renderStates_[D3DRS_DESTBLEND], renderStates_[D3DRS_ALPHAREF], renderStates_[D3DRS_ALPHAFUNC]);
  std::fprintf(
      stderr,
      "draw %ld: prims %u verts %u box %.1f,%.1f-%.1f,%.1f (%.0f px) %s%s%s%s%s tex %ux%u levels %u%s%s\n",
      logTotals_.draws, draw.primitiveCount, draw.vertexCount, x0, y0, x1, y1, area,
      blend ? "blend" : "noblend", opaque ? " (opaque)" : "", inParts ? " parts" : "",
      renderStates_[D3DRS_ALPHATESTENABLE] ? " alphatest" : "", DepthTested() ? " depth" : "",
      t ? t->LevelAt(0).width : 0, t ? t->LevelAt(0).height : 0, t ? t->LevelCountU() : 0,
      linear ? " linear" : (t ? " nearest" : ""), t && t->Opaque() ? " opaque-texture" : "");
}

HRESULT GlDevice::DoDraw(const Draw& draw, const VertexInput& in) {
  if (!MakeCurrent()) return D3DERR_INVALIDCALL;
  if (checkFbo_) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, checkFbo_);
    DrawOnce(draw, in, false);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  }
  DrawOnce(draw, in, g_fillShortcutsAllowed.load(std::memory_order_relaxed));
  return D3D_OK;
}

void GlDevice::DrawOnce(const Draw& draw, const VertexInput& in, bool shortcuts) {
  const UINT n = draw.vertexCount;
  bool lit = renderStates_[D3DRS_LIGHTING] != 0 && !in.pretransformed;
  bool hasColor = in.color.data != nullptr;
  Texture* texture = static_cast<Texture*>(textures_[0]);
  currentDrawVertices_ = n;

  ApplyViewport(in.pretransformed);
  ApplyLighting(lit, hasColor);
  ApplyMatrices(in.pretransformed);
  TexEnv env = StageEnv(texture);
  const bool whiteDropped = shortcuts && !lit && DropWhiteDiffuse(in, n, &env);
  const bool raster = shortcuts && env.enabled && RasterVertices(draw, in, texture);
  const bool nearest = raster && TexelsMatchPixels(draw, texture);
  ApplyTexture(texture, env, nearest);
  const bool blend = renderStates_[D3DRS_ALPHABLENDENABLE] != 0;
  const bool opaque = shortcuts && blend && OpaqueFragments(in, texture, env, lit, nearest);
  const bool inParts = raster && blend && !opaque && PlanParts(draw, in, texture, env, lit);
  const bool noAlphaTest =
      shortcuts && renderStates_[D3DRS_ALPHATESTENABLE] != 0 && AlphaTestChangesNothing(opaque);
  ApplyRasterState(opaque, noAlphaTest);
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
  bool useTexcoords = texture != nullptr && in.texcoord.data != nullptr;
  clientState(GL_TEXTURE_COORD_ARRAY, &shadow_.texcoordArray, useTexcoords);
  if (useTexcoords) {
    glTexCoordPointer(ComponentCount(in.texcoord.type), GL_FLOAT, static_cast<GLsizei>(in.texcoord.stride),
                      in.texcoord.data);
  } else if (texture) {
    glTexCoord2f(0, 0);
  }
  shadow_.valid = true;

  GLenum mode = PrimitiveMode(draw.type);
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
  for (const Part& part : parts_) {
    Enable(GL_BLEND, &shadow_.blend, part.blend);
    glScissor(part.x, part.y, part.width, part.height);
    drawAll();
  }
  glDisable(GL_SCISSOR_TEST);
}

// ---------------------------------------------------------------------------------------------
// The Direct3D object

class GlDirect3D final : public IDirect3D9 {
 public:
  bool Init() {
    videoStarted_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return videoStarted_;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  UINT GetAdapterCount() override { return static_cast<UINT>(std::max(1, SDL_GetNumVideoDisplays())); }

  UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
    return static_cast<UINT>(Modes(adapter, format).size());
  }

  HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override {
    if (!out || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    std::vector<D3DDISPLAYMODE> modes = Modes(adapter, format);
    if (mode >= modes.size()) return D3DERR_INVALIDCALL;
    *out = modes[mode];
    return D3D_OK;
  }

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

  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                          BOOL windowed) override {
    if (adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || adapterFormat != D3DFMT_X8R8G8B8) return D3DERR_NOTAVAILABLE;
    if (backBufferFormat == D3DFMT_X8R8G8B8 || backBufferFormat == D3DFMT_A8R8G8B8) return D3D_OK;
    if (backBufferFormat == D3DFMT_UNKNOWN && windowed) return D3D_OK;
    return D3DERR_NOTAVAILABLE;
  }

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
    return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(adapter) + 1);
  }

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
  ~GlDirect3D() override {
    FreeProbeContext();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  struct DeviceBaseAccess : DeviceBase {
    static HRESULT Normalize(D3DPRESENT_PARAMETERS* p) { return NormalizeParameters(p); }
  };

  static bool IsDepthFormat(D3DFORMAT f) {
    return f == D3DFMT_D16 || f == D3DFMT_D24S8 || f == D3DFMT_D24X8 || f == D3DFMT_D32;
  }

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

  std::atomic<ULONG> refs_{1};
  bool videoStarted_ = false;
};

}  // namespace
}  // namespace platform::d3d9

void PlatformAllowPresentPacing(bool allowed) {
  platform::d3d9::g_pacingAllowed.store(allowed);
}

void PlatformAllowFillShortcuts(bool allowed) {
  platform::d3d9::g_fillShortcutsAllowed.store(allowed);
}

void PlatformCheckFillShortcuts(bool on) {
  using namespace platform::d3d9;
  std::lock_guard<std::mutex> lock(g_fillCheckMutex);
  g_fillCheck = FillShortcutCheck{};
  g_fillCheckRequested.store(on);
}

FillShortcutCheck PlatformFillShortcutCheck() {
  using namespace platform::d3d9;
  std::lock_guard<std::mutex> lock(g_fillCheckMutex);
  return g_fillCheck;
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

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  PlatformPinGlDriver();
  auto* d3d = new platform::d3d9::GlDirect3D();
  if (!d3d->Init()) {
    d3d->Release();
    return nullptr;
  }
  return d3d;
}
