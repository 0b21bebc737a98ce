// Group fill, run search and move search on boards written as text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "engine/formats/string_format.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/string_table.h"
#include "tests/board_fixture.h"

namespace {

using board_fixture::Make;
using board_fixture::Marks;
using board_fixture::X;
using board_fixture::Y;

class MatchRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(g_saveBlock, 0, sizeof g_saveBlock);
    g_effectsManager.Clear();
    // Trails of earlier tests fade out, so that every flight here gets a slot.
    for (int i = 0; i < 3; ++i) g_effectsManager.UpdateTrails(10.0f, 0.0f);
    srand(11);
  }
  void TearDown() override {
    g_effectsManager.Clear();
    g_pStringTable = nullptr;
  }

  static int EventCount(const CBoard& b, int type) {
    int n = 0;
    for (const BoardEvent* e : b.events) n += e->type == type ? 1 : 0;
    return n;
  }
  static int HitCount(const CBoard& b) {
    int n = 0;
    for (int x = 0; x < b.columns; ++x) {
      for (int y = 0; y < b.rows; ++y) n += b.cells[x][y].piece && b.cells[x][y].piece->state == Hit ? 1 : 0;
    }
    return n;
  }
};

std::vector<std::string> SelectionCells(const CBoard& b) {
  std::vector<std::string> out;
  for (const Piece* p : b.selection)
    out.push_back(std::to_string(p->column - 2) + "," + std::to_string(p->row - 1));
  return out;
}

TEST_F(MatchRulesTest, FindGroupNeedsThreeJoinablePieces) {
  auto b = Make(Group, Rect, {"aab", "bba"});
  ASSERT_TRUE(b);
  // A pair is no group and leaves nothing selected.
  EXPECT_EQ(b->FindGroup(X(0), Y(0), true, false), 0);
  EXPECT_EQ(b->selectionCount(), 0);
  EXPECT_EQ(b->cells[X(0)][Y(0)].piece->selected, 0);

  // An L of three is a group of 3, selected with the selection clock reset.
  b = Make(Group, Rect, {"abb", "aab"});
  b->cells[X(1)][Y(1)].piece->selectedTime = 2;
  EXPECT_EQ(b->FindGroup(X(0), Y(1), true, false), 3);
  EXPECT_EQ(b->selectionCount(), 3);
  EXPECT_EQ(b->cells[X(1)][Y(1)].piece->selected, 1);
  EXPECT_EQ(b->cells[X(1)][Y(1)].piece->selectedTime, 0);

  // A piece still coming in neither starts nor joins a group.
  b->cells[X(1)][Y(1)].piece->entryScale = 0.5f;
  EXPECT_EQ(b->FindGroup(X(0), Y(1), true, false), 0);
  EXPECT_EQ(b->FindGroup(X(1), Y(1), true, false), 0);
  EXPECT_EQ(b->selectionCount(), 0);
  b->cells[X(1)][Y(1)].piece->entryScale = 1;

  // A falling piece joins only while it rises in its landing bounce.
  Piece* corner = b->cells[X(0)][Y(0)].piece;
  corner->state = Falling;
  corner->fallSpeed = 30;
  EXPECT_EQ(b->FindGroup(X(0), Y(1), false, false), 0);
  corner->fallSpeed = -40;
  EXPECT_EQ(b->FindGroup(X(0), Y(1), false, false), 3);

  // Outside the grid and on a gap: nothing.
  EXPECT_EQ(b->FindGroup(-1, 0, false, false), 0);
  EXPECT_EQ(b->selectionCount(), 0);
}

TEST_F(MatchRulesTest, GroupFillVisitsDepthFirstInTableOrder) {
  // From the top left: right, then down from there, then left: a breadth-first fill would take
  // the bottom left before the bottom right.
  auto b = Make(Group, Rect, {"aa", "aa"});
  ASSERT_TRUE(b);
  EXPECT_EQ(b->FindGroup(X(0), Y(0), false, false), 4);
  EXPECT_EQ(SelectionCells(*b), (std::vector<std::string>{"0,0", "1,0", "1,1", "0,1"}));

  // Marks only: cells are marked, nothing is selected.
  b->ClearSelection(true);
  b->MarkGroup(X(0), Y(0), 0, false, true);
  EXPECT_EQ(Marks(*b), (std::vector<std::string>{"0,0", "1,0", "0,1", "1,1"}));
  EXPECT_EQ(b->selectionCount(), 0);

  // Hex: (0,1) in an even column touches (1,1) in the odd column next to it, not so on a rect board.
  b = Make(Group, Hex, {"ab", "aa"});
  EXPECT_EQ(b->FindGroup(X(0), Y(1), false, false), 3);
  b = Make(Group, Hex, {"ba", "ab"});
  EXPECT_EQ(b->FindGroup(X(0), Y(1), false, false), 0);
}

