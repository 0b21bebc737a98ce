// Stones, explosions and the four power-ups on boards written as text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/board_event.h"
#include "board/effects_manager.h"
#include "engine/edition.h"
#include "engine/formats/sprite_set_format.h"
#include "engine/formats/string_format.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/string_table.h"
#include "platform/recording_sprite.h"
#include "tests/board_fixture.h"
#include "tests/resource_test_fixture.h"

namespace {

using board_fixture::Make;
using board_fixture::X;
using board_fixture::Y;

class PowerUpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(g_saveBlock, 0, sizeof g_saveBlock);
    g_effectsManager.Clear();
    // Trails of earlier tests fade out, so that every flight here gets a slot.
    for (int i = 0; i < 3; ++i) g_effectsManager.UpdateTrails(10.0f, 0.0f);
    srand(5);
  }
  void TearDown() override { g_effectsManager.Clear(); }

  static int EventCount(const CBoard& b, int type) {
    int n = 0;
    for (const BoardEvent* e : b.events) n += e->type == type ? 1 : 0;
    return n;
  }
  // The level cells whose pieces are in `state`, as "i,j".
  static std::vector<std::string> InState(const CBoard& b, int state) {
    std::vector<std::string> out;
    for (int y = 0; y < b.rows; ++y) {
      for (int x = 0; x < b.columns; ++x) {
        const Piece* p = b.cells[x][y].piece;
        if (p && p->state == state) out.push_back(std::to_string(x - 2) + "," + std::to_string(y - 1));
      }
    }
    return out;
  }
  static void Run(CBoard& b, float seconds, float dt = 0.01f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) b.UpdatePowerUp(dt, t);
  }
};

TEST_F(PowerUpsTest, BreakStonesAroundHitsIdleStonesOnly) {
  auto b = Make(Group, Rect, {"aSa", "XbS", "aBa"});
  ASSERT_TRUE(b);
  b->cells[X(2)][Y(1)].piece->state = Falling;
  EXPECT_EQ(b->BreakStonesAround(X(1), Y(1)), 2);
  EXPECT_EQ(InState(*b, Hit), (std::vector<std::string>{"1,0", "0,1"}));
  EXPECT_EQ(b->cells[X(1)][Y(0)].piece->timer, 0.001f);
  EXPECT_EQ(b->cells[X(0)][Y(1)].piece->timer, 0.001f);
}

TEST_F(PowerUpsTest, BigExplosionReachesTwoRings) {
  auto b = Make(Group, Rect, {"abcde", "bcdea", "cdSab", "deabc", "eabcd"});
  ASSERT_TRUE(b);
  b->cells[X(1)][Y(2)].piece->state = Hit;  // already hit: passed over
  EXPECT_EQ(b->Explode(X(2), Y(2), true), 3);
  // The centre, the four neighbours and the second ring, and nothing further.
  EXPECT_EQ(InState(*b, Hit), (std::vector<std::string>{"2,0", "1,1", "2,1", "3,1", "0,2", "1,2", "2,2",
                                                        "3,2", "4,2", "1,3", "2,3", "3,3", "2,4"}));
  EXPECT_EQ(b->cells[X(2)][Y(2)].piece->timer, 0.001f);       // a stone centre
  EXPECT_EQ(g_effectsManager.SpriteParticles().size(), 10u);  // one explosion burst
  const SpriteParticle& ring = *g_effectsManager.SpriteParticles()[8];
  EXPECT_EQ(ring.x, b->CellPixelX(X(2)) + b->originX + b->drawOffsetX);
  EXPECT_EQ(ring.y, b->CellPixelY(X(2), Y(2)) + b->originY + b->drawOffsetY);
}

TEST_F(PowerUpsTest, SmallExplosionHitsTheNeighboursOnly) {
  auto b = Make(Group, Rect, {"aKa", "BbM", "aPc"});
  b->cells[X(1)][Y(0)].piece->timer = 0.25f;
  EXPECT_EQ(b->Explode(X(1), Y(1), false), 3);
  // A block, a bomb and a multi-strike piece are hit; a placeholder is not; the centre stays.
  EXPECT_EQ(InState(*b, Hit), (std::vector<std::string>{"1,0", "0,1", "2,1"}));
  EXPECT_EQ(b->cells[X(1)][Y(0)].piece->timer, 0.25f);  // a block keeps its timer
  EXPECT_EQ(b->cells[X(0)][Y(1)].piece->timer, 1.0f);
  EXPECT_EQ(b->cells[X(2)][Y(1)].piece->timer, 1.0f);
  EXPECT_TRUE(g_effectsManager.SpriteParticles().empty());  // no burst for a small one
}

