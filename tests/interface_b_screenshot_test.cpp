// Game B's windows drawn through the OpenGL device with game B's built content, read back from
// the back buffer (headless: SDL's offscreen driver with Mesa): a question window with its
// confirmation and back images, and a hint window with the lantern spirit's figure. Each frame is
// also written as a PNG into the build folder ("screenshots/") for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
#include "tests/gl_frame_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGameFolder = fs::path(VQ_BIN_DIR) / "oltava";
constexpr D3DCOLOR kBackground = 0xFF183050;

class InterfaceBScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEdition(kOltavaEdition);
    saved_.Save();
    savedSprite_ = g_pSprite;
    savedHandler_ = g_interfaceEventHandler;
    g_interfaceEventHandler = nullptr;
    if (!fs::exists(kGameFolder / "Resources" / "media.sfp")) GTEST_SKIP() << "no built content";
    const fs::path scratch = ScratchDir("interface_b_screenshot");
    fs::create_directories(scratch);
    glframe::SetFolder(g_exeFolder, kGameFolder.string() + "/");
    glframe::SetFolder(g_tempFilePath, (scratch / "data.tmp").string());
    SetMessageBoxHandlerForTests([](std::u16string, std::u16string, UINT) { return IDOK; });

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
    glframe::SetShellLight(dev_);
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
      glframe::ReleaseFonts(4);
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
    saved_.Restore();
    SetEdition(kBrakmereEdition);
  }

  CInterfaceWindow* Open(const WindowLayout& layout) {
    return ui_.OpenWindow(layout.table, layout.length, true, true, false, false, false, 0.0f, false, false,
                          0.0f, 0.0f);
  }

  // One frame of the interface as the shell draws it, over a plain background.
  std::vector<D3DCOLOR> Frame(double time) {
    return glframe::Render2DFrame(dev_, sprite_, kBackground, [&] { ui_.Render(time); });
  }

  static D3DCOLOR At(const std::vector<D3DCOLOR>& frame, int x, int y) {
    return glframe::Pixel(frame, x, y) & 0xFFFFFF;
  }
  static int Channel(D3DCOLOR c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
  static void Save(const std::vector<D3DCOLOR>& frame, const char* name) {
    glframe::SaveScreenshot(frame, name);
  }

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* dev_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;
  CInterfaceManager ui_;
  bool ready_ = false;

 private:
  glframe::SavedGlobals saved_;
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
  EXPECT_GT(warm(withFigure), 2000);  // the figure is about 75 pixels wide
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

// The figure stands in its glow, in a hint window's figure view and when it speaks in a dialogue:
// in every pose of its dance the middle of what it draws is the glow's middle, and all of it lies
// within the glow's ring.
TEST_F(InterfaceBScreenshot, TheFigureStandsInItsGlow) {
  // The glow's ring (radius 27 in the effects art) at its larger scale once the window is open:
  // the view's 1.2 + 1, the dialogue's 2 x 1 + 1.2.
  struct Case {
    int hint, dialogue;
    float ringRadius;
  };
  const Case cases[] = {{50, -1, 27.0f * 2.2f}, {66, -1, 27.0f * 2.2f}, {-1, 73, 27.0f * 3.2f}};
  for (const Case& k : cases) {
    float cx = 400.0f, cy = 160.0f;  // the dialogue's glow
    const std::string what =
        k.hint >= 0 ? "hint " + std::to_string(k.hint) : "dialogue " + std::to_string(k.dialogue);
    const std::int32_t saved = k.dialogue >= 0 ? g_saveBlock[k.dialogue] : 0;
    if (k.hint >= 0) {
      CInterfaceWindow* w = Open(GetHintWindowLayout(k.hint));
      ASSERT_NE(w, nullptr) << what;
      ASSERT_EQ(w->controls.back()->type, ControlType::MorpherView) << what;
      cx = static_cast<float>(w->controls.back()->x);
      cy = static_cast<float>(w->controls.back()->y);
    } else {
      g_saveBlock[k.dialogue] = 0;
      ASSERT_NE(ui_.OpenDialogueOnce(k.dialogue), nullptr) << what;
    }
    // Three moments of the figure's dance, in three of its poses.
    int step = 0;
    for (int until : {20, 40, 70}) {
      for (; step < until; ++step) ui_.Update(0.05f, step * 0.05);
      const double time = step * 0.05;
      const std::string when = what + " at " + std::to_string(time) + " s";
      const std::vector<D3DCOLOR> with = Frame(time);
      // The same frame without the figure: its glow and the window stay.
      g_morpher.OnLostDevice();
      const std::vector<D3DCOLOR> without = Frame(time);
      ASSERT_EQ(0, g_morpher.OnResetDevice(dev_));
      ASSERT_EQ(with.size(), 800u * 600u);
      ASSERT_EQ(without.size(), 800u * 600u);

      int x0 = 800, y0 = 600, x1 = -1, y1 = -1, count = 0;
      float farthest = 0.0f;
      for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
          if (At(with, x, y) == At(without, x, y)) continue;
          ++count;
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
          farthest = std::max(farthest, std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy));
        }
      ASSERT_GT(count, 2000) << when << ": the figure is not drawn";
      EXPECT_NEAR(0.5f * static_cast<float>(x0 + x1), cx, 6.0f) << when << ": the figure beside its glow";
      EXPECT_NEAR(0.5f * static_cast<float>(y0 + y1), cy, 10.0f)
          << when << ": the figure above or below its glow";
      EXPECT_LE(farthest, k.ringRadius) << when << ": the figure reaches out of its glow's ring";
    }
    ui_.CloseAll(true);
    for (int i = 0; i < 30; ++i) ui_.Update(0.05f, step * 0.05 + i * 0.05);
    if (k.dialogue >= 0) g_saveBlock[k.dialogue] = saved;
  }
}

}  // namespace
