// The OpenGL device, checked by pixels read back from the back buffer (headless: SDL's offscreen
// video driver with Mesa's software rasteriser).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3d9_resources.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace {

struct VertexRhw {  // FVF 0x144: XYZRHW | DIFFUSE | TEX1
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
struct VertexSprite {  // FVF 0x142: XYZ | DIFFUSE | TEX1
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};
struct VertexMesh {  // FVF 0x112: XYZ | NORMAL | TEX1
  float x, y, z, nx, ny, nz, u, v;
};

constexpr DWORD kFvfRhw = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kFvfSprite = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kFvfMesh = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
static_assert(sizeof(VertexRhw) == 28 && sizeof(VertexSprite) == 24 && sizeof(VertexMesh) == 32);

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}

// The 2D projection the game uses: D3DXMatrixOrthoOffCenterLH(0.5, 800.5, 600.5, 0.5, 0, 1).
D3DMATRIX PixelOrtho() {
  const float l = 0.5f, r = 800.5f, b = 600.5f, t = 0.5f, zn = 0, zf = 1;
  D3DMATRIX m{};
  m._11 = 2 / (r - l);
  m._22 = 2 / (t - b);
  m._33 = 1 / (zf - zn);
  m._41 = (l + r) / (l - r);
  m._42 = (t + b) / (b - t);
  m._43 = zn / (zn - zf);
  m._44 = 1;
  return m;
}

// D3DXMatrixPerspectiveFovLH.
D3DMATRIX PerspectiveFovLH(float fov, float aspect, float zn, float zf) {
  float ys = 1 / std::tan(fov / 2), xs = ys / aspect;
  D3DMATRIX m{};
  m._11 = xs;
  m._22 = ys;
  m._33 = zf / (zf - zn);
  m._34 = 1;
  m._43 = -zn * zf / (zf - zn);
  return m;
}

bool Near(D3DCOLOR got, D3DCOLOR want, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

class GlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24X8;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev),
              D3D_OK);
    EXPECT_EQ(pp.BackBufferWidth, 800u);
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  }
  void TearDown() override {
    if (dev) {
      EXPECT_EQ(dev->Release(), 0u);
    }
    if (d3d) d3d->Release();
  }

  // The whole back buffer, rows top-down, as 0xAARRGGBB.
  std::vector<D3DCOLOR> Snapshot() {
    std::vector<D3DCOLOR> out;
    IDirect3DSurface9* bb = nullptr;
    if (dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb) != D3D_OK) return out;
    D3DLOCKED_RECT lr{};
    if (bb->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      out.resize(800 * 600);
      for (int y = 0; y < 600; ++y)
        std::memcpy(&out[y * 800], static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch, 800 * 4);
      bb->UnlockRect();
    }
    bb->Release();
    return out;
  }
  D3DCOLOR Pixel(int x, int y) {
    std::vector<D3DCOLOR> s = Snapshot();
    return s.empty() ? 0 : s[y * 800 + x];
  }

  // A screen-space quad from (x1, y1) to (x2, y2) with texture coordinates 0..1.
  void DrawRhwQuad(float x1, float y1, float x2, float y2, D3DCOLOR color) {
    VertexRhw q[4] = {{x1, y1, 0, 1, color, 0, 0},
                      {x2, y1, 0, 1, color, 1, 0},
                      {x1, y2, 0, 1, color, 0, 1},
                      {x2, y2, 0, 1, color, 1, 1}};
    dev->SetFVF(kFvfRhw);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(VertexRhw)), D3D_OK);
  }

  template <class Texel>  // D3DCOLOR (UINT x, UINT y)
  IDirect3DTexture9* MakeTexture(UINT w, UINT h, D3DFORMAT format, Texel texel) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(dev->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    if (!t) return nullptr;
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) {
        D3DCOLOR c = texel(x, y);
        std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, &c, 4);
      }
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    return t;
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* dev = nullptr;
};

TEST_F(GlDeviceTest, PretransformedQuadCoversExactlyItsPixels) {
  // Lighting on (with no light) must not touch pre-transformed vertices.
  dev->SetRenderState(D3DRS_LIGHTING, TRUE);
  DrawRhwQuad(10, 10, 20, 20, 0xFFFFFFFF);
  std::vector<D3DCOLOR> s = Snapshot();
  ASSERT_FALSE(s.empty());
  auto at = [&](int x, int y) { return s[y * 800 + x] & 0xFFFFFF; };
  for (int i = 10; i < 20; ++i) {
    EXPECT_EQ(at(i, 10), 0xFFFFFFu) << i;
    EXPECT_EQ(at(i, 19), 0xFFFFFFu) << i;
    EXPECT_EQ(at(10, i), 0xFFFFFFu) << i;
    EXPECT_EQ(at(19, i), 0xFFFFFFu) << i;
    EXPECT_EQ(at(i, 9), 0u) << i;
    EXPECT_EQ(at(i, 20), 0u) << i;
    EXPECT_EQ(at(9, i), 0u) << i;
    EXPECT_EQ(at(20, i), 0u) << i;
  }
  EXPECT_EQ(s[0] >> 24, 0xFFu);  // X8R8G8B8 reads back opaque
}

TEST_F(GlDeviceTest, CheckerboardSpriteIsUnblurredUnderPixelCentredOrtho) {
  IDirect3DTexture9* tex = MakeTexture(16, 16, D3DFMT_A8R8G8B8, [](UINT x, UINT y) -> D3DCOLOR {
    return (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
  });
  D3DMATRIX id = Identity(), proj = PixelOrtho();
  dev->SetTransform(D3DTS_WORLD, &id);
  dev->SetTransform(D3DTS_VIEW, &id);
  dev->SetTransform(D3DTS_PROJECTION, &proj);
  dev->SetTexture(0, tex);
  dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  dev->SetFVF(kFvfSprite);
  const float x = 100, y = 200;
  VertexSprite v[6] = {{x, y, 0, 0xFFFFFFFF, 0, 0},      {x + 16, y, 0, 0xFFFFFFFF, 1, 0},
                       {x, y + 16, 0, 0xFFFFFFFF, 0, 1}, {x, y + 16, 0, 0xFFFFFFFF, 0, 1},
                       {x + 16, y, 0, 0xFFFFFFFF, 1, 0}, {x + 16, y + 16, 0, 0xFFFFFFFF, 1, 1}};
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(VertexSprite)), D3D_OK);
  std::vector<D3DCOLOR> s = Snapshot();
  ASSERT_FALSE(s.empty());
  int wrong = 0;
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 16; ++i) {
      D3DCOLOR want = (i + j) % 2 ? 0xFFFFFF : 0x000000;
      if (!Near(s[(200 + j) * 800 + 100 + i], want, 1)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(s[199 * 800 + 100] & 0xFFFFFF, 0u);  // nothing above the sprite
  EXPECT_EQ(s[200 * 800 + 116] & 0xFFFFFF, 0u);  // nothing right of it
  dev->SetTexture(0, nullptr);
  tex->Release();
}

TEST_F(GlDeviceTest, BlendingAndStageOperations) {
  IDirect3DTexture9* grey =
      MakeTexture(4, 4, D3DFMT_A8R8G8B8, [](UINT, UINT) -> D3DCOLOR { return 0xFF808080; });
  IDirect3DTexture9* opaqueX8 =
      MakeTexture(4, 4, D3DFMT_X8R8G8B8, [](UINT, UINT) -> D3DCOLOR { return 0x00FF0000; });
  struct Case {
    const char* name;
    D3DCOLOR clear;
    IDirect3DTexture9* texture;
    D3DCOLOR vertex;
    DWORD src, dest;  // 0: blending off
    DWORD alphaOp;
    D3DCOLOR want;
  };
  const Case cases[] = {
      {"untextured veil", 0xFFFFFFFF, nullptr, 0x80000000, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
       D3DTOP_MODULATE, 0x7F7F7F},
      {"additive", 0xFF404040, nullptr, 0x80FF0000, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DTOP_MODULATE,
       0xC04040},
      {"texture times diffuse", 0xFF000000, grey, 0xFF00FF00, 0, 0, D3DTOP_MODULATE, 0x008000},
      {"diffuse alpha hides", 0xFF0000FF, grey, 0x00FFFFFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
       D3DTOP_MODULATE, 0x0000FF},
      {"texture alpha alone", 0xFF0000FF, grey, 0x00FFFFFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
       D3DTOP_SELECTARG1, 0x808080},
      {"X8 samples opaque", 0xFF0000FF, opaqueX8, 0xFFFFFFFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
       D3DTOP_MODULATE, 0xFF0000},
  };
  for (const Case& c : cases) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, c.clear, 1.0f, 0);
    dev->SetTexture(0, c.texture);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, c.src != 0);
    if (c.src) {
      dev->SetRenderState(D3DRS_SRCBLEND, c.src);
      dev->SetRenderState(D3DRS_DESTBLEND, c.dest);
    }
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    DrawRhwQuad(50, 50, 60, 60, c.vertex);
    D3DCOLOR got = Pixel(55, 55);
    EXPECT_TRUE(Near(got, c.want, 2)) << c.name << ": got " << std::hex << got;
  }
  dev->SetTexture(0, nullptr);
  grey->Release();
  opaqueX8->Release();
}