TEST_F(PowerUpsTest, ExplosionOnAGapOrEmptyCellDoesNothing) {
  auto b = Make(Group, Rect, {"a.a", "a_a", "aaa"});
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Explode(X(1), Y(0), true), 0);
  EXPECT_EQ(b->Explode(X(1), Y(1), true), 0);
  EXPECT_EQ(b->Explode(-3, 40, true), 0);
  EXPECT_TRUE(InState(*b, Hit).empty());
  EXPECT_TRUE(g_effectsManager.SpriteParticles().empty());
}

TEST_F(PowerUpsTest, HexExplosions) {
  std::vector<std::string> rows(7, "abcdefg");
  auto b = Make(Group, Hex, rows);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Explode(X(3), Y(3), false), 6);
  EXPECT_EQ(InState(*b, Hit).size(), 6u);
  b = Make(Group, Hex, rows);
  // Neighbours on a hex board touch each other, so the inner blasts of the first neighbour hit
  // the rest of the ring before the outer loop reaches them: only the first counts here.
  EXPECT_EQ(b->Explode(X(3), Y(3), true), 1);
  // The centre, its six neighbours and the twelve cells two steps away.
  const auto hit = InState(*b, Hit);
  EXPECT_EQ(hit.size(), 19u);
  auto adjacent = [&](int x1, int y1, int x2, int y2) { return b->AreAdjacent(x1, y1, x2, y2); };
  for (int x = 0; x < b->columns; ++x) {
    for (int y = 0; y < b->rows; ++y) {
      bool near = (x == X(3) && y == Y(3)) || adjacent(x, y, X(3), Y(3));
      for (int mx = 0; mx < b->columns && !near; ++mx) {
        for (int my = 0; my < b->rows && !near; ++my)
          near = adjacent(x, y, mx, my) && adjacent(mx, my, X(3), Y(3));
      }
      const Piece* p = b->cells[x][y].piece;
      EXPECT_EQ(p && p->state == Hit, near) << x << "," << y;
    }
  }
}

TEST_F(PowerUpsTest, StartPowerUpChecksItsTarget) {
  struct Case {
    int powerUp;
    int i, j;
    bool accepted;
    bool started;
  };
  // Row 0: stone, block, goal, placeholder, wildcard, colour.
  const Case cases[] = {
      {BombPowerUp, 0, 0, false, false},
      {BombPowerUp, 1, 0, false, false},
      {BombPowerUp, 4, 0, true, true},
      {BombPowerUp, 5, 0, true, true},
      {DestroyOne, 1, 0, true, true},
      {DestroyOne, 0, 0, true, true},
      {DestroyOne, 2, 0, false, false},
      {DestroyOne, 3, 0, false, false},
      {Lightning, 2, 0, true, true},
      {Reshuffle, 3, 0, true, true},
      {4, 5, 0, true, false},
      {-1, 5, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "power-up " << c.powerUp << " on " << c.i);
    auto b = Make(Swap, Rect, {"SKGPWa"});
    ASSERT_TRUE(b);
    b->powerUpTimer = 0.7f;
    b->FindGroup(X(5), Y(0), false, false);
    b->cells[X(5)][Y(0)].piece->highlight = 1;
    EXPECT_EQ(b->StartPowerUp(c.powerUp, X(c.i), Y(c.j)), c.accepted);
    EXPECT_EQ(b->powerUpTimer, 0.0f);
    EXPECT_EQ(b->busy, c.started ? 1 : 0);
    EXPECT_EQ(b->powerUpsUsed, c.started ? 1 : 0);
    EXPECT_EQ(b->activePowerUp, c.started ? c.powerUp : -1);
    if (c.started) {
      EXPECT_EQ(b->powerUpX, X(c.i));
      EXPECT_EQ(b->cells[X(5)][Y(0)].piece->highlight, 0.0f);
    }
  }
}

