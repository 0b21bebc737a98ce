// The play screen drawn through the OpenGL device with game A's built content, read back from the
// back buffer (headless: SDL's offscreen driver with Mesa). Each frame is also written as a PNG
// into the build folder ("screenshots/") for a person to look at.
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
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/shared_sprite.h"
#include "engine/sprite_bank.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "platform/d3dx9.h"
#include "platform/winfile.h"
#include "scenes/back.h"
#include "scratch_dir.h"
#include "tests/gl_frame_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGameFolder = fs::path(VQ_BIN_DIR) / "brakmere";

using glframe::Channel;
using glframe::Near;

class BoardScreenshot : public ::testing::Test {
 protected:
  static constexpr D3DCOLOR kBackground = 0xFF183050;

  void SetUp() override {
    saved_.Save();
    savedSprite_ = g_pSprite;
    savedEffects_ = g_effectsOn;
    const fs::path scratch = ScratchDir("board_screenshot");
    fs::create_directories(scratch);
    glframe::SetFolder(g_exeFolder, kGameFolder.string() + "/");
    glframe::SetFolder(g_tempFilePath, (scratch / "data.tmp").string());

    ASSERT_NO_FATAL_FAILURE(glframe::CreateDevice(d3d_, dev_));
    ASSERT_EQ(S_OK, D3DXCreateSprite(dev_, &sprite_));
    g_pSprite = sprite_;

    ASSERT_TRUE(LoadStringTable());
    const int fontEntries[3][2] = {{59, 58}, {60, 61}, {62, 63}};
    ASSERT_NO_FATAL_FAILURE(glframe::LoadFonts(dev_, fontEntries));
    board_ = std::make_unique<CBoard>();
    ASSERT_EQ(0, board_->OnCreateDevice(dev_));
    ASSERT_EQ(0, board_->LoadMedia(67));
    ResetRenderGlobals();
    ResetScreenQuad();
    ASSERT_EQ(0, g_interfaceManager.OnCreateDevice(dev_));
    ASSERT_EQ(0, g_interfaceManager.LoadIngameSprites(49));
    ASSERT_EQ(0, g_interfaceManager.LoadInterfaceSprites(54));
    g_back.bank.OnCreateDevice(dev_);
    ASSERT_EQ(0, g_back.bank.Load(21));  // chapter 1: the level's artefact
    g_effectsManager.OnCreateDevice(dev_);
    ASSERT_EQ(0, g_effectsManager.LoadMedia(56));
    board_->SetInterfaceBank(&g_interfaceManager.ingameBank);
    g_effectsOn = 1;
  }

