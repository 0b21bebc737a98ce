// The play screen drawn through the OpenGL device with game A's built content, read back from the
// back buffer (headless: SDL's offscreen driver with Mesa). Each frame is also written as a PNG
// into the build folder ("screenshots/") for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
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
#include "tests/board_frame_fixture.h"
#include "tests/gl_frame_fixture.h"

namespace {

namespace fs = std::filesystem;

using glframe::Channel;
using glframe::Near;

// Game A's play screen: fonts 59/58, 60/61, 62/63, the board's media 67, the interface banks 49
// and 54, chapter 1's background bank 21, the effects 56; ten piece types.
class BoardScreenshot : public BoardFrameFixture {
 protected:
  BoardScreenshot()
      : BoardFrameFixture({"brakmere",
                           "board_screenshot",
                           {{59, 58}, {60, 61}, {62, 63}},
                           67,
                           49,
                           54,
                           21,
                           56,
                           10,
                           INT_MIN}) {}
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

// A power-up button one charge short of full does not look full: in the mode with the most
// steps, every step of every button shows through the bottom bar's sockets.
TEST_F(BoardScreenshot, EveryChargeStepShowsOnItsButton) {
  g_saveBlock[SaveSlot::Level] = 9;  // no button locked
  g_saveBlock[SaveSlot::TimedPlay] = 0;
  ASSERT_NO_FATAL_FAILURE(LoadSettled(Group, Rect, 9));
  ExpectEveryChargeStepShows(Group, 132, 68, 541);
}

}  // namespace