TEST_F(PowerUpsTest, DestroyOneHitsWhatIsInItsCellAfterHalfASecond) {
  auto b = Make(Group, Rect, {"abc", "bca"});
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->StartPowerUp(DestroyOne, X(1), Y(0)));
  Run(*b, 0.45f);
  EXPECT_EQ(b->cells[X(1)][Y(0)].piece->state, Idle);
  EXPECT_EQ(b->busy, 1);
  Run(*b, 0.06f);
  EXPECT_EQ(b->cells[X(1)][Y(0)].piece->state, Hit);
  EXPECT_EQ(b->cells[X(1)][Y(0)].piece->flags & 0x02, 0x02);
  EXPECT_EQ(b->busy, 0);
  EXPECT_EQ(b->activePowerUp, -1);
  EXPECT_EQ(b->shakeAmplitude, 10.0f);
  EXPECT_FALSE(g_effectsManager.SpriteParticles().empty());

  // The targeted piece left its cell during the delay and another came in: the newcomer is hit.
  b = Make(Group, Rect, {"abc", "bca"});
  ASSERT_TRUE(b->StartPowerUp(DestroyOne, X(1), Y(0)));
  Run(*b, 0.2f);
  Piece* target = b->cells[X(1)][Y(0)].piece;
  b->cells[X(1)][Y(0)].piece = b->cells[X(1)][Y(1)].piece;
  b->cells[X(1)][Y(1)].piece = target;
  Run(*b, 0.4f);
  EXPECT_EQ(target->state, Idle);
  EXPECT_EQ(b->cells[X(1)][Y(0)].piece->state, Hit);

  // A placeholder that came into the cell is no target, as it would not have been one at the start.
  b = Make(Group, Rect, {"abc", "bPa"});
  ASSERT_TRUE(b->StartPowerUp(DestroyOne, X(1), Y(0)));
  std::swap(b->cells[X(1)][Y(0)].piece, b->cells[X(1)][Y(1)].piece);
  Run(*b, 0.6f);
  EXPECT_TRUE(InState(*b, Hit).empty());
  EXPECT_EQ(b->activePowerUp, -1);

  // An explosion took the target during the delay: it goes on vanishing and is not hit again.
  b = Make(Group, Rect, {"abc", "bca"});
  ASSERT_TRUE(b->StartPowerUp(DestroyOne, X(1), Y(0)));
  b->cells[X(1)][Y(0)].piece->state = Vanishing;
  Run(*b, 0.6f);
  EXPECT_EQ(b->cells[X(1)][Y(0)].piece->state, Vanishing);
  EXPECT_EQ(b->cells[X(1)][Y(0)].piece->flags & 0x02, 0);
  EXPECT_EQ(b->activePowerUp, -1);

  // The cell is empty when the delay ends: nothing is hit and the power-up still ends.
  b = Make(Group, Rect, {"abc", "bca"});
  ASSERT_TRUE(b->StartPowerUp(DestroyOne, X(1), Y(0)));
  delete b->cells[X(1)][Y(0)].piece;
  b->cells[X(1)][Y(0)].piece = nullptr;
  Run(*b, 0.6f);
  EXPECT_TRUE(InState(*b, Hit).empty());
  EXPECT_EQ(b->busy, 0);
  EXPECT_EQ(b->activePowerUp, -1);
}

TEST_F(PowerUpsTest, BombExplodesAfterOneSecond) {
  auto b = Make(Group, Rect, {"abcde", "bcdea", "cdeab", "deabc", "eabcd"});
  ASSERT_TRUE(b);
  b->FindGroup(X(0), Y(0), false, false);
  ASSERT_TRUE(b->StartPowerUp(BombPowerUp, X(2), Y(2)));
  Run(*b, 0.95f);
  EXPECT_TRUE(InState(*b, Hit).empty());
  Run(*b, 0.06f);
  EXPECT_EQ(InState(*b, Hit).size(), 13u);
  EXPECT_EQ(b->busy, 0);
  EXPECT_EQ(b->activePowerUp, -1);
  EXPECT_EQ(b->shakeAmplitude, 10.0f);
}

TEST_F(PowerUpsTest, LightningStrikesTwentyTimesThenEnds) {
  std::vector<std::string> rows(6, "abcdef");
  auto b = Make(Group, Rect, rows);
  ASSERT_TRUE(b);
  b->stable = 0;
  ASSERT_TRUE(b->StartPowerUp(Lightning, 0, 0));
  Run(*b, 0.5f);
  EXPECT_EQ(b->powerUpPhase, 0);  // waits for a stable board
  EXPECT_EQ(EventCount(*b, LightningActor), 0);
  b->stable = 1;
  b->UpdatePowerUp(0.01f, 0);
  EXPECT_EQ(b->powerUpPhase, 1);
  EXPECT_EQ(b->powerUpX, 20);
  ASSERT_EQ(EventCount(*b, LightningActor), 1);
  const BoardEvent* figure = b->FindEvent(LightningActor);
  EXPECT_EQ(figure->startX, 400.0f);
  EXPECT_EQ(figure->startY, 700.0f);
  EXPECT_EQ(figure->targetY, -200.0f);
  EXPECT_EQ(figure->sprite.frame, 2);
  for (int x = 0; x < b->columns; ++x) EXPECT_EQ(b->columnFlags[x] & 0x02, 0x02);

  Run(*b, 2.0f, 0.1f);  // one strike per tenth of a second
  EXPECT_EQ(b->powerUpPhase, 2);
  EXPECT_EQ(b->powerUpX, 0);
  const int strikes = EventCount(*b, LightningStrike);
  // Under the fixture's seed the draws of the twenty strikes find this many pieces.
  EXPECT_EQ(strikes, 20);
  int targets = 0;
  for (int x = 0; x < b->columns; ++x) {
    for (int y = 0; y < b->rows; ++y)
      targets += b->cells[x][y].piece && (b->cells[x][y].piece->flags & 1) ? 1 : 0;
  }
  EXPECT_EQ(targets, strikes);  // never the same piece twice
  for (const BoardEvent* e : b->events) {
    if (e->type != LightningStrike) continue;
    const Piece* p = b->cells[e->valueA][e->valueB].piece;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(e->targetX, p->x + b->originX + b->drawOffsetX);
    EXPECT_EQ(e->startX, figure->x);
  }
  EXPECT_EQ(b->busy, 1 + strikes);  // each strike holds the input until it lands
  Run(*b, 1.01f);
  EXPECT_EQ(b->activePowerUp, -1);
  EXPECT_EQ(b->busy, strikes);
  for (int x = 0; x < b->columns; ++x) EXPECT_EQ(b->columnFlags[x] & 0x02, 0);
}