TEST_F(MatchRulesTest, GroupFillCoversTheLargestBoard) {
  std::vector<std::string> rows(255, std::string(255, 'c'));
  auto b = Make(Group, Rect, rows);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->FindGroup(X(100), Y(100), false, false), 255 * 255);
}

TEST_F(MatchRulesTest, FindRunsCountsTheCentreOnce) {
  bool layer = true;
  // A cross of five: three across and three down through the centre.
  auto b = Make(Swap, Rect, {"bab", "aaa", "bab"});
  ASSERT_TRUE(b);
  EXPECT_EQ(b->FindRuns(X(1), Y(1), layer, false), 5);
  EXPECT_FALSE(layer);
  EXPECT_EQ(HitCount(*b), 5);

  // A line of four with a crossing pair: the pair does not count and is not hit.
  b = Make(Swap, Rect, {"cacc", "aaaa", "cccb"});
  EXPECT_EQ(b->FindRuns(X(1), Y(1), layer, false), 4);
  EXPECT_EQ(HitCount(*b), 4);
  EXPECT_EQ(b->cells[X(1)][Y(0)].piece->state, Idle);

  // Two in a line and two in the other: no run, nothing hit.
  b = Make(Swap, Rect, {"cac", "aab", "cbc"});
  EXPECT_EQ(b->FindRuns(X(1), Y(1), layer, false), 0);
  EXPECT_EQ(HitCount(*b), 0);

  // Runs are of one colour only: a wildcard, a special or an empty cell ends them.
  b = Make(Swap, Rect, {"aaWa", "aBaa", "a_aa"});
  EXPECT_EQ(b->FindRuns(X(0), Y(1), layer, false), 3);  // only the column
  EXPECT_EQ(b->FindRuns(X(1), Y(1), layer, false), 0);  // a bomb is no colour piece

  // Hex: the vertical line and a diagonal, stepping with each column's parity.
  b = Make(Swap, Hex, {"aab", "cda", "efg"});  // (0,0), (1,0), (2,1) lie on one diagonal
  EXPECT_EQ(b->FindRuns(X(0), Y(0), layer, false), 3);
  b = Make(Swap, Hex, {"ab", "ac", "ad"});
  EXPECT_EQ(b->FindRuns(X(0), Y(1), layer, false), 3);
}

TEST_F(MatchRulesTest, FindRunsReportsLayersAndSendsChargeFlights) {
  bool layer = false;
  g_saveBlock[SaveSlot::Level] = 4;  // power-ups 0 and 1 unlocked
  // Colour index 0 on a layered cell, index 1 with one frozen and one locked piece, index 2 locked out.
  auto b = Make(Swap, Rect, {"a a a1", "bf b bl", "c c c"});
  ASSERT_TRUE(b);
  EXPECT_EQ(b->FindRuns(X(0), Y(0), layer, false), 3);
  EXPECT_TRUE(layer);
  ASSERT_EQ(EventCount(*b, ChargeFlight), 3);
  for (const BoardEvent* e : b->events) {
    EXPECT_EQ(e->valueA, 0);
    EXPECT_EQ(e->targetX, 160.0f);
    EXPECT_EQ(e->targetY, 570.0f);
  }
  const BoardEvent* first = b->events[0];
  EXPECT_EQ(first->startX, b->cells[X(0)][Y(0)].piece->x + b->originX + b->drawOffsetX);
  EXPECT_EQ(first->startY, b->cells[X(0)][Y(0)].piece->y + b->originY + b->drawOffsetY);

  EXPECT_EQ(b->FindRuns(X(1), Y(1), layer, false), 3);
  EXPECT_FALSE(layer);
  ASSERT_EQ(EventCount(*b, ChargeFlight), 4);  // only the free piece of the three
  EXPECT_EQ(b->events.back()->valueA, 1);
  EXPECT_EQ(b->events.back()->targetX, 160.0f + 69.0f);

  EXPECT_EQ(b->FindRuns(X(0), Y(2), layer, false), 3);  // power-up 2 needs 6 levels
  EXPECT_EQ(EventCount(*b, ChargeFlight), 4);

  // A full button gets no flight; a cascade sends none and reports no layer.
  b = Make(Swap, Rect, {"a a a1", "b c b", "c b c"});
  b->charges[0] = 15;  // the Swap threshold of power-up 0
  EXPECT_EQ(b->FindRuns(X(0), Y(0), layer, false), 3);
  EXPECT_EQ(EventCount(*b, ChargeFlight), 0);
  b = Make(Swap, Rect, {"a a a1", "b c b", "c b c"});
  EXPECT_EQ(b->FindRuns(X(0), Y(0), layer, true), 3);
  EXPECT_FALSE(layer);
  EXPECT_EQ(EventCount(*b, ChargeFlight), 0);

  // A mode outside the table charges nothing.
  b = Make(Swap, Rect, {"aaa", "bcb", "cbc"});
  b->mode = 7;
  EXPECT_EQ(b->FindRuns(X(0), Y(0), layer, false), 3);
  EXPECT_EQ(EventCount(*b, ChargeFlight), 0);
}