TEST_F(GlDeviceTest, ClearKeepsToViewportAndRectangles) {
  D3DVIEWPORT9 vp{100, 100, 50, 40, 0, 1};
  ASSERT_EQ(dev->SetViewport(&vp), D3D_OK);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  D3DRECT rects[2] = {{0, 0, 120, 120}, {140, 130, 300, 300}};
  dev->Clear(2, rects, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  std::vector<D3DCOLOR> s = Snapshot();
  auto at = [&](int x, int y) { return s[y * 800 + x] & 0xFFFFFF; };
  EXPECT_EQ(at(99, 99), 0u);           // outside the viewport
  EXPECT_EQ(at(100, 100), 0x00FF00u);  // first rectangle inside the viewport
  EXPECT_EQ(at(125, 125), 0xFF0000u);  // viewport, no rectangle
  EXPECT_EQ(at(145, 135), 0x00FF00u);  // second rectangle
  EXPECT_EQ(at(150, 135), 0u);         // viewport ends at x 150
  D3DVIEWPORT9 tooBig{700, 0, 200, 10, 0, 1};
  EXPECT_EQ(dev->SetViewport(&tooBig), D3DERR_INVALIDCALL);
  EXPECT_EQ(dev->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);  // no stencil buffer
}

TEST_F(GlDeviceTest, FlatShadingAndAlphaTest) {
  // Flat shading takes the first vertex's colour, as Direct3D does.
  dev->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  VertexRhw t[3] = {
      {10, 10, 0, 1, 0xFFFF0000, 0, 0}, {60, 10, 0, 1, 0xFF00FF00, 0, 0}, {10, 60, 0, 1, 0xFF0000FF, 0, 0}};
  dev->SetFVF(kFvfRhw);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, t, sizeof(VertexRhw)), D3D_OK);
  EXPECT_EQ(Pixel(30, 30) & 0xFFFFFF, 0xFF0000u);
  // The page camera's alpha test: reference 0x90, greater or equal.
  dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  dev->SetRenderState(D3DRS_ALPHAREF, 0x90);
  dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  DrawRhwQuad(100, 100, 110, 110, 0x90FFFFFF);
  DrawRhwQuad(200, 100, 210, 110, 0x8FFFFFFF);
  EXPECT_EQ(Pixel(105, 105) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Pixel(205, 105) & 0xFFFFFF, 0u);
}

// What the depth buffer holds does not depend on frames between that draw without depth: depth
// written in one frame still hides in a later one, a clear of the whole buffer made in frames
// without depth draws is in effect at the next draw that tests depth, and a partial clear then
// lands where it should.
TEST_F(GlDeviceTest, DepthIsTheSameWhetherOrNotFramesBetweenUseIt) {
  auto quad = [&](float x1, float x2, float z, D3DCOLOR color) {
    VertexRhw q[4] = {{x1, 100, z, 1, color, 0, 0},
                      {x2, 100, z, 1, color, 1, 0},
                      {x1, 200, z, 1, color, 0, 1},
                      {x2, 200, z, 1, color, 1, 1}};
    dev->SetFVF(kFvfRhw);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(VertexRhw)), D3D_OK);
  };
  // More than a second of frames without depth: the buffer is taken off the target.
  auto framesWithoutDepth = [&] {
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    for (int i = 0; i < 61; ++i) {
      quad(500, 600, 0.9f, 0xFF808080);
      ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
  };
  auto depthOn = [&] {
    dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  };
  auto rgb = [&](int x) { return Pixel(x, 150) & 0xFFFFFF; };

  // Near depth (0.2) over x 100..200.
  depthOn();
  quad(100, 200, 0.2f, 0xFFFF0000);
  ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_NO_FATAL_FAILURE(framesWithoutDepth());

  // Kept: a farther quad is hidden there and drawn beside it.
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  depthOn();
  quad(100, 300, 0.5f, 0xFF00FF00);
  EXPECT_EQ(rgb(150), 0u);
  EXPECT_EQ(rgb(250), 0x00FF00u);
  ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_NO_FATAL_FAILURE(framesWithoutDepth());

  // A whole clear while no draw uses depth, then a draw that does: the clear comes first.
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_NO_FATAL_FAILURE(framesWithoutDepth());
  depthOn();
  quad(100, 300, 0.5f, 0xFF0000FF);
  EXPECT_EQ(rgb(150), 0x0000FFu);
  EXPECT_EQ(rgb(250), 0x0000FFu);
  ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_NO_FATAL_FAILURE(framesWithoutDepth());

  // A clear of part of the buffer: nearest depth over x 100..200 only.
  D3DRECT left{100, 100, 200, 200};
  dev->Clear(1, &left, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  depthOn();
  quad(100, 300, 0.5f, 0xFFFF0000);
  EXPECT_EQ(rgb(150), 0u);
  EXPECT_EQ(rgb(250), 0xFF0000u);
}

// The device in check mode: every frame is drawn a second time without the fill shortcuts and
// the two pictures are compared, every pixel, at each present.
class GlFillCheckTest : public GlDeviceTest {
 protected:
  void SetUp() override {
    PlatformCheckFillShortcuts(true);
    GlDeviceTest::SetUp();
  }
  void TearDown() override {
    GlDeviceTest::TearDown();
    PlatformCheckFillShortcuts(false);
  }

  // Presents the frame drawn since `before` was taken; the check must have compared it and found
  // every pixel the same. The check's counts after it.
  FillShortcutCheck PresentCompared(const FillShortcutCheck& before) {
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const FillShortcutCheck after = PlatformFillShortcutCheck();
    EXPECT_EQ(after.frames, before.frames + 1);
    EXPECT_EQ(after.differingPixels, before.differingPixels);
    return after;
  }

  // One frame of the scene the depth cases draw: a clear to `background`; then, with depth tested
  // (and written when `depthWrites`) and the blend and alpha states `setStates` sets, `quad` at
  // depth 0.25 textured with `tex`; behind it, a translucent veil over the whole screen that shows
  // wherever the quad wrote no depth. The frame is presented, and the check must have compared it
  // and found every pixel the same. `before` and `after` get the check's counts around the frame.
  template <class SetStates>
  void DrawQuadOverVeil(const char* name, D3DCOLOR background, IDirect3DTexture9* tex, bool depthWrites,
                        const VertexRhw (&quad)[4], SetStates setStates, FillShortcutCheck& before,
                        FillShortcutCheck& after) {
    before = PlatformFillShortcutCheck();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
    dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, depthWrites);
    setStates();
    dev->SetTexture(0, tex);
    dev->SetFVF(kFvfRhw);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(VertexRhw)), D3D_OK) << name;
    dev->SetTexture(0, nullptr);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    VertexRhw veil[4] = {{0, 0, 0.5f, 1, 0x80FFFF00, 0, 0},
                         {800, 0, 0.5f, 1, 0x80FFFF00, 0, 0},
                         {0, 600, 0.5f, 1, 0x80FFFF00, 0, 0},
                         {800, 600, 0.5f, 1, 0x80FFFF00, 0, 0}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, veil, sizeof(VertexRhw)), D3D_OK) << name;
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK) << name;
    after = PlatformFillShortcutCheck();
    EXPECT_EQ(after.frames, before.frames + 1) << name;
    EXPECT_EQ(after.differingPixels, before.differingPixels) << name;
  }
};

