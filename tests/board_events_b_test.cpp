// Game B's board events: its type numbers, the charge flight that pays out at its button, the
// strikes' pictures and colours, become-special with game B's special types, the swap's combo hint
// and the list passing over a type it does not know.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "board/board_event.h"
#include "board/board_rules.h"
#include "board/effects_manager.h"
#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/shell_links.h"
#include "tests/board_fixture.h"

namespace {

using board_fixture::Make;
using board_fixture::X;
using board_fixture::Y;

// Game B's numbers for the events it has.
constexpr int kProjectileB = 0, kChargeFlightB = 1, kComboStrikeB = 2, kSwapB = 3, kGoalFlashB = 4,
              kLightningStrikeB = 5, kBecomeSpecialB = 6, kSceneItemB = 7;
// Game B's special piece types.
constexpr int kBombB = 10, kMultiStrikeB = 11;

// Fixture that runs each test as game B, with the save block, the effects switch and the queued
// hint reset, and puts them back afterwards so later tests start from game A's defaults.
class BoardEventsBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The edition is switched first, so EventTypes() and PieceTypes() in the tests give game B's
    // numbers.
    SetEdition(kOltavaEdition);
    // The whole save block is copied aside and zeroed, so every hint-seen flag, such as entry 54,
    // starts unseen; TearDown copies it back.
    std::copy(std::begin(g_saveBlock), std::end(g_saveBlock), savedBlock_);
    std::memset(g_saveBlock, 0, sizeof g_saveBlock);
    savedEffects_ = g_effectsOn;
    // Effects are switched on so that events spawn the particles the tests count.
    g_effectsOn = 1;
    g_effectsManager.Clear();
    // Three ten-second trail steps let trails left by earlier tests fade before a flight needs
    // one.
    for (int i = 0; i < 3; ++i) g_effectsManager.UpdateTrails(10.0f, 0.0f);
    g_queuedHint = -1;
    g_queuedHintDelay = 0;
    // A fixed seed makes the random particle values repeat from run to run.
    srand(11);
  }
  void TearDown() override {
    g_effectsManager.Clear();
    g_queuedHint = -1;
    g_queuedHintDelay = 0;
    g_effectsOn = savedEffects_;
    std::copy(std::begin(savedBlock_), std::end(savedBlock_), g_saveBlock);
    // TearDown always restores game A, not whatever edition was set before SetUp.
    SetEdition(kBrakmereEdition);
  }

  // Steps the list until no event of `type` is left (at most 100 frames).
  static bool RunUntilGone(CBoard& b, int type, float dt) {
    // The 100-frame cap turns an event that never ends into a failed check instead of a hang.
    for (int i = 0; i < 100 && b.FindEvent(type); ++i) b.UpdateEvents(dt);
    return !b.FindEvent(type);
  }
  // Sprite particles of an animation, optionally only those in `colour`.
  static std::vector<const SpriteParticle*> Particles(int animation, DWORD colour = 0) {
    std::vector<const SpriteParticle*> out;
    for (const auto& p : g_effectsManager.SpriteParticles()) {
      // A colour of 0 means any colour, so Particles(a) returns every particle of animation a.
      if (p->sprite.animation == animation && (colour == 0 || p->colour == colour)) out.push_back(p.get());
    }
    return out;
  }

 private:
  std::int32_t savedBlock_[kSaveBlockCapacity];
  unsigned char savedEffects_ = 0;
};

TEST_F(BoardEventsBTest, GameBNumbersItsTypesAndMakesOnlyTheFirstEight) {
  const BoardEventTypeSet& t = EventTypes();
  EXPECT_EQ(t.comboStrike, kComboStrikeB);
  EXPECT_EQ(t.swap, kSwapB);
  EXPECT_EQ(t.goalFlash, kGoalFlashB);
  EXPECT_EQ(t.lightningStrike, kLightningStrikeB);
  EXPECT_EQ(t.becomeSpecial, kBecomeSpecialB);
  EXPECT_EQ(t.sceneItem, kSceneItemB);
  EXPECT_EQ(t.text, 10);
  EXPECT_EQ(t.bigText, 11);
  // Event kinds game B lacks are numbered -1.
  for (int absent : {t.timeBonusFlight, t.exchange, t.lightningActor, t.reshuffleActor})
    EXPECT_EQ(absent, -1);
  EXPECT_EQ(EventKind(kComboStrikeB), ComboStrike);
  EXPECT_EQ(EventKind(kSceneItemB), SceneItem);
  // Numbers 8 and 12 map to no kind.
  EXPECT_EQ(EventKind(8), -1);
  EXPECT_EQ(EventKind(12), -1);

  CBoard b;
  // 8 and 9 are unused, the texts come only through AddTextEvent, and game A's actors do not exist.
  for (int type : {-1, 8, 9, 10, 11, 12, 13, 14})
    EXPECT_EQ(b.AddEvent(type, 0, 0, 1, 1, 0, 0, 0), -1) << type;
  EXPECT_TRUE(b.events.empty());
  // AddEvent and AddTextEvent return the new event's index in the list: 0, then 1.
  EXPECT_EQ(b.AddEvent(kSceneItemB, 400, 300, 0, 1, 0, 0, 0), 0);
  EXPECT_EQ(b.AddTextEvent(10, 400, 300, 3, 0, 1, 1, 0xFFFFFFFF), 1);
  EXPECT_EQ(b.FindEvent(kSceneItemB), b.events[0]);
  // Game B draws its scene item with animation 9.
  EXPECT_EQ(b.events[0]->sprite.animation, 9);
}

