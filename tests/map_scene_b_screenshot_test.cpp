// Game B's chapter map drawn through the OpenGL device with game B's built content, read back
// from the back buffer (headless: SDL's offscreen driver with Mesa): the map with its closed book,
// and the book open over the darkened map. Each frame is also written as a PNG into the build
// folder ("screenshots/") for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/device_callbacks.h"
#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/mesh_manager.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/string_table.h"
#include "engine/texture_manager.h"
#include "engine/transitions.h"
#include "game_b/mesh_instance.h"
#include "platform/d3dx9.h"
#include "platform/winfile.h"
#include "scenes/ambient_particles.h"
#include "scenes/back.h"
#include "scenes/map_scene.h"
#include "scratch_dir.h"
#include "tests/gl_frame_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGameFolder = fs::path(VQ_BIN_DIR) / "oltava";
constexpr D3DCOLOR kBackground = 0xFF183050;

int Brightness(D3DCOLOR c) {
  return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
}

class MapSceneBScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEdition(kOltavaEdition);
    saved_.Save();
    savedSprite_ = g_pSprite;
    savedPages_[0] = g_pageMeshA;
    savedPages_[1] = g_pageMeshB;
    savedPages_[2] = g_pageOverlayMesh;
    savedPages_[3] = g_pageTexture;
    savedPages_[4] = g_pageOverlayTexture;
    if (!fs::exists(kGameFolder / "Resources" / "media.sfp")) GTEST_SKIP() << "no built content";
    const fs::path scratch = ScratchDir("map_scene_b_screenshot");
    fs::create_directories(scratch);
    glframe::SetFolder(g_exeFolder, kGameFolder.string() + "/");
    glframe::SetFolder(g_tempFilePath, (scratch / "data.tmp").string());

    ASSERT_NO_FATAL_FAILURE(glframe::CreateDevice(d3d_, dev_));
    ASSERT_EQ(S_OK, D3DXCreateSprite(dev_, &sprite_));
    g_pSprite = sprite_;
    ASSERT_TRUE(LoadStringTable());
    const int fontEntries[4][2] = {{35, 34}, {36, 37}, {38, 39}, {40, 41}};
    ASSERT_NO_FATAL_FAILURE(glframe::LoadFonts(dev_, fontEntries));
    ResetRenderGlobals();
    ResetScreenQuad();
    savedProjection_ = g_projectionMatrix;
    D3DXMatrixOrthoOffCenterLH(&g_projectionMatrix, 0.5f, 800.5f, 600.5f, 0.5f, 0.0f, 1.0f);
    SetSharedRenderStates(dev_);
    g_effectsManager.OnCreateDevice(dev_);
    ASSERT_EQ(0, g_effectsManager.LoadMedia(32));

    // The book's meshes and textures, as the loading screen registers them.
    ASSERT_EQ(0, g_meshManager.Count());
    g_meshManager.OnCreateDevice(dev_);
    g_textureManager.OnCreateDevice(dev_);
    CMeshInstance::SetSources(&g_meshManager, &g_textureManager);
    CMeshInstance::SetDevice(dev_);
    g_meshManager.FindOrAdd(u"media.sfp", 48, g_pageMeshB);
    g_meshManager.FindOrAdd(u"media.sfp", 49, g_pageMeshA);
    g_meshManager.FindOrAdd(u"media.sfp", 51, g_pageOverlayMesh);
    g_meshManager.CreateAllBuffers();
    g_textureManager.AddTexture(u"media.sfp", 1, D3DFMT_A8R8G8B8, g_pageTexture);
    g_textureManager.AddTexture(u"media.sfp", 2, D3DFMT_A8R8G8B8, g_pageOverlayTexture);

    std::fill(std::begin(g_saveBlock), std::end(g_saveBlock), 0);
    for (int d = SaveSlot::DialogueShown; d <= SaveSlot::DialogueShownLast; ++d) g_saveBlock[d] = 1;
    g_saveBlock[SaveSlot::Level] = 14;
    g_saveBlock[SaveSlot::SceneMarker] = 2;
    g_saveBlock[SaveSlot::Score] = 23456;
    g_back.OnCreateDevice(dev_, nullptr);
    ASSERT_EQ(0, g_back.SetState(CBack::INGAME, 0, 14));
    scene_.OnCreateDevice(dev_, nullptr);
    ASSERT_EQ(0, scene_.Setup(23, 3));
    ready_ = true;
  }

  void TearDown() override {
    if (ready_) {
      scene_.OnDestroyDevice();
      g_back.ReleaseResources();
      g_back.OnDestroyDevice();
      g_effectsManager.Clear();
    }
    if (dev_) {
      g_meshManager.OnDestroyDevice();
      g_textureManager.ReleaseAll();
      g_textureManager.OnDestroyDevice();
      CMeshInstance::SetSources(nullptr, nullptr);
      CMeshInstance::SetDevice(nullptr);
      g_effectsManager.OnDestroyDevice();
      g_effectsManager.OnCreateDevice(nullptr);
      glframe::ReleaseFonts(4);
      FreeStringTable();
    }
    g_pSprite = savedSprite_;
    g_projectionMatrix = savedProjection_;
    if (sprite_) sprite_->Release();
    if (dev_) {
      EXPECT_EQ(0u, dev_->Release());
    }
    if (d3d_) d3d_->Release();
    g_pageMeshA = savedPages_[0];
    g_pageMeshB = savedPages_[1];
    g_pageOverlayMesh = savedPages_[2];
    g_pageTexture = savedPages_[3];
    g_pageOverlayTexture = savedPages_[4];
    ResetTransitionGlobals();
    saved_.Restore();
    SetEdition(kBrakmereEdition);
  }

  // One frame of the chapter map as the shell draws it.
  std::vector<D3DCOLOR> Frame(float time) {
    dev_->SetMaterial(&g_material);
    return glframe::Render2DFrame(dev_, sprite_, kBackground, [&] { scene_.Render(0.0f, time, false); });
  }

  static D3DCOLOR At(const std::vector<D3DCOLOR>& frame, int x, int y) { return glframe::Pixel(frame, x, y); }
  // Mean brightness (0 to 765) of a region.
  static int MeanBrightness(const std::vector<D3DCOLOR>& frame, int x0, int y0, int x1, int y1) {
    long sum = 0, n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++n) sum += Brightness(At(frame, x, y));
    return n ? static_cast<int>(sum / n) : 0;
  }
  static void Save(const std::vector<D3DCOLOR>& frame, const char* name) {
    glframe::SaveScreenshot(frame, name);
  }

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* dev_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;
  CMapScene scene_;
  bool ready_ = false;

 private:
  glframe::SavedGlobals saved_;
  ID3DXSprite* savedSprite_ = nullptr;
  int savedPages_[5] = {};
  D3DXMATRIX savedProjection_{};
};

