// Board events on boards written as text: swaps and exchanges with their scoring and combo, flight
// arrivals, texts, the list walk, and swaps whose pieces are taken away while they move.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/formats/sprite_set_format.h"
#include "engine/formats/string_format.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/shell_links.h"
#include "engine/sprite_bank.h"
#include "engine/string_table.h"
#include "platform/recording_device.h"
#include "platform/recording_sprite.h"
#include "platform/winfile.h"
#include "scratch_dir.h"
#include "tests/board_fixture.h"
#include "tests/random_draws.h"
#include "tests/resource_test_fixture.h"

namespace {

using board_fixture::Make;
using board_fixture::X;
using board_fixture::Y;

// Strings for the texts: the alphabet is the ten digits; string k (k < 10) is k glyphs long.
void MakeStrings(CStringTable& table) {
  std::vector<std::vector<std::uint16_t>> strings(20);
  for (int k = 0; k < 10; ++k) strings[static_cast<size_t>(k)] = std::vector<std::uint16_t>(k, 1);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(formats::WriteStringFile({u"0123456789", strings}, bytes));
  table.LoadFromMemory(bytes.data(), bytes.size());
}

class BoardEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(g_saveBlock, 0, sizeof g_saveBlock);
    g_effectsManager.Clear();
    // Trails of earlier tests fade out, so that every flight here gets a slot.
    for (int i = 0; i < 3; ++i) g_effectsManager.UpdateTrails(10.0f, 0.0f);
    g_queuedHint = -1;
    g_queuedHintDelay = 0;
    MakeStrings(table_);
    g_pStringTable = &table_;
    srand(7);
  }
  void TearDown() override {
    g_effectsManager.Clear();
    g_pStringTable = nullptr;
    g_queuedHint = -1;
    g_queuedHintDelay = 0;
  }

  static int Count(const CBoard& b, int type) {
    int n = 0;
    for (const BoardEvent* e : b.events) n += e->type == type ? 1 : 0;
    return n;
  }
  // Starts a swap of two cells as the input does: both pieces swapping.
  static void StartSwap(CBoard& b, int x1, int y1, int x2, int y2) {
    Piece* p1 = b.PieceAt(x1, y1);
    Piece* p2 = b.PieceAt(x2, y2);
    ASSERT_TRUE(p1 && p2);
    p1->state = Swapping;
    p2->state = Swapping;
    ASSERT_GE(b.AddEvent(SwapEvent, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                         static_cast<float>(y2), p1->type, p2->type, 0),
              0);
  }
  // The digits of the last text particle.
  static std::string LastText() {
    const auto& texts = g_effectsManager.TextParticles();
    if (texts.empty()) return "";
    std::string s;
    for (int i = 0; i < texts.back()->glyphCount; ++i) s += static_cast<char>('0' + texts.back()->glyphs[i]);
    return s;
  }
  static bool HasSpriteOfAnimation(int animation) {
    for (const auto& p : g_effectsManager.SpriteParticles()) {
      if (p->sprite.animation == animation) return true;
    }
    return false;
  }

  CStringTable table_;
};

