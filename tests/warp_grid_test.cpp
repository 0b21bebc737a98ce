// The warp grid: geometry over a sprite piece, sway by offset x amplitude, the transformed draw
// and the pieces it refuses to build over.
#include "engine/warp_grid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/formats/sprite_set_format.h"
#include "engine/sprite_bank.h"
#include "platform/recording_device.h"
#include "tests/d3dx_image_files.h"
#include "tests/resource_test_fixture.h"

namespace {

using formats::SpriteSetSource;

// The defaults describe a valid bank: a 64x32 picture named "pic", one rectangle on texture 0 and
// one piece on rectangle 0. Each refusal case changes one field to break one link.
struct BankShape {
  int pictureWidth = 64, pictureHeight = 32;
  int rectTexture = 0;
  int pieceRect = 0;
  std::string name = "pic";
};

// A sprite set of one animation, one frame, one composite of one piece over the rectangle
// (8, 4, 32, 16) of a picture.
std::vector<std::uint8_t> BankRecord(const BankShape& shape) {
  SpriteSetSource s;
  // These flags choose the sections WriteSpriteSet writes. Each section below needs its flag.
  s.flags = formats::kSsTextureNames | formats::kSsImageRects | formats::kSsRectTextureIndex |
            formats::kSsPieces | formats::kSsComposites | formats::kSsFrames | formats::kSsAnimations;
  s.wordMask = 0xFFFF;
  s.names = {shape.name};
  // The rectangle is (texture, 8, 4, 32, 16), so a grid built over it is 32x16.
  s.rects.push_back({static_cast<std::uint8_t>(shape.rectTexture), 8, 4, 32, 16});
  s.pieces.push_back({shape.pieceRect, 0, 0, 0});
  s.composites.push_back({{0}, 0, 0, 0, 0, {}});
  s.frames.push_back({0, 1, 0, 0, 0});
  s.animations.push_back({0, {0}});
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(formats::WriteSpriteSet(s, out));
  return out;
}

class WarpGridTest : public ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    dev = platform::RecordingDevice::Create();
  }
  void TearDown() override {
    bank.OnDestroyDevice();
    // A count of 0 checks that the bank and grids gave back every reference they took on the
    // device.
    EXPECT_EQ(dev->Release(), 0u);
    ResourceFolderTest::TearDown();
  }
  void LoadBank(const BankShape& shape = {}) {
    // The previous bank is unloaded before the pack is rewritten, so Load reads the new pack.
    bank.OnDestroyDevice();
    const auto w = static_cast<std::uint32_t>(shape.pictureWidth),
               h = static_cast<std::uint32_t>(shape.pictureHeight);
    WritePack("media.sfp",
              {{"pic", d3dx_test::MakePngRgba(w, h, std::vector<std::uint32_t>(w * h, 0xFFFFFFFF))},
               {"bank", BankRecord(shape)}});
    bank.OnCreateDevice(dev);
    // Entry 1 is "bank", the second pack entry; entry 0 is the picture.
    ASSERT_EQ(bank.Load(1), 0);
  }

  platform::RecordingDevice* dev = nullptr;
  CSpriteBank bank;
};

