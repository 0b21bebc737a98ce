// The key-frame figure drawn by the OpenGL device, checked by pixels read back: positions,
// normals (through the lighting) and texture coordinates come from the two tweened frames and the
// texture stream, and the built game's figure shows its face and moves between key frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/transitions.h"
#include "game_b/morpher.h"
#include "platform/d3d9.h"
#include "platform/d3dx9math.h"
#include "platform/win32.h"
#include "platform/winfile.h"
#include "tests/gl_frame_fixture.h"
#include "tests/png_writer.h"
#include "tests/resource_test_fixture.h"

namespace {

namespace fs = std::filesystem;

// A 40 x 40 square at (x, 100) with one normal for all its vertices; u runs 0..1 left to right.
std::string Square(float x, float nx, float nz) {
  char text[1024];
  std::snprintf(text, sizeof text,
                "Faces:2\nIndexes:6\n0 1 2\n2 1 3\nVerts:4\n"
                "p[%g 100 0.5] n[%g 0 %g] t[0 0]\n"
                "p[%g 100 0.5] n[%g 0 %g] t[1 0]\n"
                "p[%g 140 0.5] n[%g 0 %g] t[0 1]\n"
                "p[%g 140 0.5] n[%g 0 %g] t[1 1]\n",
                x, nx, nz, x + 40, nx, nz, x, nx, nz, x + 40, nx, nz);
  return text;
}

class MorpherGlTest : public ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    SetEdition(kOltavaEdition);
    SetMessageBoxHandlerForTests([](std::u16string, std::u16string, UINT) { return IDOK; });
    ASSERT_NO_FATAL_FAILURE(glframe::CreateDevice(d3d, dev));
    ASSERT_EQ(morpher.OnCreateDevice(dev), 0);
    ASSERT_EQ(morpher.OnResetDevice(dev), 0);
    // The game's light: white, directional, from in front of the screen.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    light.Range = 100000.0f;
    dev->SetLight(0, &light);
    dev->LightEnable(0, TRUE);
    D3DMATERIAL9 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    dev->SetMaterial(&material);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFF000000u);
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    dev->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  }
  void TearDown() override {
    morpher.OnLostDevice();
    morpher.OnDestroyDevice();
    if (dev) {
      dev->SetTexture(0, nullptr);
      dev->SetIndices(nullptr);
      for (UINT s = 0; s < 3; ++s) dev->SetStreamSource(s, nullptr, 0, 0);
      EXPECT_EQ(dev->Release(), 0u);
    }
    if (d3d) d3d->Release();
    SetMessageBoxHandlerForTests(nullptr);
    SetEdition(kBrakmereEdition);
    ResourceFolderTest::TearDown();
  }

  std::u16string MeshFile(const std::string& name, const std::string& text) {
    std::ofstream(root_ / name) << text;
    return FromUtf8((root_ / name).string());
  }

  // Clears to grey, draws the figure's current blend and reads the back buffer.
  std::vector<D3DCOLOR> Draw() {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF404040, 1.0f, 0);
    dev->SetTexture(0, morpher.GetTexture());
    morpher.Render();
    return glframe::ReadBackBuffer(dev);
  }
  static D3DCOLOR At(const std::vector<D3DCOLOR>& frame, int x, int y) {
    return glframe::Pixel(frame, x, y) & 0xFFFFFF;
  }
  static int Red(D3DCOLOR c) { return static_cast<int>((c >> 16) & 0xFF); }
  static int Blue(D3DCOLOR c) { return static_cast<int>(c & 0xFF); }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* dev = nullptr;
  CMorpher morpher;
};

