// Game B's background screens drawn through the OpenGL device with game B's built content and read
// back from the back buffer (headless: SDL's offscreen driver with Mesa): the menu with its
// floating sprites, a comic page, the first chapter scene and the first chapter's background.
// Each is also written as a PNG into the build folder ("screenshots/") for a person to look at.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/device_callbacks.h"
#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/string_table.h"
#include "game_b/floating_sprite.h"
#include "platform/d3dx9.h"
#include "platform/winfile.h"
#include "scenes/back.h"
#include "scratch_dir.h"
#include "tests/gl_frame_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGameFolder = fs::path(VQ_BIN_DIR) / "oltava";
constexpr D3DCOLOR kBackground = 0xFF00FF00;

class BackBScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kGameFolder / "Resources" / "media.sfp")) GTEST_SKIP() << "no built content";
    SetEdition(kOltavaEdition);
    saved_.Save();
    savedSprite_ = g_pSprite;
    const fs::path scratch = ScratchDir("back_b_screenshot");
    fs::create_directories(scratch);
    glframe::SetFolder(g_exeFolder, kGameFolder.string() + "/");
    glframe::SetFolder(g_userDataFolder, scratch.string() + "/");
    glframe::SetFolder(g_tempFilePath, (scratch / "data.tmp").string());
    std::fill(std::begin(g_saveBlock), std::end(g_saveBlock), 0);
    for (int slot = SaveSlot::HintShown; slot <= SaveSlot::DialogueShownLast; ++slot) g_saveBlock[slot] = 1;

    ASSERT_NO_FATAL_FAILURE(glframe::CreateDevice(d3d_, dev_));
    ASSERT_EQ(S_OK, D3DXCreateSprite(dev_, &sprite_));
    g_pSprite = sprite_;
    ASSERT_TRUE(LoadStringTable());
    const int fontEntries[4][2] = {{35, 34}, {36, 37}, {38, 39}, {40, 41}};
    ASSERT_NO_FATAL_FAILURE(glframe::LoadFonts(dev_, fontEntries));
    ASSERT_EQ(0, g_interfaceManager.OnCreateDevice(dev_));
    ASSERT_EQ(0, g_interfaceManager.LoadIngameSprites(25));
    ASSERT_EQ(0, g_interfaceManager.LoadInterfaceSprites(30));
    g_effectsManager.OnCreateDevice(dev_);
    ASSERT_EQ(0, g_effectsManager.LoadMedia(32));
    ASSERT_GE(g_back.OnCreateDevice(dev_, nullptr), 0);
  }

  void TearDown() override {
    if (!d3d_) {
      SetEdition(kBrakmereEdition);
      return;
    }
    g_back.SetState(CBack::NONE, 0, 0);
    g_back.OnDestroyDevice();
    g_back.device = nullptr;
    g_back.argA = g_back.argB = 0;
    g_board.ClearEvents();
    g_interfaceManager.OnDestroyDevice();
    g_interfaceManager.OnCreateDevice(nullptr);
    g_effectsManager.Clear();
    g_effectsManager.OnDestroyDevice();
    g_effectsManager.OnCreateDevice(nullptr);
    glframe::ReleaseFonts(4);
    FreeStringTable();
    g_pSprite = savedSprite_;
    if (sprite_) sprite_->Release();
    if (dev_) {
      EXPECT_EQ(0u, dev_->Release());
    }
    d3d_->Release();
    g_tick25ms = g_tick50ms = g_tick250ms = g_tick500ms = g_tick1s = 0;
    saved_.Restore();
    SetEdition(kBrakmereEdition);
  }

  // Runs the background for `seconds` with every tick set now and then, so that particles live.
  void Run(float seconds) {
    int n = 0;
    for (float t = 0; t < seconds; t += 0.025f, ++n) {
      g_tick25ms = 1;
      g_tick50ms = n % 2 == 0;
      g_tick250ms = n % 10 == 0;
      g_tick500ms = n % 20 == 0;
      g_tick1s = n % 40 == 0;
      g_back.Update(0.025f, t);
      g_effectsManager.Update(0.025f);
    }
  }

  // One frame as the shell draws the background: the 2D transforms, the sprite begun in object
  // space with alpha blending, the background's drawing; the back buffer read back.
  std::vector<D3DCOLOR> Frame(float time) {
    D3DXMatrixIdentity(&g_identityMatrix);
    return glframe::Render2DFrame(dev_, sprite_, kBackground, [&] { g_back.Render(time); });
  }

  static D3DCOLOR At(const std::vector<D3DCOLOR>& frame, int x, int y) {
    return glframe::Pixel(frame, x, y) | 0xFF000000u;
  }
  // How many of the sampled points show the clear colour.
  static int Uncovered(const std::vector<D3DCOLOR>& frame) {
    int n = 0;
    for (int y = 5; y < 600; y += 20)
      for (int x = 5; x < 800; x += 20) n += At(frame, x, y) == kBackground ? 1 : 0;
    return n;
  }
  static void Save(const std::vector<D3DCOLOR>& frame, const char* name) {
    glframe::SaveScreenshot(frame, name);
  }

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* dev_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;

 private:
  ID3DXSprite* savedSprite_ = nullptr;
  glframe::SavedGlobals saved_;
};

