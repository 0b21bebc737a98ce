// The sprite, texture loading and the snapshot copy through the OpenGL device, checked by the
// pixels read back from the back buffer (headless: SDL's offscreen driver with Mesa).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/d3dx9.h"
#include "tests/d3dx_image_files.h"

namespace {

// Compares only the low three bytes (blue, green, red), so alpha never counts; each channel may
// differ by at most tolerance, e.g. 0xFF303030 against 0x00313032 passes with tolerance 2.
bool Near(D3DCOLOR got, D3DCOLOR want, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

// Channel-wise a * s + b * d (s, d in 0..1), clamped: what the blend unit computes.
D3DCOLOR Blend(D3DCOLOR src, float s, D3DCOLOR dst, float d) {
  // Alpha is fixed at 0xFF and only the colour bytes are computed. Each channel is rounded by
  // adding 0.5 and clamped at 255, so channels 0x80 * 0.5 + 0x40 * 0.5 give exactly 96.
  D3DCOLOR out = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    float v = ((src >> shift) & 0xFF) * s + ((dst >> shift) & 0xFF) * d;
    out |= static_cast<D3DCOLOR>(std::min(255.0f, v + 0.5f)) << shift;
  }
  return out;
}

// texel x diffuse per channel (alpha included).
D3DCOLOR Modulate(D3DCOLOR texel, D3DCOLOR diffuse) {
  D3DCOLOR out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    unsigned v = ((texel >> shift) & 0xFF) * ((diffuse >> shift) & 0xFF);
    // Adding 127 before dividing rounds to nearest: 0xFF * 0x80 = 32640 gives 128, so a full tint
    // channel leaves the texel unchanged, and 20 * 0x80 = 2560 gives 10.
    out |= ((v + 127) / 255) << shift;
  }
  return out;
}

class D3DXOnGl : public ::testing::Test {
 protected:
  static constexpr D3DCOLOR kBackground = 0xFF204060;

  // Any failed ASSERT here ends the test before its body runs; TearDown still releases whatever
  // was created.
  void SetUp() override {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, d3d);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24X8;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(D3D_OK, d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                        D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev));
    ASSERT_EQ(S_OK, D3DXCreateSprite(dev, &sprite));
    // The games' 2D frame: identity world and view, the pixel-centred projection, no depth.
    D3DXMATRIX id, proj;
    D3DXMatrixIdentity(&id);
    // Maps x 0.5 and 800.5 to the left and right clip edges, and y 0.5 to the top edge, so screen
    // y grows downward.
    D3DXMatrixOrthoOffCenterLH(&proj, 0.5f, 800.5f, 600.5f, 0.5f, 0.0f, 1.0f);
    dev->SetTransform(D3DTS_WORLD, &id);
    dev->SetTransform(D3DTS_VIEW, &id);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    // Clearing to kBackground gives every test a known colour that untouched pixels must keep
    // exactly.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    ASSERT_EQ(D3D_OK, dev->BeginScene());
  }

  // The sprite and every texture are released before the device, so the device's count must then
  // reach 0. A texture not pushed into textures leaves a reference and fails that expectation.
  void TearDown() override {
    if (sprite) sprite->Release();
    for (IDirect3DTexture9* t : textures) t->Release();
    if (dev) {
      dev->EndScene();
      EXPECT_EQ(0u, dev->Release());
    }
    if (d3d) d3d->Release();
  }

  // Needs at least w * h texels, row-major. Rows are copied one at a time because the locked Pitch
  // may exceed w * 4 bytes. Returns nullptr after a failed expectation if creation fails.
  IDirect3DTexture9* MakeTexture(UINT w, UINT h, const std::vector<D3DCOLOR>& texels) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(S_OK, D3DXCreateTexture(dev, w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t));
    if (!t) return nullptr;
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(D3D_OK, t->LockRect(0, &lr, nullptr, 0));
    for (UINT y = 0; y < h; ++y)
      std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, &texels[y * w], w * 4);
    t->UnlockRect(0);
    textures.push_back(t);
    return t;
  }

  // The back buffer, rows top-down.
  std::vector<D3DCOLOR> Screen() {
    std::vector<D3DCOLOR> out;
    IDirect3DSurface9* bb = nullptr;
    if (dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb) != D3D_OK) return out;
    D3DLOCKED_RECT lr{};
    if (bb->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      out.resize(800 * 600);
      for (int y = 0; y < 600; ++y)
        std::memcpy(&out[y * 800], static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch, 3200);
      bb->UnlockRect();
    }
    bb->Release();
    return out;
  }

  // Point sampling makes each screen pixel take exactly one texel, so magnified blocks come out as
  // flat colours that can be compared exactly.
  void SetPointFilter() {
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* dev = nullptr;
  ID3DXSprite* sprite = nullptr;
  std::vector<IDirect3DTexture9*> textures;
};

