// The play screen's frame: level states, timed play, piece motion and refill, the player's input,
// move scoring, combos and the settled checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/shell_links.h"
#include "engine/sound_manager.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "platform/winfile.h"
#include "tests/board_fixture.h"
#include "tools/sound_synth.h"

namespace {

using board_fixture::Make;
using board_fixture::X;
using board_fixture::Y;

void ClearTicks() {
  g_tick25ms = g_tick50ms = g_tick100ms = g_tick250ms = g_tick500ms = g_tick1s = 0;
}

class PlayFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(g_saveBlock, 0, sizeof g_saveBlock);
    g_effectsManager.Clear();
    for (int i = 0; i < 3; ++i) g_effectsManager.UpdateTrails(10.0f, 0.0f);
    ClearTicks();
    g_mouseX = g_mouseY = -100;
    g_leftButton = g_rightButton = 0;
    g_queuedHint = -1;
    g_queuedHintDelay = 0;
    ResetTransitionGlobals();
    srand(7);
  }
  void TearDown() override {
    g_effectsManager.Clear();
    g_leftButton = g_rightButton = 0;
    g_queuedHint = -1;
    g_queuedHintDelay = 0;
    ResetTransitionGlobals();
  }

  // Puts the mouse on the centre of cell (x, y) as the board draws it.
  static void Aim(const CBoard& b, int x, int y) {
    g_mouseX = static_cast<int>(b.CellPixelX(x) + b.originX + b.drawOffsetX + b.shakeX);
    g_mouseY = static_cast<int>(b.CellPixelY(x, y) + b.originY + b.drawOffsetY + b.shakeY);
  }
  static void Frames(CBoard& b, int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) b.Update(dt, 0.0f);
  }
  // Aims at the cell for two frames (so that the cursor is valid), then one frame with `button`.
  static void Press(CBoard& b, int x, int y) {
    Aim(b, x, y);
    g_leftButton = 0;
    Frames(b, 2);
    g_leftButton = 1;
    Frames(b, 1);
    g_leftButton = 2;
  }
  static void Release(CBoard& b) {
    g_leftButton = 3;
    Frames(b, 1);
    g_leftButton = 0;
  }
  static void Click(CBoard& b, int x, int y) {
    Press(b, x, y);
    Frames(b, 1);
    Release(b);
  }
  static int LayersLeft(const CBoard& b) {
    int n = 0;
    for (int x = 0; x < b.columns; ++x)
      for (int y = 0; y < b.rows; ++y)
        if (b.cells[x][y].kind > 1) n += b.cells[x][y].kind - 1;
    return n;
  }
  static int EventCount(const CBoard& b, int type) {
    int n = 0;
    for (const BoardEvent* e : b.events) n += e->type == type ? 1 : 0;
    return n;
  }
};

// --- level states -------------------------------------------------------------------------------

TEST_F(PlayFlowTest, IntroThenInputOpensOneSecondLater) {
  auto b = Make(Group, Rect, {"aab", "abb", "ccb"});
  ASSERT_TRUE(b);
  b->levelState = Intro;
  b->stateTime = 0;
  b->busy = 1;
  b->boardFade = 1;
  Aim(*b, X(0), Y(0));
  for (int i = 0; i < 149; ++i) {
    // Presses on the group of a's while the input is locked do nothing.
    g_leftButton = (i % 10 == 5) ? 1 : 0;
    b->Update(0.01f, 0.0f);
    const float t = (i + 1) * 0.01f;
    if (t < 0.49f) {
      EXPECT_EQ(Intro, b->levelState) << t;
    }
    if (t > 0.52f) {
      EXPECT_EQ(Play, b->levelState) << t;
      EXPECT_FLOAT_EQ(0.0f, b->boardFade);
    }
    EXPECT_EQ(1, b->busy) << t;
  }
  EXPECT_EQ(Idle, b->PieceAt(X(0), Y(0))->state);
  g_leftButton = 0;
  EXPECT_EQ(-1, g_queuedHint);
  Frames(*b, 3, 0.01f);
  EXPECT_EQ(0, b->busy);
  EXPECT_EQ(0.0f, b->stateTime);
  // The mode's introduction hint, two seconds after the input opens.
  EXPECT_EQ(50 + Group, g_queuedHint);
  EXPECT_FLOAT_EQ(2.0f, g_queuedHintDelay);
  Click(*b, X(0), Y(0));
  EXPECT_NE(Idle, b->PieceAt(X(0), Y(1))->state) << "input is open";
}

TEST_F(PlayFlowTest, TimeBonusCountsTheRemainingTime) {
  // The game's strings, for the glyphs of the bonus text.
  WCHAR savedExe[MAX_PATH];
  std::copy(std::begin(g_exeFolder), std::end(g_exeFolder), savedExe);
  CStringTable* savedTable = g_pStringTable;
  g_pStringTable = nullptr;
  const std::u16string exe = FromUtf8(std::string(VQ_BIN_DIR) + "/brakmere/");
  ASSERT_EQ(0, wcscpy_s(g_exeFolder, MAX_PATH, exe.c_str()));
  ASSERT_TRUE(LoadStringTable());

  struct Case {
    float left;
    float bonusAdded;
    const char16_t* text;  // the bonus text, null: none
  };
  // The bonus is paid only above 10 points: 4.5, 5 and 5.5 seconds left lie below, at and above.
  for (const Case c : {Case{99.9f, 199.8f, u"+199"}, Case{4.0f, 0.0f, nullptr}, Case{4.5f, 0.0f, nullptr},
                       Case{5.0f, 0.0f, nullptr}, Case{5.5f, 11.0f, u"+11"}}) {
    g_effectsManager.Clear();
    auto b = Make(Group, Rect, {"ab", "ba"});
    ASSERT_TRUE(b);
    g_saveBlock[SaveSlot::TimedPlay] = 1;
    b->timeLimit = 200;
    b->elapsed = 200 - c.left;
    b->levelState = Won;
    b->subState = 0;
    b->levelScore = 0;
    float counted = 0;
    Frames(*b, 1, 0.01f);
    ASSERT_EQ(1, b->subState);
    // A "+10" rises from the top of the time bar on every frame of the count with the 100 ms tick,
    // the last frame included.
    std::vector<float> tens;  // the bar's top on each ticking frame
    int frame = 0;
    while (b->subState == 1 && counted < 5) {
      g_tick100ms = (frame++ % 3 == 0 || b->stateTime <= 2.0f) ? 1 : 0;
      b->Update(0.01f, 0);
      counted += 0.01f;
      if (g_tick100ms) tens.push_back(b->elapsed / b->timeLimit * 350 + 185);
    }
    g_tick100ms = 0;
    std::vector<float> risen;
    for (const auto& t : g_effectsManager.TextParticles()) {
      if (t->font != 1) continue;
      EXPECT_EQ(g_pStringTable->ToGlyphs(u"+10"), std::vector<WORD>(t->glyphs, t->glyphs + t->glyphCount));
      EXPECT_EQ(785.0f, t->x);
      EXPECT_EQ(0.0f, t->vx);
      EXPECT_EQ(-40.0f, t->vy);
      EXPECT_FLOAT_EQ(0.7f, t->life);
      EXPECT_EQ(1.0f, t->scale);
      EXPECT_FLOAT_EQ(-0.2f, t->scaleSpeed);
      EXPECT_FLOAT_EQ(0.2f, t->fadeOut);
      EXPECT_EQ(0.0f, t->fadeIn);
      EXPECT_EQ(1, t->layerMask);
      risen.push_back(t->y);
    }
    EXPECT_EQ(tens, risen) << c.left;
    EXPECT_NEAR(c.left / 200.0f, counted, 0.011f);
    EXPECT_NEAR(c.bonusAdded, b->levelScore, 1e-3f) << c.left;
    EXPECT_EQ(1, b->busy);
    std::vector<std::vector<WORD>> bigTexts;
    for (const auto& t : g_effectsManager.TextParticles()) {
      if (t->font == 0) bigTexts.emplace_back(t->glyphs, t->glyphs + t->glyphCount);
    }
    if (c.text) {
      ASSERT_EQ(1u, bigTexts.size());
      EXPECT_EQ(g_pStringTable->ToGlyphs(c.text), bigTexts[0]);
    } else {
      EXPECT_TRUE(bigTexts.empty());
    }
  }
  FreeStringTable();
  g_pStringTable = savedTable;
  std::copy(std::begin(savedExe), std::end(savedExe), g_exeFolder);

  // With -1 in the slot (never asked) the level is not timed: no count, no bonus.
  auto b = Make(Group, Rect, {"ab", "ba"});
  g_saveBlock[SaveSlot::TimedPlay] = -1;
  b->timeLimit = 200;
  b->levelState = Won;
  b->subState = 0;
  Frames(*b, 1);
  EXPECT_EQ(2, b->subState);
  b->levelState = Play;
  b->stateTime = 0;
  Frames(*b, 10);
  EXPECT_EQ(0.0f, b->elapsed);
}