// Each strike's spark at the figure takes its rotation speed before its rotation, after the
// strike's own draws: its cell (a column, then a row, until one holds a piece), its flight time
// and its arc.
TEST_F(PowerUpsTest, LightningSparkDrawsItsRotationSpeedBeforeItsRotation) {
  std::vector<std::string> rows(6, "abcdef");
  auto b = Make(Group, Rect, rows);
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->StartPowerUp(Lightning, 0, 0));
  b->UpdatePowerUp(0.01f, 0);  // the figure sets off
  ASSERT_EQ(b->powerUpPhase, 1);
  g_effectsManager.Clear();
  std::srand(31);
  for (int i = 0; i < 30 && EventCount(*b, LightningStrike) == 0; ++i) b->UpdatePowerUp(0.01f, 0);
  ASSERT_EQ(EventCount(*b, LightningStrike), 1);
  const BoardEvent* strike = nullptr;
  for (const BoardEvent* e : b->events)
    if (e->type == LightningStrike) strike = e;
  ASSERT_NE(strike, nullptr);
  ASSERT_EQ(g_effectsManager.SpriteParticles().size(), 1u);
  const SpriteParticle& spark = *g_effectsManager.SpriteParticles()[0];
  EXPECT_EQ(spark.sprite.animation, 5);

  std::srand(31);
  bool found = false;
  for (int k = 0; k < 20 && !found; ++k) {
    const int cx = std::rand() % b->columns;
    const int cy = std::rand() % b->rows;
    found = cx == strike->valueA && cy == strike->valueB;
  }
  ASSERT_TRUE(found);
  std::rand();  // the flight time
  EXPECT_FLOAT_EQ(strike->arcX, std::rand() / 163.835f - 100.0f);
  EXPECT_FLOAT_EQ(strike->arcY, std::rand() / 163.835f - 100.0f);
  const float rotationSpeed = std::rand() / 8191.75f - 2.0f;
  const float rotation = std::rand() / 10430.06f;
  EXPECT_FLOAT_EQ(spark.rotationSpeed, rotationSpeed);
  EXPECT_FLOAT_EQ(spark.rotation, rotation);
  b->ClearEvents();
}

TEST_F(PowerUpsTest, LightningWithoutTargetsWastesItsStrikes) {
  // Nothing but placeholders and pieces already struck: every draw misses.
  auto b = Make(Group, Rect, {"PPP", "abP"});
  ASSERT_TRUE(b);
  b->cells[X(0)][Y(1)].piece->flags |= 1;
  b->cells[X(1)][Y(1)].piece->flags |= 1;
  ASSERT_TRUE(b->StartPowerUp(Lightning, 0, 0));
  b->UpdatePowerUp(0.01f, 0);
  for (int k = 0; k < 19; ++k) b->UpdatePowerUp(0.1f, 0);
  EXPECT_EQ(b->powerUpPhase, 1);
  EXPECT_EQ(b->powerUpX, 1);
  b->UpdatePowerUp(0.1f, 0);
  EXPECT_EQ(b->powerUpPhase, 2);
  EXPECT_EQ(EventCount(*b, LightningStrike), 0);
  Run(*b, 1.01f);
  EXPECT_EQ(b->activePowerUp, -1);
  EXPECT_EQ(b->busy, 0);

  // The figure gone (the list was cleared): the storm ends without striking.
  b = Make(Group, Rect, {"abc"});
  ASSERT_TRUE(b->StartPowerUp(Lightning, 0, 0));
  b->UpdatePowerUp(0.01f, 0);
  b->ClearEvents();
  b->UpdatePowerUp(0.1f, 0);
  EXPECT_EQ(b->powerUpPhase, 2);
  EXPECT_EQ(b->powerUpX, 20);
}

