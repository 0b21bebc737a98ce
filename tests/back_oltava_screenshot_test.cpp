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
#include "tests/png_writer.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGameFolder = fs::path(VQ_BIN_DIR) / "oltava";
constexpr D3DCOLOR kBackground = 0xFF00FF00;

void SetFolder(WCHAR* dst, const std::string& s) {
  const std::u16string w = FromUtf8(s);
  ASSERT_LT(w.size(), static_cast<size_t>(MAX_PATH));
  std::copy(w.begin(), w.end(), dst);
  dst[w.size()] = 0;
}

class BackBScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kGameFolder / "Resources" / "media.sfp")) GTEST_SKIP() << "no built content";
    SetEdition(kOltavaEdition);
    std::copy(std::begin(g_exeFolder), std::end(g_exeFolder), savedExe_);
    std::copy(std::begin(g_tempFilePath), std::end(g_tempFilePath), savedTemp_);
    std::copy(std::begin(g_userDataFolder), std::end(g_userDataFolder), savedUser_);
    std::copy(std::begin(g_saveBlock), std::end(g_saveBlock), savedBlock_);
    savedSprite_ = g_pSprite;
    const fs::path scratch = ScratchDir("back_b_screenshot");
    fs::create_directories(scratch);
    SetFolder(g_exeFolder, kGameFolder.string() + "/");
    SetFolder(g_userDataFolder, scratch.string() + "/");
    SetFolder(g_tempFilePath, (scratch / "data.tmp").string());
    std::fill(std::begin(g_saveBlock), std::end(g_saveBlock), 0);
    for (int slot = SaveSlot::HintShown; slot <= SaveSlot::DialogueShownLast; ++slot) g_saveBlock[slot] = 1;

    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, d3d_);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24X8;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(D3D_OK, d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev_));
    ASSERT_EQ(S_OK, D3DXCreateSprite(dev_, &sprite_));
    g_pSprite = sprite_;
    ASSERT_TRUE(LoadStringTable());
    const int fontEntries[4][2] = {{35, 34}, {36, 37}, {38, 39}, {40, 41}};
    for (int i = 0; i < 4; ++i) {
      g_fonts[i].OnCreateDevice(dev_);
      ASSERT_EQ(0, g_fonts[i].Load(fontEntries[i][0], fontEntries[i][1], nullptr)) << "font " << i;
    }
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
    for (int i = 0; i < 4; ++i) g_fonts[i].OnDestroyDevice();
    FreeStringTable();
    g_pSprite = savedSprite_;
    if (sprite_) sprite_->Release();
    if (dev_) {
      EXPECT_EQ(0u, dev_->Release());
    }
    d3d_->Release();
    g_tick25ms = g_tick50ms = g_tick250ms = g_tick500ms = g_tick1s = 0;
    std::copy(std::begin(savedExe_), std::end(savedExe_), g_exeFolder);
    std::copy(std::begin(savedTemp_), std::end(savedTemp_), g_tempFilePath);
    std::copy(std::begin(savedUser_), std::end(savedUser_), g_userDataFolder);
    std::copy(std::begin(savedBlock_), std::end(savedBlock_), g_saveBlock);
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
    D3DXMATRIX id, proj;
    D3DXMatrixIdentity(&id);
    D3DXMatrixIdentity(&g_identityMatrix);
    D3DXMatrixOrthoOffCenterLH(&proj, 0.5f, 800.5f, 600.5f, 0.5f, 0.0f, 1.0f);
    dev_->SetTransform(D3DTS_WORLD, &id);
    dev_->SetTransform(D3DTS_VIEW, &id);
    dev_->SetTransform(D3DTS_PROJECTION, &proj);
    dev_->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    dev_->BeginScene();
    sprite_->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE);
    g_back.Render(time);
    sprite_->End();
    dev_->EndScene();
    std::vector<D3DCOLOR> out;
    IDirect3DSurface9* bb = nullptr;
    if (dev_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb) != D3D_OK) return out;
    D3DLOCKED_RECT lr{};
    if (bb->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      out.resize(800 * 600);
      for (int y = 0; y < 600; ++y)
        std::memcpy(&out[static_cast<std::size_t>(y) * 800],
                    static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch, 3200);
      bb->UnlockRect();
    }
    bb->Release();
    return out;
  }

  static D3DCOLOR At(const std::vector<D3DCOLOR>& frame, int x, int y) {
    return frame[static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)] | 0xFF000000u;
  }
  // How many of the sampled points show the clear colour.
  static int Uncovered(const std::vector<D3DCOLOR>& frame) {
    int n = 0;
    for (int y = 5; y < 600; y += 20)
      for (int x = 5; x < 800; x += 20) n += At(frame, x, y) == kBackground ? 1 : 0;
    return n;
  }
  static void Save(const std::vector<D3DCOLOR>& frame, const char* name) {
    EXPECT_TRUE(
        testpng::WritePng(fs::path(VQ_BIN_DIR).parent_path() / "screenshots" / name, frame, 800, 600));
  }

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* dev_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;

 private:
  ID3DXSprite* savedSprite_ = nullptr;
  WCHAR savedExe_[MAX_PATH], savedTemp_[MAX_PATH], savedUser_[MAX_PATH];
  std::int32_t savedBlock_[kSaveBlockCapacity];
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
