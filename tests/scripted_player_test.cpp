// A whole level played through the mouse: a scripted player looks for a move, aims at the cells
// where the board draws them and steps the left button through press, hold and release across
// frames of CBoard::Update, until the goal piece has reached the bottom, the level is won and its
// results are left with the click that records it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/transitions.h"
#include "platform/winfile.h"
#include "tests/board_fixture.h"
#include "tests/move_chooser.h"

namespace {

using player::Cell;

class ScriptedPlayer {
 public:
  explicit ScriptedPlayer(CBoard& b) : b_(b), chooser_(b) {}

  // One frame with the left button in `button`; the tick flags follow a 20 ms frame.
  void Frame(int button) {
    g_leftButton = button;
    g_tick25ms = 1;
    g_tick50ms = frame_ % 3 == 0;
    g_tick100ms = frame_ % 5 == 0;
    g_tick250ms = frame_ % 12 == 0;
    g_tick500ms = frame_ % 25 == 0;
    g_tick1s = frame_ % 50 == 0;
    b_.Update(0.02f, time_);
    time_ += 0.02f;
    ++frame_;
    // The layer count always matches the layers left in the cells.
    if (b_.HasGrid() && b_.layersRemaining >= 0) {
      int left = 0;
      for (int x = 0; x < b_.columns; ++x)
        for (int y = 0; y < b_.rows; ++y)
          if (b_.cells[x][y].kind > 1) left += b_.cells[x][y].kind - 1;
      if (left != b_.layersRemaining) {
        ADD_FAILURE() << "layersRemaining " << b_.layersRemaining << " but " << left << " in the cells";
        layerMismatch_ = true;
      }
    }
  }

  void Aim(Cell c) {
    g_mouseX = static_cast<int>(b_.CellPixelX(c.x) + b_.originX + b_.drawOffsetX + b_.shakeX);
    g_mouseY = static_cast<int>(b_.CellPixelY(c.x, c.y) + b_.originY + b_.drawOffsetY + b_.shakeY);
  }

  // Press on the first cell, drag through the others (two frames each, so that the cursor has
  // moved), release on the last.
  void Gesture(const std::vector<Cell>& path) {
    Aim(path[0]);
    Frame(0);
    Frame(0);
    Frame(1);
    for (size_t i = 1; i < path.size(); ++i) {
      Aim(path[i]);
      Frame(2);
      Frame(2);
    }
    Frame(3);
    Frame(0);
  }

  bool Ready() const {
    return b_.levelState == Play && b_.busy <= 0 && b_.stable && b_.selectedPowerUp == -1 &&
           b_.activePowerUp == -1 && !b_.FindEvent(EventTypes().swap) && !b_.FindEvent(EventTypes().exchange);
  }

  bool Charged(int i) const {
    float threshold = 0;
    return ChargeThreshold(b_.mode, i, threshold) && b_.charges[i] >= threshold;
  }

  // Presses power-up i's button and, for one that needs a target, clicks the piece the player most
  // wants gone. False when it has no target.
  bool UsePowerUp(int i) {
    // The button's click circle: game B's is the one that shows its tooltip.
    g_mouseX = (Edition().isGameB ? 150 : 160) + 68 * i;
    g_mouseY = Edition().isGameB ? 574 : 570;
    Frame(1);
    Frame(0);
    if (i == DestroyOne || i == BombPowerUp) {
      const Cell target = chooser_.PowerUpTarget(i);
      if (target.x < 0) return false;
      Gesture({target});
    }
    ++powerUps_;
    return true;
  }

  // A charged hammer or bomb goes to a piece worth clearing (layers, or the goal's way); when there
  // is no move, any charged power-up. False when none is used.
  bool UseChargedPowerUp(bool noMove) {
    if (chooser_.AnythingWorthClearing()) {
      for (int i : {DestroyOne, BombPowerUp})
        if (Charged(i)) return UsePowerUp(i);
    }
    const int i = chooser_.FirstCharged();
    return noMove && i >= 0 && UsePowerUp(i);
  }