TEST_F(BoardEventsTest, FindEventOnEmptyAndFilledLists) {
  CBoard b;
  EXPECT_EQ(b.FindEvent(SwapEvent), nullptr);
  b.AddEvent(LightningActor, 0, 0, 10, 10, 0, 0, 0);
  b.AddEvent(ReshuffleActor, 0, 0, 10, 10, 0, 0, 0);
  b.AddEvent(LightningActor, 5, 5, 10, 10, 0, 0, 0);
  ASSERT_NE(b.FindEvent(LightningActor), nullptr);
  EXPECT_EQ(b.FindEvent(LightningActor), b.events[0]);
  EXPECT_EQ(b.FindEvent(ReshuffleActor), b.events[1]);
  EXPECT_EQ(b.FindEvent(Text), nullptr);
  // Text types are made only by AddTextEvent.
  EXPECT_EQ(b.AddEvent(Text, 0, 0, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(b.AddEvent(14, 0, 0, 0, 0, 0, 0, 0), -1);
  b.ClearEvents();
  EXPECT_TRUE(b.events.empty());
}

TEST_F(BoardEventsTest, SwapOfThreeScores45AndShowsIt) {
  // The cell the "a" leaves holds "b" with no line through it: its run count is 0, so the swap
  // totals 3 and scores 5 x 3 x 3 = 45 (a count of 1 there would make it 80).
  auto b = Make(Swap, Rect, {"abaa", "cdcd"});
  ASSERT_TRUE(b);
  {
    bool layer = false;
    EXPECT_EQ(b->FindRuns(X(0), Y(0), layer, false), 0);
  }
  b->combo = 2;
  StartSwap(*b, X(0), Y(0), X(1), Y(0));
  b->UpdateEvents(0.1f);
  b->UpdateEvents(0.1f);
  ASSERT_EQ(Count(*b, SwapEvent), 1);
  EXPECT_EQ(b->levelScore, 0);
  b->UpdateEvents(0.1f);
  EXPECT_EQ(Count(*b, SwapEvent), 0);
  EXPECT_EQ(b->levelScore, 45);
  ASSERT_EQ(LastText(), "45");
  const auto& text = *g_effectsManager.TextParticles().back();
  EXPECT_EQ(text.x, b->originX + b->drawOffsetX + b->CellPixelX(X(1)));
  EXPECT_EQ(text.y, b->originY + b->drawOffsetY + b->CellPixelY(X(1), Y(0)) - 20);
  // The identities moved: the run pieces are hit, the piece swapped away is at rest.
  EXPECT_EQ(b->PieceAt(X(0), Y(0))->type, 1);
  EXPECT_EQ(b->PieceAt(X(0), Y(0))->colourIndex, 1);
  EXPECT_EQ(b->PieceAt(X(0), Y(0))->state, Idle);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(b->PieceAt(X(i), Y(0))->state, Hit);
  // A move without a layer breaks the combo.
  EXPECT_EQ(b->combo, 0);
  // The run's charge flights joined the list behind the walk: they have not moved yet.
  ASSERT_EQ(Count(*b, ChargeFlight), 3);
  for (const BoardEvent* e : b->events) EXPECT_EQ(e->clock, 0);
}

TEST_F(BoardEventsTest, SwapWithoutRunGoesBack) {
  auto b = Make(Swap, Rect, {"abcd", "cdab"});
  ASSERT_TRUE(b);
  StartSwap(*b, X(0), Y(0), X(1), Y(0));
  b->UpdateEvents(0.125f);
  b->UpdateEvents(0.125f);
  // Exchanged and on the way back.
  ASSERT_EQ(Count(*b, SwapEvent), 1);
  EXPECT_EQ(b->events[0]->phase, 2);
  EXPECT_EQ(b->PieceAt(X(0), Y(0))->type, 1);
  b->UpdateEvents(0.125f);
  ASSERT_EQ(Count(*b, SwapEvent), 1);
  b->UpdateEvents(0.125f);
  EXPECT_TRUE(b->events.empty());
  for (int i = 0; i < 2; ++i) {
    const Piece* p = b->PieceAt(X(i), Y(0));
    EXPECT_EQ(p->type, i);
    EXPECT_EQ(p->colourIndex, i);
    EXPECT_EQ(p->state, Idle);
  }
  EXPECT_EQ(b->levelScore, 0);
}

TEST_F(BoardEventsTest, SwapOnALayerStepsTheCombo) {
  struct Case {
    int comboBefore, comboAfter, busyAfter;
    int hint;  // queued hint, -1 none
  };
  for (const Case& c : {Case{0, 1, 0, -1}, Case{2, 3, 0, 54}, Case{5, 6, 1, 54}, Case{6, 6, 1, -1}}) {
    SCOPED_TRACE(c.comboBefore);
    g_queuedHint = -1;
    g_queuedHintDelay = 0;
    auto b = Make(Swap, Rect, {"a b a1 a", "c d c d"});
    ASSERT_TRUE(b);
    b->combo = c.comboBefore;
    b->busy = c.comboBefore == 6 ? 1 : 0;  // a full combo holds the input until its strikes fire
    b->comboFlash = 0;
    StartSwap(*b, X(0), Y(0), X(1), Y(0));
    for (int i = 0; i < 3; ++i) b->UpdateEvents(0.1f);
    EXPECT_EQ(Count(*b, SwapEvent), 0);
    EXPECT_EQ(b->combo, c.comboAfter);
    EXPECT_EQ(b->busy, c.busyAfter);
    EXPECT_EQ(b->comboFlash, 1);
    EXPECT_EQ(g_queuedHint, c.hint);
  }
  // A seen combo hint is not queued again.
  g_saveBlock[54] = 1;
  auto b = Make(Swap, Rect, {"a b a1 a", "c d c d"});
  b->combo = 3;
  StartSwap(*b, X(0), Y(0), X(1), Y(0));
  for (int i = 0; i < 3; ++i) b->UpdateEvents(0.1f);
  EXPECT_EQ(b->combo, 4);
  EXPECT_EQ(g_queuedHint, -1);
}

TEST_F(BoardEventsTest, ExchangeScoresOrGivesTheHeldPieceBack) {
  auto b = Make(Exchange, Rect, {"baa", "cdc"});
  ASSERT_TRUE(b);
  b->heldPiece.type = 0;
  b->heldPiece.colourIndex = 0;
  ASSERT_GE(b->AddEvent(ExchangeEvent, X(0), Y(0), 0, 0, 0, 0, 0), 0);
  b->UpdateEvents(0.05f);
  EXPECT_EQ(Count(*b, ExchangeEvent), 1);
  b->UpdateEvents(0.05f);
  EXPECT_EQ(Count(*b, ExchangeEvent), 0);
  EXPECT_EQ(b->levelScore, 45);
  EXPECT_EQ(LastText(), "45");
  EXPECT_EQ(b->heldPiece.type, 1);
  EXPECT_EQ(b->heldPiece.colourIndex, 1);

  // No run: the pieces exchange back a quarter second later.
  b = Make(Exchange, Rect, {"bca", "cdc"});
  b->heldPiece.type = 0;
  b->heldPiece.colourIndex = 0;
  b->AddEvent(ExchangeEvent, X(0), Y(0), 0, 0, 0, 0, 0);
  b->UpdateEvents(0.1f);
  EXPECT_EQ(b->PieceAt(X(0), Y(0))->type, 0);
  EXPECT_EQ(b->heldPiece.type, 1);
  b->UpdateEvents(0.125f);
  EXPECT_EQ(Count(*b, ExchangeEvent), 1);
  b->UpdateEvents(0.125f);
  EXPECT_TRUE(b->events.empty());
  EXPECT_EQ(b->PieceAt(X(0), Y(0))->type, 1);
  EXPECT_EQ(b->PieceAt(X(0), Y(0))->state, Idle);
  EXPECT_EQ(b->heldPiece.type, 0);
  EXPECT_EQ(b->levelScore, 0);
}

TEST_F(BoardEventsTest, SwapAndExchangeCallOffWhenTheirPieceIsTakenAway) {
  enum What { Deleted, HitMeanwhile };
  struct Case {
    What what;
    int phase;  // 0 on the way, 2 on the way back
  };
  for (const Case& c : {Case{Deleted, 0}, Case{HitMeanwhile, 0}, Case{Deleted, 2}, Case{HitMeanwhile, 2}}) {
    SCOPED_TRACE(testing::Message() << c.what << " in phase " << c.phase);
    auto b = Make(Swap, Rect, {"abcd", "cdab"});
    ASSERT_TRUE(b);
    StartSwap(*b, X(0), Y(0), X(1), Y(0));
    b->UpdateEvents(0.1f);
    if (c.phase == 2) b->UpdateEvents(0.2f);
    ASSERT_EQ(b->events.size(), 1u);
    ASSERT_EQ(b->events[0]->phase, c.phase);
    const int survivorType = b->PieceAt(X(0), Y(0))->type;
    BoardCell& cell = b->cells[X(1)][Y(0)];
    if (c.what == Deleted) {
      delete cell.piece;
      cell.piece = nullptr;
    } else {
      cell.piece->state = Hit;
    }
    b->UpdateEvents(0.1f);
    EXPECT_TRUE(b->events.empty());
    EXPECT_EQ(b->PieceAt(X(0), Y(0))->state, Idle);
    EXPECT_EQ(b->PieceAt(X(0), Y(0))->type, survivorType);
    if (c.what == HitMeanwhile) {
      EXPECT_EQ(cell.piece->state, Hit);
    }
    EXPECT_EQ(b->levelScore, 0);
  }

  // The exchange's piece goes before the exchange lands: the held piece keeps its identity.
  auto b = Make(Exchange, Rect, {"baa", "cdc"});
  b->heldPiece.type = 0;
  b->AddEvent(ExchangeEvent, X(0), Y(0), 0, 0, 0, 0, 0);
  b->UpdateEvents(0.05f);
  delete b->cells[X(0)][Y(0)].piece;
  b->cells[X(0)][Y(0)].piece = nullptr;
  b->UpdateEvents(0.05f);
  EXPECT_TRUE(b->events.empty());
  EXPECT_EQ(b->heldPiece.type, 0);
  EXPECT_EQ(b->levelScore, 0);
}

// Runs the events until none of `type` is left; false after 100 frames.
bool RunUntilGone(CBoard& b, int type, float dt) {
  for (int i = 0; i < 100; ++i) {
    if (!b.FindEvent(type)) return true;
    b.UpdateEvents(dt);
  }
  return !b.FindEvent(type);
}

TEST_F(BoardEventsTest, ChargeArrivingAtAFullButtonFiresTheFullEffectsAgain) {
  struct Case {
    float before, after;
    bool full;
    int hintSeen;
  };
  // Swap mode: power-up 0 needs 15.
  for (const Case& c : {Case{15, 15, true, 0}, Case{14, 15, true, 1}, Case{3, 4, false, 0}}) {
    SCOPED_TRACE(c.before);
    g_effectsManager.Clear();
    g_queuedHint = -1;
    g_queuedHintDelay = 0;
    g_saveBlock[55] = c.hintSeen;
    auto b = Make(Swap, Rect, {"ab"});
    ASSERT_TRUE(b);
    b->charges[0] = c.before;
    b->AddEvent(ChargeFlight, 100, 100, 160, 570, 0, 0, 0);
    ASSERT_TRUE(RunUntilGone(*b, ChargeFlight, 0.05f));
    EXPECT_EQ(b->charges[0], c.after);
    EXPECT_EQ(b->buttonFlash[0], 1);
    EXPECT_EQ(HasSpriteOfAnimation(16), c.full);
    EXPECT_TRUE(HasSpriteOfAnimation(24));
    EXPECT_TRUE(HasSpriteOfAnimation(11));
    EXPECT_EQ(g_queuedHint, c.full && !c.hintSeen ? 55 : -1);
    EXPECT_EQ(b->busy, 0);
  }
}

TEST_F(BoardEventsTest, StrikesHitTheirTargetAndGiveBusyBack) {
  struct Case {
    int type;
    bool targetThere;
    std::uint8_t flags;
    float shake;
  };
  for (const Case& c :
       {Case{Projectile, true, 0, 2.5f}, Case{ComboStrike, true, 2, 10}, Case{LightningStrike, true, 2, 10},
        Case{LightningStrike, false, 0, 10}, Case{Projectile, false, 0, 2.5f}}) {
    SCOPED_TRACE(testing::Message() << c.type << (c.targetThere ? " at a piece" : " at an empty cell"));
    g_effectsManager.Clear();
    auto b = Make(Swap, Rect, {"ab", "ba"});
    ASSERT_TRUE(b);
    if (!c.targetThere) {
      delete b->cells[X(1)][Y(1)].piece;
      b->cells[X(1)][Y(1)].piece = nullptr;
    }
    b->AddEvent(c.type, 400, 500, 100, 100, X(1), Y(1), 1);
    EXPECT_EQ(b->busy, 1);
    ASSERT_TRUE(RunUntilGone(*b, c.type, 0.05f));
    EXPECT_EQ(b->busy, 0);
    EXPECT_EQ(b->shakeAmplitude, c.shake);
    EXPECT_EQ(LastText(), "5");
    if (c.targetThere) {
      EXPECT_EQ(b->PieceAt(X(1), Y(1))->state, Hit);
      EXPECT_EQ(b->PieceAt(X(1), Y(1))->flags, c.flags);
    }
  }
}

// An explosion reaches a strike's target first: the block it takes pays its 100 points once, and
// the strike that lands while it vanishes leaves it vanishing.
TEST_F(BoardEventsTest, AStrikeLandingOnAPieceAnExplosionTookHitsNothing) {
  for (int type : {Projectile, ComboStrike, LightningStrike}) {
    SCOPED_TRACE(type);
    auto b = Make(Group, Rect, {"BK", "ab"});
    ASSERT_TRUE(b);
    b->AddEvent(type, 400, 500, 100, 100, X(1), Y(0), 1);
    Piece* bomb = b->PieceAt(X(0), Y(0));
    Piece* block = b->PieceAt(X(1), Y(0));
    bomb->state = Hit;
    bomb->timer = 0.001f;
    b->StepPiece(X(0), Y(0), 0.01f);
    ASSERT_EQ(block->state, Hit) << "the explosion reaches the block";
    b->StepPiece(X(1), Y(0), 0.01f);
    ASSERT_EQ(block->state, Vanishing);
    EXPECT_FLOAT_EQ(b->levelScore, 100);
    ASSERT_TRUE(RunUntilGone(*b, type, 0.05f));
    EXPECT_EQ(block->state, Vanishing);
    EXPECT_EQ(block->flags & 2, 0);
    b->StepPiece(X(1), Y(0), 0.01f);
    EXPECT_FLOAT_EQ(b->levelScore, 100);
    EXPECT_EQ(b->busy, 0);
    EXPECT_EQ(b->shakeAmplitude, type == Projectile ? 2.5f : 10.0f) << "the landing still shakes";
  }
}

// The piece under a pending become-special event goes and another falls into its cell before
// the second is up: only a colour piece or wildcard turns special; the goal, a special or a
// placeholder keep their type, so that no level loses its goal.
TEST_F(BoardEventsTest, BecomeSpecialTurnsOnlyAColourPieceOrWildcardThatFellIntoItsCell) {
  struct Case {
    const char* top;
    bool turns;
  };
  for (const Case& c :
       {Case{"G", false}, Case{"M", false}, Case{"P", false}, Case{"c", true}, Case{"W", true}}) {
    SCOPED_TRACE(c.top);
    auto b = Make(Group, Rect, {std::string(c.top) + "b", "ab", "ba"});
    ASSERT_TRUE(b);
    Piece* entering = b->PieceAt(X(0), Y(0));
    const int type = entering->type;
    ASSERT_GE(b->AddEvent(BecomeSpecial, 60, 40, X(0), Y(1), PieceTypes().bomb, 0, 0), 0);
    b->PieceAt(X(0), Y(1))->state = Hit;
    for (int i = 0; i < 100 && b->FindEvent(BecomeSpecial); ++i) {
      b->UpdateEvents(0.02f);
      if (b->FindEvent(BecomeSpecial)) b->ColumnPass(0.02f);
    }
    ASSERT_EQ(b->FindEvent(BecomeSpecial), nullptr);
    ASSERT_EQ(b->PieceAt(X(0), Y(1)), entering) << "the piece above fell into the cell in time";
    EXPECT_EQ(entering->type, c.turns ? PieceTypes().bomb : type);
  }
}

// The piece in the cell of a become-special event as the second is up, in both games: the goal, a
// placeholder, a special and a piece already vanishing keep their type; a colour piece that a
// projectile hits on that very frame turns, and then goes off as the special it has become.
class BecomeSpecialInBothGames : public BoardEventsTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SetEdition(GetParam() ? kOltavaEdition : kBrakmereEdition);
    BoardEventsTest::SetUp();
  }
  void TearDown() override {
    BoardEventsTest::TearDown();
    SetEdition(kBrakmereEdition);
  }
};