TEST_F(GlFillCheckTest, AnAlphaTestIsLeftOffOnlyWhereItDiscardsWhatTheBlendKeeps) {
  // Clear texels (coloured, so that drawing them would show) beside half-clear and opaque ones.
  IDirect3DTexture9* tex = MakeTexture(16, 16, D3DFMT_A8R8G8B8, [](UINT x, UINT) -> D3DCOLOR {
    return x < 6 ? 0x00FF0000 : x < 11 ? 0x8000FF00 : 0xFF0000FF;
  });
  ASSERT_NE(tex, nullptr);
  struct Case {
    const char* name;
    DWORD func, ref;
    DWORD src, dest;  // 0: blending off
    bool depthWrites;
    bool leftOff;  // the test may go
    DWORD blendOp = D3DBLENDOP_ADD;
  };
  const Case cases[] = {
      {"greater than 0, blended", D3DCMP_GREATER, 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, true},
      {"not equal to 0, additive", D3DCMP_NOTEQUAL, 0, D3DBLEND_SRCALPHA, D3DBLEND_ONE, false, true},
      {"always", D3DCMP_ALWAYS, 0x80, 0, 0, true, true},
      {"greater than 0, writing depth", D3DCMP_GREATER, 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true,
       false},
      {"greater than 0, unblended", D3DCMP_GREATER, 0, 0, 0, false, false},
      {"greater than 0, source colour unweighted", D3DCMP_GREATER, 0, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA,
       false, false},
      {"greater than 0x7F", D3DCMP_GREATER, 0x7F, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, false},
      {"greater than 0, the blend equation a subtraction", D3DCMP_GREATER, 0, D3DBLEND_SRCALPHA,
       D3DBLEND_INVSRCALPHA, false, false, D3DBLENDOP_SUBTRACT},
  };
  dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  long wantLeftOff = 0;
  for (const Case& c : cases) {
    // Stretched, so that filtering mixes the clear texels with the others at their border.
    const VertexRhw q[4] = {{100, 100, 0.25f, 1, 0xFFFFFFFF, 0, 0},
                            {500, 100, 0.25f, 1, 0xFFFFFFFF, 1, 0},
                            {100, 300, 0.25f, 1, 0xFFFFFFFF, 0, 1},
                            {500, 300, 0.25f, 1, 0xFFFFFFFF, 1, 1}};
    FillShortcutCheck before, after;
    ASSERT_NO_FATAL_FAILURE(DrawQuadOverVeil(
        c.name, 0xFF404040, tex, c.depthWrites, q,
        [&] {
          dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
          dev->SetRenderState(D3DRS_ALPHAFUNC, c.func);
          dev->SetRenderState(D3DRS_ALPHAREF, c.ref);
          dev->SetRenderState(D3DRS_ALPHABLENDENABLE, c.src != 0);
          if (c.src) {
            dev->SetRenderState(D3DRS_SRCBLEND, c.src);
            dev->SetRenderState(D3DRS_DESTBLEND, c.dest);
          }
          dev->SetRenderState(D3DRS_BLENDOP, c.blendOp);
        },
        before, after));
    EXPECT_EQ(after.alphaTestsLeftOff - before.alphaTestsLeftOff, c.leftOff ? 1 : 0) << c.name;
    wantLeftOff += c.leftOff;
  }
  const FillShortcutCheck check = PlatformFillShortcutCheck();
  EXPECT_EQ(check.differingFrames, 0);
  EXPECT_EQ(check.alphaTestsLeftOff, wantLeftOff);
  dev->SetTexture(0, nullptr);
  tex->Release();
}

TEST_F(GlFillCheckTest, AWhiteDiffuseProductIsLeftOutOnlyWhereItMultipliesByOne) {
  // Colours and alphas that a product would change, filtered so that fragments fall between texels.
  IDirect3DTexture9* tex = MakeTexture(8, 8, D3DFMT_A8R8G8B8, [](UINT x, UINT y) -> D3DCOLOR {
    return static_cast<D3DCOLOR>(((x * 37 + y * 11) & 0xFF) << 24 | (x * 29) << 16 | (y * 31) << 8 | 0x5A);
  });
  ASSERT_NE(tex, nullptr);
  struct Case {
    const char* name;
    DWORD colorOp, colorArg1, colorArg2, alphaOp;
    D3DCOLOR corner;  // the last vertex's colour; the others are white
    bool lit;
    bool dropped;
  };
  const Case cases[] = {
      {"modulate by white", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, 0xFFFFFFFF, false,
       true},
      {"diffuse first", D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, 0xFFFFFFFF, false,
       true},
      {"one vertex not white", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, 0xFFFFFFFE,
       false, false},
      {"one vertex translucent", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, 0xFEFFFFFF,
       false, false},
      {"modulate twice", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, 0xFFFFFFFF,
       false, false},
      {"by the complement", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE | D3DTA_COMPLEMENT,
       D3DTOP_SELECTARG1, 0xFFFFFFFF, false, false},
      {"lit", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, 0xFFFFFFFF, true, false},
  };
  dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  dev->SetTexture(0, tex);
  dev->SetFVF(kFvfSprite);
  D3DMATRIX id = Identity(), proj = PixelOrtho();
  dev->SetTransform(D3DTS_WORLD, &id);
  dev->SetTransform(D3DTS_VIEW, &id);
  dev->SetTransform(D3DTS_PROJECTION, &proj);
  long wantDropped = 0;
  for (const Case& c : cases) {
    const FillShortcutCheck before = PlatformFillShortcutCheck();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    dev->SetRenderState(D3DRS_LIGHTING, c.lit);
    // Stretched over 300 x 200 pixels.
    VertexSprite q[4] = {{50.5f, 50.5f, 0, 0xFFFFFFFF, 0, 0},
                         {350.5f, 50.5f, 0, 0xFFFFFFFF, 1, 0},
                         {50.5f, 250.5f, 0, 0xFFFFFFFF, 0, 1},
                         {350.5f, 250.5f, 0, c.corner, 1, 1}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(VertexSprite)), D3D_OK);
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const FillShortcutCheck after = PlatformFillShortcutCheck();
    EXPECT_EQ(after.frames, before.frames + 1) << c.name;
    EXPECT_EQ(after.differingPixels, before.differingPixels) << c.name;
    EXPECT_EQ(after.whiteDiffuseDropped - before.whiteDiffuseDropped, c.dropped ? 1 : 0) << c.name;
    wantDropped += c.dropped;
  }
  const FillShortcutCheck check = PlatformFillShortcutCheck();
  EXPECT_EQ(check.differingFrames, 0);
  EXPECT_EQ(check.whiteDiffuseDropped, wantDropped);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->SetTexture(0, nullptr);
  tex->Release();
}

TEST_F(GlFillCheckTest, ABlendedDrawWithCoordinatesOutOfRangeIsDrawnWhole) {
  // Clear on the left, opaque on the right: a large blended draw of it is worth cutting into parts.
  IDirect3DTexture9* tex = MakeTexture(
      64, 64, D3DFMT_A8R8G8B8, [](UINT x, UINT) -> D3DCOLOR { return x < 32 ? 0x00FF0000 : 0xFF00FF00; });
  ASSERT_NE(tex, nullptr);
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    float x0, u0, u1;  // the first vertex's x and u, the right-hand vertices' u
    bool cut;
  };
  const Case cases[] = {
      {"in range", 100, 0, 1, true},
      {"a coordinate not a number", 100, nan, 1, false},
      {"coordinates beyond any texel", 100, 0, 1e9f, false},
      {"a position not a number", nan, 0, 1, false},
  };
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  dev->SetTexture(0, tex);
  dev->SetFVF(kFvfRhw);
  for (const Case& c : cases) {
    const FillShortcutCheck before = PlatformFillShortcutCheck();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0);
    VertexRhw q[4] = {{c.x0, 100, 0, 1, 0xFFFFFFFF, c.u0, 0},
                      {500, 100, 0, 1, 0xFFFFFFFF, c.u1, 0},
                      {100, 300, 0, 1, 0xFFFFFFFF, 0, 1},
                      {500, 300, 0, 1, 0xFFFFFFFF, c.u1, 1}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(VertexRhw)), D3D_OK) << c.name;
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const FillShortcutCheck after = PlatformFillShortcutCheck();
    EXPECT_EQ(after.partDraws - before.partDraws, c.cut ? 1 : 0) << c.name;
    EXPECT_EQ(after.differingPixels, before.differingPixels) << c.name;
  }
  dev->SetTexture(0, nullptr);
  tex->Release();
}