TEST_F(BoardEventsBTest, ChargeFlightPaysOutAtItsButtonWhereverItLands) {
  struct Case {
    float before, after;
    bool full;
    int hintSeen;
  };
  // Group mode: power-up 2 needs 40.
  for (const Case& c : {Case{39, 40, true, 0}, Case{40, 40, true, 1}, Case{7, 8, false, 0}}) {
    SCOPED_TRACE(c.before);
    g_effectsManager.Clear();
    g_queuedHint = -1;
    // Entry 54 of the save block marks hint 54 as already seen.
    g_saveBlock[54] = c.hintSeen;
    auto b = Make(Group, Rect, {"ab"});
    ASSERT_TRUE(b);
    b->charges[2] = c.before;
    // The flight aims far from the button; its trail comes from row 0 and its orb is animation 21.
    ASSERT_EQ(b->AddEvent(kChargeFlightB, 100, 100, 700, 100, 2, 0, 0), 0);
    EXPECT_EQ(b->events[0]->sprite.animation, 21);
    ASSERT_TRUE(RunUntilGone(*b, kChargeFlightB, 0.05f));
    EXPECT_EQ(b->charges[2], c.after);
    EXPECT_EQ(b->buttonFlash[2], 1);
    // Everything of the arrival stands at the button point (280, 570).
    const auto flashes = Particles(24);
    const auto rings = Particles(11, 0xFFFFFFFF);
    ASSERT_EQ(flashes.size(), 1u);
    ASSERT_EQ(rings.size(), 1u);
    for (const SpriteParticle* p : {flashes[0], rings[0]}) {
      EXPECT_FLOAT_EQ(p->x, 280.0f);
      EXPECT_FLOAT_EQ(p->y, 570.0f);
      EXPECT_EQ(p->scaleSpeed, 2.0f);
    }
    EXPECT_GE(flashes[0]->scale, 0.4f);
    EXPECT_LE(flashes[0]->scale, 1.0f);
    const auto stars = Particles(11, 0xFF9999FF);
    // The blue-tinted star of animation 11 appears only when the button is full.
    ASSERT_EQ(stars.size(), c.full ? 1u : 0u);
    if (c.full) {
      EXPECT_FLOAT_EQ(stars[0]->x, 280.0f);
    }
    // No large sprite for a full button in game B.
    EXPECT_TRUE(Particles(16).empty());
    // Hint 54 is queued only for a full button whose hint has not been seen.
    EXPECT_EQ(g_queuedHint, c.full && !c.hintSeen ? 54 : -1);
  }
}

