// Game B's board: its piece numbers and three modes, the level loader and colour choice, the move
// search, its power-ups (the lightning from its button, the reshuffle that waits for a settled
// board) and the play screen's differences (buttons, charge flights, hints, the end of a level).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "engine/edition.h"
#include "engine/formats/string_format.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/save_block.h"
#include "engine/shell_links.h"
#include "engine/string_table.h"
#include "engine/transitions.h"
#include "game_b/morpher.h"
#include "platform/recording_device.h"
#include "platform/winfile.h"
#include "scratch_dir.h"
#include "tests/board_fixture.h"
#include "tests/random_draws.h"

namespace {

using board_fixture::Make;
using board_fixture::X;
using board_fixture::Y;

// A level record: every cell plain unless set.
struct Record {
  int geometry, w, h, e;
  std::vector<std::uint8_t> cells;
  Record(int geometry_, int w_, int h_, int e_) : geometry(geometry_), w(w_), h(h_), e(e_) {
    cells.assign(static_cast<size_t>(3 * w * h), 0);
    for (int i = 0; i < w * h; ++i) cells[static_cast<size_t>(3 * i)] = 1;
  }
  // Board coordinates: x from 2, y from 1.
  Record& Set(int x, int y, int kind, int modifier, int content) {
    const size_t i = static_cast<size_t>(3 * ((y - 1) * w + (x - 2)));
    cells[i] = static_cast<std::uint8_t>(kind);
    cells[i + 1] = static_cast<std::uint8_t>(modifier);
    cells[i + 2] = static_cast<std::uint8_t>(content);
    return *this;
  }
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(geometry), static_cast<std::uint8_t>(w),
                                     static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(e)};
    out.insert(out.end(), cells.begin(), cells.end());
    return out;
  }
};

void ClearTicks() {
  g_tick25ms = g_tick50ms = g_tick100ms = g_tick250ms = g_tick500ms = g_tick1s = 0;
}

class OltavaBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEdition(kOltavaEdition);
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
    for (int i = 0; i < 3; ++i) g_effectsManager.UpdateTrails(10.0f, 0.0f);
    g_leftButton = g_rightButton = 0;
    g_queuedHint = -1;
    g_queuedHintDelay = 0;
    ResetTransitionGlobals();
    SetEdition(kBrakmereEdition);
  }

  static std::unique_ptr<CBoard> Load(const Record& r, int mode, int shape) {
    auto b = std::make_unique<CBoard>();
    const std::vector<std::uint8_t> bytes = r.Bytes();
    EXPECT_EQ(0, b->LoadLevelFromRecord(mode, shape, 3, bytes.data(), bytes.size()));
    return b;
  }
  static void Frames(CBoard& b, int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) b.Update(dt, 0.0f);
  }
  static void Aim(const CBoard& b, int x, int y) {
    g_mouseX = static_cast<int>(b.CellPixelX(x) + b.originX + b.drawOffsetX + b.shakeX);
    g_mouseY = static_cast<int>(b.CellPixelY(x, y) + b.originY + b.drawOffsetY + b.shakeY);
  }
  // Aims at the cell for two frames, presses for one, holds for one and releases.
  static void Click(CBoard& b, int x, int y) {
    Aim(b, x, y);
    g_leftButton = 0;
    Frames(b, 2);
    g_leftButton = 1;
    Frames(b, 1);
    g_leftButton = 2;
    Frames(b, 1);
    g_leftButton = 3;
    Frames(b, 1);
    g_leftButton = 0;
  }
  static void PressAt(CBoard& b, int mx, int my) {
    g_mouseX = mx;
    g_mouseY = my;
    g_leftButton = 1;
    Frames(b, 1);
    g_leftButton = 0;
    Frames(b, 1);
  }
  static std::vector<const BoardEvent*> Events(const CBoard& b, int type) {
    std::vector<const BoardEvent*> out;
    for (const BoardEvent* e : b.events)
      if (e->type == type) out.push_back(e);
    return out;
  }
};

// --- piece numbers and modes --------------------------------------------------------------------