  // Plays until the results wait for their click (or the frame budget runs out).
  void PlayLevel(int maxFrames) {
    while (frame_ < maxFrames && !layerMismatch_) {
      if (b_.levelState == Results && b_.subState == 3) return;
      if (Ready()) {
        if (UseChargedPowerUp(false)) continue;
        const std::vector<Cell> move = chooser_.ChooseMove();
        if (!move.empty()) {
          ++moves_;
          Gesture(move);
          continue;
        }
        // No move: a charged power-up (the board suggests it rather than reshuffling).
        if (UseChargedPowerUp(true)) continue;
      }
      Frame(0);
    }
  }

  int frame_ = 0;
  int moves_ = 0;
  int powerUps_ = 0;
  float time_ = 0;
  bool layerMismatch_ = false;

 private:
  CBoard& b_;
  player::MoveChooser chooser_;
};

struct LevelCase {
  int mode;
  int shape;
  std::vector<std::string> rows;
};

class ScriptedPlayerTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(g_saveBlock, 0, sizeof g_saveBlock);
    g_effectsManager.Clear();
    g_leftButton = g_rightButton = 0;
    ResetTransitionGlobals();
  }
  void TearDown() override {
    ResetTransitionGlobals();
    g_effectsManager.Clear();
    g_leftButton = g_rightButton = 0;
    g_tick25ms = g_tick50ms = g_tick100ms = g_tick250ms = g_tick500ms = g_tick1s = 0;
  }
};

class ScriptedPlayerTest : public ScriptedPlayerTestBase, public ::testing::WithParamInterface<LevelCase> {};

// Plays the level loaded into `b` (in its intro) to its results, then leaves it with the click that
// records level `level` as won.
void PlayAndLeave(CBoard& b, int mode, int shape, int level) {
  g_saveBlock[SaveSlot::Level] = level;
  g_saveBlock[SaveSlot::Score] = 100;
  ASSERT_EQ(Intro, b.levelState);
  int layersInCells = 0;
  for (int x = 0; x < b.columns; ++x)
    for (int y = 0; y < b.rows; ++y)
      if (b.cells[x][y].kind > 1) layersInCells += b.cells[x][y].kind - 1;
  ASSERT_GT(layersInCells, 0);
  ASSERT_EQ(layersInCells, b.layersRemaining);

  ScriptedPlayer player(b);
  player.PlayLevel(150000);
  ASSERT_FALSE(player.layerMismatch_);
  // The board where the player got stuck: type/state/kind per cell.
  std::string board;
  for (int y = 0; b.HasGrid() && b.levelState != Results && y < b.rows; ++y) {
    for (int x = 0; x < b.columns; ++x) {
      const Piece* p = b.PieceAt(x, y);
      char buf[32];
      snprintf(buf, sizeof buf, "%2d/%d/%d ", p ? p->type : -1, p ? p->state : -1, b.cells[x][y].kind);
      board += buf;
    }
    board += "\n";
  }
  if (std::getenv("PLAYER_DEBUG")) printf("frames %d moves %d\n", player.frame_, player.moves_);
  ASSERT_EQ(Results, b.levelState) << "after " << player.moves_ << " moves, state " << b.levelState
                                   << ", layers left " << b.layersRemaining << ", busy " << b.busy << "\n"
                                   << board;
  ASSERT_EQ(3, b.subState);
  EXPECT_GT(player.moves_, 0);
  EXPECT_FALSE(b.HasGrid()) << "the level's cells are freed for the results";
  EXPECT_GT(b.levelScore, 0.0f);
  EXPECT_GE(b.piecesRemoved, 3 * player.moves_ / 2);
  EXPECT_EQ(5, b.resultCount);

  // The click that leaves the level records it ...
  const float levelScore = b.levelScore;
  player.Frame(1);
  EXPECT_EQ(level + 1, g_saveBlock[SaveSlot::Level]);
  EXPECT_EQ(100 + static_cast<int>(levelScore), g_saveBlock[SaveSlot::Score]);
  // Game B keeps no per-level marks.
  EXPECT_EQ(Edition().isGameB ? 0 : (1 << mode) << (4 * shape), g_saveBlock[SaveSlot::LevelMasks + level]);
  // ... and begins the page turn to the chapter map.
  EXPECT_EQ(1, g_transitionRunning);
  EXPECT_EQ(5, g_transitionTarget);
  EXPECT_EQ(0, g_transitionArg1);
}