TEST_F(BoardEventsBTest, StrikesFlyWithGameBsOrbAndColoursAndHitTheirTarget) {
  struct Case {
    int type;
    DWORD sprite, sparks, flash;
  };
  // The combo strike uses three shades of green; the lightning strike uses one light blue for all
  // three.
  for (const Case& c : {Case{kComboStrikeB, 0xFF88FF88, 0xFF66FF66, 0xFF44FF44},
                        Case{kLightningStrikeB, 0xFF8EE3FF, 0xFF8EE3FF, 0xFF8EE3FF}}) {
    SCOPED_TRACE(c.type);
    g_effectsManager.Clear();
    auto b = Make(Group, Rect, {"ab", "ba"});
    ASSERT_TRUE(b);
    ASSERT_EQ(b->AddEvent(c.type, 400, 500, 100, 100, X(1), Y(1), 0), 0);
    EXPECT_EQ(b->events[0]->sprite.animation, 21);
    EXPECT_EQ(b->events[0]->sprite.colour, c.sprite);
    EXPECT_EQ(b->busy, 1);
    // The 50 ms tick is held at 1 during the flight so that sparks are spawned; it is cleared
    // before the next case.
    g_tick50ms = 1;
    ASSERT_TRUE(RunUntilGone(*b, c.type, 0.02f));
    g_tick50ms = 0;
    // The sparks of animation 2 carry the strike's colour and start at 0.8 or more.
    const auto sparks = Particles(2);
    ASSERT_FALSE(sparks.empty());
    for (const SpriteParticle* p : sparks) {
      EXPECT_EQ(p->colour, c.sparks);
      EXPECT_GE(p->scale, 0.8f);
    }
    EXPECT_EQ(Particles(11, c.flash).size(), 1u);
    // On landing, the target is hit with flag 2, the board shakes by 10 and busy drops back to 0.
    EXPECT_EQ(b->PieceAt(X(1), Y(1))->state, Hit);
    EXPECT_EQ(b->PieceAt(X(1), Y(1))->flags, 2);
    EXPECT_EQ(b->shakeAmplitude, 10);
    EXPECT_EQ(b->busy, 0);
  }
  // The projectile flies with the same orb.
  auto b = Make(Group, Rect, {"ab"});
  ASSERT_TRUE(b);
  ASSERT_EQ(b->AddEvent(kProjectileB, 400, 500, 100, 100, X(0), Y(0), 0), 0);
  EXPECT_EQ(b->events[0]->sprite.animation, 21);
  EXPECT_EQ(b->events[0]->sprite.colour, 0xFFFFFFFFu);
}

TEST_F(BoardEventsBTest, AStrikeLandingOnAVanishingPieceLeavesItVanishing) {
  for (int type : {kProjectileB, kComboStrikeB, kLightningStrikeB}) {
    SCOPED_TRACE(type);
    // "B" is a bomb and "K" a block; the strike aims at the block.
    auto b = Make(Group, Rect, {"BK", "ab"});
    ASSERT_TRUE(b);
    ASSERT_EQ(b->AddEvent(type, 400, 500, 100, 100, X(1), Y(0), 0), 0);
    Piece* bomb = b->PieceAt(X(0), Y(0));
    Piece* block = b->PieceAt(X(1), Y(0));
    bomb->state = Hit;
    // A timer of 0.001 runs out in the next 0.01 s step, so the bomb goes off at once.
    bomb->timer = 0.001f;
    b->StepPiece(X(0), Y(0), 0.01f);
    b->StepPiece(X(1), Y(0), 0.01f);
    ASSERT_EQ(block->state, Vanishing) << "the explosion took the block";
    ASSERT_TRUE(RunUntilGone(*b, type, 0.05f));
    EXPECT_EQ(block->state, Vanishing);
    b->StepPiece(X(1), Y(0), 0.01f);
    // Had the strike hit the block again, it would have paid a second 100.
    EXPECT_FLOAT_EQ(b->levelScore, 100) << "the block pays once";
    EXPECT_EQ(b->busy, 0);
  }
}

TEST_F(BoardEventsBTest, BecomeSpecialLeavesAGoalThatEnteredItsCell) {
  auto b = Make(Group, Rect, {"Gb", "ab", "ba"});
  ASSERT_TRUE(b);
  Piece* goal = b->PieceAt(X(0), Y(0));
  ASSERT_EQ(b->AddEvent(kBecomeSpecialB, 60, 40, X(0), Y(1), kMultiStrikeB, 0, 0), 0);
  // The cell's own piece is hit, so ColumnPass can let the goal above fall into the cell before
  // the second is up.
  b->PieceAt(X(0), Y(1))->state = Hit;
  for (int i = 0; i < 100 && b->FindEvent(kBecomeSpecialB); ++i) {
    b->UpdateEvents(0.02f);
    // ColumnPass runs only while the event is pending, so the fall must finish inside the event's
    // second.
    if (b->FindEvent(kBecomeSpecialB)) b->ColumnPass(0.02f);
  }
  ASSERT_EQ(b->FindEvent(kBecomeSpecialB), nullptr);
  ASSERT_EQ(b->PieceAt(X(0), Y(1)), goal);
  // The goal keeps type 14 and does not become kMultiStrikeB.
  EXPECT_EQ(goal->type, 14);
}