// A string table whose strings are all "1" except 181 to 184, which are 1 to 4 glyphs long.
class CascadeStrings {
 public:
  CascadeStrings() {
    std::vector<std::vector<std::uint16_t>> strings(190, {1});
    for (int i = 0; i < 4; ++i) strings[181 + i] = std::vector<std::uint16_t>(i + 1, 0);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(formats::WriteStringFile({u"0123456789", strings}, bytes));
    table_.LoadFromMemory(bytes.data(), bytes.size());
    g_pStringTable = &table_;
  }
  ~CascadeStrings() { g_pStringTable = nullptr; }
  CStringTable table_;
};

TEST_F(MatchRulesTest, CascadeRunsScoreAndShowTheirWord) {
  CascadeStrings strings;
  g_saveBlock[SaveSlot::Score] = 1000;
  struct Case {
    int cascadeCount;
    float points;
    int wordGlyphs;
  };
  for (const Case& c : {Case{0, 55, 1}, Case{1, 65, 2}, Case{3, 85, 4}, Case{5, 105, 4}}) {
    SCOPED_TRACE(c.cascadeCount);
    g_effectsManager.Clear();
    auto b = Make(Swap, Rect, {"aaa", "bcb", "cbc"});
    ASSERT_TRUE(b);
    b->cascadeCount = c.cascadeCount;
    bool layer = false;
    EXPECT_EQ(b->FindRuns(X(1), Y(0), layer, true), 3);
    EXPECT_EQ(b->levelScore, c.points);
    const auto& texts = g_effectsManager.TextParticles();
    ASSERT_EQ(texts.size(), 2u);
    const std::string digits = std::to_string(static_cast<int>(c.points));
    ASSERT_EQ(texts[0]->glyphCount, static_cast<int>(digits.size()));
    for (size_t i = 0; i < digits.size(); ++i) EXPECT_EQ(texts[0]->glyphs[i], digits[i] - '0');
    const float x = b->originX + b->drawOffsetX + b->CellPixelX(X(1));
    const float y = b->originY + b->drawOffsetY + b->CellPixelY(X(1), Y(0)) - 20;
    EXPECT_EQ(texts[0]->x, x);
    EXPECT_EQ(texts[0]->y, y);
    EXPECT_EQ(texts[0]->scale, 1.0f);
    EXPECT_EQ(texts[1]->glyphCount, c.wordGlyphs);
    EXPECT_EQ(texts[1]->y, y - 16);
    EXPECT_EQ(texts[1]->scale, 0.5f);
    EXPECT_EQ(texts[1]->colour & 0xFFFFFF, 0xF6FF00u);
    // The level score and the running total are written to strings 36 and 37.
    EXPECT_EQ(std::u16string(strings.table_.Text(36)), std::u16string(digits.begin(), digits.end()));
    const std::string total = std::to_string(1000 + static_cast<int>(c.points));
    EXPECT_EQ(std::u16string(strings.table_.Text(37)), std::u16string(total.begin(), total.end()));
  }
  // A cascade check that finds no run scores nothing.
  g_effectsManager.Clear();
  auto b = Make(Swap, Rect, {"aab", "bcb", "cbc"});
  bool layer = false;
  EXPECT_EQ(b->FindRuns(X(0), Y(0), layer, true), 0);
  EXPECT_EQ(b->levelScore, 0);
  EXPECT_TRUE(g_effectsManager.TextParticles().empty());
}

struct MoveCase {
  const char* name;
  int mode;
  int shape;
  std::vector<std::string> rows;
  int result;
  std::vector<std::string> marks;
};