// A time-bonus piece that goes off gives back 30 seconds of the limit, never more than was played,
// and sends its flight to the time bar.
TEST_F(PlayFlowTest, ATimeBonusPieceGivesBackThirtySeconds) {
  g_saveBlock[SaveSlot::TimedPlay] = 1;
  struct Case {
    float before, after;
  };
  for (const Case c : {Case{100.0f, 70.0f}, Case{45.5f, 15.5f}, Case{30.0f, 0.0f}, Case{12.0f, 0.0f}}) {
    SCOPED_TRACE(c.before);
    auto b = Make(Group, Rect, {"aTb", "bab"});
    ASSERT_TRUE(b);
    b->timeLimit = 300;
    b->elapsed = c.before;
    b->timeBonusPieces = 1;
    Piece* p = b->PieceAt(X(1), Y(0));
    p->state = Hit;
    b->StepPiece(X(1), Y(0), 0.02f);
    EXPECT_EQ(Vanishing, p->state);
    EXPECT_FLOAT_EQ(c.after, b->elapsed);
    EXPECT_EQ(0, b->timeBonusPieces) << "another may come";
    ASSERT_EQ(1, EventCount(*b, TimeBonusFlight));
    EXPECT_EQ(785.0f, b->events[0]->targetX);
    EXPECT_EQ(570.0f, b->events[0]->targetY);
  }
}

// A new piece may be a time-bonus piece only in timed play, once two thirds (0.66) of the limit have
// passed, and while none is on the board; each case draws with a seed whose first draw makes one.
TEST_F(PlayFlowTest, TimeBonusPiecesComeOnlyLateInATimedLevel) {
  struct Case {
    float elapsed;
    int timed, made;
    bool bonus;
  };
  const Case cases[] = {{65.9f, 1, 0, false}, {66.0f, 1, 0, false}, {66.1f, 1, 0, true},
                        {99.0f, 1, 0, true},  {99.0f, 1, 1, false}, {99.0f, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.elapsed << " s, timed " << c.timed << ", made " << c.made);
    auto b = Make(Group, Rect, {"ab", "ba"});
    ASSERT_TRUE(b);
    g_saveBlock[SaveSlot::TimedPlay] = c.timed;
    b->timeLimit = 100;
    b->elapsed = c.elapsed;
    b->timeBonusPieces = c.made;
    srand(3052);  // its first draw is 10005: 5 of 10000
    int colourIndex = -1;
    const int type = b->ChooseColour(X(0), Y(0), colourIndex, false);
    if (c.bonus) {
      EXPECT_EQ(PieceTypes().timeBonus, type);
      EXPECT_EQ(10, colourIndex);
      EXPECT_EQ(1, b->timeBonusPieces);
    } else {
      EXPECT_EQ(10005 % b->colourCount, colourIndex) << "the draw went to the colour";
      EXPECT_EQ(colourIndex, type);
      EXPECT_EQ(c.made, b->timeBonusPieces);
    }
  }
}

TEST_F(PlayFlowTest, TimeUpWaitsForAStableBoard) {
  auto b = Make(Group, Rect, {"aa", "ab", "bb"});
  ASSERT_TRUE(b);
  g_saveBlock[SaveSlot::TimedPlay] = 1;
  g_saveBlock[SaveSlot::Score] = 500;
  b->timeLimit = 10;
  b->elapsed = 9.99f;
  // A piece still falling into its cell.
  Piece* p = b->PieceAt(X(0), Y(2));
  p->y -= 30;
  p->state = Falling;
  b->stable = 0;
  Frames(*b, 1);
  EXPECT_EQ(Play, b->levelState);
  EXPECT_FLOAT_EQ(10.0f, b->elapsed) << "the clock waits at the limit";
  int frames = 0;
  while (b->levelState == Play && frames < 200) {
    Frames(*b, 1);
    ++frames;
  }
  EXPECT_EQ(Failed, b->levelState);
  EXPECT_EQ(Idle, p->state);
  ASSERT_FALSE(b->events.empty());
  EXPECT_EQ(52, b->events.back()->slot);
  // The wave and the fade, then the level ends without touching the save block.
  Frames(*b, 200);
  EXPECT_EQ(Results, b->levelState);
  EXPECT_FALSE(b->HasGrid());
  EXPECT_EQ(500, g_saveBlock[SaveSlot::Score]);
  EXPECT_EQ(0, g_saveBlock[SaveSlot::Level]);
  EXPECT_EQ(1, g_transitionRunning);
  EXPECT_EQ(5, g_transitionTarget);
  EXPECT_EQ(1, g_transitionArg1) << "after a time-up";
}

TEST_F(PlayFlowTest, ResultsStepsAndTheClickThatLeavesTheLevel) {
  struct Case {
    int level, mode, shape;
    int maskSlot;  // -1: nothing written
    int bit;
  };
  for (const Case c : {Case{5, Chain, Hex, 106, (1 << 1) << 4}, Case{95, Group, Rect, 196, 1},
                       Case{96, Group, Rect, -1, 0}, Case{150, Swap, Rect, -1, 0}}) {
    std::memset(g_saveBlock, 0, sizeof g_saveBlock);
    auto b = Make(c.mode, c.shape, {"ab", "ba"});
    ASSERT_TRUE(b);
    g_saveBlock[SaveSlot::Level] = c.level;
    g_saveBlock[SaveSlot::Score] = 1000;
    b->levelScore = 250.7f;
    b->levelState = Results;
    b->subState = 0;
    b->stateTime = 0;
    b->Clear();
    // A press during step 0 waits: the rows are not built yet.
    g_leftButton = 1;
    Frames(*b, 1, 0.1f);
    EXPECT_EQ(0, b->subState);
    g_leftButton = 0;
    Frames(*b, 3, 0.1f);
    ASSERT_EQ(1, b->subState);
    EXPECT_EQ(5, b->resultCount);
    EXPECT_EQ(48 + c.mode, b->resultRows[2][0]);
    EXPECT_EQ(0xFFAADDFFu, b->resultColours[4]);
    // A press during the count jumps to its end.
    g_leftButton = 1;
    Frames(*b, 1, 0.01f);
    EXPECT_EQ(2, b->subState);
    EXPECT_EQ(1, b->tallyDone);
    g_leftButton = 0;
    Frames(*b, 20, 0.02f);
    ASSERT_EQ(3, b->subState);
    EXPECT_EQ(1, b->busy);
    g_leftButton = 1;
    Frames(*b, 1);
    g_leftButton = 0;
    EXPECT_EQ(c.level + 1, g_saveBlock[SaveSlot::Level]);
    EXPECT_EQ(1, g_transitionRunning);
    EXPECT_EQ(0, g_transitionArg1);
    ResetTransitionGlobals();
    EXPECT_EQ(1250, g_saveBlock[SaveSlot::Score]);
    for (int s = SaveSlot::LevelMasks; s < kSaveBlockCapacity; ++s) {
      EXPECT_EQ(s == c.maskSlot ? c.bit : 0, g_saveBlock[s]) << "slot " << s << " level " << c.level;
    }
  }
}

// --- piece motion and refill --------------------------------------------------------------------

TEST_F(PlayFlowTest, RefillStaggersNewPiecesAndTheyBounceOnLanding) {
  auto b = Make(Group, Rect, {"_a", "_b", "_a", "ab"});
  ASSERT_TRUE(b);
  b->ColumnPass(0.0f);
  const int x = X(0);
  for (int k = 0; k < 3; ++k) {
    const Piece* p = b->PieceAt(x, Y(2 - k));
    ASSERT_NE(nullptr, p) << k;
    EXPECT_EQ(Falling, p->state);
    EXPECT_FLOAT_EQ(-0.5f * k, p->opacity) << k;
    EXPECT_FLOAT_EQ(static_cast<float>((0 - k) * b->rowStep), p->y) << "queued above the gap row";
    EXPECT_FLOAT_EQ(b->CellPixelY(x, Y(2 - k)), p->targetY);
  }
  const Piece* lowest = b->PieceAt(x, Y(2));
  // Falls until 8 pixels below its cell, then rises back at 40 pixels per second.
  float bounceAt = -1;
  for (int i = 0; i < 400 && lowest->state != Idle; ++i) {
    b->ColumnPass(0.005f);
    if (bounceAt < 0 && lowest->fallSpeed < 0) {
      bounceAt = i * 0.005f;
      EXPECT_FLOAT_EQ(lowest->targetY + 8, lowest->y);
      EXPECT_FLOAT_EQ(-40.0f, lowest->fallSpeed);
      EXPECT_FLOAT_EQ(1.0f, lowest->opacity);
    }
  }
  EXPECT_EQ(Idle, lowest->state);
  EXPECT_FLOAT_EQ(lowest->targetY, lowest->y);
}