TEST_F(BoardEventsBTest, BecomeSpecialGivesAMultiStrikeOnlyForElevenAndABombOtherwise) {
  struct Case {
    int special;
    int picture, type;
    DWORD stars;
  };
  // Only 11 gives a multi-strike with picture 23; 10 and any other value such as 13 give a bomb
  // with picture 22.
  for (const Case& c : {Case{kMultiStrikeB, 23, kMultiStrikeB, 0xFF96D6FF},
                        Case{kBombB, 22, kBombB, 0xFFFFD696}, Case{13, 22, kBombB, 0xFFFFD696}}) {
    SCOPED_TRACE(c.special);
    g_effectsManager.Clear();
    auto b = Make(Group, Rect, {"ab"});
    ASSERT_TRUE(b);
    ASSERT_EQ(b->AddEvent(kBecomeSpecialB, 60, 40, X(1), Y(0), c.special, 0, 0), 0);
    EXPECT_EQ(b->events[0]->sprite.animation, c.picture);
    EXPECT_EQ(b->busy, 1);
    // After 0.6 s the piece is still its own type 1; after 1.1 s in all the event has ended and
    // the type has changed.
    b->UpdateEvents(0.6f);
    EXPECT_EQ(b->PieceAt(X(1), Y(0))->type, 1);
    b->UpdateEvents(0.5f);
    EXPECT_TRUE(b->events.empty());
    EXPECT_EQ(b->PieceAt(X(1), Y(0))->type, c.type);
    const auto stars = Particles(11, c.stars);
    ASSERT_EQ(stars.size(), 1u);
    // The stars burst at the event's x of 60, not at the cell.
    EXPECT_FLOAT_EQ(stars[0]->x, 60.0f);
    EXPECT_EQ(b->busy, 0);
  }
}

TEST_F(BoardEventsBTest, SwapComboQueuesHint53) {
  // Pieces written "a1" carry a layer, so the swap continues the combo.
  auto b = Make(Swap, Rect, {"a1 b1 a1 a1", "c d c d"});
  ASSERT_TRUE(b);
  b->combo = 2;
  Piece* p1 = b->PieceAt(X(0), Y(0));
  Piece* p2 = b->PieceAt(X(1), Y(0));
  p1->state = p2->state = Swapping;
  ASSERT_EQ(b->AddEvent(kSwapB, X(0), Y(0), X(1), Y(0), p1->type, p2->type, 0), 0);
  ASSERT_TRUE(RunUntilGone(*b, kSwapB, 0.1f));
  EXPECT_EQ(b->combo, 3);
  // Stepping the combo from 2 to 3 queues game B's combo hint, 53.
  EXPECT_EQ(g_queuedHint, 53);
  // The three-piece run scores 5 x 3 x 3 = 45, as in game A.
  EXPECT_EQ(b->levelScore, 45);
}

TEST_F(BoardEventsBTest, GoalFlashStillLandsAndAnUnknownTypeIsPassedOver) {
  CBoard b;
  ASSERT_EQ(b.AddEvent(kGoalFlashB, 300, 300, 25, 26, 0, 0, 0), 0);
  EXPECT_EQ(b.busy, 1);
  // An event of a number game B does not use, put in the list by hand, is neither run nor dropped.
  auto* stray = new BoardEvent();
  stray->type = 9;
  // The clock is set to a known value so the test can show the walk never advanced it.
  stray->clock = 0.25f;
  b.events.push_back(stray);
  for (int i = 0; i < 100 && b.FindEvent(kGoalFlashB); ++i) b.UpdateEvents(0.05f);
  EXPECT_EQ(b.FindEvent(kGoalFlashB), nullptr);
  EXPECT_EQ(b.busy, 0);
  ASSERT_EQ(b.events.size(), 1u);
  EXPECT_EQ(b.events[0], stray);
  EXPECT_EQ(stray->clock, 0.25f);
  // ClearEvents empties the list, stray event included.
  b.ClearEvents();
}

}  // namespace

namespace {

TEST_F(BoardEventsBTest, RevealedResultRowsBurstAtTwoHundredRightOfTheTable) {
  CBoard b;
  // With three result rows, the first two updates reveal rows 0 and 1.
  b.resultCount = 3;
  b.UpdateResults(400, 150, 0.2f, 0);  // row 0 comes in without a burst
  EXPECT_TRUE(Particles(11).empty());
  b.UpdateResults(400, 150, 0.2f, 0);  // 1.2 rows shown: row 1 crosses in
  const auto flashes = Particles(11, 0xFFFFFFFF);
  ASSERT_EQ(flashes.size(), 1u);
  // The burst sits at the table's x of 400 plus 200.
  EXPECT_FLOAT_EQ(flashes[0]->x, 600.0f);
}

}  // namespace