// The menu covers the screen; a floating sprite shows where it floats.
TEST_F(BackBScreenshot, MenuWithFloatingSprites) {
  g_screenState = 3;
  ASSERT_EQ(0, g_back.SetState(CBack::MENU, 0, 0));
  Run(2.0f);
  const std::vector<D3DCOLOR> before = Frame(2.0f);
  ASSERT_EQ(before.size(), 800u * 600u);
  EXPECT_EQ(Uncovered(before), 0);
  Save(before, "oltava_menu.png");
  // Without the sprites the pixels under one of them change.
  const FloatingSprite& s = *g_back.records[0];
  const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
  const D3DCOLOR with = At(before, x, y);
  for (FloatingSprite* f : g_back.records) f->scale = 0;
  g_effectsManager.Clear();
  const std::vector<D3DCOLOR> after = Frame(2.0f);
  EXPECT_NE(with, At(after, x, y));
  g_screenState = 0;
}

// A comic page: the first panel in full, the screen outside the panels dark.
TEST_F(BackBScreenshot, ComicPage) {
  ASSERT_EQ(0, g_back.SetState(CBack::COMICS, 0, 0));
  g_back.step = 2;
  g_back.stepTimer2 = 1.0f;
  const std::vector<D3DCOLOR> frame = Frame(0.0f);
  ASSERT_EQ(frame.size(), 800u * 600u);
  Save(frame, "oltava_comic.png");
  EXPECT_NE(At(frame, 300, 120), kBackground);  // panel 1
  EXPECT_NE(At(frame, 600, 400), kBackground);  // panel 3
  EXPECT_EQ(At(frame, 5, 590), kBackground);    // outside every panel
}

// The first chapter scene with its panel down, and the first chapter's background.
TEST_F(BackBScreenshot, FirstSceneAndChapterBackground) {
  g_saveBlock[SaveSlot::SceneMarker] = -1;
  ASSERT_EQ(0, g_back.SetState(CBack::SCENE, 6, -1));
  g_board.ClearEvents();
  g_back.groupFades[1] = 1;
  Run(2.0f);
  const std::vector<D3DCOLOR> scene = Frame(2.0f);
  ASSERT_EQ(scene.size(), 800u * 600u);
  EXPECT_EQ(Uncovered(scene), 0);
  Save(scene, "oltava_scene.png");

  g_saveBlock[SaveSlot::SceneMarker] = 0;
  g_screenState = 4;
  ASSERT_EQ(0, g_back.SetState(CBack::INGAME, 0, 0));
  Run(2.0f);
  const std::vector<D3DCOLOR> chapter = Frame(2.0f);
  ASSERT_EQ(chapter.size(), 800u * 600u);
  EXPECT_EQ(Uncovered(chapter), 0);
  Save(chapter, "oltava_chapter.png");
  g_screenState = 0;
}

}  // namespace