TEST_F(PlayFlowTest, AColumnWaitsBehindAVanishingPiece) {
  auto b = Make(Group, Rect, {"a", "b", "_"});
  ASSERT_TRUE(b);
  Piece* vanishing = b->PieceAt(X(0), Y(1));
  vanishing->state = Vanishing;
  vanishing->timer = 0.5f;
  b->ColumnPass(0.01f);
  EXPECT_EQ(nullptr, b->PieceAt(X(0), Y(2))) << "the refill waits";
  EXPECT_TRUE(b->columnFlags[X(0)] & 1);
  for (int i = 0; i < 30; ++i) b->ColumnPass(0.01f);
  const Piece* fallen = b->PieceAt(X(0), Y(2));
  ASSERT_NE(nullptr, fallen);
  EXPECT_EQ(0, fallen->type) << "the a above fell two rows";
}

TEST_F(PlayFlowTest, AFixedStoneHoldsItsColumnWithPlaceholders) {
  auto b = Make(Group, Rect, {"a", "X", "_"});
  ASSERT_TRUE(b);
  b->ColumnPass(0.01f);
  const Piece* p = b->PieceAt(X(0), Y(2));
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(PieceTypes().placeholder, p->type);
  // Breaking the stone deletes it; the cells below refill from above.
  b->PieceAt(X(0), Y(1))->state = Hit;
  for (int i = 0; i < 100; ++i) b->ColumnPass(0.01f);
  const Piece* filled = b->PieceAt(X(0), Y(2));
  ASSERT_NE(nullptr, filled);
  EXPECT_NE(PieceTypes().placeholder, filled->type);
}

TEST_F(PlayFlowTest, AStoneTurningSpecialEndsTheFrame) {
  // Seeds whose first draw turns the stone; the second picks the special.
  for (int wanted : {PieceTypes().multiStrike, PieceTypes().bomb}) {
    unsigned seed = 1;
    for (;; ++seed) {
      srand(seed);
      if (rand() % 1000 >= 50) continue;
      if ((rand() % 1000 < 200) == (wanted == PieceTypes().multiStrike)) break;
    }
    auto b = Make(Group, Rect, {"S_", "ab"});
    ASSERT_TRUE(b);
    Piece* stone = b->PieceAt(X(0), Y(0));
    stone->state = Vanishing;
    stone->timer = 0.001f;
    srand(seed);
    b->ColumnPass(0.01f);
    EXPECT_EQ(wanted, stone->type);
    EXPECT_EQ(Idle, stone->state);
    EXPECT_EQ(1, b->piecesRemoved);
    EXPECT_EQ(nullptr, b->PieceAt(X(1), Y(0))) << "later columns wait for the next frame";
    b->ColumnPass(0.01f);
    EXPECT_NE(nullptr, b->PieceAt(X(1), Y(0)));
  }
}

TEST_F(PlayFlowTest, PointsOfHitPieces) {
  struct Case {
    const char* cell;
    bool allLayers;
    float points;
    int layersGone;
  };
  const Case cases[] = {
      {"a1", false, 25, 1},  // a layer under a colour piece
      {"a3", true, 75, 3},   // every layer at once
      {"af", true, 10, 0},   // ice broken by a power-up
      {"aL", true, 10, 0},   // two lock levels broken by a power-up
      {"W", false, 10, 0},  {"S", false, 25, 0},  {"X", false, 25, 0},
      {"K", false, 100, 0}, {"af", false, 10, 0},  // thawed by a move
      {"al", false, 5, 0},                         // one lock level taken by a move
      {"B1", false, 25, 1},                        // a layer under a bomb when it goes off
      {"G", false, 0, 0},   {"a", false, 0, 0},
  };
  for (const Case& c : cases) {
    auto b = Make(Group, Rect, {std::string("b ") + c.cell + " b"});
    ASSERT_TRUE(b);
    const int layers = LayersLeft(*b);
    b->layersRemaining = layers;
    Piece* p = b->PieceAt(X(1), Y(0));
    p->state = Hit;
    p->timer = 0.001f;
    if (c.allLayers) p->flags |= 0x02;
    b->StepPiece(X(1), Y(0), 0.01f);
    EXPECT_FLOAT_EQ(c.points, b->levelScore) << c.cell;
    EXPECT_EQ(layers - c.layersGone, b->layersRemaining) << c.cell;
    EXPECT_EQ(b->layersRemaining, LayersLeft(*b)) << c.cell;
  }
}

TEST_F(PlayFlowTest, ABombFiredByAClickExplodesAQuarterSecondLater) {
  auto b = Make(Group, Rect, {"abc", "dBa", "bcd"});
  ASSERT_TRUE(b);
  Click(*b, X(1), Y(1));
  Piece* bomb = b->PieceAt(X(1), Y(1));
  ASSERT_EQ(Hit, bomb->state);
  EXPECT_EQ(Idle, b->PieceAt(X(0), Y(1))->state);
  EXPECT_EQ(0.0f, b->shakeAmplitude);
  Frames(*b, 15, 0.02f);
  EXPECT_EQ(10.0f, b->shakeAmplitude) << "went off";
  EXPECT_EQ(Vanishing, bomb->state);
}

TEST_F(PlayFlowTest, AHitGoalStaysWhereItIs) {
  auto b = Make(Group, Rect, {"G"});
  ASSERT_TRUE(b);
  Piece* goal = b->PieceAt(X(0), Y(0));
  goal->state = Hit;
  b->StepPiece(X(0), Y(0), 0.01f);
  EXPECT_EQ(Idle, goal->state);
  EXPECT_EQ(goal, b->PieceAt(X(0), Y(0)));
}

// --- input --------------------------------------------------------------------------------------

TEST_F(PlayFlowTest, APressAsTheMouseEntersTheBoardIsIgnored) {
  auto b = Make(Group, Rect, {"aab", "acc"});
  ASSERT_TRUE(b);
  g_mouseX = g_mouseY = -100;
  Frames(*b, 2);
  // The mouse arrives on the group and presses in the same frame: the cell of the previous
  // frame was off the board.
  Aim(*b, X(0), Y(0));
  g_leftButton = 1;
  Frames(*b, 1);
  g_leftButton = 0;
  EXPECT_EQ(Idle, b->PieceAt(X(0), Y(0))->state);
  EXPECT_EQ(0.0f, b->levelScore);
  Click(*b, X(0), Y(0));
  EXPECT_FLOAT_EQ(36.0f, b->levelScore);
}

TEST_F(PlayFlowTest, ChainGrowsIsCutBackAndAShortChainIsDropped) {
  auto b = Make(Chain, Rect, {"aaaa", "bbbb"});
  ASSERT_TRUE(b);
  Press(*b, X(0), Y(0));
  ASSERT_EQ(1, b->selectionCount());
  for (int i = 1; i < 4; ++i) {
    Aim(*b, X(i), Y(0));
    Frames(*b, 2);
  }
  EXPECT_EQ(4, b->selectionCount());
  // Back over the second piece: the chain is cut back to it.
  Aim(*b, X(2), Y(0));
  Frames(*b, 2);
  Aim(*b, X(1), Y(0));
  Frames(*b, 2);
  EXPECT_EQ(2, b->selectionCount());
  EXPECT_EQ(0, b->PieceAt(X(3), Y(0))->selected);
  // A piece of another colour does not join.
  Aim(*b, X(1), Y(1));
  Frames(*b, 2);
  EXPECT_EQ(2, b->selectionCount());
  Release(*b);
  EXPECT_EQ(0, b->selectionCount());
  EXPECT_EQ(0, b->dragging);
  EXPECT_EQ(Idle, b->PieceAt(X(0), Y(0))->state);
  EXPECT_EQ(0, b->PieceAt(X(0), Y(0))->selected);
}