// Each fill shortcut against the plain path: every case is drawn over a coloured background both
// ways (check mode) and must come out the same in every pixel; the shortcut is counted where it
// fired and must fire exactly where the case says. The cases where it must not fire are ones a
// wrongly taken shortcut would show in the pixels.
TEST_F(GlFillCheckTest, BlendingIsLeftOffOnlyWhereEveryFragmentIsOpaque) {
  IDirect3DTexture9* opaque = MakeTexture(16, 16, D3DFMT_A8R8G8B8, [](UINT x, UINT y) -> D3DCOLOR {
    return 0xFF000000 | (x * 15) << 16 | (y * 15) << 8 | 0x40;
  });
  // Translucent on the left, opaque from texel 8 on.
  IDirect3DTexture9* half = MakeTexture(16, 16, D3DFMT_A8R8G8B8, [](UINT x, UINT y) -> D3DCOLOR {
    return (x < 8 ? 0x40000000u : 0xFF000000u) | (y * 15) << 16 | 0x8040;
  });
  ASSERT_TRUE(opaque && half);
  struct Case {
    const char* name;
    IDirect3DTexture9* texture;
    float u1, u2;     // across; 0.1 to 0.9 down
    D3DCOLOR corner;  // the last vertex's colour; the others are white
    DWORD src, dest;  // blend factors
    DWORD alphaArg1;  // the alpha is this times the diffuse alpha
    DWORD blendOp;
    bool leftOff;
  };
  const Case cases[] = {
      {"opaque texture, white", opaque, 0, 1, 0xFFFFFFFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
       D3DTA_TEXTURE, D3DBLENDOP_ADD, true},
      {"the texture's opaque part", half, 0.6f, 0.9f, 0xFFFFFFFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
       D3DTA_TEXTURE, D3DBLENDOP_ADD, true},
      {"source over nothing", opaque, 0, 1, 0xFFFFFFFF, D3DBLEND_ONE, D3DBLEND_ZERO, D3DTA_TEXTURE,
       D3DBLENDOP_ADD, true},
      {"a translucent vertex", opaque, 0, 1, 0x80FFFFFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
       D3DTA_TEXTURE, D3DBLENDOP_ADD, false},
      {"filtering reaches translucent texels", half, 0.5f, 0.9f, 0xFFFFFFFF, D3DBLEND_SRCALPHA,
       D3DBLEND_INVSRCALPHA, D3DTA_TEXTURE, D3DBLENDOP_ADD, false},
      {"additive", opaque, 0, 1, 0xFFFFFFFF, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DTA_TEXTURE, D3DBLENDOP_ADD,
       false},
      {"a translucent texture factor", opaque, 0, 1, 0xFFFFFFFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
       D3DTA_TFACTOR, D3DBLENDOP_ADD, false},
      // The shortcuts take the blend to be source x factor + target x factor.
      {"the blend equation a subtraction", opaque, 0, 1, 0xFFFFFFFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
       D3DTA_TEXTURE, D3DBLENDOP_REVSUBTRACT, false},
  };
  dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FFFFFF);
  dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  dev->SetFVF(kFvfRhw);
  long want = 0;
  for (const Case& c : cases) {
    const FillShortcutCheck before = PlatformFillShortcutCheck();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
    dev->SetRenderState(D3DRS_SRCBLEND, c.src);
    dev->SetRenderState(D3DRS_DESTBLEND, c.dest);
    dev->SetRenderState(D3DRS_BLENDOP, c.blendOp);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
    dev->SetTexture(0, c.texture);
    // Stretched over 200 x 200 pixels, so that filtering mixes neighbouring texels.
    VertexRhw q[4] = {{100, 100, 0, 1, 0xFFFFFFFF, c.u1, 0.1f},
                      {300, 100, 0, 1, 0xFFFFFFFF, c.u2, 0.1f},
                      {100, 300, 0, 1, 0xFFFFFFFF, c.u1, 0.9f},
                      {300, 300, 0, 1, c.corner, c.u2, 0.9f}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(VertexRhw)), D3D_OK);
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const FillShortcutCheck after = PlatformFillShortcutCheck();
    EXPECT_EQ(after.frames, before.frames + 1) << c.name;
    EXPECT_EQ(after.differingPixels, before.differingPixels) << c.name;
    EXPECT_EQ(after.opaqueDraws - before.opaqueDraws, c.leftOff ? 1 : 0) << c.name;
    want += c.leftOff;
  }
  const FillShortcutCheck check = PlatformFillShortcutCheck();
  EXPECT_EQ(check.differingFrames, 0);
  EXPECT_EQ(check.opaqueDraws, want);
  dev->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  dev->SetTexture(0, nullptr);
  opaque->Release();
  half->Release();
}

TEST_F(GlFillCheckTest, FilteringIsLeftOffOnlyWhereTexelsLandOneToOneOnPixelCentres) {
  // Every texel unlike its neighbours, so that any filtering shows.
  IDirect3DTexture9* tex = MakeTexture(16, 16, D3DFMT_A8R8G8B8, [](UINT x, UINT y) -> D3DCOLOR {
    return 0xFF000000 | ((x * 97 + y * 31) & 0xFF) << 16 | ((x * 13 + y * 71) & 0xFF) << 8 | ((x ^ y) * 16);
  });
  ASSERT_NE(tex, nullptr);
  struct Case {
    const char* name;
    float x, y, size;  // the quad's corner and size in pixels, 16 texels across
    bool mirrored;
    DWORD filter;
    bool leftOff;
  };
  // A pre-transformed corner at half a pixel puts the first texel's centre on a pixel's.
  const Case cases[] = {
      {"unscaled on pixel centres", 99.5f, 99.5f, 16, false, D3DTEXF_LINEAR, true},
      {"mirrored", 199.5f, 99.5f, 16, true, D3DTEXF_LINEAR, true},
      {"a quarter of a pixel off", 99.75f, 99.5f, 16, false, D3DTEXF_LINEAR, false},
      {"on texel edges", 100, 100, 16, false, D3DTEXF_LINEAR, false},
      {"scaled twice", 99.5f, 99.5f, 32, false, D3DTEXF_LINEAR, false},
      {"already unfiltered", 99.5f, 99.5f, 16, false, D3DTEXF_POINT, false},
  };
  dev->SetTexture(0, tex);
  dev->SetFVF(kFvfRhw);
  long want = 0;
  for (const Case& c : cases) {
    const FillShortcutCheck before = PlatformFillShortcutCheck();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
    const float u1 = c.mirrored ? 1.0f : 0.0f, u2 = 1.0f - u1;
    VertexRhw q[4] = {{c.x, c.y, 0, 1, 0xFFFFFFFF, u1, 0},
                      {c.x + c.size, c.y, 0, 1, 0xFFFFFFFF, u2, 0},
                      {c.x, c.y + c.size, 0, 1, 0xFFFFFFFF, u1, 1},
                      {c.x + c.size, c.y + c.size, 0, 1, 0xFFFFFFFF, u2, 1}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(VertexRhw)), D3D_OK);
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const FillShortcutCheck after = PlatformFillShortcutCheck();
    EXPECT_EQ(after.frames, before.frames + 1) << c.name;
    EXPECT_EQ(after.differingPixels, before.differingPixels) << c.name;
    EXPECT_EQ(after.nearestDraws - before.nearestDraws, c.leftOff ? 1 : 0) << c.name;
    want += c.leftOff;
  }
  const FillShortcutCheck check = PlatformFillShortcutCheck();
  EXPECT_EQ(check.differingFrames, 0);
  EXPECT_EQ(check.nearestDraws, want);
  dev->SetTexture(0, nullptr);
  tex->Release();
}

TEST_F(GlFillCheckTest, ABlendedQuadIsDrawnInPartsOnlyWhereNoPixelChanges) {
  // Clear (but red, so that drawing it unblended would show) on the left, half clear in the
  // middle, opaque on the right.
  IDirect3DTexture9* tex = MakeTexture(64, 64, D3DFMT_A8R8G8B8, [](UINT x, UINT y) -> D3DCOLOR {
    if (x < 24) return 0x00FF0000;
    if (x < 40) return 0x8000FF00 | y * 4;
    return 0xFF000000 | (x * 4) << 16 | (y * 4) << 8 | 0x80;
  });
  ASSERT_NE(tex, nullptr);
  struct Case {
    const char* name;
    D3DCOLOR color;   // every vertex's
    DWORD src, dest;  // blend factors
    DWORD blendOp;
    bool depthWrites;
    bool cut;
  };
  const Case cases[] = {
      {"white", 0xFFFFFFFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, false, true},
      {"translucent: the clear parts left out, none unblended", 0x80FFFFFF, D3DBLEND_SRCALPHA,
       D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, false, true},
      {"additive", 0xFFFFFFFF, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, false, false},
      {"depth written where the texture is clear", 0xFFFFFFFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
       D3DBLENDOP_ADD, true, false},
      {"the blend equation a subtraction", 0xFFFFFFFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
       D3DBLENDOP_REVSUBTRACT, false, false},
  };
  dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  dev->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  long want = 0;
  for (const Case& c : cases) {
    // 300 x 256 pixels, a little over four to a texel across.
    const VertexRhw q[4] = {{100, 100, 0.25f, 1, c.color, 0, 0},
                            {400, 100, 0.25f, 1, c.color, 1, 0},
                            {100, 356, 0.25f, 1, c.color, 0, 1},
                            {400, 356, 0.25f, 1, c.color, 1, 1}};
    FillShortcutCheck before, after;
    ASSERT_NO_FATAL_FAILURE(DrawQuadOverVeil(
        c.name, 0xFF204060, tex, c.depthWrites, q,
        [&] {
          dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
          dev->SetRenderState(D3DRS_SRCBLEND, c.src);
          dev->SetRenderState(D3DRS_DESTBLEND, c.dest);
          dev->SetRenderState(D3DRS_BLENDOP, c.blendOp);
        },
        before, after));
    EXPECT_EQ(after.partDraws - before.partDraws, c.cut ? 1 : 0) << c.name;
    want += c.cut;
  }
  const FillShortcutCheck check = PlatformFillShortcutCheck();
  EXPECT_EQ(check.differingFrames, 0);
  EXPECT_EQ(check.partDraws, want);
  dev->SetTexture(0, nullptr);
  tex->Release();
}