TEST_P(ScriptedPlayerTest, PlaysALevelToItsEnd) {
  const LevelCase& c = GetParam();
  srand(11);
  auto b = board_fixture::Make(c.mode, c.shape, c.rows);
  ASSERT_TRUE(b);
  // The fixture's colours are the identity permutation: the held piece's type follows.
  b->heldPiece.type = b->heldPiece.colourIndex;
  // The layers of the text, and the level starting with its intro.
  int layers = 0;
  for (int x = 0; x < b->columns; ++x)
    for (int y = 0; y < b->rows; ++y)
      if (b->cells[x][y].kind > 1) layers += b->cells[x][y].kind - 1;
  b->layersRemaining = b->layersAtStart = layers;
  b->levelState = Intro;
  b->stateTime = 0;
  b->busy = 1;
  PlayAndLeave(*b, c.mode, c.shape, 3);
}

struct BuiltCase {
  int mode, shape, level;
};

class BuiltLevelPlayerTest : public ScriptedPlayerTestBase,
                             public ::testing::WithParamInterface<BuiltCase> {};

// The game's own first levels, loaded from the built level packs.
TEST_P(BuiltLevelPlayerTest, PlaysABuiltLevelToItsEnd) {
  const BuiltCase& c = GetParam();
  const std::u16string exe = FromUtf8(std::string(VQ_BIN_DIR) + "/brakmere/");
  ASSERT_EQ(0, wcscpy_s(g_exeFolder, MAX_PATH, exe.c_str()));
  srand(std::getenv("PLAYER_SEED") ? std::atoi(std::getenv("PLAYER_SEED")) : 23);
  auto b = std::make_unique<CBoard>();
  ASSERT_EQ(0, b->LoadLevel(c.mode, c.shape, c.level));
  PlayAndLeave(*b, c.mode, c.shape, c.level);
}

const char* ModeName(int mode) {
  static const char* const kModes[] = {"Group", "Chain", "Swap", "Exchange"};
  return kModes[mode];
}

std::string BuiltName(const ::testing::TestParamInfo<BuiltCase>& info) {
  return std::string(ModeName(info.param.mode)) + (info.param.shape == Rect ? "Rect" : "Hex") +
         std::to_string(info.param.level);
}

// Game B's built levels, played under its rules in each of its three modes.
class OltavaBuiltLevelPlayerTest : public BuiltLevelPlayerTest {
 protected:
  void SetUp() override {
    SetEdition(kOltavaEdition);
    BuiltLevelPlayerTest::SetUp();
  }
  void TearDown() override {
    BuiltLevelPlayerTest::TearDown();
    g_exeFolder[0] = 0;
    SetEdition(kBrakmereEdition);
  }
};

TEST_P(OltavaBuiltLevelPlayerTest, PlaysABuiltLevelToItsEnd) {
  const BuiltCase& c = GetParam();
  const std::u16string exe = FromUtf8(std::string(VQ_BIN_DIR) + "/oltava/");
  ASSERT_EQ(0, wcscpy_s(g_exeFolder, MAX_PATH, exe.c_str()));
  srand(29);
  auto b = std::make_unique<CBoard>();
  ASSERT_EQ(0, b->LoadLevel(c.mode, c.shape, c.level));
  PlayAndLeave(*b, c.mode, c.shape, c.level);
}

