// Game B's play screen drawn through the OpenGL device with game B's built content, read back from
// the back buffer (headless: SDL's offscreen driver with Mesa): the board with its HUD along the top
// and bottom edges, and the results panel with the figure. Each frame is also written as a PNG into
// the build folder ("screenshots/") for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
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
#include "engine/settings.h"
#include "engine/shared_sprite.h"
#include "engine/sprite_bank.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "game_b/morpher.h"
#include "platform/d3dx9.h"
#include "platform/winfile.h"
#include "scenes/back.h"
#include "scratch_dir.h"
#include "tests/gl_frame_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGameFolder = fs::path(VQ_BIN_DIR) / "oltava";

using glframe::Channel;
using glframe::Near;

class BoardScreenshotB : public ::testing::Test {
 protected:
  static constexpr D3DCOLOR kBackground = 0xFF183050;

  void SetUp() override {
    SetEdition(kOltavaEdition);
    saved_.Save();
    savedSprite_ = g_pSprite;
    savedEffects_ = g_effectsOn;
    const fs::path scratch = ScratchDir("board_screenshot_b");
    fs::create_directories(scratch);
    glframe::SetFolder(g_exeFolder, kGameFolder.string() + "/");
    glframe::SetFolder(g_tempFilePath, (scratch / "data.tmp").string());

    ASSERT_NO_FATAL_FAILURE(glframe::CreateDevice(d3d_, dev_));
    ASSERT_EQ(S_OK, D3DXCreateSprite(dev_, &sprite_));
    g_pSprite = sprite_;

    ASSERT_TRUE(LoadStringTable());
    const int fontEntries[3][2] = {{35, 34}, {36, 37}, {38, 39}};
    ASSERT_NO_FATAL_FAILURE(glframe::LoadFonts(dev_, fontEntries));
    board_ = std::make_unique<CBoard>();
    ASSERT_EQ(0, board_->OnCreateDevice(dev_));
    ASSERT_EQ(0, board_->LoadMedia(43));
    ResetRenderGlobals();
    ResetScreenQuad();
    ASSERT_EQ(0, g_interfaceManager.OnCreateDevice(dev_));
    ASSERT_EQ(0, g_interfaceManager.LoadIngameSprites(25));
    ASSERT_EQ(0, g_interfaceManager.LoadInterfaceSprites(30));
    g_back.bank.OnCreateDevice(dev_);
    ASSERT_EQ(0, g_back.bank.Load(7));  // chapter 1: the level's artefact
    g_effectsManager.OnCreateDevice(dev_);
    ASSERT_EQ(0, g_effectsManager.LoadMedia(32));
    board_->SetInterfaceBank(&g_interfaceManager.ingameBank);
    // The figure's light and material, as the device callbacks set them.
    glframe::SetShellLight(dev_);
    ASSERT_EQ(0, g_morpher.OnCreateDevice(dev_));
    ASSERT_EQ(0, g_morpher.OnResetDevice(dev_));
    LoadMorpherMedia(g_morpher);
    g_effectsOn = 1;
  }

  void TearDown() override {
    g_morpher.Release();
    g_morpher.OnLostDevice();
    g_morpher.OnDestroyDevice();
    if (board_) board_->OnDestroyDevice();
    board_.reset();
    g_back.bank.OnDestroyDevice();
    g_back.bank.OnCreateDevice(nullptr);
    g_interfaceManager.OnDestroyDevice();
    g_interfaceManager.OnCreateDevice(nullptr);  // forget the device that goes below
    g_effectsManager.Clear();
    g_effectsManager.OnDestroyDevice();
    g_effectsManager.OnCreateDevice(nullptr);  // forget the device that goes below
    glframe::ReleaseFonts(3);
    FreeStringTable();
    g_pSprite = savedSprite_;
    if (sprite_) sprite_->Release();
    if (dev_) {
      EXPECT_EQ(0u, dev_->Release());
    }
    if (d3d_) d3d_->Release();
    g_effectsOn = savedEffects_;
    saved_.Restore();
    SetEdition(kBrakmereEdition);
  }