// A stretched, filtered quad cut next to a border between clear and opaque texels. Four pixels to a
// texel, so a block of 32 pixels shows eight texels; the border is put at every texel from one block
// edge to the next and one past it, across and down, with the clear texels before it and after it.
// Filtering reaches one texel past the texels a block covers: a block whose own texels are all of one
// kind but whose neighbour across the border is within that reach must still be drawn blended.
TEST_F(GlFillCheckTest, ACutNextToABorderOfClearAndOpaqueTexelsChangesNoPixel) {
  dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  dev->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  dev->SetFVF(kFvfRhw);
  // The quad's pixels start a block: texels 8k to 8k + 7 lie under block k.
  const VertexRhw q[4] = {{100, 100, 0, 1, 0xFFFFFFFF, 0, 0},
                          {356, 100, 0, 1, 0xFFFFFFFF, 1, 0},
                          {100, 356, 0, 1, 0xFFFFFFFF, 0, 1},
                          {356, 356, 0, 1, 0xFFFFFFFF, 1, 1}};
  long cases = 0;
  for (const bool down : {false, true}) {
    for (const bool clearFirst : {true, false}) {
      for (UINT border = 7; border <= 17; ++border) {
        SCOPED_TRACE(testing::Message() << (down ? "down" : "across") << (clearFirst ? ", clear" : ", opaque")
                                        << " before texel " << border);
        // Clear texels are red, so that drawing them unblended would show; opaque ones differ from
        // their neighbours, so that filtering shows.
        IDirect3DTexture9* tex = MakeTexture(64, 64, D3DFMT_A8R8G8B8, [&](UINT x, UINT y) -> D3DCOLOR {
          const bool clear = ((down ? y : x) < border) == clearFirst;
          return clear ? 0x00FF0000u : 0xFF000000u | (x * 4) << 16 | (y * 4) << 8 | ((x ^ y) & 1) * 0xFF;
        });
        ASSERT_NE(tex, nullptr);
        const FillShortcutCheck before = PlatformFillShortcutCheck();
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
        dev->SetTexture(0, tex);
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(VertexRhw)), D3D_OK);
        const FillShortcutCheck after = PresentCompared(before);
        dev->SetTexture(0, nullptr);
        tex->Release();
        EXPECT_EQ(after.partDraws - before.partDraws, 1);
        ++cases;
      }
    }
  }
  const FillShortcutCheck check = PlatformFillShortcutCheck();
  EXPECT_EQ(check.differingFrames, 0);
  EXPECT_EQ(check.partDraws, cases);
}

// An alpha test against 255 over opaque fragments (which also leave blending off): greater than
// 255, not equal to 255 and less than 255 discard every fragment, so the test must stay; at least
// 255, or greater than 254, passes them all and may go.
TEST_F(GlFillCheckTest, AnAlphaTestAgainst255IsLeftOffOnlyWhereOpaqueFragmentsPass) {
  IDirect3DTexture9* tex = MakeTexture(16, 16, D3DFMT_A8R8G8B8, [](UINT x, UINT y) -> D3DCOLOR {
    return 0xFF000000 | (x * 15) << 16 | (y * 15) << 8 | 0x40;
  });
  ASSERT_NE(tex, nullptr);
  struct Case {
    const char* name;
    DWORD func, ref;
    bool leftOff;
  };
  const Case cases[] = {
      {"greater than 255", D3DCMP_GREATER, 255, false}, {"not equal to 255", D3DCMP_NOTEQUAL, 255, false},
      {"less than 255", D3DCMP_LESS, 255, false},       {"at least 255", D3DCMP_GREATEREQUAL, 255, true},
      {"greater than 254", D3DCMP_GREATER, 254, true},  {"not equal to 254", D3DCMP_NOTEQUAL, 254, true},
  };
  dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  dev->SetTexture(0, tex);
  dev->SetFVF(kFvfRhw);
  long want = 0;
  for (const Case& c : cases) {
    const FillShortcutCheck before = PlatformFillShortcutCheck();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
    dev->SetRenderState(D3DRS_ALPHAFUNC, c.func);
    dev->SetRenderState(D3DRS_ALPHAREF, c.ref);
    // Stretched over 200 x 200 pixels.
    const VertexRhw q[4] = {{100, 100, 0, 1, 0xFFFFFFFF, 0, 0},
                            {300, 100, 0, 1, 0xFFFFFFFF, 1, 0},
                            {100, 300, 0, 1, 0xFFFFFFFF, 0, 1},
                            {300, 300, 0, 1, 0xFFFFFFFF, 1, 1}};
    SCOPED_TRACE(c.name);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(VertexRhw)), D3D_OK);
    const FillShortcutCheck after = PresentCompared(before);
    EXPECT_EQ(after.opaqueDraws - before.opaqueDraws, 1);
    EXPECT_EQ(after.alphaTestsLeftOff - before.alphaTestsLeftOff, c.leftOff ? 1 : 0);
    want += c.leftOff;
  }
  const FillShortcutCheck check = PlatformFillShortcutCheck();
  EXPECT_EQ(check.differingFrames, 0);
  EXPECT_EQ(check.alphaTestsLeftOff, want);
  dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  dev->SetTexture(0, nullptr);
  tex->Release();
}

// The benchmarks' count of the pixels each frame draws.
class GlPixelCountTest : public GlDeviceTest {
 protected:
  void TearDown() override {
    PlatformCountDrawnPixels(false);
    PlatformAllowFillShortcuts(true);
    GlDeviceTest::TearDown();
  }
};

TEST_F(GlPixelCountTest, EachPresentCountsThePixelsItsDrawsPutInTheTargetAndChangesNone) {
  // Clear on the left, opaque on the right: drawn blended, its clear part is left out.
  IDirect3DTexture9* tex = MakeTexture(64, 64, D3DFMT_A8R8G8B8, [](UINT x, UINT y) -> D3DCOLOR {
    return x < 24 ? 0x00FF0000 : 0xFF000000 | (x * 4) << 16 | (y * 4) << 8 | 0x80;
  });
  ASSERT_NE(tex, nullptr);
  dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  dev->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  dev->SetFVF(kFvfRhw);
  auto quad = [&](float x1, float y1, float x2, float y2, float z) {
    const VertexRhw q[4] = {{x1, y1, z, 1, 0xFFFFFFFF, 0, 0},
                            {x2, y1, z, 1, 0xFFFFFFFF, 1, 0},
                            {x1, y2, z, 1, 0xFFFFFFFF, 0, 1},
                            {x2, y2, z, 1, 0xFFFFFFFF, 1, 1}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(VertexRhw)), D3D_OK);
  };
  // A frame: two untextured quads, the second half behind the first (its hidden half fails the
  // depth test), then the blended textured quad, 300 x 256 pixels.
  auto frame = [&](std::vector<D3DCOLOR>* picture) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060, 1.0f, 0);
    dev->SetTexture(0, nullptr);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    quad(0, 0, 100, 100, 0.25f);
    quad(50, 0, 150, 100, 0.5f);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetTexture(0, tex);
    quad(100, 200, 400, 456, 0);
    *picture = Snapshot();
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  };
  constexpr long long kUntextured = 100 * 100 + 50 * 100, kWhole = 300 * 256;
  std::vector<D3DCOLOR> uncounted, counted, whole;
  frame(&uncounted);
  const long long before = PlatformDrawnPixels();
  frame(&uncounted);
  EXPECT_EQ(PlatformDrawnPixels(), before) << "not counted while off";
  PlatformCountDrawnPixels(true);
  frame(&counted);
  const long long withShortcuts = PlatformDrawnPixels();
  PlatformAllowFillShortcuts(false);
  frame(&whole);
  const long long withoutShortcuts = PlatformDrawnPixels();
  ASSERT_FALSE(uncounted.empty());
  EXPECT_TRUE(counted == uncounted) << "counting changed the picture";
  EXPECT_TRUE(whole == uncounted);
  // Every fragment of the plain path; with the shortcuts, most of the clear part (24 of 64 texel
  // columns, about 112 pixels across, less what filtering mixes with the opaque texels and what
  // the parts' whole tiles take in) is left out.
  EXPECT_EQ(withoutShortcuts, kUntextured + kWhole);
  EXPECT_LE(withShortcuts, kUntextured + kWhole - 64 * 256);
  EXPECT_GE(withShortcuts, kUntextured + 187 * 256);
  PlatformCountDrawnPixels(false);
  frame(&counted);
  EXPECT_EQ(PlatformDrawnPixels(), withoutShortcuts) << "the last counted frame's figure stays";
  dev->SetTexture(0, nullptr);
  tex->Release();
}

// The switch a player has: VQ_FILL_SHORTCUTS in the environment when the game makes Direct3D.
class GlFillSwitchTest : public GlDeviceTest {
 protected:
  void SetUp() override {}  // each run makes its own device
  void TearDown() override {
    GlDeviceTest::TearDown();
    unsetenv("VQ_FILL_SHORTCUTS");
    PlatformAllowFillShortcuts(true);
    PlatformCheckFillShortcuts(false);
  }
};

TEST_F(GlFillSwitchTest, TheEnvironmentTurnsTheShortcutsOffForTheRun) {
  struct Run {
    const char* value;
    long draws;  // made with the shortcuts allowed
  };
  for (const Run& run : {Run{"0", 0}, Run{"1", 1}}) {
    setenv("VQ_FILL_SHORTCUTS", run.value, 1);
    PlatformCheckFillShortcuts(true);
    GlDeviceTest::SetUp();
    ASSERT_NE(dev, nullptr);
    DrawRhwQuad(10, 10, 20, 20, 0xFFFFFFFF);
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const FillShortcutCheck check = PlatformFillShortcutCheck();
    EXPECT_EQ(check.frames, 1) << run.value;
    EXPECT_EQ(check.differingFrames, 0) << run.value;
    EXPECT_EQ(check.draws, run.draws) << run.value;
    GlDeviceTest::TearDown();
    dev = nullptr;
    d3d = nullptr;
  }
}

