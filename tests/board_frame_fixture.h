// The play screen drawn through the OpenGL device with a game's built content and read back from
// the back buffer: the device, the shared sprite, the string table, three fonts, the board, the
// interface banks, the chapter's background bank and the effects, all from the game's folder.
// Every global it touches is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "engine/interface_manager.h"
#include "engine/settings.h"
#include "engine/shared_sprite.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "scenes/back.h"
#include "scratch_dir.h"
#include "tests/gl_frame_fixture.h"

// Where a game's play screen comes from.
struct BoardFrameContent {
  const char* game;     // folder below VQ_BIN_DIR
  const char* scratch;  // name of the test's scratch folder
  int fonts[3][2];      // (picture, widths) entries of fonts 0 to 2
  int boardMedia, ingameSprites, interfaceSprites;
  int backBank;  // chapter 1: the level's artefact
  int effectsMedia;
  int pieceTypes;  // piece types the colour check looks at
  int hudTop;      // pieces whose centre lies above this are under a bar and not checked
};

class BoardFrameFixture : public ::testing::Test {
 protected:
  static constexpr D3DCOLOR kBackground = 0xFF183050;

  explicit BoardFrameFixture(const BoardFrameContent& content) : content_(content) {}

  void SetUp() override {
    saved_.Save();
    savedSprite_ = g_pSprite;
    savedEffects_ = g_effectsOn;
    const std::filesystem::path scratch = ScratchDir(content_.scratch);
    std::filesystem::create_directories(scratch);
    glframe::SetFolder(g_exeFolder, (std::filesystem::path(VQ_BIN_DIR) / content_.game).string() + "/");
    glframe::SetFolder(g_tempFilePath, (scratch / "data.tmp").string());

    ASSERT_NO_FATAL_FAILURE(glframe::CreateDevice(d3d_, dev_));
    ASSERT_EQ(S_OK, D3DXCreateSprite(dev_, &sprite_));
    g_pSprite = sprite_;

    ASSERT_TRUE(LoadStringTable());
    ASSERT_NO_FATAL_FAILURE(glframe::LoadFonts(dev_, content_.fonts));
    board_ = std::make_unique<CBoard>();
    ASSERT_EQ(0, board_->OnCreateDevice(dev_));
    ASSERT_EQ(0, board_->LoadMedia(content_.boardMedia));
    ResetRenderGlobals();
    ResetScreenQuad();
    ASSERT_EQ(0, g_interfaceManager.OnCreateDevice(dev_));
    ASSERT_EQ(0, g_interfaceManager.LoadIngameSprites(content_.ingameSprites));
    ASSERT_EQ(0, g_interfaceManager.LoadInterfaceSprites(content_.interfaceSprites));
    g_back.bank.OnCreateDevice(dev_);
    ASSERT_EQ(0, g_back.bank.Load(content_.backBank));
    g_effectsManager.OnCreateDevice(dev_);
    ASSERT_EQ(0, g_effectsManager.LoadMedia(content_.effectsMedia));
    board_->interfaceBank = &g_interfaceManager.ingameBank;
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

  // The centre pixel of every resting colour piece (not locked, not frozen, not under a bar), by
  // piece type: the pieces of one type look alike and every type looks different from the others.
  void ExpectDistinctPieceColours(const std::vector<D3DCOLOR>& frame) {
    const int typeCount = content_.pieceTypes;
    std::vector<std::vector<D3DCOLOR>> byType(static_cast<std::size_t>(typeCount));
    for (int x = 0; x < board_->columns; ++x) {
      for (int y = 0; y < board_->rows; ++y) {
        const Piece* p = board_->cells[x][y].piece;
        if (!p || !IsColourType(p->type) || p->lock || p->frozen) continue;
        if (CentreY(x, y) < content_.hudTop) continue;  // under the top bar
        byType[static_cast<std::size_t>(p->type)].push_back(At(frame, CentreX(x), CentreY(x, y)));
      }
    }
    int types = 0;
    for (int t = 0; t < typeCount; ++t) {
      if (byType[static_cast<std::size_t>(t)].empty()) continue;
      ++types;
      const D3DCOLOR first = byType[static_cast<std::size_t>(t)][0];
      EXPECT_FALSE(glframe::Near(first, kBackground, 30)) << "type " << t;
      for (D3DCOLOR c : byType[static_cast<std::size_t>(t)])
        EXPECT_TRUE(glframe::Near(c, first, 4)) << "type " << t << std::hex << " " << c << " " << first;
      for (int u = 0; u < t; ++u) {
        if (byType[static_cast<std::size_t>(u)].empty()) continue;
        EXPECT_FALSE(glframe::Near(byType[static_cast<std::size_t>(u)][0], first, 16))
            << "types " << u << " and " << t;
      }
    }
    EXPECT_EQ(types, board_->colourCount);
  }

  // Counts the pixels of a region that differ from the cleared background.
  static int Covered(const std::vector<D3DCOLOR>& frame, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += glframe::Near(At(frame, x, y), kBackground, 6) ? 0 : 1;
    return n;
  }

  // Each power-up button (56 x 56, the first at (x0, y), the next `step` pixels right) drawn at
  // every charge from empty to full: every step changes pixels of the button, so that a button
  // one charge short of full never looks full. The buttons step together, each up to its own
  // threshold. The board must be loaded; the charge itself stays 0 so that no ready ring is drawn.
  void ExpectEveryChargeStepShows(int mode, int x0, int step, int y) {
    board_->selectedPowerUp = -1;
    float thresholds[kPowerUpCount] = {};
    int most = 0;
    for (int i = 0; i < kPowerUpCount; ++i) {
      ASSERT_TRUE(ChargeThreshold(mode, i, thresholds[i]));
      most = std::max(most, static_cast<int>(thresholds[i]));
    }
    auto buttonPixels = [&](const std::vector<D3DCOLOR>& frame, int i) {
      std::vector<D3DCOLOR> button;
      for (int py = y; py < y + 56; ++py)
        for (int px = x0 + step * i; px < x0 + step * i + 56; ++px) button.push_back(At(frame, px, py));
      return button;
    };
    std::vector<D3DCOLOR> previous[kPowerUpCount];
    for (int k = 0; k <= most; ++k) {
      for (int i = 0; i < kPowerUpCount; ++i) {
        board_->charges[i] = 0;
        board_->shownCharges[i] = std::min(static_cast<float>(k), thresholds[i]);
      }
      const std::vector<D3DCOLOR> frame = Frame(1.0f);
      for (int i = 0; i < kPowerUpCount; ++i) {
        if (k > static_cast<int>(thresholds[i])) continue;
        const std::vector<D3DCOLOR> button = buttonPixels(frame, i);
        if (k > 0) {
          int changed = 0;
          for (std::size_t n = 0; n < button.size(); ++n)
            changed += glframe::Near(button[n], previous[i][n], 8) ? 0 : 1;
          EXPECT_GT(changed, 0) << "button " << i << ": charge " << k - 1 << " and " << k << " of "
                                << thresholds[i] << " look the same";
        }
        previous[i] = button;
      }
    }
    for (float& c : board_->shownCharges) c = 0;
  }

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* dev_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;
  std::unique_ptr<CBoard> board_;

 private:
  BoardFrameContent content_;
  glframe::SavedGlobals saved_;
  ID3DXSprite* savedSprite_ = nullptr;
  unsigned char savedEffects_ = 0;
};