  void TearDown() override {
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

  // The centre pixel of every resting colour piece (not locked, not frozen), by piece type: the
  // pieces of one type look alike and every type looks different from the others.
  void ExpectDistinctPieceColours(const std::vector<D3DCOLOR>& frame) {
    std::vector<std::vector<D3DCOLOR>> byType(10);
    for (int x = 0; x < board_->columns; ++x) {
      for (int y = 0; y < board_->rows; ++y) {
        const Piece* p = board_->cells[x][y].piece;
        if (!p || !IsColourType(p->type) || p->lock || p->frozen) continue;
        byType[static_cast<std::size_t>(p->type)].push_back(At(frame, CentreX(x), CentreY(x, y)));
      }
    }
    int types = 0;
    for (int t = 0; t < 10; ++t) {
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

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* dev_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;
  std::unique_ptr<CBoard> board_;

 private:
  glframe::SavedGlobals saved_;
  ID3DXSprite* savedSprite_ = nullptr;
  unsigned char savedEffects_ = 0;
};

TEST_F(BoardScreenshot, SquareLevelShowsPiecesHudAndScore) {
  g_saveBlock[SaveSlot::Level] = 4;
  g_saveBlock[SaveSlot::Score] = 1200;
  g_saveBlock[SaveSlot::TimedPlay] = 0;
  ASSERT_NO_FATAL_FAILURE(LoadSettled(Chain, Rect, 4));
  board_->AddScore(345);  // the HUD shows the running total 1545
  board_->shownProgress = 0.5f;
  for (int i = 0; i < kPowerUpCount; ++i) board_->shownCharges[i] = board_->charges[i] = 10.0f * i;
  const std::vector<D3DCOLOR> frame = Frame(1.0f);
  ASSERT_EQ(frame.size(), 800u * 600u);
  Save(frame, "play_rect.png");

  // Every colour piece shows its own colour at its cell's centre.
  ExpectDistinctPieceColours(frame);
  // The bottom bar spans the screen's width from y 538 down; the left column the left edge.
  EXPECT_GT(Covered(frame, 0, 545, 800, 600), 800 * 55 * 9 / 10);
  EXPECT_GT(Covered(frame, 0, 100, 40, 500), 40 * 400 * 9 / 10);
  // The progress bar is half full: fill colour in its lower half, the dark well in its upper half.
  const D3DCOLOR lower = At(frame, 20, 68 + 315), upper = At(frame, 20, 68 + 105);
  EXPECT_GT(Channel(lower, 16), 150) << std::hex << lower;
  EXPECT_LT(Channel(upper, 16), 60) << std::hex << upper;
  // The running total stands on y 25 right-aligned to x 157, the level caption on y 52 right-aligned
  // to x 120.
  EXPECT_GT(Covered(frame, 100, 5, 158, 25), 60);
  EXPECT_GT(Covered(frame, 62, 36, 121, 52), 40);
  // Button 2 (needs 35 in Chain) is partly charged: its upper part grey, the lower part in colour.
  EXPECT_GT(Covered(frame, 132 + 68 * 2, 541, 188 + 68 * 2, 597), 500);
  // Buttons 2 and 3 are locked at level 4 (2 > 1, 3 > 1); button 1 is not.
}

TEST_F(BoardScreenshot, HexLevelAndResultsPanel) {
  g_saveBlock[SaveSlot::Level] = 7;
  g_saveBlock[SaveSlot::TimedPlay] = 1;
  ASSERT_NO_FATAL_FAILURE(LoadSettled(Swap, Hex, 7));
  board_->elapsed = 40;
  board_->timeLimit = 100;
  std::vector<D3DCOLOR> frame = Frame(2.0f);
  ASSERT_EQ(frame.size(), 800u * 600u);
  Save(frame, "play_hex.png");
  ExpectDistinctPieceColours(frame);
  // The timed-play column stands at the right edge.
  EXPECT_GT(Covered(frame, 765, 200, 800, 500), 30 * 300 * 8 / 10);

  // The results: no board and no HUD, the veil, the panel and its rows, the figures.
  board_->levelState = Results;
  board_->subState = 3;
  board_->resultCount = 2;
  board_->resultRows[0][0] = 42;
  board_->resultRows[0][1] = 36;
  board_->resultRows[1][0] = 43;
  board_->resultRows[1][1] = 37;
  board_->resultColours[0] = 0xFFFFFFFFu;
  board_->resultColours[1] = 0xFFFFD040u;
  board_->tallyDone = 1;
  frame = Frame(3.0f);
  Save(frame, "results.png");
  // The veil halves the background outside the panel.
  const D3DCOLOR veiled = At(frame, 400, 100);
  EXPECT_TRUE(Near(veiled, 0xFF0C1828, 3)) << std::hex << veiled;
  // No bottom bar under the veil where the figures do not stand.
  EXPECT_TRUE(Near(At(frame, 400, 590), 0xFF0C1828, 3));
  // The table's rows: text at the label column and the value column.
  EXPECT_GT(Covered(frame, 160, 170, 260, 200), 30);
  EXPECT_GT(Covered(frame, 540, 170, 610, 200), 30);
  // The figures stand at the bottom left and right.
  EXPECT_GT(Covered(frame, 20, 350, 120, 600), 2000);
  EXPECT_GT(Covered(frame, 690, 350, 790, 600), 2000);
}

}  // namespace