TEST_F(PlayFlowTest, ChainClickByClickAndAVeryLongChain) {
  // Press and release on one piece keeps the chain open; clicks add neighbours; a click while
  // dragging ends it.
  {
    auto b = Make(Chain, Rect, {"aaa", "bbb"});
    ASSERT_TRUE(b);
    Click(*b, X(0), Y(0));
    EXPECT_EQ(1, b->dragging);
    Aim(*b, X(1), Y(0));
    Frames(*b, 2);
    Aim(*b, X(2), Y(0));
    Frames(*b, 2);
    EXPECT_EQ(3, b->selectionCount());
    Click(*b, X(2), Y(0));
    EXPECT_EQ(0, b->selectionCount());
    EXPECT_EQ(3, b->bestMove);
    EXPECT_FLOAT_EQ(5.0f * 9, b->levelScore);
  }
  // A snake through 12 x 12 like pieces: 144 pieces, far beyond a fixed array of 100.
  std::vector<std::string> rows(12, std::string(12, 'a'));
  auto b = Make(Chain, Rect, rows);
  ASSERT_TRUE(b);
  b->bombChainSmall = b->bombChainBig = 1000;
  Press(*b, X(0), Y(0));
  for (int j = 0; j < 12; ++j) {
    for (int k = 0; k < 12; ++k) {
      const int i = (j % 2 == 0) ? k : 11 - k;
      if (i == 0 && j == 0) continue;
      Aim(*b, X(i), Y(j));
      Frames(*b, 2);
    }
  }
  EXPECT_EQ(144, b->selectionCount());
  Release(*b);
  EXPECT_EQ(144, b->bestMove);
  EXPECT_FLOAT_EQ(5.0f * 144 * 144, b->levelScore);
}

// A long chain explodes at its last piece: from the small bomb length the neighbours of the last
// piece are hit with an explosion of scale 0.7 and a shake of 5; from the big length two rings
// are hit with the full explosion and a shake of 10. The chain's own pieces are hit first.
TEST_F(PlayFlowTest, ALongChainExplodesAtItsLastPiece) {
  struct Case {
    int n;
    int reach;  // cells this many steps from the last piece are hit; -1 none
    float shake;
  };
  float bigRingScale = 0, smallRingScale = 0;
  for (const Case c :
       {Case{5, -1, 0.0f}, Case{6, 1, 5.0f}, Case{7, 1, 5.0f}, Case{8, 2, 10.0f}, Case{9, 2, 10.0f}}) {
    SCOPED_TRACE(c.n);
    g_effectsManager.Clear();
    auto b = Make(Chain, Rect, {"aaaaaaaaaaa", "bcbcbcbcbcb", "cdcdcdcdcdc", "dededededed"});
    ASSERT_TRUE(b);
    b->bombChainSmall = 6;
    b->bombChainBig = 8;
    for (int i = 0; i < c.n; ++i) {
      Piece* p = b->PieceAt(X(i), Y(0));
      p->selected = 1;
      b->selection.push_back(p);
    }
    b->CompleteMove();
    const int lx = c.n - 1;
    std::vector<std::string> expected;
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 11; ++i) {
        const bool inChain = j == 0 && i < c.n;
        const bool inBlast = std::abs(i - lx) + j <= c.reach;
        if (inChain || inBlast) expected.push_back(std::to_string(i) + "," + std::to_string(j));
      }
    }
    std::vector<std::string> hit;
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 11; ++i) {
        if (b->PieceAt(X(i), Y(j))->state == Hit) hit.push_back(std::to_string(i) + "," + std::to_string(j));
      }
    }
    EXPECT_EQ(expected, hit);
    EXPECT_EQ(c.shake, b->shakeAmplitude);
    // One explosion burst, centred on the last piece, or none.
    const auto& sprites = g_effectsManager.SpriteParticles();
    if (c.reach < 0) {
      EXPECT_TRUE(sprites.empty());
      continue;
    }
    ASSERT_EQ(10u, sprites.size());
    const SpriteParticle& ring = *sprites[8];
    EXPECT_EQ(b->CellPixelX(X(lx)) + b->originX + b->drawOffsetX, ring.x);
    EXPECT_EQ(b->CellPixelY(X(lx), Y(0)) + b->originY + b->drawOffsetY, ring.y);
    (c.reach == 2 ? bigRingScale : smallRingScale) = ring.scale;
  }
  EXPECT_FLOAT_EQ(0.7f * bigRingScale, smallRingScale);
}

TEST_F(PlayFlowTest, SwapOfTheSameColourMovesTheSelection) {
  auto b = Make(Swap, Rect, {"abc", "acb", "bca"});
  ASSERT_TRUE(b);
  Click(*b, X(0), Y(0));
  ASSERT_EQ(1, b->selectionCount());
  // (0, 1) is an a next to the selected a: the selection moves.
  Click(*b, X(0), Y(1));
  ASSERT_EQ(1, b->selectionCount());
  EXPECT_EQ(b->PieceAt(X(0), Y(1)), b->selection[0]);
  EXPECT_EQ(0, b->PieceAt(X(0), Y(0))->selected);
  // A far piece moves it too; a neighbour of another colour swaps.
  Click(*b, X(2), Y(2));
  EXPECT_EQ(b->PieceAt(X(2), Y(2)), b->selection[0]);
  Click(*b, X(2), Y(1));
  EXPECT_EQ(0, b->selectionCount());
  EXPECT_EQ(Swapping, b->PieceAt(X(2), Y(2))->state);
  EXPECT_EQ(Swapping, b->PieceAt(X(2), Y(1))->state);
}

TEST_F(PlayFlowTest, ExchangeIsBlockedWhileOneRuns) {
  auto b = Make(Exchange, Rect, {"abc", "bca"});
  ASSERT_TRUE(b);
  auto* running = new BoardEvent();
  running->type = ExchangeEvent;
  b->events.push_back(running);
  Click(*b, X(0), Y(0));
  EXPECT_EQ(1, EventCount(*b, ExchangeEvent));
  b->ClearEvents();
  Click(*b, X(0), Y(0));
  EXPECT_EQ(1, EventCount(*b, ExchangeEvent)) << "a press starts one";
}