TEST_F(WarpGridTest, BuildLaysTheGridOverThePiece) {
  LoadBank();
  CWarpGrid grid;
  ASSERT_TRUE(grid.Build(515, 10, 0, 0, 0, &bank, 3, 6));
  // A grid of 3 columns and 6 rows has 3*6 = 18 vertices and (3-1)*(6-1)*2 = 20 triangles, which
  // take 60 indices.
  EXPECT_EQ(grid.VertexCount(), 18);
  EXPECT_EQ(grid.PrimitiveCount(), 20);
  EXPECT_EQ(grid.IndexCount(), 60);
  EXPECT_EQ(grid.Width(), 32);
  EXPECT_EQ(grid.Height(), 16);
  EXPECT_NE(grid.Texture(), nullptr);
  EXPECT_EQ(grid.Texture(), bank.Textures().GetTexture(0));

  const WarpVertex* v = grid.Vertices();
  EXPECT_FLOAT_EQ(v[0].x, 515.0f);
  EXPECT_FLOAT_EQ(v[0].y, 10.0f);
  EXPECT_FLOAT_EQ(v[17].x, 515.0f + 32);  // the far corner
  EXPECT_FLOAT_EQ(v[17].y, 10.0f + 16);
  // Vertex index = column + row * cols. Here column 1 of 3 gives x = 515 + 32/2, and row 2 of 6
  // gives y = 10 + 2 * 16/5.
  EXPECT_FLOAT_EQ(v[1 + 2 * 3].x, 515.0f + 16);  // column 1, row 2
  EXPECT_FLOAT_EQ(v[1 + 2 * 3].y, 10.0f + 2 * 16.0f / 5);
  // The first vertex's u is 8.5/63 and v is 4.5/31. The far corner adds 31.5/64 and 15.5/32, as
  // checked below.
  EXPECT_FLOAT_EQ(v[0].u, 8.5f / 63);
  EXPECT_FLOAT_EQ(v[0].v, 4.5f / 31);
  EXPECT_FLOAT_EQ(v[17].u, 8.5f / 63 + 31.5f / 64);
  EXPECT_FLOAT_EQ(v[17].v, 4.5f / 31 + 15.5f / 32);
  EXPECT_EQ(v[5].colour, 0xFFFFFFFFu);
  // The vertices are pre-transformed, so rhw is 1 and the colour is opaque white.
  EXPECT_FLOAT_EQ(v[5].rhw, 1.0f);
  for (int k = 0; k < 18; ++k) EXPECT_EQ(grid.Amplitude(k), 0.0f);

  // Cell (1, 2) holds triangles (a, a+1, a+cols+1) and (a, a+cols+1, a+cols) with a = 7.
  const WORD* idx = grid.Indices() + 6 * (1 + 2 * 2);
  EXPECT_EQ(std::vector<WORD>(idx, idx + 6), (std::vector<WORD>{7, 8, 11, 7, 11, 10}));
  // Amplitudes exist only for vertices 0 to 17.
  EXPECT_FALSE(grid.SetAmplitude(18, 1.0f));
  EXPECT_FALSE(grid.SetAmplitude(-1, 1.0f));
}

TEST_F(WarpGridTest, DrawMovesVerticesByOffsetTimesAmplitude) {
  LoadBank();
  CWarpGrid grid;
  ASSERT_TRUE(grid.Build(100, 50, 0, 0, 0, &bank, 3, 3));
  ASSERT_TRUE(grid.SetAmplitude(4, 2.0f));  // the middle vertex
  const float offset[2] = {3.0f, -1.0f};
  // Each vertex moves by offset times its own amplitude. Only vertex 4 has an amplitude here.
  grid.Draw(dev, 0.0f, offset);
  ASSERT_EQ(dev->draws.size(), 1u);
  const auto& d = dev->draws[0];
  EXPECT_EQ(d.method, "DrawIndexedPrimitiveUP");
  EXPECT_EQ(d.type, D3DPT_TRIANGLELIST);
  EXPECT_EQ(d.primitiveCount, 8u);
  // 0x144 is XYZRHW | DIFFUSE | TEX1, which is 16 + 4 + 8 = 28 bytes per vertex.
  EXPECT_EQ(d.fvf, 0x144u);
  EXPECT_EQ(d.vertexSize, 28u);
  EXPECT_EQ(d.texture0, static_cast<IDirect3DBaseTexture9*>(grid.Texture()));
  // A 3x3 grid has 8 triangles and 24 indices.
  EXPECT_EQ(d.indices.size(), 24u);
  // Vertex 4 is at (116, 58) unmoved, (122, 56) with the sway; vertex 0 stays.
  EXPECT_FLOAT_EQ(d.FloatAt(4, 0), 116.0f + 6);
  EXPECT_FLOAT_EQ(d.FloatAt(4, 4), 58.0f - 2);
  EXPECT_FLOAT_EQ(d.FloatAt(0, 0), 100.0f);
  // Vertex 8, the far corner, has amplitude 0 and stays at (132, 66).
  EXPECT_FLOAT_EQ(d.FloatAt(8, 0), 132.0f);
  EXPECT_FLOAT_EQ(d.FloatAt(8, 4), 66.0f);
  EXPECT_FLOAT_EQ(d.FloatAt(8, 20), 8.5f / 63 + 31.5f / 64);  // texture coordinates stay
  // Game A leaves the world transform alone.
  for (const auto& t : dev->transformSets) EXPECT_NE(t.state, D3DTS_WORLD);
}