TEST_F(PowerUpsTest, ReshuffleWaitsForAStableBoard) {
  auto b = Make(Swap, Rect, {"abcd", "bl cf d a", "c d a b"});
  ASSERT_TRUE(b);
  // Started as the automatic reshuffle starts it, while pieces still fall.
  b->stable = 0;
  b->activePowerUp = Reshuffle;
  b->powerUpPhase = 0;
  b->powerUpTimer = 0;
  b->busy += 1;
  Run(*b, 1.0f);
  EXPECT_EQ(b->powerUpPhase, 0);
  EXPECT_EQ(EventCount(*b, ReshuffleActor), 0);
  EXPECT_TRUE(InState(*b, Recolour).empty());
  EXPECT_EQ(b->columnFlags[X(0)] & 0x02, 0);

  b->stable = 1;
  b->UpdatePowerUp(0.01f, 0);
  EXPECT_EQ(b->powerUpPhase, 1);
  ASSERT_EQ(EventCount(*b, ReshuffleActor), 1);
  EXPECT_EQ(b->FindEvent(ReshuffleActor)->hold, 0.2f);
  EXPECT_EQ(b->FindEvent(ReshuffleActor)->sprite.frame, 3);
  EXPECT_EQ(b->columnFlags[X(0)] & 0x02, 0x02);
  Run(*b, 0.15f);
  EXPECT_EQ(b->powerUpPhase, 2);
  // Every free colour piece recolours, later the further right it stands.
  const auto recolouring = InState(*b, Recolour);
  EXPECT_EQ(recolouring.size(), 10u);
  EXPECT_EQ(b->cells[X(0)][Y(1)].piece->state, Idle);  // locked
  EXPECT_EQ(b->cells[X(1)][Y(1)].piece->state, Idle);  // frozen
  for (int x = X(0); x <= X(3); ++x) {
    const Piece* p = b->cells[x][Y(0)].piece;
    EXPECT_GE(p->timer, 0.4f * x);
    EXPECT_LE(p->timer, 0.4f * x + 2.0f);
  }
  Run(*b, 1.01f);
  EXPECT_EQ(b->activePowerUp, -1);
  EXPECT_EQ(b->busy, 0);
  EXPECT_EQ(b->columnFlags[X(0)] & 0x02, 0);
}

// The reshuffle's random numbers under fixed seeds, replayed draw by draw: when the figure has
// crossed, one draw per free colour piece of a playable cell, column by column from the left and
// top to bottom within a column, gives its delay; stones, specials, locked and frozen pieces and
// gaps draw nothing. In Swap mode the pieces then take the colour grid drawn when it started.
TEST_F(PowerUpsTest, ReshuffleDrawsOneDelayPerFreeColourPieceInColumnOrder) {
  for (unsigned seed : {3u, 99u, 31337u}) {
    SCOPED_TRACE(seed);
    auto b = Make(Swap, Rect, {"abSd", "bl cf d a", "c . B b", "d a b c"});
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->StartPowerUp(Reshuffle, 0, 0));
    std::vector<std::vector<int>> grid(static_cast<std::size_t>(b->columns));
    for (int x = 0; x < b->columns; ++x)
      grid[static_cast<std::size_t>(x)].assign(b->colourGrid[x], b->colourGrid[x] + b->rows);
    b->UpdatePowerUp(0.01f, 0);  // phase 1: the figure sets off
    ASSERT_EQ(1, b->powerUpPhase);
    b->UpdatePowerUp(0.05f, 0);
    ASSERT_EQ(1, b->powerUpPhase);
    std::srand(seed);
    b->UpdatePowerUp(0.05f, 0);  // the figure has crossed: the delays are drawn
    ASSERT_EQ(2, b->powerUpPhase);
    const int after = std::rand();
    std::srand(seed);
    int drawn = 0;
    for (int x = 0; x < b->columns; ++x) {
      for (int y = 0; y < b->rows; ++y) {
        const Piece* p = b->cells[x][y].piece;
        if (!p) continue;
        const bool free =
            b->cells[x][y].playable && p->type >= 0 && p->type <= 9 && !p->frozen && p->lock == 0;
        if (!free) {
          EXPECT_EQ(Idle, p->state) << x << "," << y;
          continue;
        }
        EXPECT_EQ(Recolour, p->state) << x << "," << y;
        EXPECT_EQ(std::rand() / 16383.5f + 0.4f * x, p->timer) << x << "," << y;
        ++drawn;
      }
    }
    EXPECT_EQ(11, drawn);
    EXPECT_EQ(after, std::rand()) << "one draw per recoloured piece, no more";
    // The recolouring takes no further draws in Swap mode: each piece takes its cell's grid entry.
    std::srand(seed);
    const int next = std::rand();
    std::srand(seed);
    const float savedCooldown = g_firstSightCooldown;
    g_firstSightCooldown = 1000;  // no first-sight hints over this board
    g_tick50ms = 0;
    auto recolouring = [&] { return !InState(*b, Recolour).empty(); };
    for (int i = 0; i < 400 && recolouring(); ++i) b->ColumnPass(0.01f);
    g_firstSightCooldown = savedCooldown;
    EXPECT_FALSE(recolouring());
    for (int x = 0; x < b->columns; ++x) {
      for (int y = 0; y < b->rows; ++y) {
        const Piece* p = b->cells[x][y].piece;
        const bool free =
            p && b->cells[x][y].playable && p->type <= 9 && p->type >= 0 && !p->frozen && p->lock == 0;
        if (free) {
          EXPECT_EQ(grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)], p->type) << x << "," << y;
        }
      }
    }
    EXPECT_EQ(next, std::rand());
  }
}

