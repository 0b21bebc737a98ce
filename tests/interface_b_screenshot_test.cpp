// Game B's windows drawn through the OpenGL device with game B's built content, read back from
// the back buffer (headless: SDL's offscreen driver with Mesa): a question window with its
// confirmation and back images, and a hint window with the lantern spirit's figure. Each frame is
// also written as a PNG into the build folder ("screenshots/") for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/device_callbacks.h"
#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "game_b/morpher.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "platform/winfile.h"
#include "scratch_dir.h"
#include "tests/png_writer.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGameFolder = fs::path(VQ_BIN_DIR) / "oltava";
constexpr D3DCOLOR kBackground = 0xFF183050;

void SetFolder(WCHAR* dst, const std::string& s) {
  const std::u16string w = FromUtf8(s);
  ASSERT_LT(w.size(), static_cast<size_t>(MAX_PATH));
  std::copy(w.begin(), w.end(), dst);
  dst[w.size()] = 0;
}

class InterfaceBScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEdition(kOltavaEdition);
    std::copy(std::begin(g_exeFolder), std::end(g_exeFolder), savedExe_);
    std::copy(std::begin(g_tempFilePath), std::end(g_tempFilePath), savedTemp_);
    savedSprite_ = g_pSprite;
    savedHandler_ = g_interfaceEventHandler;
    g_interfaceEventHandler = nullptr;
    if (!fs::exists(kGameFolder / "Resources" / "media.sfp")) GTEST_SKIP() << "no built content";
    const fs::path scratch = ScratchDir("interface_b_screenshot");
    fs::create_directories(scratch);
    SetFolder(g_exeFolder, kGameFolder.string() + "/");
    SetFolder(g_tempFilePath, (scratch / "data.tmp").string());
    SetMessageBoxHandlerForTests([](std::u16string, std::u16string, UINT) { return IDOK; });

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
    ResetRenderGlobals();
    ResetScreenQuad();
    savedProjection_ = g_projectionMatrix;
    D3DXMatrixOrthoOffCenterLH(&g_projectionMatrix, 0.5f, 800.5f, 600.5f, 0.5f, 0.0f, 1.0f);
    SetSharedRenderStates(dev_);
    // The shell's light and material.
    dev_->SetRenderState(D3DRS_AMBIENT, 0xFF000000u);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 direction(0.1f, 0.2f, 1.0f);
    D3DXVec3Normalize(&direction, &direction);
    light.Direction = direction;
    light.Range = 100000.0f;
    dev_->SetLight(0, &light);
    dev_->SetMaterial(&g_material);
    g_effectsManager.OnCreateDevice(dev_);
    ASSERT_EQ(0, g_effectsManager.LoadMedia(32));
    ASSERT_EQ(0, g_morpher.OnCreateDevice(dev_));
    ASSERT_EQ(0, g_morpher.OnResetDevice(dev_));
    LoadMorpherMedia(g_morpher);
    ASSERT_EQ(g_morpher.FrameCount(), 6);
    ASSERT_EQ(S_OK, ui_.OnCreateDevice(dev_));
    ASSERT_EQ(0, ui_.LoadInterfaceSprites(30));
    ready_ = true;
  }

  void TearDown() override {
    if (ready_) {
      ui_.CloseAll(true);
      ui_.Update(0.0f, 0.0);
    }
    if (dev_) {
      ui_.OnDestroyDevice();
      g_morpher.OnLostDevice();
      g_morpher.OnDestroyDevice();
      g_effectsManager.Clear();
      g_effectsManager.OnDestroyDevice();
      g_effectsManager.OnCreateDevice(nullptr);
      for (int i = 0; i < 4; ++i) g_fonts[i].OnDestroyDevice();
      FreeStringTable();
      dev_->SetTexture(0, nullptr);
      dev_->SetIndices(nullptr);
      for (UINT s = 0; s < 3; ++s) dev_->SetStreamSource(s, nullptr, 0, 0);
    }
    g_pSprite = savedSprite_;
    g_projectionMatrix = savedProjection_;
    if (sprite_) sprite_->Release();
    if (dev_) {
      EXPECT_EQ(0u, dev_->Release());
    }
    if (d3d_) d3d_->Release();
    ResetTransitionGlobals();
    SetMessageBoxHandlerForTests(nullptr);
    g_interfaceEventHandler = savedHandler_;
    std::copy(std::begin(savedExe_), std::end(savedExe_), g_exeFolder);
    std::copy(std::begin(savedTemp_), std::end(savedTemp_), g_tempFilePath);
    SetEdition(kBrakmereEdition);
  }

  CInterfaceWindow* Open(const WindowLayout& layout) {
    return ui_.OpenWindow(layout.table, layout.length, true, true, false, false, false, 0.0f, false, false,
                          0.0f, 0.0f);
  }

  // One frame of the interface as the shell draws it, over a plain background.
  std::vector<D3DCOLOR> Frame(double time) {
    D3DXMATRIX id, proj;
    D3DXMatrixIdentity(&id);
    D3DXMatrixOrthoOffCenterLH(&proj, 0.5f, 800.5f, 600.5f, 0.5f, 0.0f, 1.0f);
    dev_->SetTransform(D3DTS_WORLD, &id);
    dev_->SetTransform(D3DTS_VIEW, &id);
    dev_->SetTransform(D3DTS_PROJECTION, &proj);
    dev_->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    dev_->BeginScene();
    sprite_->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE);
    ui_.Render(time);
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
    return frame[static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)] & 0xFFFFFF;
  }
  static int Channel(D3DCOLOR c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
  static void Save(const std::vector<D3DCOLOR>& frame, const char* name) {
    EXPECT_TRUE(
        testpng::WritePng(fs::path(VQ_BIN_DIR).parent_path() / "screenshots" / name, frame, 800, 600));
  }

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* dev_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;
  CInterfaceManager ui_;
  bool ready_ = false;

 private:
  WCHAR savedExe_[MAX_PATH], savedTemp_[MAX_PATH];
  ID3DXSprite* savedSprite_ = nullptr;
  InterfaceEventHandler savedHandler_ = nullptr;
  D3DXMATRIX savedProjection_{};
};

