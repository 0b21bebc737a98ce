// The OpenGL device's draw planner on its own, without GL: the Direct3D state of a draw in, the
// shortcuts it allows and the parts it cuts out.
#include "platform/draw_planner.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/recording_device.h"

namespace {

using platform::d3d9::Draw;
using platform::d3d9::DrawPlanner;
using platform::d3d9::PlanState;
using platform::d3d9::TexEnv;
using platform::d3d9::Texture;
using platform::d3d9::VertexInput;

struct VertexRhw {  // XYZRHW | DIFFUSE | TEX1
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

class DrawPlannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = platform::RecordingDevice::Create();
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_ALPHABLENDENABLE] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    rs[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_CLAMP;
    ss[D3DSAMP_MINFILTER] = ss[D3DSAMP_MAGFILTER] = D3DTEXF_LINEAR;
    ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    // The stage as the sprite sets it: colour and alpha, texture times diffuse.
    env.enabled = true;
  }
  void TearDown() override {
    for (IDirect3DTexture9* t : textures) t->Release();
    EXPECT_EQ(device->Release(), 0u);
  }

  // A texture of size x size texels, as the device knows it once uploaded.
  Texture* MakeTexture(UINT size, D3DCOLOR (*texel)(UINT, UINT)) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    if (!t) return nullptr;
    textures.push_back(t);
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < size; ++y)
      for (UINT x = 0; x < size; ++x) {
        const D3DCOLOR c = texel(x, y);
        std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, &c, 4);
      }
    t->UnlockRect(0);
    auto* texture = static_cast<Texture*>(t);
    texture->NoteLevelOpacity(0);
    return texture;
  }

  // A screen-space quad from (x1, y1) to (x2, y2) showing the texture from (u1, v1) to (u2, v2),
  // as a strip of two triangles.
  void Quad(float x1, float y1, float x2, float y2, float u1, float v1, float u2, float v2,
            D3DCOLOR color = 0xFFFFFFFF) {
    quad[0] = {x1, y1, 0, 1, color, u1, v1};
    quad[1] = {x2, y1, 0, 1, color, u2, v1};
    quad[2] = {x1, y2, 0, 1, color, u1, v2};
    quad[3] = {x2, y2, 0, 1, color, u2, v2};
    const auto* base = reinterpret_cast<const BYTE*>(quad);
    in = VertexInput{};
    in.pretransformed = true;
    in.position = {base, sizeof(VertexRhw), D3DDECLTYPE_FLOAT4};
    in.color = {base + 16, sizeof(VertexRhw), D3DDECLTYPE_D3DCOLOR};
    in.texcoord = {base + 20, sizeof(VertexRhw), D3DDECLTYPE_FLOAT2};
    draw = Draw{D3DPT_TRIANGLESTRIP, 2, 4, nullptr, 0, 2, true};
  }

  void Begin() {
    PlanState state;
    state.renderStates = rs.data();
    state.samplerStates = ss.data();
    state.viewport = {0, 0, 800, 600, 0, 1};
    state.targetWidth = 800;
    state.targetHeight = 600;
    state.depthTested = depthTested;
    planner.Begin(state, draw.vertexCount);
  }

  platform::RecordingDevice* device = nullptr;
  std::vector<IDirect3DTexture9*> textures;
  std::array<DWORD, kD3DRenderStateCount> rs{};
  std::array<DWORD, kD3DSamplerStateCount> ss{};
  bool depthTested = false;
  TexEnv env;
  VertexRhw quad[4]{};
  VertexInput in;
  Draw draw{};
  DrawPlanner planner;
};

D3DCOLOR ClearLeftOpaqueRight(UINT x, UINT) {
  return x < 32 ? 0x00FF0000 : 0xFF00FF00;
}