// In Group and Chain modes nothing is drawn at the start; the delays are drawn as above, and each
// piece draws its new colour only when its own delay runs out, so the colours follow the order in
// which the delays end: pass by pass, and within one column pass from the left column to the right
// and from the bottom row up. Chain mode rolls for a wildcard first (the roll is drawn although no
// wildcard may come of it), Group mode does not; neither redraws a colour equal to the one below.
// A long column-pass step makes pieces of one pass finish together, so that order within a pass counts.
TEST_F(PowerUpsTest, ReshuffleInGroupAndChainDrawsEachColourAsItsDelayEnds) {
  struct Case {
    int mode;
    unsigned seed;
  };
  int sameAsBelow = 0;
  for (const Case& c :
       {Case{Group, 3u}, Case{Group, 4242u}, Case{Chain, 3u}, Case{Chain, 77u}, Case{Chain, 20011u}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", seed " << c.seed);
    auto b = Make(c.mode, Rect, {"abSd", "bl cf d a", "c . B b", "d a b c"});
    ASSERT_TRUE(b);
    ASSERT_GT(b->colourCount, 1);
    auto isFree = [&](int x, int y) {
      const Piece* p = b->cells[x][y].piece;
      return p && b->cells[x][y].playable && p->type >= 0 && p->type <= 9 && !p->frozen && p->lock == 0;
    };
    std::vector<std::vector<int>> before(static_cast<std::size_t>(b->columns),
                                         std::vector<int>(static_cast<std::size_t>(b->rows), -1));
    for (int x = 0; x < b->columns; ++x)
      for (int y = 0; y < b->rows; ++y)
        if (b->cells[x][y].piece)
          before[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = b->cells[x][y].piece->type;

    std::srand(c.seed);
    ASSERT_TRUE(b->StartPowerUp(Reshuffle, 0, 0));
    b->UpdatePowerUp(0.01f, 0);
    b->UpdatePowerUp(0.05f, 0);
    b->UpdatePowerUp(0.05f, 0);  // the figure has crossed: the delays are drawn
    ASSERT_EQ(2, b->powerUpPhase);
    const float dt = 0.1f;
    const float savedCooldown = g_firstSightCooldown;
    g_firstSightCooldown = 1000;  // no first-sight hints over this board
    g_tick50ms = 0;
    int passes = 0;
    for (; passes < 100 && !InState(*b, Recolour).empty(); ++passes) b->ColumnPass(dt);
    g_firstSightCooldown = savedCooldown;
    ASSERT_TRUE(InState(*b, Recolour).empty());
    const int after = std::rand();

    // The replay: the delays in column order, then the colours pass by pass.
    std::srand(c.seed);
    std::vector<std::vector<float>> timer(static_cast<std::size_t>(b->columns),
                                          std::vector<float>(static_cast<std::size_t>(b->rows), 0.0f));
    int recoloured = 0;
    for (int x = 0; x < b->columns; ++x) {
      for (int y = 0; y < b->rows; ++y) {
        if (!isFree(x, y)) continue;
        timer[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = std::rand() / 16383.5f + 0.4f * x;
        ++recoloured;
      }
    }
    EXPECT_EQ(11, recoloured);
    std::vector<std::vector<int>> colour(static_cast<std::size_t>(b->columns),
                                         std::vector<int>(static_cast<std::size_t>(b->rows), -1));
    int finished = 0, sharedPasses = 0, lastPass = 0;
    for (int pass = 1; finished < recoloured; ++pass) {
      int finishedNow = 0;
      for (int x = 0; x < b->columns; ++x) {
        for (int y = b->rows - 1; y >= 0; --y) {
          auto& t = timer[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
          if (!isFree(x, y) || colour[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] >= 0)
            continue;
          t -= 4 * dt;
          if (t > 0) continue;
          if (c.mode == Chain) std::rand();  // the wildcard roll
          const int drawn = std::rand() % b->colourCount;
          colour[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = drawn;
          // The piece below as it stands now: recoloured already in this pass or an earlier one.
          const std::size_t below = static_cast<std::size_t>(y + 1);
          if (y + 1 < b->rows) {
            const int belowColour = colour[static_cast<std::size_t>(x)][below];
            const int belowType = belowColour >= 0 ? b->colourPermutation[belowColour]
                                                   : before[static_cast<std::size_t>(x)][below];
            sameAsBelow += belowType == b->colourPermutation[drawn] ? 1 : 0;
          }
          ++finishedNow;
        }
      }
      finished += finishedNow;
      sharedPasses += finishedNow > 1 ? 1 : 0;
      lastPass = pass;
    }
    EXPECT_EQ(lastPass, passes);
    EXPECT_GT(sharedPasses, 0) << "no two pieces ended in one pass: the order within a pass is untested";
    EXPECT_EQ(after, std::rand()) << "one colour (and in Chain mode one roll) per recoloured piece, no more";

    for (int x = 0; x < b->columns; ++x) {
      for (int y = 0; y < b->rows; ++y) {
        const Piece* p = b->cells[x][y].piece;
        if (!p) continue;
        EXPECT_EQ(Idle, p->state) << x << "," << y;
        const int want = colour[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
        if (want < 0) {
          EXPECT_EQ(before[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)], p->type)
              << x << "," << y;
          continue;
        }
        EXPECT_EQ(want, p->colourIndex) << x << "," << y;
        EXPECT_EQ(b->colourPermutation[want], p->type) << x << "," << y;
      }
    }
  }
  EXPECT_GT(sameAsBelow, 0) << "no colour equal to the one below was drawn: a redraw would go unseen";
}

// The targeting marker drawn from a one-animation interface bank.
class PowerUpTargetTest : public ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    using namespace formats;
    SpriteSetSource s;
    s.flags = kSsTextureNames | kSsImageRects | kSsRectTextureIndex | kSsPieces | kSsComposites | kSsFrames |
              kSsFrameDuration | kSsAnimations;
    s.wordMask = 0x3FFF;
    s.names = {"ui.png"};
    s.rects = {{0, 0, 0, 30, 30}, {0, 40, 0, 20, 20}};
    s.pieces = {{0, 0, 0}, {1, 0, 0}};
    SpriteSetSource::Composite c0, c1;
    c0.pieces = {0};
    c1.pieces = {1};
    s.composites = {c0, c1};
    s.frames = {{0, 1}, {1, 1}};
    s.animations = {{0, {0}}, {0, {0}}, {0, {0}}, {0, {0}}, {0, {0, 1}}};
    std::vector<std::uint8_t> set;
    ASSERT_TRUE(WriteSpriteSet(s, set));
    WritePack("media.sfp", {{"ui", set}, {"ui.png", {0}}});
    ASSERT_EQ(bank_.Load(0), 0);
    saved_ = g_pSprite;
    g_pSprite = &sprite_;
  }
  void TearDown() override {
    g_pSprite = saved_;
    ResourceFolderTest::TearDown();
  }
  CSpriteBank bank_;
  platform::RecordingSprite sprite_;
  ID3DXSprite* saved_ = nullptr;
};

TEST_F(PowerUpTargetTest, MarkerShrinksOntoTheTarget) {
  auto b = Make(Group, Rect, {"abc", "bca"});
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->StartPowerUp(DestroyOne, X(1), Y(1)));
  b->powerUpTimer = 0.25f;
  b->RenderPowerUpTarget(0);
  EXPECT_TRUE(sprite_.calls.empty());  // no bank yet: nothing drawn

  b->interfaceBank = &bank_;
  b->RenderPowerUpTarget(0);
  auto draws = sprite_.Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].src.right - draws[0].src.left, 30);  // frame 0
  EXPECT_EQ(draws[0].color, 0xBFFFFFFFu);                 // alpha trunc(0.75 x 255)
  D3DXMATRIX expected;
  const D3DXVECTOR2 at(b->CellPixelX(X(1)) + b->originX + b->drawOffsetX,
                       b->CellPixelY(X(1), Y(1)) + b->originY + b->drawOffsetY);
  D3DXMatrixAffineTransformation2D(&expected, 2.5f, nullptr, 0.35f, &at);
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(draws[0].transform.m[k / 4][k % 4], expected.m[k / 4][k % 4]);
  ASSERT_EQ(sprite_.calls.back().kind, platform::RecordedSpriteCall::kSetTransform);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(sprite_.transform.m[k / 4][k % 4], identity.m[k / 4][k % 4]);

  // The bomb drops in from the upper left, frame 1, unturned.
  sprite_.Clear();
  b = Make(Group, Rect, {"abc", "bca"});
  b->interfaceBank = &bank_;
  ASSERT_TRUE(b->StartPowerUp(BombPowerUp, X(1), Y(1)));
  b->powerUpTimer = 0.5f;
  b->RenderPowerUpTarget(0);
  draws = sprite_.Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].src.right - draws[0].src.left, 20);
  EXPECT_EQ(draws[0].color, 0xFFFFFFFFu);
  const D3DXVECTOR2 dropped(at.x - 50, at.y - 75);
  D3DXMatrixAffineTransformation2D(&expected, 2.0f, nullptr, 0.0f, &dropped);
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(draws[0].transform.m[k / 4][k % 4], expected.m[k / 4][k % 4]);

  // Other power-ups draw no marker.
  sprite_.Clear();
  b->activePowerUp = Lightning;
  b->RenderPowerUpTarget(0);
  EXPECT_TRUE(sprite_.calls.empty());
}

}  // namespace