TEST_F(PlayFlowTest, ExchangeHeldPieceHidesOffTheBoardAndOverSpecials) {
  // The held piece shows over a playable cell under a valid cursor; it hides over a gap, over a
  // special, off the grid, and while a power-up is selected.
  struct Case {
    const char* name;
    int x, y;  // level cell, or -9 for a point off the board
    int selected;
    int shown;
  };
  const Case cases[] = {
      {"colour piece", 0, 0, -1, 1},
      {"gap", 1, 1, -1, 0},
      {"bomb", 2, 0, -1, 0},
      {"off the grid", -9, -9, -1, 0},
      {"power-up selected", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = Make(Exchange, Rect, {"abB", "b.a"});
    ASSERT_TRUE(b);
    b->selectedPowerUp = c.selected;
    if (c.x == -9) {
      g_mouseX = 790;
      g_mouseY = 10;
    } else {
      Aim(*b, X(c.x), Y(c.y));
    }
    Frames(*b, 2);
    EXPECT_EQ(c.shown, b->heldPiece.state);
  }
}

TEST_F(PlayFlowTest, SwapDragAppendsANeighbourOfAnotherColour) {
  // Pressed on a, held over its neighbour b: the pair swaps without a second press. Held over a
  // like neighbour or a far piece, nothing is appended.
  auto b = Make(Swap, Rect, {"aab", "cdc"});
  ASSERT_TRUE(b);
  Press(*b, X(0), Y(0));
  ASSERT_EQ(1, b->selectionCount());
  Aim(*b, X(1), Y(0));  // the same colour
  Frames(*b, 2);
  EXPECT_EQ(1, b->selectionCount());
  Aim(*b, X(2), Y(0));  // not a neighbour
  Frames(*b, 2);
  EXPECT_EQ(1, b->selectionCount());
  Aim(*b, X(0), Y(1));  // a neighbour of another colour
  Frames(*b, 2);
  EXPECT_EQ(0, b->selectionCount());
  EXPECT_EQ(Swapping, b->PieceAt(X(0), Y(0))->state);
  EXPECT_EQ(Swapping, b->PieceAt(X(0), Y(1))->state);
  EXPECT_EQ(1, EventCount(*b, SwapEvent));
  Release(*b);
}

TEST_F(PlayFlowTest, PowerUpButtons) {
  auto b = Make(Group, Rect, {"abab", "baba"});
  ASSERT_TRUE(b);
  auto pressButton = [&](int i) {
    g_mouseX = 160 + 68 * i;
    g_mouseY = 570;
    g_leftButton = 1;
    Frames(*b, 1);
    g_leftButton = 0;
    Frames(*b, 1);
  };
  // Undercharged: nothing is selected.
  b->charges[DestroyOne] = kChargeThresholds[Group][DestroyOne] - 1;
  pressButton(DestroyOne);
  EXPECT_EQ(-1, b->selectedPowerUp);
  // Charged: selected, a second press deselects, a right release too.
  b->charges[DestroyOne] = kChargeThresholds[Group][DestroyOne];
  pressButton(DestroyOne);
  EXPECT_EQ(DestroyOne, b->selectedPowerUp);
  pressButton(DestroyOne);
  EXPECT_EQ(-1, b->selectedPowerUp);
  pressButton(DestroyOne);
  g_rightButton = 3;
  Frames(*b, 1);
  g_rightButton = 0;
  EXPECT_EQ(-1, b->selectedPowerUp);
  // Aimed at a piece, it starts and empties its charge.
  pressButton(DestroyOne);
  Click(*b, X(1), Y(0));
  EXPECT_EQ(DestroyOne, b->activePowerUp);
  EXPECT_EQ(0.0f, b->charges[DestroyOne]);
  EXPECT_EQ(-1, b->selectedPowerUp);
  // Lightning and reshuffle start at once.
  for (int i : {Lightning, Reshuffle}) {
    auto c = Make(Group, Rect, {"abab", "baba"});
    b.swap(c);
    b->charges[i] = 100;
    const int used = b->powerUpsUsed;
    g_mouseX = 160 + 68 * i;
    g_mouseY = 570;
    g_leftButton = 1;
    Frames(*b, 1);
    g_leftButton = 0;
    EXPECT_EQ(i, b->activePowerUp);
    EXPECT_EQ(1, b->busy);
    EXPECT_EQ(used + 1, b->powerUpsUsed);
    EXPECT_EQ(0.0f, b->charges[i]);
    EXPECT_EQ(0.0f, b->shownCharges[i]);
    EXPECT_EQ(-1, b->selectedPowerUp);
  }
  // While another power-up runs they cannot start: the charge stays, nothing is left selected,
  // and the moves are open again once that power-up has ended.
  for (int i : {Lightning, Reshuffle}) {
    auto c = Make(Group, Rect, {"abab", "baba"});
    b.swap(c);
    b->charges[i] = 100;
    b->activePowerUp = DestroyOne;
    g_mouseX = 160 + 68 * i;
    g_mouseY = 570;
    g_leftButton = 1;
    Frames(*b, 1);
    g_leftButton = 0;
    EXPECT_EQ(DestroyOne, b->activePowerUp);
    EXPECT_EQ(100.0f, b->charges[i]);
    EXPECT_EQ(-1, b->selectedPowerUp);
  }
}

// --- move scoring, combos and settled checks ----------------------------------------------------

TEST_F(PlayFlowTest, GroupMovePointsAndPraise) {
  // 14 a's on a rect board (good 12, great 14): 784 points, string 187, shake 10.
  auto b = Make(Group, Rect, {"aaaaaaa", "aaaaaaa", "bcbcbcb"});
  ASSERT_TRUE(b);
  ASSERT_EQ(14, b->greatSize);
  Click(*b, X(0), Y(0));
  EXPECT_FLOAT_EQ(784.0f, b->levelScore);
  EXPECT_EQ(14, b->bestMove);
  EXPECT_EQ(1, b->spawnSpecial);
  ASSERT_EQ(1, EventCount(*b, BigText));
  for (const BoardEvent* e : b->events)
    if (e->type == BigText) {
      EXPECT_EQ(187, e->slot);
    }
  EXPECT_FLOAT_EQ(10.0f, b->shakeAmplitude);  // no 25 ms tick has passed to damp it
}

// The praise and the special piece start at exactly the good and the great size (rect board:
// good 12, great 14), not one piece earlier.
TEST_F(PlayFlowTest, PraiseAndSpecialStartAtTheGoodAndGreatSizes) {
  struct Case {
    int n;
    int praise;  // the big text's string, -1 none
    float shake;
  };
  const BoardStringRoles& r = Roles().boardStrings;
  for (const Case& c : {Case{11, -1, 0.0f}, Case{12, r.praiseGood, 5.0f}, Case{13, r.praiseGood, 5.0f},
                        Case{14, r.praiseGreat, 10.0f}}) {
    SCOPED_TRACE(c.n);
    // A group of n a's: the top row whole, the rest from the left of the second row.
    std::string second;
    for (int i = 0; i < 7; ++i) second += i < c.n - 7 ? 'a' : (i % 2 ? 'c' : 'b');
    auto b = Make(Group, Rect, {"aaaaaaa", second, "cbcbcbc"});
    ASSERT_TRUE(b);
    ASSERT_EQ(12, b->goodSize);
    ASSERT_EQ(14, b->greatSize);
    Click(*b, X(0), Y(0));
    ASSERT_EQ(c.n, b->bestMove);
    EXPECT_EQ(c.praise >= 0 ? 1 : 0, b->spawnSpecial);
    EXPECT_EQ(c.praise >= 0 ? 1 : 0, EventCount(*b, BigText));
    for (const BoardEvent* e : b->events)
      if (e->type == BigText) {
        EXPECT_EQ(c.praise, e->slot);
      }
    EXPECT_FLOAT_EQ(c.shake, b->shakeAmplitude);
  }
}

TEST_F(PlayFlowTest, ComboToSixFiresSixStrikes) {
  auto b = Make(Group, Rect, {"b c b c", "a1 a1 a1 c", "c b c b"});
  ASSERT_TRUE(b);
  for (int move = 1; move <= 6; ++move) {
    b->ClearSelection(true);
    ASSERT_EQ(3, b->FindGroup(X(0), Y(1), false, false));
    b->CompleteMove();
    EXPECT_EQ(move, b->combo);
    // Put the row back as it was for the next move.
    for (int i = 0; i < 3; ++i) {
      Piece* p = b->PieceAt(X(i), Y(1));
      p->state = Idle;
      b->cells[X(i)][Y(1)].kind = 2;
    }
  }
  EXPECT_EQ(1, b->busy) << "the input waits for the strikes";
  // Once at six, another layer move neither counts nor takes a second busy share.
  b->ClearSelection(true);
  ASSERT_EQ(3, b->FindGroup(X(0), Y(1), false, false));
  b->CompleteMove();
  EXPECT_EQ(6, b->combo);
  EXPECT_EQ(1, b->busy);
  for (int i = 0; i < 3; ++i) b->PieceAt(X(i), Y(1))->state = Idle;

  b->stable = 0;
  b->SettledChecks();
  EXPECT_EQ(0, b->combo);
  EXPECT_EQ(6, b->busy) << "the move's share is given back; each strike holds the input until it lands";
  int targets = 0;
  for (int x = 0; x < b->columns; ++x)
    for (int y = 0; y < b->rows; ++y)
      if (const Piece* p = b->PieceAt(x, y)) targets += (p->flags & 1) ? 1 : 0;
  EXPECT_EQ(6, targets);
  EXPECT_EQ(1, b->stable);

  // A move on no layer breaks the combo.
  auto c = Make(Group, Rect, {"aaa"});
  c->combo = 3;
  c->FindGroup(X(0), Y(0), false, false);
  c->CompleteMove();
  EXPECT_EQ(0, c->combo);
}

TEST_F(PlayFlowTest, GoalEntersAfterTheLastLayerAndWinsAtTheBottom) {
  auto b = Make(Group, Rect, {"ab", "ba", "ab"});
  ASSERT_TRUE(b);
  b->layersRemaining = 0;
  b->stable = 0;
  b->SettledChecks();
  EXPECT_EQ(-1, b->layersRemaining);
  EXPECT_EQ(PieceTypes().goal, b->PieceAt(b->goalColumn, b->goalFirstRow)->type);
  EXPECT_EQ(1, b->goalShown);
  EXPECT_EQ(Play, b->levelState);
  // Moved to the bottom of its column, the goal wins the level.
  std::swap(b->cells[b->goalColumn][b->goalFirstRow].piece, b->cells[b->goalColumn][b->goalLastRow].piece);
  b->stable = 0;
  b->SettledChecks();
  EXPECT_EQ(Won, b->levelState);
  EXPECT_EQ(0, b->stable);
  ASSERT_FALSE(b->events.empty());
  EXPECT_EQ(9, b->events.back()->slot);

  // A goal column outside the grid makes no goal and reads no cell.
  auto c = Make(Group, Rect, {"ab", "ba"});
  c->layersRemaining = 0;
  c->goalColumn = 40;
  c->stable = 0;
  c->SettledChecks();
  EXPECT_EQ(0, c->layersRemaining);
}

TEST_F(PlayFlowTest, AutomaticReshuffleWaitsForARunningPowerUp) {
  // No move left on this board.
  auto b = Make(Group, Rect, {"ab", "ba"});
  ASSERT_TRUE(b);
  b->stable = 0;
  b->SettledChecks();
  EXPECT_EQ(Reshuffle, b->activePowerUp);
  EXPECT_EQ(1, b->busy);
  EXPECT_EQ(1, EventCount(*b, Text));

  auto c = Make(Group, Rect, {"ab", "ba"});
  c->activePowerUp = BombPowerUp;
  c->busy = 1;
  c->stable = 0;
  c->SettledChecks();
  EXPECT_EQ(BombPowerUp, c->activePowerUp);
  EXPECT_EQ(1, c->busy);
  EXPECT_FALSE(c->StartAutoReshuffle(true));
}

// The automatic hint: five seconds of a quiet board mark a move; with none, the first charged
// power-up is suggested and a pointer falls above its button on every 500 ms tick; with nothing
// at all the board is reshuffled.
TEST_F(PlayFlowTest, HintTimerMarksAMoveSuggestsAPowerUpOrReshuffles) {
  {
    auto b = Make(Group, Rect, {"aab", "abb", "ccd"});
    ASSERT_TRUE(b);
    ASSERT_FLOAT_EQ(5.0f, b->hintTimer);
    Frames(*b, 248);  // 4.96 s
    EXPECT_EQ(0, b->hintState);
    EXPECT_TRUE(board_fixture::Marks(*b).empty());
    Frames(*b, 3);
    EXPECT_EQ(1, b->hintState);
    EXPECT_FALSE(board_fixture::Marks(*b).empty());
    EXPECT_FLOAT_EQ(5.0f, b->hintTimer);
    EXPECT_EQ(-1, b->activePowerUp);
  }
  // No move: the first charged power-up i is suggested.
  for (int i = 0; i < kPowerUpCount; ++i) {
    SCOPED_TRACE(i);
    g_effectsManager.Clear();
    auto b = Make(Group, Rect, {"ab", "ba"});
    ASSERT_TRUE(b);
    b->charges[i] = kChargeThresholds[Group][i];
    if (i < 3) b->charges[i + 1] = kChargeThresholds[Group][i + 1];
    b->hintTimer = 0.01f;
    Frames(*b, 1);
    EXPECT_EQ(-(i + 1), b->hintState);
    EXPECT_TRUE(g_effectsManager.SpriteParticles().empty()) << "no pointer without the tick";
    g_tick500ms = 1;
    Frames(*b, 1);
    g_tick500ms = 0;
    Frames(*b, 3);
    ASSERT_EQ(1u, g_effectsManager.SpriteParticles().size());
    const SpriteParticle& p = *g_effectsManager.SpriteParticles()[0];
    EXPECT_EQ(25, p.sprite.animation);
    EXPECT_EQ(1, p.sprite.frame);
    EXPECT_EQ(0, p.animate);
    EXPECT_EQ(160.0f + 69 * i, p.x);
    EXPECT_EQ(533.0f, p.y);
    EXPECT_EQ(0.0f, p.vx);
    EXPECT_EQ(25.0f, p.vy);
    EXPECT_EQ(0.0f, p.ax);
    EXPECT_EQ(0.0f, p.ay);
    EXPECT_FLOAT_EQ(0.5f, p.life);
    EXPECT_EQ(1.0f, p.scale);
    EXPECT_EQ(0.0f, p.scaleSpeed);
    EXPECT_FLOAT_EQ(0.1f, p.fadeOut);
    EXPECT_FLOAT_EQ(0.1f, p.fadeIn);
    EXPECT_EQ(0xFFFFFFFFu, p.colour);
    EXPECT_EQ(1, p.layerMask);
    // Outside the play state no pointer is added.
    b->levelState = Won;
    b->subState = 2;
    g_tick500ms = 1;
    Frames(*b, 1);
    g_tick500ms = 0;
    EXPECT_EQ(1u, g_effectsManager.SpriteParticles().size());
  }
  // No move and nothing charged: the reshuffle with its text, and the timer set again.
  auto b = Make(Group, Rect, {"ab", "ba"});
  ASSERT_TRUE(b);
  b->hintTimer = 0.01f;
  Frames(*b, 1);
  EXPECT_EQ(0, b->hintState);
  EXPECT_EQ(Reshuffle, b->activePowerUp);
  EXPECT_EQ(1, b->powerUpsUsed);
  EXPECT_FLOAT_EQ(5.0f, b->hintTimer);
  ASSERT_EQ(1, EventCount(*b, Text));
  for (const BoardEvent* e : b->events) {
    if (e->type == Text) {
      EXPECT_EQ(185, e->slot);
    }
  }
}

// The hint timer waits while the player holds a selection, drags or already has a hint.
TEST_F(PlayFlowTest, HintTimerWaitsWhileThePlayerActs) {
  struct Case {
    const char* what;
    std::function<void(CBoard&)> set;
  };
  const std::vector<Case> cases = {
      {"dragging", [](CBoard& b) { b.dragging = 1; }},
      {"a selected piece",
       [](CBoard& b) {
         Piece* p = b.PieceAt(X(0), Y(0));
         p->selected = 1;
         b.selection.push_back(p);
       }},
      {"a hint shown", [](CBoard& b) { b.hintState = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto b = Make(Swap, Rect, {"aab", "bba", "cdc"});
    ASSERT_TRUE(b);
    c.set(*b);
    Frames(*b, 400);
    EXPECT_FLOAT_EQ(5.0f, b->hintTimer);
    EXPECT_EQ(-1, b->activePowerUp);
  }
}

// A settled board without a move: with the bomb charged nothing is reshuffled, the hint points at
// the bomb and the bomb takes a piece of that board as its target; with nothing charged the board
// is reshuffled at once and opens to the player again when the reshuffle ends.
TEST_F(PlayFlowTest, NoMoveLeftWaitsForAChargedBombOrReshuffles) {
  for (const bool charged : {true, false}) {
    SCOPED_TRACE(charged);
    auto b = Make(Swap, Rect, {"abc", "bca", "cab"});
    ASSERT_TRUE(b);
    ASSERT_EQ(0, b->FindMove()) << "a swap would make a line";
    b->ClearHint();
    if (charged) b->charges[BombPowerUp] = kChargeThresholds[Swap][BombPowerUp];
    b->stable = 0;
    Frames(*b, 1);
    ASSERT_EQ(1, b->stable);
    if (!charged) {
      EXPECT_EQ(Reshuffle, b->activePowerUp);
      EXPECT_EQ(1, b->busy);
      EXPECT_EQ(1, EventCount(*b, Text));
      int frames = 0;
      while (b->busy > 0 && frames < 500) {
        Frames(*b, 1);
        ++frames;
      }
      EXPECT_EQ(0, b->busy) << "the reshuffle gives the input back";
      EXPECT_EQ(-1, b->activePowerUp);
      EXPECT_LT(frames, 100);
      continue;
    }
    EXPECT_EQ(-1, b->activePowerUp);
    EXPECT_EQ(0, b->busy);
    EXPECT_EQ(0, EventCount(*b, Text));
    Frames(*b, 251);
    EXPECT_EQ(-(BombPowerUp + 1), b->hintState);
    EXPECT_EQ(-1, b->activePowerUp);

    const BoardPlaceRoles& places = Roles().boardPlaces;
    g_mouseX =
        static_cast<int>(places.powerUpButtonX + places.powerUpButtonStep * static_cast<int>(BombPowerUp));
    g_mouseY = static_cast<int>(places.powerUpButtonY);
    Frames(*b, 2);
    g_leftButton = 1;
    Frames(*b, 1);
    g_leftButton = 0;
    Frames(*b, 1);
    ASSERT_EQ(BombPowerUp, b->selectedPowerUp);
    EXPECT_EQ(0, b->hintState);
    // The mouse jumps from the button onto a piece and presses in the same frame, as a scripted
    // click does: the cell of the previous frame was off the board, so the press is not taken and
    // the bomb stays selected.
    Aim(*b, X(1), Y(1));
    g_leftButton = 1;
    Frames(*b, 1);
    g_leftButton = 0;
    Frames(*b, 1);
    EXPECT_EQ(BombPowerUp, b->selectedPowerUp);
    EXPECT_EQ(-1, b->activePowerUp);
    // Pressed again where the mouse now rests, it goes off on that piece.
    g_leftButton = 1;
    Frames(*b, 1);
    g_leftButton = 0;
    EXPECT_EQ(BombPowerUp, b->activePowerUp);
    EXPECT_EQ(-1, b->selectedPowerUp);
    EXPECT_EQ(0.0f, b->charges[BombPowerUp]);
    EXPECT_EQ(1, b->busy);
    int frames = 0;
    while (b->activePowerUp != -1 && frames < 100) {
      Frames(*b, 1);
      ++frames;
    }
    EXPECT_NEAR(50, frames, 1) << "a second after the press";
    EXPECT_EQ(0, b->busy);
    EXPECT_EQ(10.0f, b->shakeAmplitude);
    for (int x = 0; x < 3; ++x)
      for (int y = 0; y < 3; ++y) {
        const Piece* p = b->PieceAt(X(x), Y(y));
        ASSERT_TRUE(p);
        // The goal piece entered on the first settled frame; the explosion passes over it.
        if (p->type != PieceTypes().goal) {
          EXPECT_NE(Idle, p->state) << x << "," << y;
        }
      }
  }
}

TEST_F(PlayFlowTest, SpecialPieceAfterAGoodMove) {
  // Seeds whose special draw (after the first cell tried, which holds a piece) is 200 or 201.
  for (int draw : {200, 201}) {
    auto b = Make(Group, Rect, {"aaaa", "aaaa", "aaaa"});
    ASSERT_TRUE(b);
    unsigned seed = 1;
    for (;; ++seed) {
      srand(seed);
      const int cx = rand() % b->columns;
      const int cy = rand() % b->rows;
      if (!b->PieceAt(cx, cy)) continue;
      if (rand() % 1000 == draw) break;
    }
    b->spawnSpecial = 1;
    b->layersRemaining = 5;
    b->stable = 0;
    srand(seed);
    b->SettledChecks();
    EXPECT_EQ(0, b->spawnSpecial);
    ASSERT_EQ(1, EventCount(*b, BecomeSpecial)) << draw;
    for (const BoardEvent* e : b->events)
      if (e->type == BecomeSpecial) {
        EXPECT_EQ(draw == 200 ? PieceTypes().multiStrike : PieceTypes().bomb, e->slot);
      }
  }
}

TEST_F(PlayFlowTest, ChargeFlightsOnlyForOpenPowerUps) {
  auto b = Make(Group, Rect, {"aaaa", "bcdb"});
  ASSERT_TRUE(b);
  g_saveBlock[SaveSlot::Level] = 3;  // power-ups 0 and 1 are open
  const int indices[4] = {0, 1, 2, -6};
  for (int i = 0; i < 4; ++i) {
    b->PieceAt(X(i), Y(0))->colourIndex = indices[i];
    b->selection.push_back(b->PieceAt(X(i), Y(0)));
  }
  b->CompleteMove();
  EXPECT_EQ(2, EventCount(*b, ChargeFlight));
}

// --- sounds -------------------------------------------------------------------------------------

// The results table's best move is the largest move or cascade of the level, not the last one: a
// group of 5 then one of 3, and in Swap mode a cascade of 5 settled frames then one of 3, read as the
// table shows it (its best-move row's value string), in both games.
struct ResultsGame {
  const char* folder;
  const EditionData* edition;
};
void PrintTo(const ResultsGame& game, std::ostream* out) {
  *out << game.folder;
}

class ResultsBestMoveTest : public PlayFlowTest, public ::testing::WithParamInterface<ResultsGame> {
 protected:
  void SetUp() override {
    SetEdition(*GetParam().edition);
    PlayFlowTest::SetUp();
    std::copy(std::begin(g_exeFolder), std::end(g_exeFolder), savedExe_);
    savedTable_ = g_pStringTable;
    g_pStringTable = nullptr;
    const std::u16string exe = FromUtf8(std::string(VQ_BIN_DIR) + "/" + GetParam().folder + "/");
    ASSERT_EQ(0, wcscpy_s(g_exeFolder, MAX_PATH, exe.c_str()));
    ASSERT_TRUE(LoadStringTable());
  }
  void TearDown() override {
    FreeStringTable();
    g_pStringTable = savedTable_;
    std::copy(std::begin(savedExe_), std::end(savedExe_), g_exeFolder);
    PlayFlowTest::TearDown();
    SetEdition(kBrakmereEdition);
  }

  // Runs frames until the board has settled and takes input again.
  static void Settle(CBoard& b) {
    for (int i = 0; i < 1000 && !(b.stable && b.busy == 0); ++i) b.Update(0.02f, 0.0f);
    ASSERT_TRUE(b.stable && b.busy == 0);
  }

  // The value the results table shows beside its best-move label, once its rows are built.
  static std::u16string ShownBestMove(CBoard& b) {
    b.levelState = Results;
    b.subState = 0;
    b.stateTime = 0;
    Frames(b, 3, 0.1f);
    EXPECT_EQ(1, b.subState);
    const int label = Roles().results.bestMoveLabel + b.mode;
    std::u16string shown;
    int rows = 0;
    for (int i = 0; i < b.resultCount; ++i) {
      if (b.resultRows[i][0] != label) continue;
      ++rows;
      EXPECT_NE(0, GetGameString(label).length);
      shown = GetGameString(b.resultRows[i][1]).text;
    }
    EXPECT_EQ(1, rows);
    return shown;
  }

 private:
  WCHAR savedExe_[MAX_PATH] = {};
  CStringTable* savedTable_ = nullptr;
};

TEST_P(ResultsBestMoveTest, TheTableShowsTheLargestGroupNotTheLast) {
  // Five a's along the top, three b's down the right; the refill above the a's cannot reach the b's.
  auto b = Make(Group, Rect, {"aaaaacd", "cdcdcdb", "dcdcdcb", "cdcdcdb"});
  ASSERT_TRUE(b);
  b->layersRemaining = 5;  // no goal piece comes in
  Click(*b, X(0), Y(0));
  ASSERT_FLOAT_EQ(4.0f * 25, b->levelScore);
  ASSERT_NO_FATAL_FAILURE(Settle(*b));
  Click(*b, X(6), Y(1));
  ASSERT_FLOAT_EQ(4.0f * 25 + 4.0f * 9, b->levelScore);
  ASSERT_NO_FATAL_FAILURE(Settle(*b));
  EXPECT_EQ(u"5", ShownBestMove(*b));
}

TEST_P(ResultsBestMoveTest, TheTableShowsTheLongestCascadeNotTheLast) {
  auto b = Make(Swap, Rect, {"abc", "abc", "bca"});
  ASSERT_TRUE(b);
  b->layersRemaining = 5;
  for (int cascade : {5, 3}) {
    // Each settled frame finds the pieces of the left column landed in a run of three a's; the
    // frame after the last finds none and judges the cascade.
    for (int step = 1; step <= cascade; ++step) {
      for (int j = 0; j < 3; ++j) {
        Piece* p = b->PieceAt(X(0), Y(j));
        p->type = 0;
        p->state = Idle;
        p->flags |= 0x04;
      }
      b->stable = 0;
      b->SettledChecks();
      ASSERT_EQ(step, b->cascadeCount);
    }
    for (int j = 0; j < 3; ++j) b->PieceAt(X(0), Y(j))->state = Idle;
    b->PieceAt(X(0), Y(2))->type = 1;
    b->stable = 0;
    b->SettledChecks();
    ASSERT_EQ(0, b->cascadeCount);
  }
  EXPECT_EQ(u"5", ShownBestMove(*b));
}

// A level in which pieces were removed, a power-up used and a move made, then won: once the count
// is done, every row of the results table, read in order as the player reads it (its label, then
// its value), shows its own figure: the pieces removed, the power-ups used, the best move, the
// level's score and the total.
TEST_P(ResultsBestMoveTest, EveryRowOfTheTableShowsItsOwnFigure) {
  auto b = Make(Group, Rect, {"aaaaacd", "cdcdcdb", "dcdcdcb", "cdcdcdb"});
  ASSERT_TRUE(b);
  b->layersRemaining = 5;
  g_saveBlock[SaveSlot::Score] = 1000;
  Click(*b, X(0), Y(0));  // five a's
  ASSERT_NO_FATAL_FAILURE(Settle(*b));
  // The charged destroy-one power-up, taken at its button and aimed at a piece.
  float threshold = 0;
  ASSERT_TRUE(ChargeThreshold(Group, DestroyOne, threshold));
  b->charges[DestroyOne] = threshold;
  const BoardPlaceRoles& places = Roles().boardPlaces;
  g_mouseX =
      static_cast<int>(places.powerUpButtonX + places.powerUpButtonStep * static_cast<int>(DestroyOne));
  g_mouseY = static_cast<int>(places.powerUpButtonY);
  g_leftButton = 1;
  Frames(*b, 1);
  g_leftButton = 0;
  ASSERT_EQ(DestroyOne, b->selectedPowerUp);
  Click(*b, X(6), Y(3));
  ASSERT_EQ(DestroyOne, b->activePowerUp);
  for (int i = 0; i < 500 && b->activePowerUp != -1; ++i) Frames(*b, 1);
  ASSERT_NO_FATAL_FAILURE(Settle(*b));
  const int score = static_cast<int>(std::floor(b->levelScore));
  ASSERT_GT(score, 0);

  b->levelState = Won;
  b->subState = 0;
  b->stateTime = 0;
  for (int i = 0; i < 1000 && !(b->levelState == Results && b->subState == 1); ++i) Frames(*b, 1);
  ASSERT_EQ(Results, b->levelState);
  ASSERT_EQ(1, b->subState);
  g_leftButton = 1;  // the count jumps to its end
  Frames(*b, 1);
  g_leftButton = 0;
  for (int i = 0; i < 200 && b->subState != 3; ++i) Frames(*b, 1);
  ASSERT_EQ(3, b->subState);

  const ResultsRoles& r = Roles().results;
  auto text = [](int id) { return std::u16string(GetGameString(id).text); };
  auto number = [](long long n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  };
  const std::vector<std::u16string> expected = {
      text(r.removedLabel),  number(6),  // five a's and the destroyed piece
      text(r.powerUpsLabel), number(1),          text(r.bestMoveLabel + Group), number(5), text(r.scoreLabel),
      number(score),         text(r.totalLabel), number(1000 + score),
  };
  std::vector<std::u16string> shown;
  for (int i = 0; i < b->resultCount; ++i) {
    EXPECT_NE(0, GetGameString(b->resultRows[i][0]).length) << "row " << i << " has no label";
    shown.push_back(text(b->resultRows[i][0]));
    shown.push_back(text(b->resultRows[i][1]));
  }
  EXPECT_EQ(expected, shown);
}

INSTANTIATE_TEST_SUITE_P(BothGames, ResultsBestMoveTest,
                         ::testing::Values(ResultsGame{"brakmere", &kBrakmereEdition},
                                           ResultsGame{"oltava", &kOltavaEdition}),
                         [](const ::testing::TestParamInfo<ResultsGame>& info) {
                           return std::string(info.param.folder);
                         });

class PlaySoundTest : public PlayFlowTest {
 protected:
  void SetUp() override {
    PlayFlowTest::SetUp();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    saved_ = g_pSoundManager;
    savedOn_ = g_soundOn;
    g_soundOn = 1;
    manager_ = std::make_unique<CSoundManager>();
    if (!manager_->Init(nullptr, 2, 44100, 16)) GTEST_SKIP() << "no audio output";
    std::vector<float> samples(22050 * 3);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(i * 0.05f);
    const std::vector<std::uint8_t> tone = EncodeOggVorbis(samples, 1, 22050);
    for (int i = 0; i < manager_->SlotCount(); ++i)
      ASSERT_EQ(0, manager_->AddSoundFromMemory(tone.data(), tone.size()));
    g_pSoundManager = manager_.get();
  }
  void TearDown() override {
    g_pSoundManager = saved_;
    manager_.reset();
    g_soundOn = savedOn_;
    PlayFlowTest::TearDown();
  }
  float Pitch(int id) { return manager_->Slot(id)->frequency / 22050.0f; }

  std::unique_ptr<CSoundManager> manager_;
  CSoundManager* saved_ = nullptr;
  unsigned char savedOn_ = 0;
};

TEST_F(PlaySoundTest, CascadePitchesRiseAQuarterPerStep) {
  auto b = Make(Swap, Rect, {"abc", "abc", "bca"});
  ASSERT_TRUE(b);
  for (int step = 1; step <= 2; ++step) {
    for (int j = 0; j < 2; ++j) b->PieceAt(X(0), Y(j))->flags |= 0x04;
    b->PieceAt(X(0), Y(2))->type = 0;
    for (int j = 0; j < 3; ++j) b->PieceAt(X(0), Y(j))->state = Idle;
    b->PieceAt(X(0), Y(2))->flags |= 0x04;
    b->stable = 0;
    b->SettledChecks();
    EXPECT_EQ(step, b->cascadeCount);
    EXPECT_FLOAT_EQ(2.0f + 0.25f * step, Pitch(24));
    EXPECT_TRUE(manager_->IsPlaying(14));
  }
  // The first settled frame without runs judges the cascade: 2 is below good size 4.
  for (int j = 0; j < 3; ++j) b->PieceAt(X(0), Y(j))->state = Idle;
  b->PieceAt(X(0), Y(2))->type = 1;
  b->stable = 0;
  b->SettledChecks();
  EXPECT_EQ(0, b->cascadeCount);
  EXPECT_EQ(2, b->bestMove);
  EXPECT_EQ(0, EventCount(*b, BigText));
}

// A right release drops a selected power-up (sound 13); without one it drops the selection in
// every mode but Group (sound 12), where the hovered group stays.
TEST_F(PlaySoundTest, RightReleaseDropsThePowerUpOrTheSelection) {
  struct Case {
    int mode;
    bool powerUp;
    int selectionAfter;  // of 3 selected pieces
    int sound;           // the sound that plays; the other of 12 and 13 stays silent
  };
  const Case cases[] = {{Group, false, 3, -1},    {Chain, false, 0, 12},  {Swap, false, 0, 12},
                        {Exchange, false, 0, 12}, {Group, true, 3, 13},   {Chain, true, 3, 13},
                        {Swap, true, 3, 13},      {Exchange, true, 3, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.powerUp ? " with a power-up" : ""));
    for (int id : {12, 13}) manager_->Stop(id);
    auto b = Make(c.mode, Rect, {"aab", "abb", "ccd"});
    ASSERT_TRUE(b);
    // The mouse rests on the group of a's, which Group mode highlights; the other modes get it
    // as their selection.
    Aim(*b, X(0), Y(0));
    Frames(*b, 2);
    if (c.mode == Group) {
      ASSERT_EQ(3, b->selectionCount());
    } else {
      for (auto [i, j] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
        Piece* p = b->PieceAt(X(i), Y(j));
        p->selected = 1;
        b->selection.push_back(p);
      }
    }
    if (c.powerUp) {
      b->charges[DestroyOne] = kChargeThresholds[c.mode][DestroyOne];
      b->selectedPowerUp = DestroyOne;
    }
    g_rightButton = 3;
    Frames(*b, 1);
    g_rightButton = 0;
    EXPECT_EQ(-1, b->selectedPowerUp);
    EXPECT_EQ(c.selectionAfter, b->selectionCount());
    EXPECT_EQ(c.sound == 12, manager_->IsPlaying(12));
    EXPECT_EQ(c.sound == 13, manager_->IsPlaying(13));
  }
}

// Each piece that joins a chain plays sound 7 a tenth higher than the one before: pitch
// (pieces before it) / 10 + 1; a new chain starts again at 1.
TEST_F(PlaySoundTest, ChainLinksRiseATenthInPitch) {
  auto b = Make(Chain, Rect, {"aaaaaW", "bbbbba"});
  ASSERT_TRUE(b);
  manager_->Slot(7)->SetPitch(3.0f);
  Press(*b, X(0), Y(0));
  EXPECT_FLOAT_EQ(1.0f, Pitch(7));
  EXPECT_TRUE(manager_->IsPlaying(7));
  // Along the a's, over the wildcard and down to the a below it.
  const std::pair<int, int> path[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1}};
  for (int k = 0; k < 6; ++k) {
    Aim(*b, X(path[k].first), Y(path[k].second));
    Frames(*b, 2);
    ASSERT_EQ(k + 2, b->selectionCount());
    EXPECT_FLOAT_EQ((k + 1) / 10.0f + 1.0f, Pitch(7)) << k;
  }
  // Cutting the chain back plays nothing new.
  manager_->Slot(7)->SetPitch(3.0f);
  Aim(*b, X(4), Y(0));
  Frames(*b, 2);
  Aim(*b, X(2), Y(0));
  Frames(*b, 2);
  Aim(*b, X(1), Y(0));
  Frames(*b, 2);
  EXPECT_EQ(2, b->selectionCount());
  EXPECT_FLOAT_EQ(3.0f, Pitch(7));
  // Dropped as too short, and started again: back to 1.
  Release(*b);
  EXPECT_EQ(0, b->selectionCount());
  Press(*b, X(1), Y(1));
  EXPECT_FLOAT_EQ(1.0f, Pitch(7));
}

TEST_F(PlaySoundTest, MoveSoundsRespectSoundOff) {
  auto b = Make(Group, Rect, {"a1 a1 a1"});
  ASSERT_TRUE(b);
  b->FindGroup(X(0), Y(0), false, false);
  g_soundOn = 0;
  b->CompleteMove();
  g_soundOn = 1;
  EXPECT_EQ(-1, manager_->Slot(14)->lastVoice);
  EXPECT_EQ(-1, manager_->Slot(21)->lastVoice);
  // With sound on: 14 on its slot and the combo step at 1 + 0.125 x combo.
  for (int i = 0; i < 3; ++i) {
    b->PieceAt(X(i), Y(0))->state = Idle;
    b->cells[X(i)][Y(0)].kind = 2;
  }
  b->FindGroup(X(0), Y(0), false, false);
  b->CompleteMove();
  EXPECT_TRUE(manager_->IsPlaying(14));
  EXPECT_EQ(2, b->combo);
  EXPECT_FLOAT_EQ(1.25f, Pitch(21));
}

}  // namespace