TEST_F(MorpherGlTest, TheBlendMovesRelightsAndTexturesTheFigure) {
  // The texture: red on the left half, blue on the right, loaded from a pack as the game does.
  std::vector<std::uint32_t> picture(64 * 64);
  for (int i = 0; i < 64 * 64; ++i)
    picture[static_cast<std::size_t>(i)] = i % 64 < 32 ? 0xFFFF0000 : 0xFF0000FF;
  ASSERT_TRUE(testpng::WritePng(root_ / "t.png", picture, 64, 64));
  std::vector<std::uint8_t> png = ReadFile(root_ / "t.png");
  WritePack("media.sfp", {{"t", png}});
  ASSERT_EQ(morpher.LoadTexture(u"media.sfp", 0), 0);
  ASSERT_NE(morpher.GetTexture(), nullptr);

  // Frame 0 at x 100 facing the light; frame 1 at x 200 turned edge-on to it (unlit).
  ASSERT_EQ(morpher.LoadBaseMesh(MeshFile("a.msh", Square(100, 0, -1)).c_str()), 0);
  int index = -1;
  ASSERT_EQ(morpher.AddKeyFrame(MeshFile("b.msh", Square(200, 1, 0)).c_str(), index), 0);
  glframe::Set2DTransforms(dev);

  // Factor 0 from frame 0: the lit square at x 100, red then blue.
  morpher.SetFramePair(0, 1);
  morpher.Update(0.0f);
  std::vector<D3DCOLOR> s = Draw();
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(At(s, 105, 120), 0xFF0000u);
  EXPECT_EQ(At(s, 135, 120), 0x0000FFu);
  EXPECT_EQ(At(s, 220, 120), 0x404040u);

  // Factor 0 from frame 1: the unlit square at x 200.
  morpher.SetFramePair(1, 0);
  s = Draw();
  EXPECT_EQ(At(s, 210, 120), 0u);
  EXPECT_EQ(At(s, 120, 120), 0x404040u);

  // Half way: at x 150, lit by the blended normal (0.5, 0, -0.5), normalised: cos 45 degrees.
  morpher.SetFramePair(0, 1);
  morpher.Update(0.5f);
  ASSERT_FLOAT_EQ(morpher.TweenFactor(), 0.5f);
  s = Draw();
  EXPECT_EQ(At(s, 120, 120), 0x404040u);
  EXPECT_NEAR(Red(At(s, 155, 120)), 180, 4);
  EXPECT_NEAR(Blue(At(s, 185, 120)), 180, 4);
  EXPECT_EQ(At(s, 210, 120), 0x404040u);
}

TEST_F(MorpherGlTest, TheBuiltFigureFacesTheViewerAndMovesBetweenKeyFrames) {
  SetWide(g_exeFolder, std::string(VQ_BIN_DIR) + "/oltava/");
  LoadMorpherMedia(morpher);
  ASSERT_EQ(morpher.FrameCount(), 6);
  SetPageTransitionCamera(dev, false);
  D3DXMATRIX world;
  D3DXMatrixScaling(&world, 2.0f, 2.0f, 2.0f);
  dev->SetTransform(D3DTS_WORLD, &world);

  morpher.SetFramePair(0, 1);
  std::vector<D3DCOLOR> first = Draw();
  ASSERT_FALSE(first.empty());
  // The face's dark eyes lie in the lit middle of the figure, which faces the camera. The body
  // floats 300 units above the model's origin (about 174 pixels at scale 2), above the middle.
  int dark = 0, figure = 0;
  for (int y = 66; y < 186; ++y)
    for (int x = 340; x < 460; ++x) {
      const D3DCOLOR c = At(first, x, y);
      figure += c != 0x404040u;
      dark += Red(c) < 60 && Blue(c) < 60 && ((c >> 8) & 0xFF) < 60;
    }
  EXPECT_GT(figure, 120 * 120 * 9 / 10);
  EXPECT_GT(dark, 100);

  morpher.SetFramePair(2, 3);
  std::vector<D3DCOLOR> third = Draw();
  int changed = 0;
  for (std::size_t i = 0; i < first.size(); ++i)
    changed += (first[i] == 0xFF404040u) != (third[i] == 0xFF404040u);
  EXPECT_GT(changed, 2000);  // the silhouette moved
  testpng::WritePng(glframe::ScreenshotPath("morpher_frame0.png"), first, 800, 600);
  testpng::WritePng(glframe::ScreenshotPath("morpher_frame2.png"), third, 800, 600);
}

}  // namespace
