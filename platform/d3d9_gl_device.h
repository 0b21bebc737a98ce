// The OpenGL device's own header, for the units that make it up (d3d9_gl*.cpp): the GL entry
// points beyond 1.1, the process-wide switches of the fill shortcuts and of pacing, and the
// device class.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3d9_device_base.h"
#include "platform/d3d9_resources.h"
#include "platform/draw_planner.h"
#include "platform/present_pacer.h"
#include "platform/window_internal.h"

namespace platform::d3d9 {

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
  // Occlusion queries (1.5), for counting the pixels drawn (benchmarks only).
  PFNGLGENQUERIESPROC GenQueries = nullptr;
  PFNGLDELETEQUERIESPROC DeleteQueries = nullptr;
  PFNGLBEGINQUERYPROC BeginQuery = nullptr;
  PFNGLENDQUERYPROC EndQuery = nullptr;
  PFNGLGETQUERYOBJECTUIVPROC GetQueryObjectuiv = nullptr;
  bool queries = false;
};
extern GlFunctions gl;

// Needs a current context.
void LoadGlFunctions();
// The attributes of every context the device makes.
void SetGlAttributes();
// The scaled present's program (0 when GLSL is not there or it does not build).
GLuint MakePresentProgram();
std::int64_t MonotonicNs();

// Presents wait for the display's refresh (paced when the driver does not); benchmarks turn it off
// to time frames back to back.
extern std::atomic<bool> g_pacingAllowed;

// Fill shortcuts (blending left off where every fragment is opaque, nearest sampling where texels
// sit 1:1 on pixel centres) are on unless turned off. In check mode a device made while it is on
// draws everything a second time without them into a second target and compares the two
// pictures at every present.
extern std::atomic<bool> g_fillShortcutsAllowed;
extern std::atomic<bool> g_fillCheckRequested;
extern std::mutex g_fillCheckMutex;
extern FillShortcutCheck g_fillCheck;

// Benchmarks: while on, every draw into the target is counted with an occlusion query, and each
// present stores the frame's sum (the fragments that reached the target, after the fill
// shortcuts) for PlatformDrawnPixels. Off, it costs one flag check a draw.
extern std::atomic<bool> g_countDrawnPixels;
extern std::atomic<long long> g_drawnPixels;

// A D3DCOLOR as GL's red, green, blue, alpha.
void ColorToFloats(D3DCOLOR c, GLfloat out[4]);

// The device. Its parts are in units of their own: the render-state cache
// (d3d9_gl_state_cache.cpp), the target and the resources (d3d9_gl_resources.cpp), the present and
// its pacing (d3d9_gl_present.cpp), the draw log (d3d9_gl_draw_log.cpp); what a draw may leave out
// is decided by the draw planner (draw_planner.h).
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
  void ApplyMatrices(bool pretransformed);
  void ApplyLighting(bool lit, bool hasColor);
  TexEnv StageEnv(Texture* texture) const;
  void ApplyTexture(Texture* texture, const TexEnv& env, bool nearest);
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
  // The pixel count (g_countDrawnPixels): a query begun around one draw (false when the driver has
  // none), and the frame's queries summed into g_drawnPixels at the present.
  bool BeginPixelCount();
  void CollectPixelCount();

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
  DrawPlanner planner_;
  std::vector<BYTE> checkPixels_[2];
  std::vector<BYTE> scratchColors_;
  PresentPacer pacer_;
  bool pacingApplied_ = true;
  long presents_ = 0;
  long logEvery_ = 0;  // VQ_DRAW_LOG
  // VQ_PRESENT_TALLY: a line on stderr about once a second, written after the swap, with the
  // presents so far and the monotonic clock's time, for counting frames a second from outside
  // (benchmarks/run-idle-benchmark.sh); the first line is the first present's
  // (benchmarks/startup_benchmark.cpp times the start from exec with it).
  bool tally_ = false;
  std::int64_t lastTallyNs_ = 0;
  struct DrawLogTotals {
    long draws = 0;
    double pixels = 0, blendedPixels = 0, linearPixels = 0;
  } logTotals_;
  std::vector<GLuint> pixelQueries_;
  size_t pixelQueriesUsed_ = 0;
};

}  // namespace platform::d3d9