TEST_P(BecomeSpecialInBothGames, OnlyAColourPieceTurnsAndOneJustHitGoesOffAsItsNewType) {
  const PieceTypeSet& t = PieceTypes();
  const BoardEventTypeSet& e = EventTypes();
  struct Case {
    const char* name;
    char piece;  // board text of the piece in the cell
    int state;
    int special;
    bool turns;
  };
  const Case cases[] = {
      {"goal", 'G', Idle, t.bomb, false},
      {"placeholder", 'P', Idle, t.bomb, false},
      {"multi-strike", 'M', Idle, t.bomb, false},
      {"bomb", 'B', Idle, t.multiStrike, false},
      {"colour piece vanishing", 'a', Vanishing, t.bomb, false},
      {"colour piece hit, to a bomb", 'a', Hit, t.bomb, true},
      {"colour piece hit, to a multi-strike", 'a', Hit, t.multiStrike, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_effectsManager.Clear();
    auto b = Make(Group, Rect, {"bcb", std::string("c") + c.piece + "c", "bcb"});
    ASSERT_TRUE(b);
    Piece* p = b->PieceAt(X(1), Y(1));
    const int type = p->type;
    if (c.state == Vanishing) {
      p->state = Vanishing;
      p->timer = 1;
    }
    ASSERT_EQ(b->AddEvent(e.becomeSpecial, 100, 80, X(1), Y(1), c.special, 0, 0), 0);
    b->events[0]->clock = 0.01f;
    if (c.state == Hit) {
      // Made later, so that the walk from the last event lands it first on the same frame.
      ASSERT_EQ(b->AddEvent(e.projectile, 400, 500, 100, 80, X(1), Y(1), 0), 1);
      b->events[1]->clock = b->events[1]->duration;
    }
    b->UpdateEvents(0.02f);
    ASSERT_TRUE(b->events.empty());
    EXPECT_EQ(b->busy, 0);
    ASSERT_EQ(p->state, c.state);
    EXPECT_EQ(p->type, c.turns ? c.special : type);
    if (!c.turns) continue;

    b->StepPiece(X(1), Y(1), 0.02f);
    EXPECT_EQ(p->state, Vanishing) << "it went off";
    if (c.special == t.bomb) {
      EXPECT_FLOAT_EQ(b->shakeAmplitude, 10.0f);
      for (int dx : {-1, 1}) EXPECT_EQ(b->PieceAt(X(1 + dx), Y(1))->state, Hit) << "the blast reached " << dx;
      EXPECT_EQ(Count(*b, e.projectile), 0);
    } else {
      EXPECT_FLOAT_EQ(b->shakeAmplitude, 2.5f);
      EXPECT_GT(Count(*b, e.projectile), 0) << "its projectiles fly";
      EXPECT_EQ(b->PieceAt(X(0), Y(1))->state, Idle);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Games, BecomeSpecialInBothGames, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "GameB" : "GameA");
                         });

// Where one call takes several random values, they are drawn from its last argument to its
// first, random vectors before single values: the charge glow's scale before its life; a thrown
// piece's velocity, then its position, then its start frame; a flight's sparks.
TEST_F(BoardEventsTest, RandomDrawsOfOneCallGoFromTheLastArgument) {
  auto b = Make(Group, Rect, {"abc"});
  ASSERT_TRUE(b);
  b->colourCount = 3;
  for (int k = 0; k < 10; ++k) b->colourPermutation[k] = 9 - k;
  g_tick50ms = 0;
  ASSERT_EQ(b->AddEvent(ChargeFlight, 100, 100, 300, 100, 0, 0, 1), 0);
  b->events[0]->clock = b->events[0]->duration;
  srand(99);
  b->UpdateEvents(0.01f);
  srand(99);
  const float glowScale = rand() / 81917.5f + 0.4f;
  const float glowLife = rand() / 81917.5f + 0.6f;
  const SpriteParticle* glow = nullptr;
  for (const auto& p : g_effectsManager.SpriteParticles())
    if (p->sprite.animation == 24) glow = p.get();
  ASSERT_NE(glow, nullptr);
  EXPECT_FLOAT_EQ(glow->scale, glowScale);
  EXPECT_FLOAT_EQ(glow->life, glowLife);

  g_effectsManager.Clear();
  ASSERT_EQ(b->AddEvent(ReshuffleActor, 200, 300, 600, 300, 0, 0, 0), 0);
  b->events[0]->hold = 0;
  srand(5);
  b->UpdateEvents(0.001f);
  srand(5);
  const float vx = rand() / 40.95875f - 300;
  const float vy = -300 - rand() / 109.2233f;
  const float x = rand() / 163.835f;
  const float y = rand() / 109.2233f - 150;
  const int frame = b->colourPermutation[rand() % 3];
  ASSERT_EQ(g_effectsManager.SpriteParticles().size(), 1u);
  const SpriteParticle& piece = *g_effectsManager.SpriteParticles()[0];
  EXPECT_EQ(piece.sprite.animation, 19);
  EXPECT_EQ(piece.sprite.frame, frame);
  EXPECT_FLOAT_EQ(piece.vx, vx);
  EXPECT_FLOAT_EQ(piece.vy, vy);
  EXPECT_FLOAT_EQ(piece.x, 200 + x);
  EXPECT_FLOAT_EQ(piece.y, 300 + y);
  EXPECT_FLOAT_EQ(piece.rotationSpeed, vx / 20);
  b->ClearEvents();

  // A flight's spark pair, spark by spark: the velocity, then the rotation speed, the rotation and
  // the scale.
  g_effectsManager.Clear();
  ASSERT_EQ(b->AddEvent(ComboStrike, 100, 100, 300, 100, 0, 0, 1), 0);
  g_tick50ms = 1;
  srand(7);
  b->UpdateEvents(0.001f);
  g_tick50ms = 0;
  srand(7);
  const auto& sparks = g_effectsManager.SpriteParticles();
  ASSERT_EQ(sparks.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const float sparkVx = rand() / 819.175f - 20.0f;
    const float sparkVy = rand() / 819.175f - 20.0f;
    const float rotationSpeed = rand() / 4095.875f - 4.0f;
    const float rotation = rand() / 10430.06f;
    const float scale = rand() / 54611.664f + 1.0f;
    const SpriteParticle& spark = *sparks[static_cast<std::size_t>(k)];
    EXPECT_EQ(spark.sprite.animation, k == 0 ? 2 : 1);
    EXPECT_FLOAT_EQ(spark.vx, sparkVx);
    EXPECT_FLOAT_EQ(spark.vy, sparkVy);
    EXPECT_FLOAT_EQ(spark.rotationSpeed, rotationSpeed);
    EXPECT_FLOAT_EQ(spark.rotation, rotation);
    EXPECT_FLOAT_EQ(spark.scale, scale);
  }
  b->ClearEvents();
}

// The same rule for the particles of a hit, a combo's meter and a scene item, and the strikes,
// each found by its draws in the stream: falling debris takes its velocity, its position, its
// rotation speed, its rotation and its start frame; a layer's debris its rotation speed, rotation
// and start frame; a piece flying off its velocity; the meter's sparks their scale before their
// life; a scene item's firework its x before its y.
TEST_F(BoardEventsTest, RandomDrawsOfBurstsGoFromTheLastArgument) {
  using random_draws::Value;
  const auto vx = [](const SpriteParticle& s) { return s.vx; };
  const auto vy = [](const SpriteParticle& s) { return s.vy; };
  const auto px = [](const SpriteParticle& s) { return s.x; };
  const auto py = [](const SpriteParticle& s) { return s.y; };
  const auto spin = [](const SpriteParticle& s) { return s.rotationSpeed; };
  const auto turn = [](const SpriteParticle& s) { return s.rotation; };
  const auto frame = [](const SpriteParticle& s) { return static_cast<float>(s.sprite.frame); };
  const auto scale = [](const SpriteParticle& s) { return s.scale; };
  const auto life = [](const SpriteParticle& s) { return s.life; };
  const auto debris = [&](const CBoard& b, const Piece& p, bool stone, int frames, bool mask) {
    const float x0 = p.x + b.drawOffsetX, y0 = p.y + b.drawOffsetY;
    const int cellWidth = b.cellWidth, rowStep = b.rowStep;
    return std::vector<Value>{
        {"velocity x", [](float r) { return r / 81.9175f - 200.0f; }, vx},
        {"velocity y", [stone](float r) { return stone ? r / -109.223335f : -100.0f - r / 109.223335f; }, vy},
        {"x", [=](float r) { return x0 + r / (32767.0f / cellWidth); }, px},
        {"y", [=](float r) { return y0 + r / (32767.0f / rowStep); }, py},
        {"rotation speed", [](float r) { return r / 8191.75f - 2.0f; }, spin},
        {"rotation", [](float r) { return r / 5215.03f; }, turn},
        {"start frame",
         [=](float r) {
           const int i = static_cast<int>(r);
           return static_cast<float>(mask ? i & (frames - 1) : i % frames);
         },
         frame},
    };
  };
  struct Row {
    const char* name;
    const char* cell;  // the hit piece
    int animation, count;
    std::function<std::vector<Value>(const CBoard&, const Piece&)> values;
  };
  const Row rows[] = {
      {"ice", "af", 18, 6, [&](const CBoard& b, const Piece& p) { return debris(b, p, false, 5, false); }},
      {"chains", "al", 8, 6, [&](const CBoard& b, const Piece& p) { return debris(b, p, false, 4, true); }},
      {"stone", "S", 20, 5, [&](const CBoard& b, const Piece& p) { return debris(b, p, true, 3, false); }},
      {"block", "K", 21, 5, [&](const CBoard& b, const Piece& p) { return debris(b, p, true, 4, true); }},
      {"layer", "a2", 22, 6,
       [&](const CBoard&, const Piece&) {
         return std::vector<Value>{
             {"rotation speed", [](float r) { return r / 3276.7f - 5.0f; }, spin},
             {"rotation", [](float r) { return r / 5215.03f; }, turn},
             {"start frame", [](float r) { return static_cast<float>(static_cast<int>(r) % 5 + 5); }, frame},
         };
       }},
      {"flying off", "a", 19, 1,
       [&](const CBoard&, const Piece&) {
         return std::vector<Value>{
             {"velocity x", [](float r) { return r / 54.611668f - 300.0f; }, vx},
             {"velocity y", [](float r) { return -250.0f - r / 327.67f; }, vy},
         };
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_effectsManager.Clear();
    auto b = Make(Group, Rect, {std::string(row.cell) + " b c"});
    ASSERT_TRUE(b);
    Piece* p = b->PieceAt(X(0), Y(0));
    ASSERT_NE(p, nullptr);
    p->state = Hit;
    const Piece before = *p;
    const auto stream = random_draws::Stream(41, 600);
    b->ColumnPass(0.01f);
    EXPECT_EQ(random_draws::ExpectDrawnInOrder(stream, row.animation, row.values(*b, before)), row.count);
  }

  // A strike's cell is a column, then a row (drawn again until a piece will take it); its flight
  // time and its arc, x then y, follow.
  using EventValue = random_draws::ValueOf<BoardEvent>;
  const auto strikesDrawnInOrder = [](const CBoard& board, int type, const std::vector<float>& stream) {
    const int columns = board.columns, rows = board.rows;
    const std::vector<EventValue> values = {
        {"column", [=](float r) { return static_cast<float>(static_cast<int>(r) % columns); },
         [](const BoardEvent& e) { return static_cast<float>(e.valueA); }},
        {"row", [=](float r) { return static_cast<float>(static_cast<int>(r) % rows); },
         [](const BoardEvent& e) { return static_cast<float>(e.valueB); }},
        {"flight time", nullptr, nullptr},
        {"arc x", [](float r) { return r / 163.835f - 100.0f; }, [](const BoardEvent& e) { return e.arcX; }},
        {"arc y", [](float r) { return r / 163.835f - 100.0f; }, [](const BoardEvent& e) { return e.arcY; }},
    };
    int n = 0;
    for (const BoardEvent* e : board.events) {
      if (e->type != type) continue;
      ++n;
      EXPECT_GE(random_draws::Locate(stream, *e, values), 0)
          << "strike " << n << ": no run of draws gives " << random_draws::Order(values);
    }
    return n;
  };

  // A multi-strike piece's projectiles.
  g_effectsManager.Clear();
  auto b = Make(Group, Rect, {"a b c a b", "b c a b c", "M a b c a"});
  ASSERT_TRUE(b);
  Piece* multiStrike = b->PieceAt(X(0), Y(2));
  multiStrike->state = Hit;
  multiStrike->timer = 0.001f;
  auto stream = random_draws::Stream(37, 2000);
  b->ColumnPass(0.01f);
  EXPECT_GT(strikesDrawnInOrder(*b, Projectile, stream), 5);
  b->ClearEvents();

  // The combo strikes and the meter's sparks.
  g_effectsManager.Clear();
  b = Make(Group, Rect, {"abc", "bca", "cab"});
  ASSERT_TRUE(b);
  b->combo = 6;
  b->busy = 1;
  const EffectSprite& spark = Roles().comboMeter.spark;
  stream = random_draws::Stream(43, 600);
  b->SettledChecks();
  EXPECT_GT(strikesDrawnInOrder(*b, ComboStrike, stream), 2);
  EXPECT_EQ(
      random_draws::ExpectDrawnInOrder(stream, spark.animation,
                                       {{"scale", [&](float r) { return r / 32767.0f + spark.scale; }, scale},
                                        {"life", [&](float r) { return r / 163835.0f + spark.life; }, life}}),
      Roles().comboMeter.sparkCount);
  b->ClearEvents();

  // A scene item's fireworks, on the 250 ms tick: the first particle of each is at its centre.
  g_effectsManager.Clear();
  ASSERT_EQ(b->AddEvent(SceneItem, 400, 300, 0, 1, 0, 0, 0), 0);
  stream = random_draws::Stream(47, 600);
  g_tick250ms = 1;
  b->UpdateEvents(0.01f);
  g_tick250ms = 0;
  EXPECT_EQ(random_draws::ExpectDrawnInOrder(stream, 11,
                                             {{"x", [](float r) { return 100 + r / 54.6117f; }, px},
                                              {"y", [](float r) { return 100 + r / 81.9175f; }, py}}),
            1);
  b->ClearEvents();
}

// A pair of draws for an x and a y takes the x first: the shake's direction, a selected piece's
// tremble, and a time-bonus flight's arc (after its flight time).
TEST_F(BoardEventsTest, RandomPairsDrawTheirXBeforeTheirY) {
  auto b = Make(Group, Rect, {"abc", "bca"});
  ASSERT_TRUE(b);
  b->shakeAmplitude = 5;
  g_tick25ms = 1;
  srand(71);
  b->Update(0.01f, 0.0f);
  srand(71);
  const float dx = rand() / 16383.5f - 1.0f;
  const float dy = rand() / 16383.5f - 1.0f;
  EXPECT_NEAR(std::hypot(b->shakeX, b->shakeY), 4.5f, 1e-4f);
  EXPECT_NEAR(b->shakeX * dy - b->shakeY * dx, 0.0f, 1e-4f);
  EXPECT_GT(b->shakeX * dx, 0.0f);

  Piece* p = b->PieceAt(X(1), Y(0));
  p->selected = 1;
  srand(73);
  b->StepPiece(X(1), Y(0), 0.01f);
  g_tick25ms = 0;
  srand(73);
  EXPECT_FLOAT_EQ(p->jitterX, rand() / 8191.75f - 2.0f);
  EXPECT_FLOAT_EQ(p->jitterY, rand() / 20479.375f - 0.8f);
  p->selected = 0;

  b->ClearEvents();
  srand(79);
  ASSERT_EQ(b->AddEvent(TimeBonusFlight, 100, 100, 300, 100, 0, 0, 0), 0);
  srand(79);
  rand();  // the flight time
  EXPECT_FLOAT_EQ(b->events[0]->arcX, rand() / 163.835f - 100.0f);
  EXPECT_FLOAT_EQ(b->events[0]->arcY, rand() / -327.67f);
  b->ClearEvents();
}

TEST_F(BoardEventsTest, BecomeSpecialTurnsItsPieceAfterASecond) {
  auto b = Make(Swap, Rect, {"ab"});
  ASSERT_TRUE(b);
  b->AddEvent(BecomeSpecial, 60, 40, X(1), Y(0), PieceTypes().multiStrike, 0, 0);
  EXPECT_EQ(b->busy, 1);
  b->UpdateEvents(0.5f);
  EXPECT_EQ(b->PieceAt(X(1), Y(0))->type, 1);
  b->UpdateEvents(0.5f);
  EXPECT_TRUE(b->events.empty());
  EXPECT_EQ(b->PieceAt(X(1), Y(0))->type, PieceTypes().multiStrike);
  EXPECT_EQ(b->busy, 0);
  // A cell emptied meanwhile changes nothing but still gives busy back.
  b->AddEvent(BecomeSpecial, 60, 40, X(0), Y(0), PieceTypes().bomb, 0, 0);
  delete b->cells[X(0)][Y(0)].piece;
  b->cells[X(0)][Y(0)].piece = nullptr;
  b->UpdateEvents(1.0f);
  EXPECT_TRUE(b->events.empty());
  EXPECT_EQ(b->busy, 0);
}

// Seconds until the text's phase leaves `phase`, stepping dt.
float TimeInPhase(CBoard& b, int phase, float dt) {
  float t = 0;
  while (!b.events.empty() && b.events[0]->phase == phase && t < 100) {
    b.UpdateEvents(dt);
    t += dt;
  }
  return t;
}

TEST_F(BoardEventsTest, TextAppearsStaysAndFades) {
  CBoard b;
  ASSERT_EQ(b.AddTextEvent(Text, 400, 300, 3, 0, 1.5f, 2.0f, 0xFFAADDFF), 0);
  const BoardEvent& e = *b.events[0];
  EXPECT_EQ(e.glyphCount, 3);
  EXPECT_EQ(e.letters.size(), 3u);
  EXPECT_EQ(e.slot, 3);
  EXPECT_EQ(e.valueA, 0);
  EXPECT_EQ(e.duration, 1.5f);
  EXPECT_EQ(e.sprite.colour, 0xFFAADDFFu);
  const float dt = 0.001f;
  EXPECT_NEAR(TimeInPhase(b, 0, dt), 0.667f, 0.002f);
  ASSERT_EQ(b.events.size(), 1u);
  for (float l : b.events[0]->letters) EXPECT_EQ(l, 1);
  EXPECT_NEAR(TimeInPhase(b, 1, dt), 2.0f, 0.002f);
  EXPECT_NEAR(TimeInPhase(b, 2, dt), 0.5f, 0.002f);
  EXPECT_TRUE(b.events.empty());
  EXPECT_EQ(b.busy, 0);

  // Hold -1: shown until the list is cleared.
  b.AddTextEvent(BigText, 400, 300, 2, 1, 1, -1, 0xFFFFFFFF);
  for (int i = 0; i < 100; ++i) b.UpdateEvents(0.1f);
  ASSERT_EQ(b.events.size(), 1u);
  EXPECT_EQ(b.events[0]->phase, 3);
  b.ClearEvents();
  EXPECT_TRUE(b.events.empty());

  // One glyph: its letter is whole after 1/6 s while the clock goes on.
  b.AddTextEvent(Text, 400, 300, 1, 0, 1, 1, 0xFFFFFFFF);
  for (int i = 0; i < 10; ++i) b.UpdateEvents(1.0f / 60);
  ASSERT_EQ(b.events.size(), 1u);
  EXPECT_NEAR(b.events[0]->letters[0], 1.0f, 1e-5f);
  EXPECT_EQ(b.events[0]->phase, 0);
  b.ClearEvents();
}

TEST_F(BoardEventsTest, EventsEndingOnTheSameFrameAreAllRemoved) {
  CBoard b;
  auto endingActor = [&] {
    b.AddEvent(LightningActor, 0, 0, 100, 0, 0, 0, 0);
    b.events.back()->clock = 0.99f;
  };
  endingActor();
  b.AddTextEvent(Text, 400, 300, 2, 0, 1, 1, 0xFFFFFFFF);
  endingActor();
  endingActor();
  b.UpdateEvents(0.1f);
  ASSERT_EQ(b.events.size(), 1u);
  EXPECT_EQ(b.events[0]->type, Text);
  EXPECT_FLOAT_EQ(b.events[0]->clock, 0.15f);
}

// Text drawing against a font of two glyphs, through a recording sprite.
class BoardEventsDrawTest : public ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    formats::SpriteSetSource font;
    font.flags = formats::kSsImageRects | formats::kSsPieces;
    font.wordMask = formats::kSfRect | formats::kSfPieceRect;
    font.byteMask = formats::kSfPieceOffset;
    font.rects = {{0, 0, 0, 10, 12}, {0, 10, 0, 8, 12}};
    font.pieces = {{0, 0, 0, 0}, {1, 0, 0, 0}};
    std::vector<std::uint8_t> record;
    ASSERT_TRUE(formats::WriteSpriteSet(font, record));
    WritePack("media.sfp", {{"pic.png", {0}}, {"font", record}});
    device_ = platform::RecordingDevice::Create();
    ASSERT_EQ(device_->CreateTexture(32, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr),
              D3D_OK);
    g_fonts[0].OnCreateDevice(device_);
    ASSERT_EQ(g_fonts[0].Load(1, 0, texture_), 0);
    g_fonts[0].letterSpacing = 0;
    MakeStrings(table_);
    g_pStringTable = &table_;
    savedSprite_ = g_pSprite;
    g_pSprite = &sprite_;
    sprite_.Begin(0);
  }
  void TearDown() override {
    g_pSprite = savedSprite_;
    g_pStringTable = nullptr;
    g_fonts[0].OnDestroyDevice();
    if (device_) device_->Release();
    ResourceFolderTest::TearDown();
  }
  int GlyphDraws() const {
    int n = 0;
    for (const auto& d : sprite_.Draws()) n += d.texture == texture_ ? 1 : 0;
    return n;
  }

  platform::RecordingDevice* device_ = nullptr;
  IDirect3DTexture9* texture_ = nullptr;  // owned by the font once loaded
  CStringTable table_;
  platform::RecordingSprite sprite_;
  ID3DXSprite* savedSprite_ = nullptr;
};

TEST_F(BoardEventsDrawTest, TextDrawsItsLettersAndSurvivesItsStringBeingRewritten) {
  CBoard b;
  ASSERT_EQ(b.AddTextEvent(BigText, 400, 300, 2, 0, 1, -1, 0xFF112233), 0);
  EXPECT_EQ(b.events[0]->valueB, 16);  // two glyphs of width 8
  for (int i = 0; i < 20; ++i) b.UpdateEvents(0.1f);
  b.RenderEvents(0);
  auto draws = sprite_.Draws();
  ASSERT_EQ(GlyphDraws(), 2);
  // Centred on x 400: the pen starts at 392, each letter drawn about its centre.
  EXPECT_EQ(draws.back().color, 0xFF112233u);
  EXPECT_EQ(draws.back().center.x, 4.0f);
  D3DXMATRIX expected;
  const D3DXVECTOR2 at(400 + 4, 300 + 6);
  D3DXMatrixAffineTransformation2D(&expected, 1, nullptr, 0, &at);
  EXPECT_EQ(draws.back().transform, expected);

  // The string grows while the text is shown: only the text's own letters are drawn.
  const std::u16string longer = u"11111111";
  ASSERT_TRUE(table_.SetString(2, longer.c_str()));
  sprite_.Clear();
  b.RenderEvents(0);
  EXPECT_EQ(GlyphDraws(), 2);
  // It shrinks: what is left is drawn.
  ASSERT_TRUE(table_.SetString(2, u"1"));
  sprite_.Clear();
  b.RenderEvents(0);
  EXPECT_EQ(GlyphDraws(), 1);
  // No string table at all draws nothing.
  g_pStringTable = nullptr;
  sprite_.Clear();
  b.RenderEvents(0);
  EXPECT_EQ(GlyphDraws(), 0);
  b.ClearEvents();
}

// A stand-in board set: animation k shows one piece of a (k + 1) x 1 rectangle at the origin, so a
// recorded draw tells which animation it came from.
formats::SpriteSetSource NumberedSet(int animations) {
  formats::SpriteSetSource s;
  s.flags = formats::kSsTextureNames | formats::kSsImageRects | formats::kSsRectTextureIndex |
            formats::kSsPieces | formats::kSsComposites | formats::kSsFrames | formats::kSsFrameDuration |
            formats::kSsAnimations;
  s.wordMask = 0x3FFF;
  s.names = {"pic.png"};
  for (int k = 0; k < animations; ++k) {
    s.rects.push_back({0, 0, 0, k + 1, 1});
    s.pieces.push_back({k, 0, 0, 0});
    formats::SpriteSetSource::Composite c;
    c.pieces = {k};
    s.composites.push_back(c);
    s.frames.push_back({k, 10, 0, 0, 0});
    formats::SpriteSetSource::Animation a;
    a.frames = {k};
    s.animations.push_back(a);
  }
  return s;
}

TEST_F(BoardEventsDrawTest, SwapDrawsBothPiecesCrossingAndStrikesTheirOrb) {
  std::vector<std::uint8_t> set;
  ASSERT_TRUE(formats::WriteSpriteSet(NumberedSet(26), set));
  WritePack("media.sfp", {{"pic.png", {0}}, {"font", {}}, {"board", set}});
  auto b = board_fixture::Make(Swap, Rect, {"abc"});
  ASSERT_TRUE(b);
  b->spriteBank.OnCreateDevice(device_);
  ASSERT_EQ(b->LoadMedia(2), 0);
  ASSERT_EQ(b->AddEvent(SwapEvent, X(0), Y(0), X(1), Y(0), 0, 1, 0), 0);
  b->events[0]->clock = 0.25f;
  ASSERT_EQ(b->AddEvent(Projectile, 100, 200, 300, 400, X(2), Y(0), 0), 1);
  b->events[1]->x = 150.7f;
  b->events[1]->y = 220.2f;
  sprite_.Clear();
  b->RenderEvents(0);
  const auto draws = sprite_.Draws();
  ASSERT_EQ(draws.size(), 3u);
  // The cells' points: P = origin + draw offset + the cell's place; the pieces a quarter across.
  const float x1 = b->originX + b->drawOffsetX + b->CellPixelX(X(0));
  const float y1 = b->originY + b->drawOffsetY + b->CellPixelY(X(0), Y(0));
  const float dx = static_cast<float>(b->columnStep);
  EXPECT_EQ(draws[0].src.right - draws[0].src.left, 12 + 1);  // animation 12: type 0
  EXPECT_EQ(draws[0].position.x, static_cast<float>(static_cast<int>(x1 + 0.25f * dx)));
  EXPECT_EQ(draws[0].position.y, y1);
  EXPECT_EQ(draws[1].src.right - draws[1].src.left, 13 + 1);  // animation 13: type 1
  EXPECT_EQ(draws[1].position.x, static_cast<float>(static_cast<int>(x1 + dx - 0.25f * dx)));
  // The projectile's orb (animation 23) at its truncated place.
  EXPECT_EQ(draws[2].src.right - draws[2].src.left, 23 + 1);
  EXPECT_EQ(draws[2].position.x, 150.0f);
  EXPECT_EQ(draws[2].position.y, 220.0f);
  b->ClearEvents();
}

// The pictures the events draw are in the content the build makes for game A: the board set's
// glow, flight orb, special and piece animations, the in-game set's lightning and reshuffle
// figures, the effects the events fire, the reward item of every scene set and the artefacts of
// every in-play background (four frames of at least three pieces in animations 3 and 5).
TEST(BoardEventsContentTest, GameAHoldsEveryPictureTheEventsDraw) {
  WCHAR savedExe[MAX_PATH], savedTemp[MAX_PATH];
  std::copy(std::begin(g_exeFolder), std::end(g_exeFolder), savedExe);
  std::copy(std::begin(g_tempFilePath), std::end(g_tempFilePath), savedTemp);
  namespace fs = std::filesystem;
  const fs::path scratch = ScratchDir("board_events_content");
  fs::create_directories(scratch);
  auto set = [](WCHAR* dst, const std::string& v) {
    const std::u16string w = FromUtf8(v);
    ASSERT_LT(w.size(), static_cast<size_t>(MAX_PATH));
    std::copy(w.begin(), w.end(), dst);
    dst[w.size()] = 0;
  };
  set(g_exeFolder, (fs::path(VQ_BIN_DIR) / "brakmere").string() + "/");
  set(g_tempFilePath, (scratch / "data.tmp").string());

  struct Need {
    int set;
    std::vector<int> animations;
    int minFrames;
  };
  std::vector<Need> needs = {
      {67, {10, 23, 24, 25, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, 1},
      {49, {4}, 5},
      {56, {1, 4, 11, 16, 19, 24, 27, 29}, 1},
      {56, {2}, 2},
  };
  for (int c = 1; c <= 4; ++c) {
    needs.push_back({4 * c + 16, {9}, 1});
    needs.push_back({4 * c + 17, {9}, 1});
    needs.push_back({4 * c + 17, {3, 5}, 4});
  }
  for (const Need& n : needs) {
    CSpriteBank bank;
    ASSERT_EQ(bank.Load(n.set), 0) << "sprite set " << n.set;
    for (int a : n.animations) {
      SCOPED_TRACE(testing::Message() << "sprite set " << n.set << " animation " << a);
      const Animation* anim = bank.GetAnimation(a);
      ASSERT_NE(anim, nullptr);
      ASSERT_GE(static_cast<int>(anim->frames.size()), n.minFrames);
      for (int f = 0; f < n.minFrames; ++f) {
        const Composite* c = bank.GetAnimationComposite(a, f);
        ASSERT_NE(c, nullptr);
        EXPECT_GE(c->pieces.size(), a == 3 || a == 5 ? 3u : 1u);
      }
    }
  }
  std::copy(std::begin(savedExe), std::end(savedExe), g_exeFolder);
  std::copy(std::begin(savedTemp), std::end(savedTemp), g_tempFilePath);
}

}  // namespace