TEST_F(GlDeviceTest, CullingRemovesCounterClockwiseTriangles) {
  // Screen y grows downward: (x, y) -> (x + 40, y) -> (x, y + 40) runs clockwise.
  auto draw = [&](float x, bool clockwise) {
    VertexRhw t[3] = {{x, 10, 0, 1, 0xFFFFFFFF, 0, 0},
                      {x + 40, 10, 0, 1, 0xFFFFFFFF, 0, 0},
                      {x, 50, 0, 1, 0xFFFFFFFF, 0, 0}};
    if (!clockwise) std::swap(t[1], t[2]);
    dev->SetFVF(kFvfRhw);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, t, sizeof(VertexRhw));
  };
  struct Case {
    DWORD cull;
    bool clockwiseShown, counterShown;
  };
  const Case cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
  for (const Case& c : cases) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(D3DRS_CULLMODE, c.cull);
    draw(100, true);
    draw(200, false);
    std::vector<D3DCOLOR> s = Snapshot();
    EXPECT_EQ((s[20 * 800 + 110] & 0xFFFFFF) != 0, c.clockwiseShown) << "cull " << c.cull;
    EXPECT_EQ((s[20 * 800 + 210] & 0xFFFFFF) != 0, c.counterShown) << "cull " << c.cull;
  }
}

// A lit, textured, z-buffered scene under the page camera: a white square facing the camera, a red
// one behind it and offset to the right, and a green one in front drawn with its back to the camera.
class GlMeshTest : public GlDeviceTest {
 protected:
  void SetUp() override {
    GlDeviceTest::SetUp();
    auto solid = [this](D3DCOLOR c) {
      static D3DCOLOR colour;
      colour = c;
      return MakeTexture(4, 4, D3DFMT_A8R8G8B8, [](UINT, UINT) { return colour; });
    };
    white = solid(0xFFFFFFFF);
    red = solid(0xFFFF0000);
    green = solid(0xFF00FF00);
    ASSERT_EQ(dev->CreateVertexBuffer(12 * sizeof(VertexMesh), D3DUSAGE_WRITEONLY, kFvfMesh, D3DPOOL_MANAGED,
                                      &vb, nullptr),
              D3D_OK);
    ASSERT_EQ(dev->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    VertexMesh* v = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void**>(&v), 0), D3D_OK);
    auto square = [](VertexMesh* out, float cx, float z, float nz) {
      const float h = 500;
      out[0] = {cx - h, h, z, 0, 0, nz, 0, 0};   // top left
      out[1] = {cx + h, h, z, 0, 0, nz, 1, 0};   // top right
      out[2] = {cx - h, -h, z, 0, 0, nz, 0, 1};  // bottom left
      out[3] = {cx + h, -h, z, 0, 0, nz, 1, 1};  // bottom right
    };
    square(v, 0, 0, -1);
    square(v + 4, 300, 500, -1);
    square(v + 8, 0, -500, -1);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    WORD* idx = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0), D3D_OK);
    const WORD clockwise[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(idx, clockwise, sizeof clockwise);
    ASSERT_EQ(ib->Unlock(), D3D_OK);
    ASSERT_EQ(dev->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ibBack, nullptr), D3D_OK);
    ASSERT_EQ(ibBack->Lock(0, 0, reinterpret_cast<void**>(&idx), 0), D3D_OK);
    const WORD counter[6] = {0, 2, 1, 2, 3, 1};
    std::memcpy(idx, counter, sizeof counter);
    ASSERT_EQ(ibBack->Unlock(), D3D_OK);
  }
  void TearDown() override {
    dev->SetTexture(0, nullptr);
    for (IUnknown* o :
         {static_cast<IUnknown*>(white), static_cast<IUnknown*>(red), static_cast<IUnknown*>(green),
          static_cast<IUnknown*>(vb), static_cast<IUnknown*>(ib), static_cast<IUnknown*>(ibBack)})
      if (o) o->Release();
    GlDeviceTest::TearDown();
  }

  void Render(D3DVECTOR lightDirection) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    D3DMATRIX proj = PerspectiveFovLH(0.785375f, 4.0f / 3.0f, 1, 10000);
    D3DMATRIX view = Identity();  // D3DXMatrixLookAtLH from (0, 0, -2500) at the origin, y up
    view._43 = 2500;
    D3DMATRIX world = Identity();
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    dev->SetTransform(D3DTS_VIEW, &view);
    dev->SetTransform(D3DTS_WORLD, &world);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    dev->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFF141414);
    dev->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    D3DMATERIAL9 m{};
    m.Diffuse = m.Ambient = {1, 1, 1, 1};
    dev->SetMaterial(&m);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = lightDirection;
    light.Range = 100000;
    dev->SetLight(0, &light);
    dev->LightEnable(0, TRUE);
    dev->SetFVF(kFvfMesh);
    dev->SetStreamSource(0, vb, 0, sizeof(VertexMesh));
    dev->SetIndices(ib);
    dev->SetTexture(0, white);
    ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    dev->SetTexture(0, red);
    ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK);
    dev->SetIndices(ibBack);
    dev->SetTexture(0, green);
    ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 8, 0, 4, 0, 2), D3D_OK);
  }

  IDirect3DTexture9 *white = nullptr, *red = nullptr, *green = nullptr;
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9 *ib = nullptr, *ibBack = nullptr;
};

TEST_F(GlMeshTest, DepthCullingAndLighting) {
  // The light travels into the screen (+z) and meets the squares' fronts (normal -z).
  Render({0, 0, 1});
  std::vector<D3DCOLOR> s = Snapshot();
  ASSERT_FALSE(s.empty());
  auto at = [&](int x, int y) { return s[y * 800 + x]; };
  EXPECT_TRUE(Near(at(400, 300), 0xFFFFFF, 2)) << std::hex << at(400, 300);  // lit; green back face culled
  EXPECT_TRUE(Near(at(450, 300), 0xFFFFFF, 2)) << std::hex << at(450, 300);  // red square hidden behind
  EXPECT_TRUE(Near(at(575, 300), 0xFF0000, 2)) << std::hex << at(575, 300);  // red square beside it
  EXPECT_TRUE(Near(at(400, 120), 0x000000, 0)) << std::hex << at(400, 120);  // above the white square
  // The white square spans about 290 pixels centred on the screen, the right way up: its top
  // edge is near row 155 and its left edge near column 255.
  EXPECT_TRUE(Near(at(400, 160), 0xFFFFFF, 2));
  EXPECT_TRUE(Near(at(400, 150), 0x000000, 0));
  EXPECT_TRUE(Near(at(260, 300), 0xFFFFFF, 2));
  EXPECT_TRUE(Near(at(250, 300), 0x000000, 0));
}

TEST_F(GlMeshTest, DirectionalLightTravelsAlongItsDirection) {
  // Travelling towards the camera the light reaches only the squares' backs: ambient alone.
  Render({0, 0, -1});
  EXPECT_TRUE(Near(Pixel(400, 300), 0x141414, 1)) << std::hex << Pixel(400, 300);
  // Sideways at 60 degrees: diffuse cos 60 = 0.5 plus the ambient 0x14.
  Render({0.8660254f, 0, 0.5f});
  EXPECT_TRUE(Near(Pixel(400, 300), 0x949494, 2)) << std::hex << Pixel(400, 300);
}

TEST_F(GlDeviceTest, TextureLockRoundTripAndSubRectangle) {
  IDirect3DTexture9* tex = MakeTexture(4, 4, D3DFMT_A8R8G8B8, [](UINT x, UINT y) -> D3DCOLOR {
    return 0xFF000000 | (x * 60) << 16 | (y * 60) << 8 | 0x11;
  });
  D3DLOCKED_RECT lr{};
  RECT sub{1, 1, 3, 3};
  ASSERT_EQ(tex->LockRect(0, &lr, &sub, 0), D3D_OK);
  EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  D3DCOLOR c;
  std::memcpy(&c, lr.pBits, 4);
  EXPECT_EQ(c, 0xFF3C3C11u);  // texel (1, 1) as written
  const D3DCOLOR magenta = 0xFFFF00FF;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, &magenta, 4);
  ASSERT_EQ(tex->UnlockRect(0), D3D_OK);
  RECT outside{2, 2, 5, 3};
  EXPECT_EQ(tex->LockRect(0, &lr, &outside, 0), D3DERR_INVALIDCALL);

  // Drawn texel for pixel with point sampling, each texel 4 pixels wide.
  dev->SetTexture(0, tex);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  DrawRhwQuad(0, 0, 16, 16, 0xFFFFFFFF);
  std::vector<D3DCOLOR> s = Snapshot();
  for (UINT y = 0; y < 4; ++y)
    for (UINT x = 0; x < 4; ++x) {
      bool inSub = x >= 1 && x < 3 && y >= 1 && y < 3;
      D3DCOLOR want = inSub ? 0xFF00FF : ((x * 60) << 16 | (y * 60) << 8 | 0x11);
      EXPECT_TRUE(Near(s[(y * 4 + 2) * 800 + x * 4 + 2], want, 0))
          << x << "," << y << " " << std::hex << s[(y * 4 + 2) * 800 + x * 4 + 2];
    }
  dev->SetTexture(0, nullptr);
  tex->Release();
}