INSTANTIATE_TEST_SUITE_P(Levels, OltavaBuiltLevelPlayerTest,
                         ::testing::Values(BuiltCase{Group, Rect, 0}, BuiltCase{Chain, Hex, 1},
                                           BuiltCase{Swap, Rect, 2}, BuiltCase{Group, Hex, 6},
                                           BuiltCase{Chain, Rect, 9}, BuiltCase{Swap, Hex, 13}),
                         BuiltName);

INSTANTIATE_TEST_SUITE_P(Levels, BuiltLevelPlayerTest,
                         ::testing::Values(BuiltCase{Group, Rect, 0}, BuiltCase{Chain, Hex, 0},
                                           BuiltCase{Group, Hex, 4}, BuiltCase{Chain, Rect, 7},
                                           BuiltCase{Swap, Rect, 2}, BuiltCase{Exchange, Hex, 5},
                                           BuiltCase{Group, Rect, 95}),
                         BuiltName);

// Small levels with layers spread over them, each letter a colour (a to d), a digit the layers.
const std::vector<std::string> kRectLevel = {
    "a1 b  c  d  a  b", "c  d  a2 b  c  d", "b  a  d  c  b1 a",
    "d  c1 b  a  d  c", "a  b  c  d1 a  b", "c  d  a  b  c  d2",
};
const std::vector<std::string> kHexLevel = {
    "a1 b  c  d  e  a", "c  d  e2 a  b  c", "e  a  b  c  d1 e", "b  c1 d  e  a  b", "d  e  a  b1 c  d",
};

std::string LevelName(const ::testing::TestParamInfo<LevelCase>& info) {
  return std::string(ModeName(info.param.mode)) + (info.param.shape == Rect ? "Rect" : "Hex");
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ScriptedPlayerTest,
    ::testing::Values(LevelCase{Group, Rect, kRectLevel}, LevelCase{Group, Hex, kHexLevel},
                      LevelCase{Chain, Rect, kRectLevel}, LevelCase{Chain, Hex, kHexLevel},
                      LevelCase{Swap, Rect, kRectLevel}, LevelCase{Swap, Hex, kHexLevel},
                      LevelCase{Exchange, Rect, kRectLevel}, LevelCase{Exchange, Hex, kHexLevel}),
    LevelName);

}  // namespace

namespace {

// The chooser's own choices on small boards: a bomb or stone the level placed keeps the negative
// scale it came with (only colour pieces grow in) yet is whole on the screen and takes clicks.
TEST_F(ScriptedPlayerTestBase, ChooserTakesSpecialsThatNeverGrowInAndBreaksStonesOnLayers) {
  srand(5);
  {
    auto b = board_fixture::Make(Group, Rect, {"a b c d", "b c d a", ".2 B2 a b"});
    ASSERT_TRUE(b);
    b->cells[3][3].piece->entryScale = -2.1f;
    const std::vector<Cell> move = player::MoveChooser(*b).ChooseMove();
    ASSERT_EQ(1u, move.size());
    EXPECT_EQ((Cell{3, 3}), move[0]);
    EXPECT_EQ((Cell{3, 3}), player::MoveChooser(*b).PowerUpTarget(DestroyOne));
  }
  {
    // Two groups of three: the one beside the stone with layers wins over the one without.
    auto b = board_fixture::Make(Group, Rect, {"a a a d", "b c d c", "b S1 c d", "b d a c"});
    ASSERT_TRUE(b);
    b->cells[3][3].piece->entryScale = -1.0f;
    const std::vector<Cell> move = player::MoveChooser(*b).ChooseMove();
    ASSERT_EQ(1u, move.size());
    EXPECT_TRUE(move[0].x == 2 && move[0].y >= 2 && move[0].y <= 4) << move[0].x << "," << move[0].y;
  }
}

}  // namespace