// A 4x4 picture of distinct texels, some half transparent.
std::vector<D3DCOLOR> Distinct4x4() {
  std::vector<D3DCOLOR> t;
  for (UINT y = 0; y < 4; ++y) {
    for (UINT x = 0; x < 4; ++x) {
      // Alpha is 0x80 wherever x + y is a multiple of 3, e.g. (0, 0), (1, 2) and (3, 3).
      D3DCOLOR a = (x + y) % 3 == 0 ? 0x80 : 0xFF;
      // Channels stay below 256, at most R 200, G 210 and B 160, so no value spills into its
      // neighbour.
      t.push_back(a << 24 | (x * 60 + 20) << 16 | (y * 60 + 30) << 8 | ((x ^ y) * 50 + 10));
    }
  }
  return t;
}

TEST_F(D3DXOnGl, UnscaledSpriteCoversExactlyItsPixelsWithModulationAndBlending) {
  std::vector<D3DCOLOR> texels = Distinct4x4();
  IDirect3DTexture9* tex = MakeTexture(4, 4, texels);
  ASSERT_EQ(S_OK, sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE));
  // The frame render's linear filtering: texel centres must fall on pixel centres, or this blurs.
  D3DXVECTOR3 pos(100, 50, 0);
  const D3DCOLOR tint = 0xFF80FFFF;
  // A tint of 0xFF80FFFF halves only red. Texel (0, 0), which is 0x80141E0A, becomes red (20 * 128
  // + 127) / 255 = 10 before blending.
  ASSERT_EQ(S_OK, sprite->Draw(tex, nullptr, nullptr, &pos, tint));
  // Part of the texture through a source rectangle and a centre: texels (1..3, 2..4) at (200, 80).
  RECT src{1, 2, 3, 4};
  D3DXVECTOR3 centre(1, 1, 0), pos2(201, 81, 0);
  ASSERT_EQ(S_OK, sprite->Draw(tex, &src, &centre, &pos2, 0xFFFFFFFF));
  ASSERT_EQ(S_OK, sprite->End());
  std::vector<D3DCOLOR> s = Screen();
  ASSERT_EQ(800u * 600u, s.size());
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      D3DCOLOR m = Modulate(texels[y * 4 + x], tint);
      float a = (m >> 24) / 255.0f;
      EXPECT_TRUE(Near(s[(50 + y) * 800 + 100 + x], Blend(m, a, kBackground, 1 - a), 3))
          << x << "," << y << " got " << std::hex << s[(50 + y) * 800 + 100 + x];
    }
  }
  // These are the pixels just left of, right of, above and below the 4 x 4 block, plus its outer
  // diagonal corner.
  for (auto [x, y] : {std::pair{99, 50}, {104, 50}, {100, 49}, {100, 54}, {104, 54}}) {
    EXPECT_EQ(kBackground, s[y * 800 + x]) << x << "," << y;
  }
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      D3DCOLOR t = texels[(2 + y) * 4 + 1 + x];
      float a = (t >> 24) / 255.0f;
      EXPECT_TRUE(Near(s[(80 + y) * 800 + 200 + x], Blend(t, a, kBackground, 1 - a), 3)) << x << "," << y;
    }
  }
  // The first pixel below and the first pixel right of the 2 x 2 part must stay clear.
  EXPECT_EQ(kBackground, s[82 * 800 + 200]);
  EXPECT_EQ(kBackground, s[80 * 800 + 202]);
}

// White texels make each modulated colour equal to glow. The first draw is flushed with the
// sprite's usual destination blend. The second is flushed after DESTBLEND is set to ONE, so it is
// additive. DESTBLEND is then set back before End.
TEST_F(D3DXOnGl, AdditivePassBetweenFlushesUsesTheDestinationBlendOfItsFlush) {
  IDirect3DTexture9* white = MakeTexture(8, 8, std::vector<D3DCOLOR>(64, 0xFFFFFFFF));
  const D3DCOLOR glow = 0x80402000;  // half-transparent dark orange
  sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE);
  D3DXVECTOR3 a(10, 10, 0), b(30, 10, 0);
  sprite->Draw(white, nullptr, nullptr, &a, glow);
  sprite->Flush();
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  sprite->Draw(white, nullptr, nullptr, &b, glow);
  sprite->Flush();
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  sprite->End();
  std::vector<D3DCOLOR> s = Screen();
  ASSERT_FALSE(s.empty());
  float alpha = 0x80 / 255.0f;
  // Normal blend: red 64 * 0.502 + 32 * 0.498 rounds to 48, and green and blue also come to 48,
  // giving 0x303030.
  EXPECT_TRUE(Near(s[12 * 800 + 12], Blend(glow, alpha, kBackground, 1 - alpha), 3))
      << std::hex << s[12 * 800 + 12];
  // Additive blend: red 32.1 + 32 gives 64 and green 16.1 + 64 gives 80, while blue keeps 0x60.
  EXPECT_TRUE(Near(s[12 * 800 + 32], Blend(glow, alpha, kBackground, 1), 3)) << std::hex << s[12 * 800 + 32];
}