TEST_F(InterfaceBScreenshot, QuestionWindowWithItsConfirmAndBackImages) {
  Open(GetWindowLayout(InterfaceLayout::QuitQuestion));
  const std::vector<D3DCOLOR> frame = Frame(0.0);
  ASSERT_EQ(frame.size(), 800u * 600u);
  Save(frame, "oltava_quit_window.png");
  // The window's picture covers its place over the dimmed background.
  EXPECT_NE(At(frame, 220 + 190, 80 + 250), kBackground & 0xFFFFFF);
  // The confirmation disc is green, the back disc red.
  const D3DCOLOR confirm = At(frame, 220 + 45 + 12, 80 + 335 + 26);
  const D3DCOLOR back = At(frame, 220 + 260 + 12, 80 + 335 + 26);
  EXPECT_GT(Channel(confirm, 8), Channel(confirm, 16) + 20) << std::hex << confirm;
  EXPECT_GT(Channel(back, 16), Channel(back, 8) + 20) << std::hex << back;
}

TEST_F(InterfaceBScreenshot, HintWindowShowsTheFigureBesideItsText) {
  CInterfaceWindow* w = Open(GetHintWindowLayout(50));
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < 10; ++i) ui_.Update(0.05f, i * 0.05);
  const std::vector<D3DCOLOR> withFigure = Frame(1.0);
  ASSERT_EQ(withFigure.size(), 800u * 600u);
  Save(withFigure, "oltava_hint_figure.png");
  // Without the figure view the same window leaves the figure's place to the dimmed background.
  CInterfaceControl* view = w->controls.back();
  ASSERT_EQ(view->type, ControlType::MorpherView);
  view->type = -1;
  const std::vector<D3DCOLOR> without = Frame(1.0);
  view->type = ControlType::MorpherView;
  // The figure's warm skin inside its glow.
  auto warm = [](const std::vector<D3DCOLOR>& frame) {
    int n = 0;
    for (int y = 230; y < 430; ++y)
      for (int x = 600; x < 800; ++x) n += Channel(At(frame, x, y), 16) > Channel(At(frame, x, y), 0) + 60;
    return n;
  };
  EXPECT_GT(warm(withFigure), 3000);
  EXPECT_EQ(warm(without), 0);
}

TEST_F(InterfaceBScreenshot, DialogueLineOfTheFigure) {
  const std::int32_t saved = g_saveBlock[73];
  g_saveBlock[73] = 0;
  ASSERT_NE(ui_.OpenDialogueOnce(73), nullptr);  // the figure speaks first
  for (int i = 0; i < 30; ++i) ui_.Update(0.05f, i * 0.05);
  const std::vector<D3DCOLOR> frame = Frame(1.5);
  g_saveBlock[73] = saved;
  ASSERT_EQ(frame.size(), 800u * 600u);
  Save(frame, "oltava_dialogue_figure.png");
  // The bubble's light frame in the middle, the figure's warm skin above it, black bars.
  EXPECT_GT(Channel(At(frame, 400, 320), 16), 150);
  int warm = 0;
  for (int y = 60; y < 300; ++y)
    for (int x = 250; x < 650; ++x) warm += Channel(At(frame, x, y), 16) > Channel(At(frame, x, y), 0) + 60;
  EXPECT_GT(warm, 2000);
  EXPECT_EQ(At(frame, 400, 10), 0u);
}

}  // namespace