TEST_F(OltavaBoardTest, ThePlayCursorIsTheCellUnderTheMouse) {
  // The play update takes its cursor from CBoard::CellUnder, in both shapes and both games.
  // Hex: x = trunc((mx + 39 - 6) / 39), y = trunc((my + 40 - (x odd ? 22 : 0)) / 44).
  // Rect: x = trunc((mx - drawOffsetX) / 40), y = trunc((my + 36) / 40), with drawOffsetX -40
  // in game A and -43 in game B: at mx -2 the games see different columns.
  struct Case {
    const EditionData* edition;
    int shape, mx, my;
    bool inside;
    int x, y;
  };
  const Case cases[] = {
      {&kBrakmereEdition, Hex, 45, 4, true, 2, 1},      {&kBrakmereEdition, Hex, 84, 30, true, 3, 1},
      {&kBrakmereEdition, Hex, 84, 10, true, 3, 0},     {&kOltavaEdition, Hex, 84, 30, true, 3, 1},
      {&kBrakmereEdition, Rect, -2, 44, true, 0, 2},    {&kOltavaEdition, Rect, -2, 44, true, 1, 2},
      {&kBrakmereEdition, Rect, 120, 44, true, 4, 2},   {&kOltavaEdition, Rect, 120, 44, true, 4, 2},
      {&kBrakmereEdition, Rect, -200, 10, false, 0, 0}, {&kOltavaEdition, Hex, 10, 900, false, 0, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SetEdition(*c.edition);
    SCOPED_TRACE(i);
    auto b = board_fixture::Make(Group, c.shape, {"abcdef", "bcdefa", "cdefab", "defabc"});
    ASSERT_TRUE(b);
    g_mouseX = c.mx;
    g_mouseY = c.my;
    Frames(*b, 1);
    int x = -9, y = -9;
    EXPECT_EQ(c.inside, b->CellUnder(c.mx, c.my, x, y));
    EXPECT_EQ(c.inside, b->InGrid(b->cursorX, b->cursorY));
    if (c.inside) {
      EXPECT_EQ(c.x, b->cursorX);
      EXPECT_EQ(c.y, b->cursorY);
    }
  }
  // No grid (a level that failed to load): no cell and no cursor.
  CBoard empty;
  int x = 0, y = 0;
  EXPECT_FALSE(empty.CellUnder(100, 100, x, y));
  EXPECT_EQ(-1, x);
  EXPECT_EQ(-1, y);
}

TEST_F(OltavaBoardTest, HeadsUpHotSpotsShowTheirTooltips) {
  // The hot spots in their order: the power-up buttons (only while none is selected) and the menu
  // button right of x 100 and below y 535, then the rectangles (edges included), then game A's
  // time bar in timed play. Game B's menu button sits at (406, 581) and it has no time bar.
  struct Case {
    const EditionData* edition;
    int mx, my, timed, selected, tooltip;
  };
  const EditionData* a = &kBrakmereEdition;
  const EditionData* b = &kOltavaEdition;
  const Case cases[] = {
      {a, 218, 574, 0, -1, 7},  {a, 218, 574, 0, 0, -1},  {b, 286, 574, 0, -1, 8},  {a, 422, 579, 0, -1, 1},
      {a, 422, 593, 0, -1, 1},  {a, 422, 594, 0, -1, -1}, {a, 406, 581, 0, -1, -1}, {b, 406, 581, 0, -1, 1},
      {b, 422, 579, 0, -1, -1}, {a, 50, 550, 0, -1, 3},   {a, 110, 600, 0, -1, 3},  {a, 111, 600, 0, -1, -1},
      {a, 10, 100, 0, -1, 2},   {a, 30, 489, 0, -1, 2},   {b, 10, 10, 0, -1, 0},    {a, 55, 0, 0, -1, 0},
      {a, 100, 10, 0, -1, 5},   {a, 100, 40, 0, -1, 4},   {a, 135, 52, 0, -1, 4},   {a, 136, 52, 0, -1, -1},
      {a, 780, 300, 1, -1, 10}, {a, 775, 180, 1, -1, 10}, {a, 780, 300, 0, -1, -1}, {a, 780, 300, -1, -1, -1},
      {b, 780, 300, 1, -1, -1}, {a, 400, 300, 1, -1, -1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    SetEdition(*c.edition);
    g_saveBlock[SaveSlot::TimedPlay] = c.timed;
    auto board = board_fixture::Make(Group, Rect, {"abab", "baba"});
    ASSERT_TRUE(board);
    board->selectedPowerUp = c.selected;
    g_interfaceManager.ShowTooltip(-1);
    g_mouseX = c.mx;
    g_mouseY = c.my;
    Frames(*board, 1);
    EXPECT_EQ(c.tooltip, g_interfaceManager.requestedTooltip);
  }
  g_saveBlock[SaveSlot::TimedPlay] = 0;
  g_interfaceManager.ShowTooltip(-1);
}

TEST_F(OltavaBoardTest, PieceNumbersAndModesFollowTheEdition) {
  struct Case {
    const EditionData* edition;
    PieceTypeSet numbers;
    int lastColour, lastHittable, modes;
  };
  for (const Case& c : {Case{&kBrakmereEdition, {10, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 9, 16, 4},
                        Case{&kOltavaEdition, {8, 8, 9, 10, 11, -1, 12, 13, 14, 15}, 7, 13, 3}}) {
    SetEdition(*c.edition);
    const PieceTypeSet& t = PieceTypes();
    SCOPED_TRACE(c.edition->isGameB ? "game B" : "game A");
    EXPECT_EQ(c.numbers.colours, t.colours);
    EXPECT_EQ(c.numbers.wildcard, t.wildcard);
    EXPECT_EQ(c.numbers.stone, t.stone);
    EXPECT_EQ(c.numbers.bomb, t.bomb);
    EXPECT_EQ(c.numbers.multiStrike, t.multiStrike);
    EXPECT_EQ(c.numbers.timeBonus, t.timeBonus);
    EXPECT_EQ(c.numbers.fixedStone, t.fixedStone);
    EXPECT_EQ(c.numbers.block, t.block);
    EXPECT_EQ(c.numbers.goal, t.goal);
    EXPECT_EQ(c.numbers.placeholder, t.placeholder);
    EXPECT_TRUE(IsColourType(c.lastColour));
    EXPECT_FALSE(IsColourType(c.lastColour + 1));
    EXPECT_TRUE(IsMatchableType(c.lastColour + 1));
    EXPECT_FALSE(IsMatchableType(c.lastColour + 2));
    EXPECT_TRUE(IsHittableType(c.lastHittable));
    EXPECT_FALSE(IsHittableType(c.lastHittable + 1));
    EXPECT_FALSE(IsHittableType(-1));
    EXPECT_EQ(PieceKind::Goal, KindOf(t.goal));
    EXPECT_EQ(PieceKind::FixedStone, KindOf(t.fixedStone));
    EXPECT_EQ(PieceKind::Colour, KindOf(c.lastColour));
    EXPECT_EQ(PieceKind::Unknown, KindOf(t.placeholder + 1));
    EXPECT_EQ(c.modes, GameModeCount());
    EXPECT_EQ(!c.edition->isGameB, IsRunMode(Exchange));
    EXPECT_TRUE(IsRunMode(Swap));
    EXPECT_FALSE(IsRunMode(Chain));
    // Game B charges its three modes from the first three rows of the table; mode 3 is no mode.
    float threshold = 0;
    EXPECT_EQ(!c.edition->isGameB, ChargeThreshold(Exchange, DestroyOne, threshold));
    ASSERT_TRUE(ChargeThreshold(Swap, Reshuffle, threshold));
    EXPECT_EQ(30.0f, threshold);
  }
}

// --- level loader and colour choice -------------------------------------------------------------

TEST_F(OltavaBoardTest, LoaderContentsPlaceholdersAndSizes) {
  // Column 2: a fixed stone over plain cells; column 3: a locked colour piece; column 4: a block,
  // then a gap; column 5: stone, bomb, multi-strike.
  Record r(0, 4, 5, 0);
  r.Set(2, 1, 1, 0, 3);
  r.Set(3, 1, 1, 1, 0);
  r.Set(4, 1, 1, 0, 1).Set(4, 3, 0, 0, 0);
  r.Set(5, 1, 1, 2, 2).Set(5, 2, 1, 0, 4).Set(5, 3, 1, 0, 5);
  auto b = Load(r, Group, Rect);
  const PieceTypeSet& t = PieceTypes();
  auto type = [&](int x, int y) { return b->PieceAt(x, y) ? b->PieceAt(x, y)->type : -1; };
  EXPECT_EQ(12, type(2, 1));
  for (int y = 2; y <= 5; ++y) EXPECT_EQ(t.placeholder, type(2, y)) << y;
  // A locked piece falls in game B: nothing under it becomes a placeholder.
  EXPECT_TRUE(IsColourType(type(3, 1)));
  EXPECT_EQ(1, b->PieceAt(3, 1)->lock);
  for (int y = 2; y <= 5; ++y) EXPECT_TRUE(IsColourType(type(3, y))) << y;
  EXPECT_EQ(13, type(4, 1));
  EXPECT_EQ(15, type(4, 2));
  EXPECT_TRUE(IsColourType(type(4, 4)));  // below the gap
  EXPECT_EQ(9, type(5, 1));
  EXPECT_EQ(0, b->PieceAt(5, 1)->lock);
  EXPECT_EQ(10, type(5, 2));
  EXPECT_EQ(-6, b->PieceAt(5, 2)->colourIndex);
  EXPECT_EQ(11, type(5, 3));
  EXPECT_EQ(-5, b->PieceAt(5, 3)->colourIndex);
  // Eight colours permuted; the rectangular board sits three pixels further left than game A's.
  std::vector<int> seen(8, 0);
  for (int j = 0; j < 8; ++j) {
    ASSERT_GE(b->colourPermutation[j], 0);
    ASSERT_LT(b->colourPermutation[j], 8);
    seen[static_cast<size_t>(b->colourPermutation[j])] += 1;
  }
  EXPECT_EQ(std::vector<int>(8, 1), seen);
  EXPECT_EQ(-43.0f, b->drawOffsetX);
  EXPECT_EQ(-36.0f, b->drawOffsetY);
  // No timed play: the time fields stay as they were.
  EXPECT_EQ(0.0f, b->timeLimit);

  struct Sizes {
    int mode, shape, colours, good, great;
  };
  for (const Sizes& s : {Sizes{Group, Rect, 4, 12, 14}, Sizes{Chain, Hex, 5, 12, 14},
                         Sizes{Swap, Hex, 6, 5, 7}, Sizes{Swap, Rect, 5, 4, 6}, Sizes{3, Rect, 4, 4, 6}}) {
    SCOPED_TRACE(s.mode);
    auto c = Load(Record(s.shape, 3, 3, 0), s.mode, s.shape);
    EXPECT_EQ(s.colours, c->colourCount);
    EXPECT_EQ(s.good, c->goodSize);
    EXPECT_EQ(s.great, c->greatSize);
    if (s.shape == Hex) {
      EXPECT_EQ(-39.0f, c->drawOffsetX);
      EXPECT_EQ(-40.0f, c->drawOffsetY);
    }
  }
}

TEST_F(OltavaBoardTest, NewPiecesRepeatTheOneBelowOnlyOutsideSwapMode) {
  for (int mode : {Group, Chain, Swap}) {
    SCOPED_TRACE(mode);
    auto b = Make(mode, Rect, {"ab", "ab"});
    ASSERT_TRUE(b);
    b->colourCount = 4;
    int repeats = 0, wildcards = 0;
    for (int i = 0; i < 2000; ++i) {
      int index = -1;
      const int type = b->ChooseColour(X(0), Y(0), index, false);
      if (type == PieceTypes().wildcard) {
        EXPECT_EQ(10, index);
        ++wildcards;
        continue;
      }
      EXPECT_EQ(type, b->colourPermutation[index]);
      repeats += type == b->PieceAt(X(0), Y(1))->type ? 1 : 0;
    }
    EXPECT_EQ(mode == Swap, repeats == 0) << repeats;
    EXPECT_EQ(mode == Chain, wildcards > 0);
  }
}

// --- move search and runs -----------------------------------------------------------------------

TEST_F(OltavaBoardTest, MoveSearchByMode) {
  // No group, no special: Chain mode falls back to the first charged power-up.
  auto b = Make(Chain, Rect, {"abab", "baba"});
  ASSERT_TRUE(b);
  b->charges[BombPowerUp] = 30;
  EXPECT_EQ(-2, b->FindMove());
  b->charges[BombPowerUp] = 29;
  EXPECT_EQ(0, b->FindMove());
  // A bomb (10) or multi-strike (11) piece is a move.
  auto c = Make(Group, Rect, {"abab", "baBa"});
  EXPECT_EQ(10, c->PieceAt(X(2), Y(1))->type);
  EXPECT_EQ(1, c->FindMove());
  EXPECT_EQ(std::vector<std::string>{"2,1"}, board_fixture::Marks(*c));
  // Swap mode runs the swap search; mode 3 is no mode of game B and runs the group search.
  auto d = Make(Swap, Rect, {"aba", "cac"});
  EXPECT_EQ(1, d->FindMove());
  EXPECT_EQ((std::vector<std::string>{"1,0", "1,1"}), board_fixture::Marks(*d));
  auto e = Make(3, Rect, {"aab", "cac"});
  EXPECT_EQ(1, e->FindMove());
  EXPECT_EQ((std::vector<std::string>{"0,0", "1,0", "1,1"}), board_fixture::Marks(*e));
}

// Strings 165 to 168 are one to four glyphs long, the others one.
class CascadeWords {
 public:
  CascadeWords() {
    std::vector<std::vector<std::uint16_t>> strings(200, {1});
    for (int i = 0; i < 4; ++i) strings[static_cast<size_t>(165 + i)] = std::vector<std::uint16_t>(i + 1, 0);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(formats::WriteStringFile({u"0123456789", strings}, bytes));
    table_.LoadFromMemory(bytes.data(), bytes.size());
    g_pStringTable = &table_;
  }
  ~CascadeWords() { g_pStringTable = nullptr; }
  CStringTable table_;
};

TEST_F(OltavaBoardTest, RunsShowGameBsCascadeWordsAndChargeTheirButtons) {
  CascadeWords words;
  for (int cascade : {0, 2, 5}) {
    SCOPED_TRACE(cascade);
    g_effectsManager.Clear();
    auto b = Make(Swap, Rect, {"aaa", "bcb", "cbc"});
    b->cascadeCount = cascade;
    bool layer = false;
    EXPECT_EQ(3, b->FindRuns(X(1), Y(0), layer, true));
    const auto& texts = g_effectsManager.TextParticles();
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ(std::min(cascade, 3) + 1, texts[1]->glyphCount);  // string 165 + cascadeCount, at most 168
    EXPECT_EQ(0x9EF506u, texts[1]->colour & 0xFFFFFF);
  }
  // The player's own run charges: the flight ends at (150 + 65 c, 570).
  auto b = Make(Swap, Rect, {"ccc", "bab", "aba"});
  b->charges[0] = 0;
  g_saveBlock[SaveSlot::Level] = 9;
  bool layer = false;
  EXPECT_EQ(3, b->FindRuns(X(0), Y(0), layer, false));
  const auto flights = Events(*b, EventTypes().chargeFlight);
  ASSERT_EQ(3u, flights.size());
  for (const BoardEvent* e : flights) {
    EXPECT_EQ(150.0f + 65.0f * 2, e->targetX);
    EXPECT_EQ(570.0f, e->targetY);
  }
}

// --- power-ups ----------------------------------------------------------------------------------

TEST_F(OltavaBoardTest, PowerUpTargetsUseGameBsNumbers) {
  auto b = Make(Group, Rect, {"aGPS", "WbXK"});
  ASSERT_TRUE(b);
  EXPECT_EQ(14, b->PieceAt(X(1), Y(0))->type);
  EXPECT_FALSE(b->StartPowerUp(DestroyOne, X(1), Y(0)));
  EXPECT_FALSE(b->StartPowerUp(DestroyOne, X(2), Y(0)));
  EXPECT_FALSE(b->StartPowerUp(BombPowerUp, X(3), Y(0)));  // a stone
  EXPECT_FALSE(b->StartPowerUp(BombPowerUp, X(3), Y(1)));  // a block
  EXPECT_EQ(0, b->busy);
  EXPECT_EQ(0, b->powerUpsUsed);
  EXPECT_TRUE(b->StartPowerUp(BombPowerUp, X(0), Y(1)));  // the wildcard
  EXPECT_EQ(1, b->busy);
  // An explosion hits everything up to the block (13).
  auto c = Make(Group, Rect, {"aKa", "XaS", "aGa"});
  EXPECT_EQ(3, c->Explode(X(1), Y(1), false));
  EXPECT_EQ(Hit, c->PieceAt(X(1), Y(0))->state);
  EXPECT_EQ(Idle, c->PieceAt(X(1), Y(2))->state);
  EXPECT_FLOAT_EQ(0.001f, c->PieceAt(X(0), Y(1))->timer);
}

TEST_F(OltavaBoardTest, LightningBoltsLeaveTheButton) {
  auto b = Make(Group, Rect, {"abab", "baba", "abab"});
  ASSERT_TRUE(b);
  b->stable = 0;
  ASSERT_TRUE(b->StartPowerUp(Lightning, 0, 0));
  b->UpdatePowerUp(0.02f, 0.0f);
  EXPECT_EQ(0, b->powerUpPhase) << "waits for a settled board";
  b->stable = 1;
  b->UpdatePowerUp(0.02f, 0.0f);
  ASSERT_EQ(1, b->powerUpPhase);
  EXPECT_EQ(20, b->powerUpX);
  for (int x = 0; x < b->columns; ++x) EXPECT_TRUE(b->columnFlags[x] & 0x02) << "refill held";
  std::srand(97);
  for (int i = 0; i < 40 && b->powerUpPhase == 1; ++i) b->UpdatePowerUp(0.1f, 0.0f);
  EXPECT_EQ(2, b->powerUpPhase);
  const auto bolts = Events(*b, EventTypes().lightningStrike);
  // Twelve pieces: at most one bolt each, found by up to 20 draws per strike.
  ASSERT_GT(bolts.size(), 0u);
  EXPECT_LE(bolts.size(), 12u);
  EXPECT_EQ(1 + static_cast<int>(bolts.size()), b->busy);
  for (const BoardEvent* e : bolts) {
    EXPECT_EQ(285.0f, e->startX);
    EXPECT_EQ(570.0f, e->startY);
    EXPECT_EQ(21, e->sprite.animation);
    EXPECT_EQ(0xFF8EE3FFu, e->sprite.colour);
    EXPECT_LE(std::fabs(e->arcX), 100.0f);
    const Piece* p = b->PieceAt(e->valueA, e->valueB);
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(p->flags & 0x01);
    EXPECT_EQ(p->x + b->originX + b->drawOffsetX, e->targetX);
  }
  // The first bolt's draws follow its cell's: its arc, x then y, then its flight time.
  std::srand(97);
  bool found = false;
  for (int k = 0; k < 20 && !found; ++k) {
    const int cx = std::rand() % b->columns;
    const int cy = std::rand() % b->rows;
    found = cx == bolts[0]->valueA && cy == bolts[0]->valueB;
  }
  ASSERT_TRUE(found);
  EXPECT_FLOAT_EQ(bolts[0]->arcX, std::rand() / 163.835f - 100.0f);
  EXPECT_FLOAT_EQ(bolts[0]->arcY, std::rand() / 163.835f - 100.0f);
  const float dx = bolts[0]->targetX - 285.0f, dy = bolts[0]->targetY - 570.0f;
  EXPECT_FLOAT_EQ(bolts[0]->duration, std::sqrt(dx * dx + dy * dy) / 800.0f + std::rand() / 81917.5f);
  for (int i = 0; i < 60 && b->activePowerUp != -1; ++i) b->UpdatePowerUp(0.02f, 0.0f);
  EXPECT_EQ(-1, b->activePowerUp);
  for (int x = 0; x < b->columns; ++x) EXPECT_FALSE(b->columnFlags[x] & 0x02);
}

// Once the board has settled the lightning makes exactly 20 strikes, one each tenth of a second,
// with a flash at its button on every second one, and then waits in its second phase.
TEST_F(OltavaBoardTest, TheLightningStrikesTwentyTimes) {
  auto b = Make(Group, Rect, {"abababab", "babababa", "abababab", "babababa", "abababab", "babababa"});
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->StartPowerUp(Lightning, 0, 0));
  b->UpdatePowerUp(0.02f, 0.0f);
  ASSERT_EQ(1, b->powerUpPhase);
  int strikes = 0;
  for (; strikes < 40 && b->powerUpPhase == 1; ++strikes) b->UpdatePowerUp(0.1f, 0.0f);
  EXPECT_EQ(20, strikes);
  EXPECT_EQ(2, b->powerUpPhase);
  EXPECT_EQ(20u, Events(*b, EventTypes().lightningStrike).size()) << "48 pieces: no strike is wasted";
  int flashes = 0;
  for (const auto& p : g_effectsManager.SpriteParticles())
    flashes += p->sprite.animation == 24 && p->x == 285.0f && p->y == 570.0f ? 1 : 0;
  EXPECT_EQ(10, flashes);
}

// While the reshuffle shakes the board, each frame's flash takes its x before its y.
TEST_F(OltavaBoardTest, ReshuffleFlashDrawsItsXBeforeItsY) {
  auto b = Make(Swap, Rect, {"abab", "baba"});
  ASSERT_TRUE(b);
  b->stable = 0;  // held in the shaking phase
  ASSERT_TRUE(b->StartPowerUp(Reshuffle, 0, 0));
  b->UpdatePowerUp(1.0f, 0.0f);
  ASSERT_EQ(1, b->powerUpPhase);
  g_effectsManager.Clear();
  const auto stream = random_draws::Stream(53, 50);
  b->UpdatePowerUp(0.02f, 0.0f);
  EXPECT_EQ(random_draws::ExpectDrawnInOrder(stream, 11,
                                             {{"x", [](float r) { return r / 54.611668f + 100.0f; },
                                               [](const SpriteParticle& p) { return p.x; }},
                                              {"y", [](float r) { return r / 81.9175f + 100.0f; },
                                               [](const SpriteParticle& p) { return p.y; }}}),
            1);
}

TEST_F(OltavaBoardTest, ReshuffleShakesAtOnceAndRecoloursOnceSettled) {
  // The second row holds a locked "a" and a frozen "b".
  auto b = Make(Swap, Rect, {"abab", "b al bf c", "abab"});
  ASSERT_TRUE(b);
  b->stable = 0;  // pieces still falling
  b->colourCount = 3;
  ASSERT_TRUE(b->StartPowerUp(Reshuffle, 0, 0));
  EXPECT_EQ(1, b->busy);
  b->UpdatePowerUp(0.5f, 0.0f);
  EXPECT_EQ(0, b->powerUpPhase);
  EXPECT_FLOAT_EQ(0.6f, b->powerUpTimer);
  EXPECT_FLOAT_EQ(3.0f, b->shakeAmplitude);
  b->UpdatePowerUp(0.5f, 0.0f);
  ASSERT_EQ(1, b->powerUpPhase);
  EXPECT_EQ(1.0f, b->powerUpTimer);
  // The refill is never held; phase 1 waits for the settled board.
  for (int x = 0; x < b->columns; ++x) EXPECT_FALSE(b->columnFlags[x] & 0x02);
  for (int i = 0; i < 100; ++i) b->UpdatePowerUp(0.02f, 0.0f);
  EXPECT_EQ(1, b->powerUpPhase);
  EXPECT_EQ(5.0f, b->shakeAmplitude);
  b->stable = 1;
  b->UpdatePowerUp(0.02f, 0.0f);
  ASSERT_EQ(2, b->powerUpPhase);
  for (int x = 2; x <= 5; ++x) {
    for (int y = 1; y <= 3; ++y) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      const Piece* p = b->PieceAt(x, y);
      ASSERT_NE(nullptr, p);
      if (y == Y(1) && (x == X(1) || x == X(2))) {
        EXPECT_EQ(Idle, p->state) << "locked and frozen pieces keep their colour";
        continue;
      }
      EXPECT_EQ(Recolour, p->state);
      EXPECT_FLOAT_EQ(0.3f * x + 0.3f * y, p->timer);
    }
  }
  for (int i = 0; i < 100 && b->activePowerUp != -1; ++i) b->UpdatePowerUp(0.02f, 0.0f);
  EXPECT_EQ(-1, b->activePowerUp);
  EXPECT_EQ(0, b->busy);
  EXPECT_EQ(10.0f, b->shakeAmplitude);
  // The recoloured pieces take the colour grid prepared when it started (Swap mode).
  Piece* p = b->PieceAt(X(0), Y(0));
  const int entry = b->colourGrid[X(0)][Y(0)];
  p->timer = 0;
  b->StepPiece(X(0), Y(0), 0.02f);
  EXPECT_EQ(entry, p->colourIndex);
}

// The figure loaded with six key frames, as the loading screen leaves it.
class OltavaFigureTest : public OltavaBoardTest {
 protected:
  void SetUp() override {
    OltavaBoardTest::SetUp();
    folder_ = ScratchDir("oltava_figure");
    std::filesystem::create_directories(folder_);
    device_ = platform::RecordingDevice::Create();
    ASSERT_EQ(0, g_morpher.OnCreateDevice(device_));
    ASSERT_EQ(0, g_morpher.OnResetDevice(device_));
    ASSERT_EQ(0, g_morpher.LoadBaseMesh(MeshFile(0).c_str()));
    for (int f = 1; f < 6; ++f) {
      int index = -1;
      ASSERT_EQ(0, g_morpher.AddKeyFrame(MeshFile(f).c_str(), index));
    }
  }
  void TearDown() override {
    g_morpher.OnLostDevice();
    g_morpher.OnDestroyDevice();
    device_->Release();
    std::filesystem::remove_all(folder_);
    OltavaBoardTest::TearDown();
  }
  // Key frame f: a square of two triangles moved by 10 f.
  std::u16string MeshFile(int f) const {
    const int dx = 10 * f;
    char text[512];
    std::snprintf(text, sizeof text,
                  "Faces:2\nIndexes:6\n0 1 2\n2 1 3\nVerts:4\np[%d 0 0] n[0 0 -1] t[0 0]\n"
                  "p[%d 0 0] n[0 0 -1] t[1 0]\np[%d 10 0] n[0 0 -1] t[0 1]\np[%d 10 0] n[0 0 -1] t[1 1]\n",
                  dx, dx + 10, dx, dx + 10);
    const std::filesystem::path path = folder_ / ("frame" + std::to_string(f) + ".msh");
    std::ofstream(path) << text;
    return FromUtf8(path.string());
  }

  std::filesystem::path folder_;
  platform::RecordingDevice* device_ = nullptr;
};

// Every reshuffle plays the figure's reshuffle frames, 1 to 2: the one the player starts from its
// button and the automatic ones when no move is left, found by the hint timer or once the board
// has settled.
TEST_F(OltavaFigureTest, EveryReshufflePlaysTheFiguresReshuffleFrames) {
  struct Case {
    const char* name;
    std::function<void(CBoard&)> start;
  };
  const Case cases[] = {
      {"the button",
       [](CBoard& b) {
         b.charges[Reshuffle] = 100;
         PressAt(b, 150 + 68 * Reshuffle, 574);
       }},
      {"the hint timer",
       [](CBoard& b) {
         b.hintTimer = 0.01f;
         Frames(b, 1);
       }},
      {"the settled board",
       [](CBoard& b) {
         b.stable = 0;
         b.SettledChecks();
       }},
      {"the power-up", [](CBoard& b) { b.StartPowerUp(Reshuffle, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = Make(Group, Rect, {"abab", "baba", "abab"});  // no group to take
    ASSERT_TRUE(b);
    b->layersRemaining = 1;
    g_morpher.SetFramePair(0, 5);
    c.start(*b);
    ASSERT_EQ(Reshuffle, b->activePowerUp);
    EXPECT_TRUE(g_morpher.IsPlaying());
    EXPECT_EQ(1, g_morpher.FromFrame());
    EXPECT_EQ(2, g_morpher.ToFrame());
  }
}

// --- play screen --------------------------------------------------------------------------------

TEST_F(OltavaBoardTest, PowerUpButtonsTakeClicksInTheirTooltipCircle) {
  for (int i : {Lightning, Reshuffle}) {
    SCOPED_TRACE(i);
    auto b = Make(Group, Rect, {"abab", "baba"});
    b->charges[i] = 100;
    // 25 pixels left of the centre: inside game B's circle, outside game A's click circle.
    PressAt(*b, 150 + 68 * i - 25, 574);
    EXPECT_EQ(i, b->activePowerUp);
    EXPECT_EQ(0.0f, b->charges[i]);
  }
  auto b = Make(Group, Rect, {"abab", "baba"});
  b->charges[DestroyOne] = 30;
  PressAt(*b, 150, 574 + 29);
  EXPECT_EQ(DestroyOne, b->selectedPowerUp);
  PressAt(*b, 150, 574);
  EXPECT_EQ(-1, b->selectedPowerUp);
  PressAt(*b, 150 + 31, 574);
  EXPECT_EQ(-1, b->selectedPowerUp) << "outside the circle";
}

TEST_F(OltavaBoardTest, ASwapChosenByTwoPressesIsMadeDirectly) {
  auto b = Make(Swap, Rect, {"ab", "cd"});
  ASSERT_TRUE(b);
  Click(*b, X(0), Y(0));
  ASSERT_EQ(1, b->selectionCount());
  Aim(*b, X(1), Y(0));
  Frames(*b, 2);
  g_leftButton = 1;
  Frames(*b, 1);
  g_leftButton = 0;
  const auto swaps = Events(*b, EventTypes().swap);
  ASSERT_EQ(1u, swaps.size());
  const BoardEvent& e = *swaps[0];
  EXPECT_EQ(static_cast<float>(X(0)), e.startX);
  EXPECT_EQ(static_cast<float>(Y(0)), e.startY);
  EXPECT_EQ(static_cast<float>(X(1)), e.targetX);
  EXPECT_EQ(static_cast<float>(Y(0)), e.targetY);
  EXPECT_EQ(0, e.valueA);
  EXPECT_EQ(1, e.valueB);
  EXPECT_EQ(0, e.phase);
  EXPECT_EQ(0, b->selectionCount());
}

TEST_F(OltavaBoardTest, ChargeFlightsOfChainAndGroupMoves) {
  g_saveBlock[SaveSlot::Level] = 9;
  struct Case {
    int mode;
    float x, y;
  };
  for (const Case& c : {Case{Chain, 150.0f + 68.0f * 1, 574.0f}, Case{Group, 150.0f + 65.0f * 1, 570.0f}}) {
    SCOPED_TRACE(c.mode);
    auto b = Make(c.mode, Rect, {"bbb", "acd"});
    for (int x = 0; x < 3; ++x) {
      b->selection.push_back(b->PieceAt(X(x), Y(0)));
      b->PieceAt(X(x), Y(0))->selected = 1;
    }
    b->CompleteMove();
    const auto flights = Events(*b, EventTypes().chargeFlight);
    ASSERT_EQ(3u, flights.size());
    for (const BoardEvent* e : flights) {
      EXPECT_EQ(c.x, e->targetX);
      EXPECT_EQ(c.y, e->targetY);
    }
  }
}

TEST_F(OltavaBoardTest, GoalHintComboHintAndTheWin) {
  auto b = Make(Group, Rect, {"ab", "ba", "ab"});
  ASSERT_TRUE(b);
  b->layersRemaining = 0;
  b->stable = 0;
  b->SettledChecks();
  EXPECT_EQ(14, b->PieceAt(b->goalColumn, b->goalFirstRow)->type);
  EXPECT_EQ(66, g_queuedHint);
  std::swap(b->cells[b->goalColumn][b->goalFirstRow].piece, b->cells[b->goalColumn][b->goalLastRow].piece);
  b->stable = 0;
  b->SettledChecks();
  ASSERT_EQ(Won, b->levelState);
  const auto flashes = Events(*b, EventTypes().goalFlash);
  ASSERT_EQ(1u, flashes.size());
  EXPECT_EQ(25.0f, flashes[0]->targetX);
  EXPECT_EQ(35.0f, flashes[0]->targetY);
  const BoardEvent* text = b->events.back();
  EXPECT_EQ(9, text->slot);
  EXPECT_EQ(2.0f, text->duration);

  // The combo hint is 53, queued once the combo passes 2.
  g_queuedHint = -1;
  g_queuedHintDelay = 0;
  auto c = Make(Group, Rect, {"a1 a1 a1", "b c b"});
  c->combo = 2;
  for (int x = 0; x < 3; ++x) {
    c->selection.push_back(c->PieceAt(X(x), Y(0)));
    c->PieceAt(X(x), Y(0))->selected = 1;
  }
  c->CompleteMove();
  EXPECT_EQ(3, c->combo);
  EXPECT_EQ(53, g_queuedHint);
}

TEST_F(OltavaBoardTest, NoMoveLeftReshufflesWithGameBsText) {
  auto b = Make(Swap, Rect, {"abc", "bca", "cab"});
  ASSERT_TRUE(b);
  b->layersRemaining = 1;  // no goal yet
  b->stable = 0;
  b->SettledChecks();
  EXPECT_EQ(Reshuffle, b->activePowerUp);
  EXPECT_EQ(1, b->busy);
  const auto texts = Events(*b, Text);
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ(169, texts[0]->slot);
  EXPECT_EQ(2.0f, texts[0]->duration);
  EXPECT_EQ(120.0f, texts[0]->startY);
}

TEST_F(OltavaBoardTest, LockedPiecesFallAndFixedStonesHoldTheirColumn) {
  auto b = Make(Group, Rect, {"al X", "_  _"});
  ASSERT_TRUE(b);
  // The empty cell under the locked piece takes it; the one under the fixed stone a placeholder.
  b->stable = 0;
  b->ColumnPass(0.02f);
  const Piece* moved = b->PieceAt(X(0), Y(1));
  ASSERT_NE(nullptr, moved);
  EXPECT_EQ(1, moved->lock) << "the locked piece moved down";
  EXPECT_EQ(Falling, moved->state);
  const Piece* below = b->PieceAt(X(1), Y(1));
  ASSERT_NE(nullptr, below);
  EXPECT_EQ(15, below->type);
  EXPECT_EQ(12, b->PieceAt(X(1), Y(0))->type);
  // A lock broken by a hit deletes no placeholders (it held none).
  auto c = Make(Group, Rect, {"al b", "P a"});
  c->PieceAt(X(0), Y(0))->state = Hit;
  c->StepPiece(X(0), Y(0), 0.02f);
  EXPECT_EQ(0, c->PieceAt(X(0), Y(0))->lock);
  ASSERT_NE(nullptr, c->PieceAt(X(0), Y(1)));
}

TEST_F(OltavaBoardTest, WonThenResultsLeaveWithoutALevelMask) {
  auto b = Make(Chain, Hex, {"ab", "ba"});
  ASSERT_TRUE(b);
  g_saveBlock[SaveSlot::Level] = 5;
  g_saveBlock[SaveSlot::Score] = 1000;
  b->levelScore = 250.7f;
  b->levelState = Won;
  b->subState = 0;
  b->stateTime = 0;
  Frames(*b, 120, 0.02f);  // the piece wave takes 2 s
  EXPECT_EQ(1, b->subState);
  Frames(*b, 60, 0.02f);
  ASSERT_EQ(Results, b->levelState);
  EXPECT_FALSE(b->HasGrid());
  const auto titles = Events(*b, Text);
  ASSERT_EQ(2u, titles.size());
  EXPECT_EQ(36, titles[0]->slot);
  EXPECT_EQ(40, titles[1]->slot);
  Frames(*b, 13, 0.02f);
  ASSERT_EQ(1, b->subState);
  const int expected[5][2] = {{38, 56}, {39, 57}, {42, 58}, {35, 33}, {37, 59}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(expected[i][0], b->resultRows[i][0]) << i;
    EXPECT_EQ(expected[i][1], b->resultRows[i][1]) << i;
  }
  EXPECT_EQ(0xFFFF8800u, b->resultColours[4]);
  g_leftButton = 1;
  Frames(*b, 1);
  g_leftButton = 0;
  Frames(*b, 20);
  ASSERT_EQ(3, b->subState);
  g_leftButton = 1;
  Frames(*b, 1);
  g_leftButton = 0;
  EXPECT_EQ(6, g_saveBlock[SaveSlot::Level]);
  EXPECT_EQ(1250, g_saveBlock[SaveSlot::Score]);
  for (int s = SaveSlot::LevelMasks; s <= SaveSlot::LevelMasksLast; ++s) EXPECT_EQ(0, g_saveBlock[s]) << s;
  EXPECT_EQ(1, g_transitionRunning);
  EXPECT_EQ(5, g_transitionTarget);
  EXPECT_EQ(0, g_transitionArg1);
}

TEST_F(OltavaBoardTest, NoTimedPlayEvenWhenTheSlotSaysSo) {
  auto b = Make(Group, Rect, {"ab", "ba"});
  ASSERT_TRUE(b);
  g_saveBlock[SaveSlot::TimedPlay] = 1;
  b->timeLimit = 1;
  Frames(*b, 100);
  EXPECT_EQ(Play, b->levelState);
  EXPECT_EQ(0.0f, b->elapsed);
}

// Every built level of game B loads in each of its modes with a goal that can reach the bottom of
// its column and a move at the start.
TEST_F(OltavaBoardTest, EveryBuiltLevelLoadsInEveryMode) {
  const std::u16string exe = FromUtf8(std::string(VQ_BIN_DIR) + "/oltava/");
  ASSERT_EQ(0, wcscpy_s(g_exeFolder, MAX_PATH, exe.c_str()));
  srand(5);
  CBoard& b = g_board;
  for (int shape : {Rect, Hex}) {
    for (int level = 2; level < 96; ++level) {
      for (int mode = Group; mode <= Swap; ++mode) {
        b.Clear();
        ASSERT_EQ(0, b.LoadLevel(mode, shape, level)) << "shape " << shape << " level " << level;
        const int gx = b.goalColumn;
        // Below the border row and the gap rows that keep game B's levels clear of its top bar.
        EXPECT_GE(b.goalFirstRow, 3);
        EXPECT_EQ(0, b.cells[gx][b.goalFirstRow - 1].playable);
        EXPECT_GT(b.goalLastRow, b.goalFirstRow);
        for (int y = b.goalFirstRow; y <= b.goalLastRow; ++y) {
          const Piece* p = b.PieceAt(gx, y);
          ASSERT_NE(nullptr, p);
          EXPECT_TRUE(IsMatchableType(p->type)) << "level " << level << " row " << y;
        }
        EXPECT_GT(b.layersAtStart, 0);
        EXPECT_EQ(1, b.FindMove()) << "no move at the start of level " << level << " mode " << mode;
        b.ClearHint();
        for (int x = 0; x < b.columns; ++x) {
          for (int y = 0; y < b.rows; ++y) {
            const Piece* p = b.PieceAt(x, y);
            if (p) {
              EXPECT_TRUE(p->type >= 0 && p->type <= PieceTypes().placeholder);
            }
            EXPECT_FALSE(p && p->type == PieceTypes().placeholder) << "level " << level;
            if (b.cells[x][y].kind > 1) {
              ASSERT_NE(nullptr, p);
              EXPECT_TRUE(IsMatchableType(p->type) && p->lock == 0 && !p->frozen) << "level " << level;
            }
          }
        }
      }
    }
  }
  b.Clear();
  g_exeFolder[0] = 0;
}

}  // namespace