TEST_F(D3DXOnGl, ScaledAndRotatedSpriteFollowsAffineTransformation2D) {
  // Texels: red (0, 0), green (1, 0), blue (0, 1), white (1, 1).
  IDirect3DTexture9* tex = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE);
  SetPointFilter();
  D3DXMATRIX m, id;
  D3DXVECTOR2 t(400, 300);
  // Texture point (u, v) lands at (400 - 10v, 300 + 10u). Texel (0, 0) therefore covers x 390..400
  // and y 300..310, and the probes sit at the middle of each 10 x 10 block.
  D3DXMatrixAffineTransformation2D(&m, 10.0f, nullptr, std::numbers::pi_v<float> / 2, &t);
  D3DXMatrixIdentity(&id);
  sprite->SetTransform(&m);
  // With no position given, the sprite transform alone places the quad. The transform stays set
  // until it is reset on the next line.
  sprite->Draw(tex, nullptr, nullptr, nullptr, 0xFFFFFFFF);
  sprite->SetTransform(&id);
  sprite->End();
  std::vector<D3DCOLOR> s = Screen();
  ASSERT_FALSE(s.empty());
  // A quarter turn takes +x to +y: texture x runs down the screen, texture y runs to the left.
  EXPECT_EQ(0xFFFF0000u, s[305 * 800 + 395]);
  EXPECT_EQ(0xFF00FF00u, s[315 * 800 + 395]);
  EXPECT_EQ(0xFF0000FFu, s[305 * 800 + 385]);
  EXPECT_EQ(0xFFFFFFFFu, s[315 * 800 + 385]);
  EXPECT_EQ(kBackground, s[305 * 800 + 405]);
  EXPECT_EQ(kBackground, s[295 * 800 + 395]);
}

TEST_F(D3DXOnGl, NullTextureDrawsNothing) {
  sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE);
  D3DXVECTOR3 pos(0, 0, 0);
  // The failed draw must leave every pixel at the cleared colour.
  EXPECT_EQ(D3DERR_INVALIDCALL, sprite->Draw(nullptr, nullptr, nullptr, &pos, 0xFFFFFFFF));
  sprite->End();
  std::vector<D3DCOLOR> s = Screen();
  ASSERT_FALSE(s.empty());
  for (D3DCOLOR c : s) ASSERT_EQ(kBackground, c);
}

TEST_F(D3DXOnGl, LoadedPictureIsDrawnFromTheTopLeftOfItsPaddedTexture) {
  std::vector<D3DCOLOR> img;
  // Red i * 17 and green 255 - i * 17 stay within a byte for i up to 14, so each of the 15 pixels
  // differs.
  for (UINT i = 0; i < 15; ++i) img.push_back(0xFF000000u | (i * 17) << 16 | (255 - i * 17) << 8 | 0x40);
  d3dx_test::Bytes png = d3dx_test::MakePngRgba(5, 3, img);
  IDirect3DTexture9* tex = nullptr;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(S_OK,
            D3DXCreateTextureFromFileInMemoryEx(dev, png.data(), static_cast<UINT>(png.size()), D3DX_DEFAULT,
                                                D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info, nullptr, &tex));
  textures.push_back(tex);
  D3DSURFACE_DESC desc{};
  tex->GetLevelDesc(0, &desc);
  // With D3DX_DEFAULT sizes, the 5 x 3 picture gets an 8 x 4 texture. FILTER_NONE leaves the image
  // unstretched in its top-left corner, and info keeps the 5 x 3 size.
  EXPECT_EQ(8u, desc.Width);
  EXPECT_EQ(4u, desc.Height);
  sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE);
  RECT src{0, 0, static_cast<LONG>(info.Width), static_cast<LONG>(info.Height)};
  D3DXVECTOR3 pos(300, 200, 0);
  sprite->Draw(tex, &src, nullptr, &pos, 0xFFFFFFFF);
  sprite->End();
  std::vector<D3DCOLOR> s = Screen();
  ASSERT_FALSE(s.empty());
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x)
      EXPECT_TRUE(Near(s[(200 + y) * 800 + 300 + x], img[y * 5 + x], 2)) << x << "," << y;
  }
  // These are the first column right of the picture and the first row below it; both must show
  // background, not padding.
  EXPECT_EQ(kBackground, s[200 * 800 + 305]);
  EXPECT_EQ(kBackground, s[203 * 800 + 300]);
}