TEST_F(WarpGridTest, DrawTransformedAppliesTheMatrixAndGameBResetsTheWorld) {
  LoadBank();
  CWarpGrid grid;
  ASSERT_TRUE(grid.Build(0, 0, 0, 0, 0, &bank, 2, 2));
  // In a 2x2 grid, vertex 3 is the far corner (32, 16).
  grid.SetAmplitude(3, 1.0f);
  D3DXMATRIX scale, move, m;
  D3DXMatrixScaling(&scale, 2.0f, 2.0f, 1.0f);
  D3DXMatrixTranslation(&move, 10.0f, 20.0f, 0.0f);
  D3DXMatrixMultiply(&m, &scale, &move);
  const float offset[2] = {4.0f, 3.0f};
  grid.DrawTransformed(dev, 1.0f, offset, &m);
  ASSERT_EQ(dev->draws.size(), 1u);
  // The sway comes first, giving (32 + 4, 16 + 3); then x2 scaling and the (10, 20) translation
  // apply.
  EXPECT_FLOAT_EQ(dev->draws[0].FloatAt(3, 0), (32 + 4) * 2.0f + 10);
  EXPECT_FLOAT_EQ(dev->draws[0].FloatAt(3, 4), (16 + 3) * 2.0f + 20);
  EXPECT_FLOAT_EQ(dev->draws[0].FloatAt(0, 0), 10.0f);
  EXPECT_FLOAT_EQ(dev->draws[0].FloatAt(0, 12), 1.0f);  // w becomes rhw

  // Under the Oltava edition, Draw sets the world transform to identity. The vertices get only the
  // sway and not the earlier matrix.
  SetEdition(kOltavaEdition);
  grid.Draw(dev, 0.0f, offset);
  // The edition is restored so that later tests run under Brakmere again.
  SetEdition(kBrakmereEdition);
  ASSERT_FALSE(dev->transformSets.empty());
  EXPECT_EQ(dev->transformSets.back().state, D3DTS_WORLD);
  EXPECT_FLOAT_EQ(dev->transformSets.back().matrix._11, 1.0f);
  EXPECT_FLOAT_EQ(dev->transformSets.back().matrix._41, 0.0f);
  EXPECT_FLOAT_EQ(dev->draws.back().FloatAt(3, 0), 32.0f + 4);
}

