// Game B's play screen drawn through the OpenGL device with game B's built content, read back from
// the back buffer (headless: SDL's offscreen driver with Mesa): the board with its HUD along the top
// and bottom edges, and the results panel with the figure. Each frame is also written as a PNG into
// the build folder ("screenshots/") for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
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
#include "tests/board_frame_fixture.h"
#include "tests/gl_frame_fixture.h"

namespace {

namespace fs = std::filesystem;

using glframe::Channel;
using glframe::Near;

// Game B's play screen: fonts 35/34, 36/37, 38/39, the board's media 43, the interface banks 25
// and 30, chapter 1's background bank 7, the effects 32; eight piece types, the top bar down to
// y 80; and the lantern spirit's figure.
class BoardScreenshotB : public BoardFrameFixture {
 protected:
  BoardScreenshotB()
      : BoardFrameFixture(
            {"oltava", "board_screenshot_b", {{35, 34}, {36, 37}, {38, 39}}, 43, 25, 30, 7, 32, 8, 80}) {}

  void SetUp() override {
    SetEdition(kOltavaEdition);
    BoardFrameFixture::SetUp();
    if (HasFatalFailure()) return;
    // The figure's light and material, as the device callbacks set them.
    glframe::SetShellLight(dev_);
    ASSERT_EQ(0, g_morpher.OnCreateDevice(dev_));
    ASSERT_EQ(0, g_morpher.OnResetDevice(dev_));
    LoadMorpherMedia(g_morpher);
  }

  void TearDown() override {
    g_morpher.Release();
    g_morpher.OnLostDevice();
    g_morpher.OnDestroyDevice();
    BoardFrameFixture::TearDown();
    SetEdition(kBrakmereEdition);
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
  // The figure stands at the lower right, beside the panel's corner (about 75 pixels wide).
  EXPECT_GT(Differing(frame, 662, 330, 790, 480, veil), 2400);
}

// A power-up button one charge short of full does not look full: in the mode with the most
// steps, every step of every button shows.
TEST_F(BoardScreenshotB, EveryChargeStepShowsOnItsButton) {
  g_saveBlock[SaveSlot::Level] = 9;  // no button locked
  ASSERT_NO_FATAL_FAILURE(LoadSettled(Group, Rect, 9));
  ExpectEveryChargeStepShows(Group, 122, 68, 543);
}

// An empty power-up slot shows which power-up it holds: inside the socket the picture of the
// empty button follows the full one's, dimmed, for the first slot (open from the first level,
// never locked) as for the others.
TEST_F(BoardScreenshotB, EmptyPowerUpSlotsShowTheirPowerUps) {
  g_saveBlock[SaveSlot::Level] = 9;  // no button locked
  ASSERT_NO_FATAL_FAILURE(LoadSettled(Group, Rect, 9));
  board_->selectedPowerUp = -1;
  for (int i = 0; i < kPowerUpCount; ++i) board_->charges[i] = board_->shownCharges[i] = 0;
  const std::vector<D3DCOLOR> empty = Frame(1.0f);
  Save(empty, "powerups_empty_b.png");
  for (int i = 0; i < kPowerUpCount; ++i) {
    float threshold = 0;
    ASSERT_TRUE(ChargeThreshold(Group, i, threshold));
    board_->shownCharges[i] = threshold;  // drawn full; the charge stays 0, so no ready glow
  }
  const std::vector<D3DCOLOR> full = Frame(1.0f);
  auto brightness = [](D3DCOLOR c) {
    return static_cast<double>(Channel(c, 16) + Channel(c, 8) + Channel(c, 0));
  };
  for (int i = 0; i < kPowerUpCount; ++i) {
    // The middle of the socket, within 20 pixels of the button's centre.
    const int cx = 150 + 68 * i, cy = 571;
    std::vector<double> e, f;
    for (int y = cy - 20; y <= cy + 20; ++y)
      for (int x = cx - 20; x <= cx + 20; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 400) {
          e.push_back(brightness(At(empty, x, y)));
          f.push_back(brightness(At(full, x, y)));
        }
    auto mean = [](const std::vector<double>& v) {
      double s = 0;
      for (double d : v) s += d;
      return s / static_cast<double>(v.size());
    };
    const double me = mean(e), mf = mean(f);
    double see = 0, sff = 0, sef = 0;
    for (std::size_t k = 0; k < e.size(); ++k) {
      see += (e[k] - me) * (e[k] - me);
      sff += (f[k] - mf) * (f[k] - mf);
      sef += (e[k] - me) * (f[k] - mf);
    }
    const double n = static_cast<double>(e.size());
    // The empty slot is not one flat colour, and its light and dark follow the full button's.
    EXPECT_GT(std::sqrt(see / n), 10.0) << "slot " << i << " is blank when empty";
    EXPECT_GT(see > 0 && sff > 0 ? sef / std::sqrt(see * sff) : 0.0, 0.8) << "slot " << i;
    // Dimmed: darker than the full button.
    EXPECT_LT(me, mf - 60) << "slot " << i;
  }
}

}  // namespace