TEST_F(GlDeviceTest, ADrawnManagedTextureIsHeldOnceAndALaterLockReadsItBack) {
  auto texel = [](UINT x, UINT y) -> D3DCOLOR { return 0x80000000 | (x * 60) << 16 | (y * 60) << 8 | 0x22; };
  IDirect3DTexture9* tex = MakeTexture(4, 4, D3DFMT_A8R8G8B8, texel);
  auto* t = static_cast<platform::d3d9::Texture*>(tex);
  EXPECT_TRUE(t->HasSystemCopy(0)) << "kept until the driver has it";
  dev->SetTexture(0, tex);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  DrawRhwQuad(0, 0, 16, 16, 0xFFFFFFFF);
  EXPECT_FALSE(t->HasSystemCopy(0)) << "dropped once uploaded";

  // A lock reads every texel back, alpha included; a write to part of it is drawn with the rest kept.
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
  for (UINT y = 0; y < 4; ++y)
    for (UINT x = 0; x < 4; ++x) {
      D3DCOLOR c;
      std::memcpy(&c, static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
      EXPECT_EQ(c, texel(x, y)) << x << "," << y;
    }
  const D3DCOLOR cyan = 0xFF00FFFF;
  std::memcpy(lr.pBits, &cyan, 4);
  ASSERT_EQ(tex->UnlockRect(0), D3D_OK);
  DrawRhwQuad(0, 0, 16, 16, 0xFFFFFFFF);
  EXPECT_FALSE(t->HasSystemCopy(0));
  std::vector<D3DCOLOR> s = Snapshot();
  EXPECT_TRUE(Near(s[2 * 800 + 2], 0x00FFFF, 0)) << std::hex << s[2 * 800 + 2];
  EXPECT_TRUE(Near(s[(3 * 4 + 2) * 800 + 3 * 4 + 2], texel(3, 3) & 0xFFFFFF, 0));
  dev->SetTexture(0, nullptr);
  tex->Release();

  // The back buffer keeps no copy of its own between locks, and a lock still sees the frame.
  EXPECT_EQ(0xFF00FFFFu, Pixel(1, 1) | 0xFF000000u);
  IDirect3DSurface9* bb = nullptr;
  ASSERT_EQ(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
  EXPECT_TRUE(static_cast<platform::d3d9::DeviceSurface*>(bb)->Pixels().empty());
  bb->Release();
}

TEST_F(GlDeviceTest, MipLevelsAreUploadedAndSampledPerLevel) {
  IDirect3DTexture9* tex = nullptr;
  ASSERT_EQ(dev->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
  ASSERT_EQ(tex->GetLevelCount(), 4u);
  const D3DCOLOR colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  for (UINT level = 0; level < 4; ++level) {
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(tex->GetLevelDesc(level, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 8u >> level);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(tex->GetSurfaceLevel(level, &surface), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(surface->LockRect(&lr, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x)
        std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, &colours[level], 4);
    ASSERT_EQ(surface->UnlockRect(), D3D_OK);
    surface->Release();
  }
  dev->SetTexture(0, tex);
  dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  DrawRhwQuad(0, 0, 8, 8, 0xFFFFFFFF);    // level 0
  DrawRhwQuad(20, 0, 22, 2, 0xFFFFFFFF);  // 8 texels on 2 pixels: level 2
  DrawRhwQuad(30, 0, 31, 1, 0xFFFFFFFF);  // level 3
  std::vector<D3DCOLOR> s = Snapshot();
  EXPECT_EQ(s[4 * 800 + 4], colours[0]);
  EXPECT_EQ(s[1 * 800 + 21], colours[2]);
  EXPECT_EQ(s[0 * 800 + 30], colours[3]);
  dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);  // only level 0 is sampled
  DrawRhwQuad(40, 0, 41, 1, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(40, 0), colours[0]);
  dev->SetTexture(0, nullptr);
  tex->Release();
}

TEST_F(GlDeviceTest, OutOfRangeIndexedDrawsFailAndDrawNothing) {
  VertexRhw q[4] = {{10, 10, 0, 1, 0xFFFFFFFF, 0, 0},
                    {50, 10, 0, 1, 0xFFFFFFFF, 0, 0},
                    {10, 50, 0, 1, 0xFFFFFFFF, 0, 0},
                    {50, 50, 0, 1, 0xFFFFFFFF, 0, 0}};
  const WORD bad[6] = {0, 1, 2, 2, 1, 4};
  dev->SetFVF(kFvfRhw);
  EXPECT_EQ(
      dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, bad, D3DFMT_INDEX16, q, sizeof(VertexRhw)),
      D3DERR_INVALIDCALL);
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer(sizeof q, 0, kFvfRhw, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  ASSERT_EQ(dev->CreateIndexBuffer(sizeof bad, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  void* p = nullptr;
  vb->Lock(0, 0, &p, 0);
  std::memcpy(p, q, sizeof q);
  vb->Unlock();
  ib->Lock(0, 0, &p, 0);
  std::memcpy(p, bad, sizeof bad);
  ib->Unlock();
  dev->SetStreamSource(0, vb, 0, sizeof(VertexRhw));
  dev->SetIndices(ib);
  EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 5, 0, 2),
            D3DERR_INVALIDCALL);  // vertex 4 missing
  EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2),
            D3DERR_INVALIDCALL);                                                 // index 4 > range
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);  // 5 vertices
  EXPECT_EQ(Pixel(30, 20) & 0xFFFFFF, 0u);
  EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3D_OK);  // the good triangle
  EXPECT_EQ(Pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu);
  vb->Release();
  ib->Release();
}

TEST_F(GlDeviceTest, LostResetCycleKeepsTexturesAndBackBufferSurvivesPresent) {
  IDirect3DTexture9* tex =
      MakeTexture(2, 2, D3DFMT_A8R8G8B8, [](UINT, UINT) -> D3DCOLOR { return 0xFF00FF00; });
  dev->SetTexture(0, tex);
  DrawRhwQuad(0, 0, 10, 10, 0xFFFFFFFF);  // uploads the texture
  platform::SimulateDeviceLost(dev);
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24X8;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  ASSERT_EQ(dev->Reset(&pp), D3D_OK);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);
  IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
  dev->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);  // a reset unbinds everything
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->SetTexture(0, tex);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawRhwQuad(100, 100, 110, 110, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(105, 105) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(Pixel(105, 105) & 0xFFFFFF, 0x00FF00u);  // still readable after presenting
  RECT r{0, 0, 10, 10};
  EXPECT_EQ(dev->Present(&r, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  dev->SetTexture(0, nullptr);
  tex->Release();
}

TEST_F(GlDeviceTest, TweeningBlendsTwoKeyFrames) {
  const D3DVERTEXELEMENT9 decl[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
      {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
      {1, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 1},
      {2, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      D3DDECL_END()};
  IDirect3DVertexDeclaration9* d = nullptr;
  ASSERT_EQ(dev->CreateVertexDeclaration(decl, &d), D3D_OK);
  struct PosNormal {
    float x, y, z, nx, ny, nz;
  };
  auto frame = [&](float x) {
    IDirect3DVertexBuffer9* vb = nullptr;
    EXPECT_EQ(dev->CreateVertexBuffer(4 * 24, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_NORMAL, D3DPOOL_MANAGED,
                                      &vb, nullptr),
              D3D_OK);
    PosNormal v[4] = {{x, 100, 0.5f, 0, 0, -1},
                      {x + 20, 100, 0.5f, 0, 0, -1},
                      {x, 120, 0.5f, 0, 0, -1},
                      {x + 20, 120, 0.5f, 0, 0, -1}};
    void* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, v, sizeof v);
    vb->Unlock();
    return vb;
  };
  IDirect3DVertexBuffer9* a = frame(100);
  IDirect3DVertexBuffer9* b = frame(200);
  IDirect3DVertexBuffer9* uv = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer(4 * 8, D3DUSAGE_WRITEONLY, D3DFVF_TEX1, D3DPOOL_MANAGED, &uv, nullptr),
            D3D_OK);
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(dev->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  void* p = nullptr;
  ib->Lock(0, 0, &p, 0);
  const WORD idx[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(p, idx, sizeof idx);
  ib->Unlock();
  D3DMATRIX id = Identity(), proj = PixelOrtho();
  dev->SetTransform(D3DTS_WORLD, &id);
  dev->SetTransform(D3DTS_VIEW, &id);
  dev->SetTransform(D3DTS_PROJECTION, &proj);
  dev->SetVertexDeclaration(d);
  dev->SetStreamSource(0, a, 0, 24);
  dev->SetStreamSource(1, b, 0, 24);
  dev->SetStreamSource(2, uv, 0, 8);
  dev->SetIndices(ib);
  dev->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
  struct Case {
    float factor;
    int inside, outside;
  };
  const Case cases[] = {{0.0f, 110, 160}, {0.5f, 160, 110}, {1.0f, 210, 160}};
  for (const Case& c : cases) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(D3DRS_TWEENFACTOR, D3DFloatToDword(c.factor));
    ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    std::vector<D3DCOLOR> s = Snapshot();
    EXPECT_EQ(s[110 * 800 + c.inside] & 0xFFFFFF, 0xFFFFFFu) << c.factor;
    EXPECT_EQ(s[110 * 800 + c.outside] & 0xFFFFFF, 0u) << c.factor;
  }
  dev->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  dev->SetVertexDeclaration(nullptr);
  for (IUnknown* o : {static_cast<IUnknown*>(a), static_cast<IUnknown*>(b), static_cast<IUnknown*>(uv),
                      static_cast<IUnknown*>(ib), static_cast<IUnknown*>(d)})
    o->Release();
}

TEST(GlDirect3DTest, CapsAndFormats) {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
  D3DCAPS9 caps{};
  ASSERT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_GE(caps.MaxTextureWidth, 1024u);
  EXPECT_TRUE(caps.AlphaCmpCaps & D3DCMPCAPS_GREATEREQUAL);
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_TRUE(caps.VertexProcessingCaps & D3DVTXPCAPS_TWEENING);
  EXPECT_EQ(
      d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                             D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8),
      D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                   D3DFMT_DXT5),
            D3DERR_NOTAVAILABLE);
  D3DDISPLAYMODE mode{};
  EXPECT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_NE(d3d->GetAdapterMonitor(D3DADAPTER_DEFAULT), nullptr);
  d3d->Release();
}

// The device on a window of the window layer: it renders, survives a full-screen toggle with a
// reset, and a window destroyed before the device is released leaves the device failing safely.
LRESULT PlainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A window of the window layer with a device presenting into it, made by MakeWindowDevice and
// ended by EndWindowDevice (after the test released the device and destroyed the window itself
// where it wanted to).
struct WindowDevice {
  const char16_t* className = nullptr;
  HINSTANCE instance = nullptr;
  HWND hwnd = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* dev = nullptr;
  D3DPRESENT_PARAMETERS pp{};
};

// false (with the failure recorded) when the window or the device could not be made.
bool MakeWindowDevice(const char16_t* className, DWORD style, int width, int height, bool depth,
                      WindowDevice* out) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PlainWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  RegisterClassExW(&wc);
  out->className = className;
  out->instance = wc.hInstance;
  out->hwnd =
      CreateWindowW(className, u"test", style, 0, 0, width, height, nullptr, nullptr, wc.hInstance, nullptr);
  if (!out->hwnd) {
    ADD_FAILURE() << "no window";
    return false;
  }
  out->d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!out->d3d) {
    ADD_FAILURE() << "no Direct3D";
    return false;
  }
  D3DPRESENT_PARAMETERS& pp = out->pp;
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = out->hwnd;
  pp.EnableAutoDepthStencil = depth;
  pp.AutoDepthStencilFormat = depth ? D3DFMT_D16 : D3DFMT_UNKNOWN;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  HRESULT hr = out->d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, out->hwnd,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &out->dev);
  if (hr != D3D_OK) {
    ADD_FAILURE() << "CreateDevice: " << std::hex << hr;
    return false;
  }
  return true;
}