TEST_F(WarpGridTest, RefusesPiecesItCannotLayAGridOver) {
  struct Case {
    const char* name;
    BankShape shape;
    int animation, frame, piece, cols, rows;
  };
  const Case cases[] = {
      {"one column", {}, 0, 0, 0, 1, 3},
      {"no rows", {}, 0, 0, 0, 3, 0},
      {"more vertices than 16-bit indices reach", {}, 0, 0, 0, 300, 300},
      {"no such animation", {}, 1, 0, 0, 3, 3},
      {"no such frame position", {}, 0, 1, 0, 3, 3},
      {"no such piece position", {}, 0, 0, 1, 3, 3},
      {"a piece's rectangle outside the list", {64, 32, 0, 5, "pic"}, 0, 0, 0, 3, 3},
      {"a rectangle's texture outside the bank", {64, 32, 3, 0, "pic"}, 0, 0, 0, 3, 3},
      {"a picture the pack lacks", {64, 32, 0, 0, "nothing"}, 0, 0, 0, 3, 3},
      {"a picture one pixel wide", {1, 32, 0, 0, "pic"}, 0, 0, 0, 3, 3},
      {"a picture one pixel high", {64, 1, 0, 0, "pic"}, 0, 0, 0, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadBank(c.shape);
    CWarpGrid grid;
    // Each refused build leaves the grid unbuilt and empty, and its Draw records nothing.
    EXPECT_FALSE(grid.Build(0, 0, c.animation, c.frame, c.piece, &bank, c.cols, c.rows));
    EXPECT_FALSE(grid.IsBuilt());
    EXPECT_EQ(grid.VertexCount(), 0);
    const float offset[2] = {1, 1};
    // ClearRecord runs before the Draw, so draws from earlier cases cannot be counted.
    dev->ClearRecord();
    grid.Draw(dev, 0.0f, offset);
    EXPECT_TRUE(dev->draws.empty());
  }
  CWarpGrid grid;
  EXPECT_FALSE(grid.Build(0, 0, 0, 0, 0, nullptr, 3, 3));

  // A failed rebuild leaves nothing of the previous grid.
  LoadBank();
  ASSERT_TRUE(grid.Build(0, 0, 0, 0, 0, &bank, 3, 3));
  // One row is refused, and the refusal also drops the 3x3 grid built just before.
  EXPECT_FALSE(grid.Build(0, 0, 0, 0, 0, &bank, 3, 1));
  EXPECT_EQ(grid.IndexCount(), 0);
}

}  // namespace

namespace {

// The swaying pieces of the content builder's menu and chapter banks take their grids.
TEST_F(WarpGridTest, BuiltBanksCarryTheSwayingPieces) {
  // VQ_BIN_DIR is the build's output folder. The test is skipped unless the content builder's
  // output is there.
  const std::filesystem::path game = std::filesystem::path(VQ_BIN_DIR) / "brakmere";
  if (!std::filesystem::exists(game / "Resources" / "media.sfp")) GTEST_SKIP() << "no built content";
  // Setting g_exeFolder makes the bank load from the built game's Resources.
  SetWide(g_exeFolder, game.string() + "/");
  struct Case {
    int group, animation, x, y, cols, rows;
  };
  const Case cases[] = {
      {35, 2, 515, 0, 3, 6},  // the menu background
      {45, 5, 0, 0, 6, 3},    // chapter pictures
      {46, 5, 0, 0, 6, 3},
      {46, 6, 75, 500, 3, 3},
  };
  for (const Case& c : cases) {
    // The trace label joins group and animation; for example, 3502 is group 35, animation 2.
    SCOPED_TRACE(c.group * 100 + c.animation);
    bank.OnCreateDevice(dev);
    ASSERT_EQ(bank.Load(c.group), 0);
    CWarpGrid grid;
    ASSERT_TRUE(grid.Build(c.x, c.y, c.animation, 0, 0, &bank, c.cols, c.rows));
    EXPECT_NE(grid.Texture(), nullptr);
    EXPECT_GT(grid.Width(), 0);
    EXPECT_GT(grid.Height(), 0);
    // The last vertex is the far corner at (x + Width, y + Height).
    const WarpVertex& far = grid.Vertices()[grid.VertexCount() - 1];
    EXPECT_FLOAT_EQ(far.x, static_cast<float>(c.x + grid.Width()));
    EXPECT_FLOAT_EQ(far.y, static_cast<float>(c.y + grid.Height()));
    // A u or v of at most 1 keeps the piece's texture coordinates inside the texture.
    EXPECT_LE(far.u, 1.0f);
    EXPECT_LE(far.v, 1.0f);
    bank.OnDestroyDevice();
  }
}

}  // namespace