namespace {

TEST_F(PowerUpsTest, EventsMadeByTheRulesAndPowerUps) {
  auto b = Make(Group, Rect, {"abc", "bca"});
  ASSERT_TRUE(b);
  b->FindGroup(X(0), Y(0), false, false);
  // A charge flight: a timed arc towards its button with a trail that starts where it starts.
  ASSERT_EQ(b->AddEvent(ChargeFlight, 100, 200, 400, 600, 2, 0, 0), 0);
  const BoardEvent* flight = b->events[0];
  EXPECT_EQ(flight->valueA, 2);
  EXPECT_EQ(flight->x, 100.0f);
  EXPECT_EQ(flight->startY, 200.0f);
  EXPECT_GE(flight->duration, 500.0f / 800.0f);
  EXPECT_LE(flight->duration, 500.0f / 800.0f + 0.4f);
  EXPECT_LE(std::fabs(flight->arcX), 100.0f);
  EXPECT_LE(std::fabs(flight->arcY), 100.0f);
  EXPECT_EQ(flight->sprite.animation, 23);
  ASSERT_GE(flight->slot, 0);
  EXPECT_EQ(g_effectsManager.Trail(flight->slot).active, 1);
  EXPECT_EQ(g_effectsManager.Trail(flight->slot).column, 1.0f);
  EXPECT_EQ(g_effectsManager.Trail(flight->slot).points[0][0], 100.0f);
  EXPECT_EQ(b->busy, 0);

  // A lightning strike holds the input and drops the selection.
  ASSERT_EQ(b->AddEvent(LightningStrike, 400, 0, 100, 100, X(1), Y(1), 0), 1);
  EXPECT_EQ(b->busy, 1);
  EXPECT_EQ(b->selectionCount(), 0);
  EXPECT_EQ(b->events[1]->sprite.colour, 0xFF8EE3FFu);
  EXPECT_EQ(b->events[1]->valueB, Y(1));

  // Text types are made only by AddTextEvent: refused here and not kept.
  EXPECT_LT(b->AddEvent(Text, 0, 0, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(b->events.size(), 2u);
}

TEST_F(PowerUpsTest, AddScoreWritesEachGamesScoreStrings) {
  std::vector<std::vector<std::uint16_t>> strings(60, std::vector<std::uint16_t>{0});
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(formats::WriteStringFile({u"0123456789-", strings}, bytes));
  CStringTable table;
  table.LoadFromMemory(bytes.data(), bytes.size());
  g_pStringTable = &table;
  g_saveBlock[SaveSlot::Score] = 500;
  CBoard b;
  b.AddScore(12.75f);
  b.AddScore(0.5f);
  EXPECT_EQ(b.levelScore, 13.25f);
  EXPECT_EQ(std::u16string(table.Text(36)), u"13");
  EXPECT_EQ(std::u16string(table.Text(37)), u"513");
  SetEdition(kOltavaEdition);
  b.AddScore(0);
  EXPECT_EQ(std::u16string(table.Text(33)), u"13");
  EXPECT_EQ(std::u16string(table.Text(34)), u"513");
  SetEdition(kBrakmereEdition);
  g_pStringTable = nullptr;
}

}  // namespace