TEST_F(MatchRulesTest, FindMovePatterns) {
  const std::vector<MoveCase> cases = {
      // Exchange, held piece type 0 ('a'): two in a line beside P, or one on each side.
      {"exchange line right", Exchange, Rect, {"baa"}, 1, {"0,0"}},
      {"exchange between", Exchange, Rect, {"aba"}, 1, {"1,0"}},
      {"exchange line down", Exchange, Rect, {"b", "a", "a"}, 1, {"0,0"}},
      {"exchange locked", Exchange, Rect, {"bl a a"}, 0, {}},
      {"exchange hex diagonal", Exchange, Hex, {"bac", "dea"}, 1, {"0,0"}},
      // Swap: P and N1 in line, M beyond swapped with its neighbour Q.
      {"swap run completed across", Swap, Rect, {"aabc", "cdac"}, 1, {"2,0", "2,1"}},
      {"swap run completed down", Swap, Rect, {"ac", "ad", "ba"}, 1, {"0,2", "1,2"}},
      {"swap beyond locked", Swap, Rect, {"a a bl c", "c d a c"}, 0, {}},
      {"swap into the middle", Swap, Rect, {"aba", "cac"}, 1, {"1,0", "1,1"}},
      {"swap hex diagonal", Swap, Hex, {"aac", "deb", "fga"}, 1, {"2,1", "2,2"}},
      // Group and Chain: a piece with two like neighbours marks its whole group.
      {"group L", Group, Rect, {"ab", "aa"}, 1, {"0,0", "0,1", "1,1"}},
      {"group diagonal only", Group, Rect, {"ab", "ba"}, 0, {}},
      {"chain hex", Chain, Hex, {"ab", "aa"}, 1, {"0,0", "0,1", "1,1"}},
      {"group pairs only", Group, Rect, {"aab", "bcc"}, 0, {}},
      // No move: the first special piece in scan order (bottom row first).
      {"special fallback", Group, Rect, {"aBb", "bWa"}, 1, {"1,1"}},
      {"special fallback swap", Swap, Rect, {"abM", "cad"}, 1, {"2,0"}},
      {"time bonus", Exchange, Rect, {"cTb"}, 1, {"1,0"}},
      {"nothing", Swap, Rect, {"abc", "bca"}, 0, {}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = Make(c.mode, c.shape, c.rows);
    ASSERT_TRUE(b);
    b->heldPiece.type = 0;
    EXPECT_EQ(b->FindMove(), c.result);
    EXPECT_EQ(Marks(*b), c.marks);
  }
}

TEST_F(MatchRulesTest, FindMoveSuggestsTheFirstChargedPowerUp) {
  auto b = Make(Group, Rect, {"abc", "bca"});
  ASSERT_TRUE(b);
  b->charges[2] = 39.9f;
  EXPECT_EQ(b->FindMove(), 0);
  b->charges[2] = 40;  // the Group threshold of power-up 2
  b->charges[3] = 45;
  EXPECT_EQ(b->FindMove(), -3);
  b->mode = Exchange;
  b->charges[0] = 10;
  EXPECT_EQ(b->FindMove(), -1);
  // A mode outside the table runs the group search and suggests no power-up.
  b->mode = 9;
  for (float& c : b->charges) c = 1000;
  EXPECT_EQ(b->FindMove(), 0);
  EXPECT_TRUE(Marks(*b).empty());
}

TEST_F(MatchRulesTest, ChargeThresholdsByModeAndPowerUp) {
  float t = -1;
  ASSERT_TRUE(ChargeThreshold(Group, Reshuffle, t));
  EXPECT_EQ(t, 45);
  ASSERT_TRUE(ChargeThreshold(Exchange, DestroyOne, t));
  EXPECT_EQ(t, 10);
  ASSERT_TRUE(ChargeThreshold(Chain, Lightning, t));
  EXPECT_EQ(t, 35);
  for (auto [mode, powerUp] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 4}}) {
    t = -1;
    EXPECT_FALSE(ChargeThreshold(mode, powerUp, t));
    EXPECT_EQ(t, -1);
  }
  g_saveBlock[SaveSlot::Level] = 2;
  EXPECT_TRUE(IsPowerUpUnlocked(0));
  EXPECT_FALSE(IsPowerUpUnlocked(1));
  g_saveBlock[SaveSlot::Level] = 9;
  EXPECT_TRUE(IsPowerUpUnlocked(3));
  EXPECT_FALSE(IsPowerUpUnlocked(4));
}

}  // namespace