void EndWindowDevice(WindowDevice& w) {
  if (w.hwnd) DestroyWindow(w.hwnd);
  PlatformReleaseDestroyedWindows();
  if (w.d3d) w.d3d->Release();
  UnregisterClassW(w.className, w.instance);
}

TEST(GlDeviceWindowTest, RendersIntoAPlatformWindowAndOutlivesIt) {
  WindowDevice w;
  ASSERT_TRUE(MakeWindowDevice(u"GlDeviceTestWindow", WS_OVERLAPPEDWINDOW, 1000, 600, true, &w));
  IDirect3DDevice9* dev = w.dev;
  D3DPRESENT_PARAMETERS& pp = w.pp;
  HWND hwnd = w.hwnd;
  auto pixel = [&](int x, int y) {
    IDirect3DSurface9* bb = nullptr;
    D3DCOLOR c = 0;
    if (dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb) != D3D_OK) return c;
    D3DLOCKED_RECT lr{};
    RECT r{x, y, x + 1, y + 1};
    if (bb->LockRect(&lr, &r, D3DLOCK_READONLY) == D3D_OK) {
      std::memcpy(&c, lr.pBits, 4);
      bb->UnlockRect();
    }
    bb->Release();
    return c;
  };
  EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(pixel(799, 599), 0xFF336699u);

  // Full screen and back: the window changes, the target stays 800x600 and keeps working.
  EXPECT_TRUE(PlatformSetWindowFullscreen(hwnd, true));
  ASSERT_EQ(dev->Reset(&pp), D3D_OK);
  EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_TRUE(PlatformSetWindowFullscreen(hwnd, false));
  ASSERT_EQ(dev->Reset(&pp), D3D_OK);
  EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(pixel(0, 0), 0xFF0000FFu);
  D3DSURFACE_DESC desc{};
  IDirect3DSurface9* bb = nullptr;
  ASSERT_EQ(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
  bb->GetDesc(&desc);
  bb->Release();
  EXPECT_EQ(desc.Width, 800u);
  EXPECT_EQ(desc.Height, 600u);

  IDirect3DTexture9* tex = nullptr;
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
  dev->SetTexture(0, tex);
  // Drawn once, so that the driver holds the texture's only copy.
  VertexRhw tri[3] = {
      {0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {8, 0, 0, 1, 0xFFFFFFFF, 1, 0}, {0, 8, 0, 1, 0xFFFFFFFF, 0, 1}};
  dev->SetFVF(kFvfRhw);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(VertexRhw)), D3D_OK);
  EXPECT_FALSE(static_cast<platform::d3d9::Texture*>(tex)->HasSystemCopy(0));
  DestroyWindow(hwnd);
  w.hwnd = nullptr;
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  // Its pixels cannot be read back now: a lock fails rather than hand out zeros, which a write
  // lock would upload over the texture.
  D3DLOCKED_RECT lr{};
  EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
  EXPECT_EQ(tex->UnlockRect(0), D3DERR_INVALIDCALL);
  tex->Release();
  EXPECT_EQ(dev->Release(), 0u);
  EndWindowDevice(w);
}

// A window of another size gets the picture scaled with filtering: every pixel of the presented
// window against a bilinear stretch of the known picture, up to the rounding of the driver's 8-bit
// filtering. The picture has a bright band at the top (to catch a flip) and a white right half.
TEST(GlDeviceWindowTest, AScaledPresentIsTheFilteredPictureInEveryPixel) {
  WindowDevice w;
  ASSERT_TRUE(
      MakeWindowDevice(u"GlDeviceScaledWindow", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 1600, 1200, false, &w));
  IDirect3DDevice9* dev = w.dev;
  // The picture: black, the right half white, a band of red over the top 150 rows.
  const auto picture = [](int x, int y) -> std::uint32_t {
    if (y < 150) return 0xFFC02010u;
    return x >= 400 ? 0xFFFFFFFFu : 0xFF000000u;
  };
  const D3DRECT white{400, 150, 800, 600}, band{0, 0, 800, 150};
  EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  EXPECT_EQ(dev->Clear(1, &white, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
  EXPECT_EQ(dev->Clear(1, &band, D3DCLEAR_TARGET, 0xFFC02010, 1.0f, 0), D3D_OK);
  ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  int width = 0, height = 0;
  std::vector<unsigned char> shown;
  ASSERT_TRUE(PlatformReadPresentedPicture(&width, &height, &shown));
  ASSERT_EQ(width, 1600);
  ASSERT_EQ(height, 1200);
  // Twice the size: window pixel centre x + 0.5 samples the picture at (x + 0.5) / 2.
  const auto channel = [&](int x, int y, int shift) {
    return static_cast<double>((picture(std::clamp(x, 0, 799), std::clamp(y, 0, 599)) >> shift) & 0xFF);
  };
  int worst = 0, worstX = 0, worstY = 0;
  for (int y = 0; y < height; ++y) {
    const double v = (y + 0.5) / 2 - 0.5;
    const int y0 = static_cast<int>(std::floor(v));
    const double fy = v - y0;
    for (int x = 0; x < width; ++x) {
      const double u = (x + 0.5) / 2 - 0.5;
      const int x0 = static_cast<int>(std::floor(u));
      const double fx = u - x0;
      for (int c = 0; c < 3; ++c) {  // B, G, R: the window keeps no alpha
        const int shift = 8 * c;
        const double top = channel(x0, y0, shift) * (1 - fx) + channel(x0 + 1, y0, shift) * fx;
        const double bottom = channel(x0, y0 + 1, shift) * (1 - fx) + channel(x0 + 1, y0 + 1, shift) * fx;
        const double want = top * (1 - fy) + bottom * fy;
        const int got = shown[(static_cast<std::size_t>(y) * width + x) * 4 + c];
        const int off = static_cast<int>(std::lround(std::fabs(got - want)));
        if (off > worst) worst = off, worstX = x, worstY = y;
      }
    }
  }
  EXPECT_LE(worst, 2) << "at " << worstX << "," << worstY;

  EXPECT_EQ(dev->Release(), 0u);
  EndWindowDevice(w);
}

}  // namespace