TEST_F(MapSceneBScreenshot, ClosedBookInTheCornerAndOpenBookOverTheDarkenedMap) {
  const std::vector<D3DCOLOR> closed = Frame(0.0f);
  ASSERT_EQ(closed.size(), 800u * 600u);
  Save(closed, "oltava_map_closed.png");
  // The map fills the screen; the closed book's leather lies in its corner.
  EXPECT_NE(At(closed, 300, 300), kBackground);
  const D3DCOLOR leather = At(closed, 700, 380);
  EXPECT_GT((leather >> 16) & 0xFF, (leather & 0xFF) + 20) << std::hex << leather;  // red-brown

  scene_.bookState = kBookOpen;
  scene_.bookTimer = 0.0f;
  const std::vector<D3DCOLOR> open = Frame(0.0f);
  ASSERT_EQ(open.size(), 800u * 600u);
  Save(open, "oltava_map_open.png");
  // The open book covers the map; its page carries the station's dark text.
  EXPECT_NE(MeanBrightness(open, 40, 40, 380, 560), MeanBrightness(closed, 40, 40, 380, 560));
  int dark = 0;
  for (int y = 155; y < 465; ++y)
    for (int x = 440; x < 700; ++x) dark += Brightness(At(open, x, y)) < 150 ? 1 : 0;
  EXPECT_GT(dark, 200);
}

// The glows that rise from the lantern at the foot of the map light the map above them: over their
// whole life no pixel of the bottom prompt's line ("Choose a board and a mode, then press Play")
// changes, so that every word of it stays readable.
TEST_F(MapSceneBScreenshot, RisingGlowsLeaveTheBottomPromptReadable) {
  const std::vector<D3DCOLOR> still = Frame(0.0f);
  ASSERT_EQ(still.size(), 800u * 600u);
  // The prompt: string 193 in font 1, centred on x 382 and standing on y 595.
  const GameString prompt = GetGameString(193);
  ASSERT_GT(prompt.length, 0);
  const CBitmapFont& font = g_fonts[1];
  const int width = font.RunWidth(prompt.glyphs, prompt.length);
  int top = 600;
  for (int i = 0; i < prompt.length; ++i)
    if (prompt.glyphs[i] < kGlyphLineBreak) top = std::min(top, 595 + font.GlyphOffset(prompt.glyphs[i]));
  const int x0 = 382 - width / 2 - 2, x1 = 382 + width / 2 + 2, y0 = top - 2;
  ASSERT_GT(width, 200);
  int worst = 0;
  long lit = 0;
  std::vector<D3DCOLOR> frame;
  std::srand(7);
  // Two glows every quarter of a second for four seconds: their whole life, with the tallest and
  // the widest of them.
  for (int step = 0; step < 80; ++step) {
    if (step % 5 == 0 && step < 50) {
      AmbientRisingGlow();
      AmbientRisingGlow();
    }
    g_effectsManager.Update(0.05f);
    if (step % 4 != 3) continue;
    frame = Frame(0.0f);
    for (int y = y0; y < 600; ++y)
      for (int x = x0; x < x1; ++x)
        for (int shift : {0, 8, 16})
          worst = std::max(worst, std::abs(glframe::Channel(At(frame, x, y), shift) -
                                           glframe::Channel(At(still, x, y), shift)));
    for (int y = 150; y < 470; ++y)
      for (int x = 300; x < 460; ++x) lit += glframe::Near(At(frame, x, y), At(still, x, y), 4) ? 0 : 1;
  }
  Save(frame, "oltava_map_rising_glows.png");
  EXPECT_LE(worst, 2) << "the glows change the prompt's line (" << x0 << ", " << y0 << ")-(" << x1
                      << ", 600)";
  // The glows were drawn: they light the map above the prompt.
  EXPECT_GT(lit, 5000);
}

}  // namespace