TEST_F(D3DXOnGl, SnapshotCopyHalvesTheBackBufferTopDown) {
  // Quadrants of four colours, and small marks that only a correct top-down copy keeps in place.
  const D3DCOLOR tl = 0xFF102030, tr = 0xFF405060, bl = 0xFF708090, br = 0xFFA0B0C0, mark = 0xFFFFFF00;
  D3DRECT quads[] = {{0, 0, 400, 300}, {400, 0, 800, 300}, {0, 300, 400, 600}, {400, 300, 800, 600}};
  D3DCOLOR colours[] = {tl, tr, bl, br};
  for (int i = 0; i < 4; ++i) dev->Clear(1, &quads[i], D3DCLEAR_TARGET, colours[i], 1.0f, 0);
  // The corner mark fills source pixels (0..1, 0..1), which halve into texel (0, 0). The offset
  // mark covers x 31..32, which splits across texels 15 (x 30..31) and 16 (x 32..33). A vertically
  // flipped copy would move both marks to the bottom.
  D3DRECT corner{0, 0, 2, 2}, offset{31, 40, 33, 42};
  dev->Clear(1, &corner, D3DCLEAR_TARGET, mark, 1.0f, 0);
  dev->Clear(1, &offset, D3DCLEAR_TARGET, mark, 1.0f, 0);

  IDirect3DTexture9* snapshot = nullptr;
  ASSERT_EQ(S_OK, D3DXCreateTexture(dev, 512, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &snapshot));
  textures.push_back(snapshot);
  IDirect3DSurface9 *level = nullptr, *back = nullptr;
  ASSERT_EQ(D3D_OK, snapshot->GetSurfaceLevel(0, &level));
  ASSERT_EQ(D3D_OK, dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
  // The 800 x 600 source maps onto 400 x 300, so each texel averages one 2 x 2 block of the 512 x
  // 512 texture's first level.
  RECT dstRect{0, 0, 400, 300}, srcRect{0, 0, 800, 600};
  ASSERT_EQ(S_OK, D3DXLoadSurfaceFromSurface(level, nullptr, &dstRect, back, nullptr, &srcRect,
                                             D3DX_FILTER_LINEAR, 0));
  back->Release();
  level->Release();

  D3DLOCKED_RECT lr{};
  ASSERT_EQ(D3D_OK, snapshot->LockRect(0, &lr, nullptr, D3DLOCK_READONLY));
  // Pitch is in bytes, so dividing it by 4 gives the texels per row.
  auto at = [&](int x, int y) { return static_cast<const D3DCOLOR*>(lr.pBits)[y * (lr.Pitch / 4) + x]; };
  EXPECT_EQ(mark, at(0, 0));
  EXPECT_EQ(tl, at(1, 0));
  EXPECT_EQ(tl, at(0, 1));
  EXPECT_EQ(Blend(mark, 0.5f, tl, 0.5f), at(15, 20));  // the mark's left half falls in texel 15
  EXPECT_EQ(Blend(mark, 0.5f, tl, 0.5f), at(16, 20));
  // These are the far corners of the half-size copy, and each must hold its own quadrant's colour.
  EXPECT_EQ(tr, at(399, 0));
  EXPECT_EQ(bl, at(0, 299));
  EXPECT_EQ(br, at(399, 299));
  EXPECT_EQ(tl, at(100, 100));
  snapshot->UnlockRect(0);

  // Laid back over the screen as the zoom transition does: centre (200, 150), scale 2, at (400, 300).
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
  sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE);
  D3DXMATRIX m, id;
  D3DXVECTOR2 t(400, 300);
  D3DXMatrixAffineTransformation2D(&m, 2.0f, nullptr, 0.0f, &t);
  D3DXMatrixIdentity(&id);
  sprite->SetTransform(&m);
  D3DXVECTOR3 centre(200, 150, 0);
  // Using dstRect as the source draws only the filled 400 x 300 region. With centre (200, 150),
  // scale 2 and translation (400, 300), texel (u, v) reaches screen (2u, 2v), so the copy covers
  // the whole screen again.
  sprite->Draw(snapshot, &dstRect, &centre, nullptr, 0xFFFFFFFF);
  sprite->SetTransform(&id);
  sprite->End();
  std::vector<D3DCOLOR> s = Screen();
  ASSERT_FALSE(s.empty());
  // Quadrant centres lie far from edges and marks. Tolerance 2 allows for linear filtering, e.g.
  // screen (200, 100) reads texel (100, 50).
  EXPECT_TRUE(Near(s[100 * 800 + 200], tl, 2));
  EXPECT_TRUE(Near(s[100 * 800 + 600], tr, 2));
  EXPECT_TRUE(Near(s[500 * 800 + 200], bl, 2));
  EXPECT_TRUE(Near(s[500 * 800 + 600], br, 2));
}

}  // namespace