TEST_F(DrawPlannerTest, ABlendedDrawIsCutWhereTheTextureIsClearOrOpaque) {
  Texture* t = MakeTexture(64, ClearLeftOpaqueRight);
  // 256 by 256 pixels, four to a texel: texels 0..31 (clear) cover x 100..227.
  Quad(100, 100, 356, 356, 0, 0, 1, 1);
  Begin();
  ASSERT_TRUE(planner.RasterVertices(draw, in, t));
  ASSERT_TRUE(planner.PlanParts(draw, in, t, env, false));
  long blended = 0, unblended = 0;
  for (const DrawPlanner::Part& p : planner.Parts()) {
    // Inside the quad's pixels; nothing in the clear half but near its edge, where filtering
    // reaches an opaque texel.
    EXPECT_GE(p.x, 100);
    EXPECT_LE(p.x + p.width, 357);
    EXPECT_GE(p.y, 100);
    EXPECT_LE(p.y + p.height, 357);
    EXPECT_GT(p.x + p.width, 200) << p.x << "+" << p.width;
    (p.blend ? blended : unblended) += static_cast<long>(p.width) * p.height;
    // Blending left off only where every texel within reach is opaque.
    if (!p.blend) {
      EXPECT_GE(p.x, 228);
    }
  }
  EXPECT_GT(unblended, 0);
  EXPECT_GT(blended, 0);
  EXPECT_LT(blended + unblended, 256L * 257);

  // With a translucent diffuse colour no part may go unblended; the clear ones still go.
  Quad(100, 100, 356, 356, 0, 0, 1, 1, 0x80FFFFFF);
  Begin();
  ASSERT_TRUE(planner.RasterVertices(draw, in, t));
  ASSERT_TRUE(planner.PlanParts(draw, in, t, env, false));
  for (const DrawPlanner::Part& p : planner.Parts()) EXPECT_TRUE(p.blend);
}

TEST_F(DrawPlannerTest, ADrawIsMadeWholeWhereCuttingCouldShowOrIsNotWorthIt) {
  Texture* t = MakeTexture(64, ClearLeftOpaqueRight);
  struct Case {
    const char* name;
    DWORD src, dest;
    bool depthWrites;
    float size;
  };
  const Case cases[] = {
      {"additive: clear parts add nothing, but opaque ones are not the source alone", D3DBLEND_ONE,
       D3DBLEND_ONE, false, 256},
      {"depth written where the texture is clear", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, 256},
      {"small", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 48},
  };
  for (const Case& c : cases) {
    rs[D3DRS_SRCBLEND] = c.src;
    rs[D3DRS_DESTBLEND] = c.dest;
    rs[D3DRS_ZWRITEENABLE] = c.depthWrites;
    depthTested = c.depthWrites;
    Quad(100, 100, 100 + c.size, 100 + c.size, 0, 0, 1, 1);
    Begin();
    ASSERT_TRUE(planner.RasterVertices(draw, in, t)) << c.name;
    EXPECT_FALSE(planner.PlanParts(draw, in, t, env, false)) << c.name;
  }
}

TEST_F(DrawPlannerTest, CoordinatesOutOfRangeLeaveTheDrawToThePlainPath) {
  Texture* t = MakeTexture(64, ClearLeftOpaqueRight);
  const float nan = std::nanf(""), inf = INFINITY;
  struct Case {
    const char* name;
    float x1, u1, u2;
  };
  const Case cases[] = {
      {"a position not a number", nan, 0, 1},
      {"an infinite position", -inf, 0, 1},
      {"a coordinate not a number", 100, nan, 1},
      {"coordinates beyond any texel", 100, 0, 1e9f},
      {"a position far beyond any target", -1e20f, 0, 1},
  };
  for (const Case& c : cases) {
    Quad(c.x1, 100, 356, 356, c.u1, 0, c.u2, 1);
    Begin();
    EXPECT_FALSE(planner.RasterVertices(draw, in, t)) << c.name;
  }
  Quad(100, 100, 356, 356, 0, 0, 1, 1);
  Begin();
  EXPECT_TRUE(planner.RasterVertices(draw, in, t));
}