  // Loads a level and brings every piece to rest in its cell, fully shown; the board and HUD
  // fully in.
  void LoadSettled(int mode, int shape, int level) {
    board_->Clear();
    ASSERT_EQ(0, board_->LoadLevel(mode, shape, level));
    for (int x = 0; x < board_->columns; ++x) {
      for (int y = 0; y < board_->rows; ++y) {
        Piece* p = board_->cells[x][y].piece;
        if (!p) continue;
        p->x = p->targetX = board_->CellPixelX(x);
        p->y = p->targetY = board_->CellPixelY(x, y);
        p->state = Idle;
        p->opacity = 1;
        p->entryScale = 1;
        p->fallSpeed = 0;
      }
    }
    board_->boardFade = 0;
    board_->levelState = Play;
    board_->subState = 0;
    board_->busy = 0;
    board_->stable = 1;
  }

  // One frame of the play screen as the shell draws it: the 2D frame's transforms, the sprite
  // begun in object space with alpha blending, the board's drawing.
  std::vector<D3DCOLOR> Frame(float time) {
    return glframe::Render2DFrame(dev_, sprite_, kBackground, [&] { board_->Render(time); });
  }

  static D3DCOLOR At(const std::vector<D3DCOLOR>& frame, int x, int y) { return glframe::Pixel(frame, x, y); }

  static void Save(const std::vector<D3DCOLOR>& frame, const char* name) {
    glframe::SaveScreenshot(frame, name);
  }

  // Screen centre of the piece in cell (x, y).
  int CentreX(int x) const {
    return static_cast<int>(board_->drawOffsetX) + board_->originX + x * board_->columnStep;
  }
  int CentreY(int x, int y) const {
    return static_cast<int>(board_->drawOffsetY + board_->originY + board_->CellPixelY(x, y));
  }

  // The centre pixel of every resting colour piece (not locked, not frozen, not under the top bar),
  // by piece type: the
  // pieces of one type look alike and every type looks different from the others.
  void ExpectDistinctPieceColours(const std::vector<D3DCOLOR>& frame) {
    std::vector<std::vector<D3DCOLOR>> byType(8);
    for (int x = 0; x < board_->columns; ++x) {
      for (int y = 0; y < board_->rows; ++y) {
        const Piece* p = board_->cells[x][y].piece;
        if (!p || !IsColourType(p->type) || p->lock || p->frozen) continue;
        if (CentreY(x, y) < 80) continue;  // under the top bar
        byType[static_cast<std::size_t>(p->type)].push_back(At(frame, CentreX(x), CentreY(x, y)));
      }
    }
    int types = 0;
    for (int t = 0; t < 8; ++t) {
      if (byType[static_cast<std::size_t>(t)].empty()) continue;
      ++types;
      const D3DCOLOR first = byType[static_cast<std::size_t>(t)][0];
      EXPECT_FALSE(Near(first, kBackground, 30)) << "type " << t;
      for (D3DCOLOR c : byType[static_cast<std::size_t>(t)])
        EXPECT_TRUE(Near(c, first, 4)) << "type " << t << std::hex << " " << c << " " << first;
      for (int u = 0; u < t; ++u) {
        if (byType[static_cast<std::size_t>(u)].empty()) continue;
        EXPECT_FALSE(Near(byType[static_cast<std::size_t>(u)][0], first, 16))
            << "types " << u << " and " << t;
      }
    }
    EXPECT_EQ(types, board_->colourCount);
  }

  // Counts the pixels of a region that differ from the cleared background.
  static int Covered(const std::vector<D3DCOLOR>& frame, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Near(At(frame, x, y), kBackground, 6) ? 0 : 1;
    return n;
  }

  // Pixels of a region within `tolerance` of `colour`, and pixels that are not near it.
  static int Matching(const std::vector<D3DCOLOR>& frame, int x0, int y0, int x1, int y1, D3DCOLOR colour,
                      int tolerance) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Near(At(frame, x, y), colour, tolerance) ? 1 : 0;
    return n;
  }
  static int Differing(const std::vector<D3DCOLOR>& frame, int x0, int y0, int x1, int y1, D3DCOLOR colour) {
    return (x1 - x0) * (y1 - y0) - Matching(frame, x0, y0, x1, y1, colour, 6);
  }

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* dev_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;
  std::unique_ptr<CBoard> board_;

 private:
  glframe::SavedGlobals saved_;
  ID3DXSprite* savedSprite_ = nullptr;
  unsigned char savedEffects_ = 0;
};

TEST_F(BoardScreenshotB, PlayScreenWithTopAndBottomBars) {
  g_saveBlock[SaveSlot::Level] = 4;
  g_saveBlock[SaveSlot::Score] = 1200;
  ASSERT_NO_FATAL_FAILURE(LoadSettled(Chain, Rect, 4));
  board_->AddScore(345);  // the HUD shows the running total 1545
  board_->shownProgress = 0.5f;
  board_->selectedPowerUp = -1;
  for (int i = 0; i < kPowerUpCount; ++i) board_->shownCharges[i] = board_->charges[i] = 10.0f * i;
  const std::vector<D3DCOLOR> frame = Frame(1.0f);
  ASSERT_EQ(frame.size(), 800u * 600u);
  Save(frame, "play_b.png");

  ExpectDistinctPieceColours(frame);
  // The bottom bar spans the screen's width along the bottom edge, the top bar along the top.
  EXPECT_GT(Covered(frame, 0, 530, 800, 600), 800 * 70 * 9 / 10);
  EXPECT_GT(Covered(frame, 0, 0, 800, 50), 800 * 50 * 9 / 10);
  // The progress bar down the left edge is half full: fill colour in its lower half, not above.
  const D3DCOLOR lower = At(frame, 14, 47 + 360), upper = At(frame, 14, 47 + 120);
  EXPECT_GT(Channel(lower, 16), 150) << std::hex << lower;
  EXPECT_LT(Channel(upper, 16), 100) << std::hex << upper;
  // The running total stands right-aligned to x 140 from y 24.
  EXPECT_GT(Covered(frame, 80, 24, 141, 40), 40);
}

TEST_F(BoardScreenshotB, ResultsPanelWithTheFigure) {
  g_saveBlock[SaveSlot::Level] = 2;
  ASSERT_NO_FATAL_FAILURE(LoadSettled(Group, Rect, 2));
  board_->levelState = Results;
  board_->subState = 3;
  board_->stateTime = 2;
  board_->resultCount = 2;
  board_->resultRows[0][0] = 42;
  board_->resultRows[0][1] = 33;
  board_->resultRows[1][0] = 43;
  board_->resultRows[1][1] = 34;
  board_->resultColours[0] = 0xFFFFFFFFu;
  board_->resultColours[1] = 0xFFFFD040u;
  board_->tallyDone = 1;
  board_->AddScore(250);
  g_morpher.Update(0.7f);
  const std::vector<D3DCOLOR> frame = Frame(3.0f);
  ASSERT_EQ(frame.size(), 800u * 600u);
  Save(frame, "results_b.png");
  // The veil halves the background outside the panel and the lanterns.
  EXPECT_TRUE(Near(At(frame, 60, 300), 0xFF0C1828, 3)) << std::hex << At(frame, 60, 300);
  // No bottom bar under the veil.
  EXPECT_TRUE(Near(At(frame, 60, 590), 0xFF0C1828, 3));
  // The table's first row in white: its label from x 150, its value up to x 620.
  EXPECT_GT(Matching(frame, 150, 150, 260, 180, 0xFFFFFFFF, 20), 100);
  EXPECT_GT(Matching(frame, 560, 150, 621, 180, 0xFFFFFFFF, 20), 60);
  EXPECT_EQ(Matching(frame, 621, 150, 660, 180, 0xFFFFFFFF, 20), 0);
  // The lanterns above the panel, 50 pixels in from 200 and 600.
  const D3DCOLOR veil = 0xFF0C1828;
  EXPECT_GT(Differing(frame, 220, 40, 280, 130, veil), 1000);
  EXPECT_GT(Differing(frame, 520, 40, 580, 130, veil), 1000);
  // The figure stands at the lower right, beside the panel's corner.
  EXPECT_GT(Differing(frame, 662, 330, 790, 480, veil), 3000);
}

}  // namespace