TEST_F(DrawPlannerTest, TexelsMatchPixelsOnlyOneToOneOnPixelCentres) {
  Texture* t = MakeTexture(64, ClearLeftOpaqueRight);
  struct Case {
    const char* name;
    float x, y, size;
    bool match;
  };
  const Case cases[] = {
      // A pre-transformed corner at half a pixel puts the first texel's centre on a pixel's.
      {"unscaled, texel centres on pixel centres", 9.5f, 19.5f, 64, true},
      {"unscaled, texel edges on pixel centres", 10, 20, 64, false},
      {"scaled", 9.5f, 19.5f, 128, false},
  };
  for (const Case& c : cases) {
    Quad(c.x, c.y, c.x + c.size, c.y + c.size, 0, 0, 1, 1);
    Begin();
    ASSERT_TRUE(planner.RasterVertices(draw, in, t)) << c.name;
    EXPECT_EQ(planner.TexelsMatchPixels(draw, t), c.match) << c.name;
  }
  // Already unfiltered: nothing to leave out.
  ss[D3DSAMP_MINFILTER] = ss[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
  Quad(9.5f, 19.5f, 73.5f, 83.5f, 0, 0, 1, 1);
  Begin();
  ASSERT_TRUE(planner.RasterVertices(draw, in, t));
  EXPECT_FALSE(planner.TexelsMatchPixels(draw, t));
}

TEST_F(DrawPlannerTest, FragmentsAreOpaqueOnlyWhenEveryFactorOfTheirAlphaIs) {
  Texture* opaque = MakeTexture(16, [](UINT x, UINT y) -> D3DCOLOR { return 0xFF000000 | (x * 16 + y); });
  Texture* clearLeft = MakeTexture(64, ClearLeftOpaqueRight);
  struct Case {
    const char* name;
    Texture* texture;
    float u1, u2;  // the texture shown from u1 to u2 across, 0.1 to 0.9 down
    D3DCOLOR color;
    DWORD src, dest;
    bool lit;
    bool opaque;
  };
  const Case cases[] = {
      {"opaque texture, white", opaque, 0, 1, 0xFFFFFFFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false,
       true},
      {"opaque texture, translucent diffuse", opaque, 0, 1, 0xFEFFFFFF, D3DBLEND_SRCALPHA,
       D3DBLEND_INVSRCALPHA, false, false},
      {"opaque texture, lit", opaque, 0, 1, 0xFFFFFFFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, false},
      {"opaque texture, additive", opaque, 0, 1, 0xFFFFFFFF, D3DBLEND_ONE, D3DBLEND_ONE, false, false},
      {"the texture's opaque half", clearLeft, 0.6f, 0.9f, 0xFFFFFFFF, D3DBLEND_SRCALPHA,
       D3DBLEND_INVSRCALPHA, false, true},
      {"filtering reaches the clear half", clearLeft, 0.5f, 0.9f, 0xFFFFFFFF, D3DBLEND_SRCALPHA,
       D3DBLEND_INVSRCALPHA, false, false},
  };
  for (const Case& c : cases) {
    rs[D3DRS_SRCBLEND] = c.src;
    rs[D3DRS_DESTBLEND] = c.dest;
    Quad(100, 100, 300, 300, c.u1, 0.1f, c.u2, 0.9f, c.color);
    Begin();
    EXPECT_EQ(planner.OpaqueFragments(in, c.texture, env, c.lit, false), c.opaque) << c.name;
  }
  // The shortcuts take the blend to be an addition: under another equation an opaque source does
  // not simply replace the target, and a clear one may change it.
  rs[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
  rs[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
  rs[D3DRS_ALPHATESTENABLE] = TRUE;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
  Texture* clearRight =
      MakeTexture(64, [](UINT x, UINT) -> D3DCOLOR { return x < 32 ? 0xFF00FF00 : 0x00FF0000; });
  for (const DWORD op :
       {D3DBLENDOP_ADD, D3DBLENDOP_SUBTRACT, D3DBLENDOP_REVSUBTRACT, D3DBLENDOP_MIN, D3DBLENDOP_MAX}) {
    const bool addition = op == D3DBLENDOP_ADD;
    rs[D3DRS_BLENDOP] = op;
    Quad(100, 100, 300, 300, 0, 0.1f, 1, 0.9f);
    Begin();
    EXPECT_EQ(planner.OpaqueFragments(in, opaque, env, false, false), addition) << op;
    EXPECT_EQ(planner.AlphaTestChangesNothing(false), addition) << op;
    ASSERT_TRUE(planner.RasterVertices(draw, in, clearRight));
    EXPECT_EQ(planner.PlanParts(draw, in, clearRight, env, false), addition) << op;
  }
}

}  // namespace
