// Frame move: the step clamp, the tick flags, the pause, the loading schedule and the credits.
#include <cmath>
#include <cstdlib>

#include "board/board_event.h"
#include "board/effects_manager.h"
#include "engine/frame_move.h"
#include "engine/hints.h"
#include "tests/shell_fixture.h"

namespace {

using FrameMoveTest = ShellTest;

TEST(FrameStep, LargeAndNegativeStepsBecomeTheLongestStep) {
  struct Case {
    float elapsed, step;
  };
  for (Case c :
       {Case{0.3f, 0.04f}, Case{-0.01f, 0.04f}, Case{0.02f, 0.02f}, Case{0.04f, 0.04f}, Case{0.0f, 0.0f}}) {
    EXPECT_FLOAT_EQ(c.step, ClampFrameStep(c.elapsed)) << c.elapsed;
  }
}

TEST_F(FrameMoveTest, AFrameOfFortyMillisecondsFiresTheShortTickOnceAndKeepsTheRest) {
  UpdateTickFlags(0.04f);
  EXPECT_EQ(1, g_tick25ms);
  EXPECT_NEAR(0.015f, g_tick25msClock, 1e-6f);
  EXPECT_EQ(0, g_tick50ms);
  EXPECT_EQ(0, g_tick100ms);
  EXPECT_EQ(0, g_tick250ms);
  EXPECT_EQ(0, g_tick500ms);
  EXPECT_EQ(0, g_tick1s);
  ClearFrameFlags();
  EXPECT_EQ(0, g_tick25ms);
}

TEST_F(FrameMoveTest, TheSecondFlagFiresOnlyOnceTheTimeExceedsOneSecond) {
  for (int i = 0; i < 4; ++i) {
    UpdateTickFlags(0.25f);
    EXPECT_EQ(0, g_tick1s) << "frame " << i;
    ClearFrameFlags();
  }
  UpdateTickFlags(0.25f);
  EXPECT_EQ(1, g_tick1s);
  EXPECT_FLOAT_EQ(0.25f, g_tick1sClock);
}

TEST_F(FrameMoveTest, AFrameMovesByTheClampedStepAndEndsWithTheFlagsCleared) {
  g_keyPressed = 1;
  Frame(0.3f);
  EXPECT_NEAR(0.04f, g_tick1sClock, 1e-6f);
  EXPECT_NEAR(0.015f, g_tick25msClock, 1e-6f);
  EXPECT_EQ(0, g_tick25ms);
  EXPECT_EQ(0, g_keyPressed);
}

TEST_F(FrameMoveTest, NothingMovesWhileGameTimeIsPaused) {
  SetScreenState(2, 0, 0);
  g_loadingPhase = 1;
  g_loadingClock = 1.0f;
  g_leftDown = 1;
  DXUTPause(true, false);
  for (int i = 0; i < 5; ++i) Frame(0.04f);
  EXPECT_FLOAT_EQ(1.0f, g_loadingClock);
  EXPECT_FLOAT_EQ(0.0f, g_tick25msClock);
  EXPECT_FLOAT_EQ(0.0f, g_back.stepTimer);
  EXPECT_EQ(0, g_leftButton);
  DXUTPause(false, false);
  Frame(0.04f);
  EXPECT_FLOAT_EQ(1.08f, g_loadingClock);
  EXPECT_EQ(1, g_leftButton);
}

TEST_F(FrameMoveTest, TheLoadingScheduleLoadsAtItsMarksAndHandsOverToTheMenu) {
  g_customCursorSetting = 1;
  SetScreenState(2, 0, 0);
  ASSERT_EQ(CBack::LOADING, g_back.state);
  ASSERT_NE(nullptr, g_back.picture);

  // The picture fades in over one second before anything loads.
  int frames = 0;
  while (g_loadingPhase == 0 && frames < 100) {
    Frame(0.04f);
    ++frames;
  }
  ASSERT_EQ(1, g_loadingPhase);
  EXPECT_EQ(25, frames);

  float fontsAt = -1, meshesAt = -1, doneAt = -1, menuAt = -1;
  for (int i = 1; i <= 100 && menuAt < 0; ++i) {
    Frame(0.04f);
    const float realTime = 0.04f * i;
    if (fontsAt < 0 && g_fonts[0].GlyphCount() > 0) fontsAt = realTime;
    if (meshesAt < 0 && g_pageMeshA >= 0) meshesAt = realTime;
    if (doneAt < 0 && g_loadingPhase >= 2) doneAt = realTime;
    if (menuAt < 0 && g_screenState == 3) menuAt = realTime;
  }
  EXPECT_NEAR(1.25f, fontsAt, 0.04f);
  EXPECT_NEAR(2.25f, meshesAt, 0.04f);
  EXPECT_NEAR(3.0f, doneAt, 0.04f);
  EXPECT_FLOAT_EQ(6.0f, g_loadingClock);
  // The zoom to the menu switches 0.1 s after it began.
  EXPECT_NEAR(doneAt + 0.04f + 0.1f, menuAt, 0.041f);

  for (int i = 0; i < 4; ++i) EXPECT_GT(g_fonts[i].GlyphCount(), 0) << "font " << i;
  EXPECT_TRUE(g_effectsManager.Bank().IsLoaded());
  EXPECT_TRUE(g_board.spriteBank.IsLoaded());
  EXPECT_TRUE(PageMeshesReady());
  EXPECT_EQ(1, g_customCursor);
  EXPECT_EQ(1, g_pauseWhenInactive);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "user" / "hs.dat"));
}

class LoadingWithoutPictureTest : public ShellTest {
  bool WithContent() const override { return false; }
};

TEST_F(LoadingWithoutPictureTest, AMissingLoadingPictureDoesNotHoldTheScheduleForEver) {
  SetScreenState(2, 0, 0);
  EXPECT_EQ(CBack::NONE, g_back.state);
  Frame(0.04f);
  EXPECT_EQ(1, g_loadingPhase);
  EXPECT_NE(std::string::npos, Log().find("Could not load LOADING texture"));
  EXPECT_NE(std::string::npos, Log().find("Loading picture not shown"));
  for (int i = 0; i < 80 && g_screenState == 2; ++i) Frame(0.04f);
  EXPECT_EQ(3, g_screenState);
}

// The credits' texts in the order they were added: string id and position.
struct CreditLine {
  int id;
  float x, y;
};
std::vector<CreditLine> CreditTexts() {
  std::vector<CreditLine> out;
  for (BoardEvent* e : g_board.events)
    if (e->type == Text) out.push_back({e->slot, e->startX, e->startY});
  return out;
}

TEST_F(FrameMoveTest, TheCreditsShowTheirGroupsAtTheirMarksAndRepeatEveryThirtySeconds) {
  SetScreenState(7, 1, 0);
  EXPECT_EQ(1, g_loadingPhase);
  EXPECT_EQ(CBack::MENU, g_back.state);
  g_board.ClearEvents();

  const int firstIds[] = {188, 190, 192, 194, 198, 201};
  const float marks[] = {0.5f, 4.5f, 8.5f, 12.5f, 16.5f, 20.5f};
  const int counts[] = {2, 2, 2, 4, 3, 5};
  double time = 0;
  for (int group = 0; group < 6; ++group) {
    g_board.ClearEvents();
    for (int i = 0; i < 200 && g_creditsClock + 0.04f < marks[group]; ++i) Frame(0.04f, time += 0.04);
    ASSERT_EQ(7, g_screenState);
    ASSERT_TRUE(CreditTexts().empty()) << "group " << group << " too early";
    Frame(0.04f, time += 0.04);
    Frame(0.04f, time += 0.04);
    std::vector<CreditLine> lines = CreditTexts();
    ASSERT_EQ(static_cast<size_t>(counts[group]), lines.size()) << "group " << group;
    for (int i = 0; i < counts[group]; ++i) {
      EXPECT_EQ(firstIds[group] + i, lines[i].id);
      EXPECT_TRUE(lines[i].x == 200.0f || lines[i].x == 600.0f);
      EXPECT_FLOAT_EQ(lines[0].y + 60.0f * i, lines[i].y);
      EXPECT_EQ(i == 0 ? 1 : 0, g_board.events[static_cast<size_t>(i)]->valueA);
      EXPECT_FLOAT_EQ(4.0f, g_board.events[static_cast<size_t>(i)]->hold);
    }
    if (group == 5) {
      EXPECT_FLOAT_EQ(60.0f, lines[0].y);
    } else {
      EXPECT_TRUE(lines[0].y == 60.0f || lines[0].y == 410.0f);
    }
  }
  // The cycle wraps at 30 s and the first group comes again.
  g_board.ClearEvents();
  for (int i = 0; i < 400 && g_creditsClock > 1.0f; ++i) Frame(0.04f, time += 0.04);
  while (CreditTexts().empty() && g_creditsClock < 1.0f) Frame(0.04f, time += 0.04);
  ASSERT_EQ(2u, CreditTexts().size());
  EXPECT_EQ(188, CreditTexts()[0].id);
  EXPECT_EQ(7, g_screenState);
  // Fireworks went up all the while.
  EXPECT_FALSE(g_effectsManager.SpriteParticles().empty());
}

// The credits' random numbers under a fixed seed, replayed draw by draw: each frame draws the
// group's x, then its y; the top group draws its x once more; the firework spark of a 250 ms
// tick then draws angle, u, red, green, blue, rotation speed, rotation and start frame.
TEST_F(FrameMoveTest, TheCreditsDrawTheirRandomNumbersInOrder) {
  SetScreenState(7, 1, 0);
  struct Case {
    float before;  // the clock before the frame
    bool tick;     // a 250 ms tick: a spark
    int lines;     // credits lines added (0: no mark passed)
    bool top;      // the group at the top, its x drawn again
  };
  for (const Case c :
       {Case{0.49f, true, 2, false}, Case{12.49f, false, 4, false}, Case{20.49f, true, 5, true},
        Case{3.0f, true, 0, false}, Case{3.0f, false, 0, false}}) {
    for (unsigned seed : {1u, 77u, 4242u}) {
      SCOPED_TRACE(testing::Message() << "clock " << c.before << ", seed " << seed);
      g_board.ClearEvents();
      g_effectsManager.Clear();
      g_creditsClock = c.before;
      g_tick250ms = c.tick ? 1 : 0;
      std::srand(seed);
      ASSERT_FALSE(UpdateCredits(0.02f, 0.0f, false));
      g_tick250ms = 0;
      const int after = std::rand();
      // The replay.
      std::srand(seed);
      const float x = (std::rand() % 1000) & 1 ? 600.0f : 200.0f;
      const float y = (std::rand() % 1000) & 1 ? 410.0f : 60.0f;
      float topX = 0.0f;
      if (c.top) topX = (std::rand() % 1000) & 1 ? 600.0f : 200.0f;
      std::vector<CreditLine> lines = CreditTexts();
      ASSERT_EQ(static_cast<size_t>(c.lines), lines.size());
      for (int i = 0; i < c.lines; ++i) {
        EXPECT_EQ(c.top ? topX : x, lines[static_cast<size_t>(i)].x);
        EXPECT_EQ((c.top ? 60.0f : y) + 60.0f * i, lines[static_cast<size_t>(i)].y);
      }
      if (c.tick) {
        const float angle = std::rand() / 5215.03f;
        const float u = std::rand() / 32767.0f;
        const int red = static_cast<int>((std::rand() / 65534.0f + 0.5f) * 255.0f);
        const int green = static_cast<int>((std::rand() / 65534.0f + 0.5f) * 255.0f);
        const int blue = static_cast<int>((std::rand() / 65534.0f + 0.5f) * 255.0f);
        const float rotationSpeed = std::rand() / 16383.5f - 1.0f;
        const float rotation = std::rand() / 10430.06f;
        const int frame = std::rand() & 1;
        ASSERT_EQ(1u, g_effectsManager.SpriteParticles().size());
        const SpriteParticle& p = *g_effectsManager.SpriteParticles()[0];
        const float v = 50.0f * u + 100.0f;
        EXPECT_EQ(9, p.sprite.animation);
        EXPECT_EQ(frame, p.sprite.frame);
        // The spark was moved by the frame's own step of the effects.
        EXPECT_NEAR(400.0f + 30.0f * std::cos(angle) + v * std::cos(angle) * 0.02f, p.x, 1e-3f);
        EXPECT_NEAR(300.0f + 30.0f * std::sin(angle) + v * std::sin(angle) * 0.02f, p.y, 1e-3f);
        EXPECT_NEAR(v * std::cos(angle), p.vx, 1e-3f);
        EXPECT_NEAR(v * std::sin(angle), p.vy, 1e-3f);
        EXPECT_FLOAT_EQ(4.0f - u, p.life);
        EXPECT_NEAR(rotation + rotationSpeed * 0.02f, p.rotation, 1e-4f);
        EXPECT_FLOAT_EQ(rotationSpeed, p.rotationSpeed);
        EXPECT_EQ(static_cast<DWORD>(red << 16 | green << 8 | blue), p.colour & 0xFFFFFFu);
        EXPECT_EQ(0x20, p.layerMask);
      } else {
        EXPECT_TRUE(g_effectsManager.SpriteParticles().empty());
      }
      EXPECT_EQ(std::rand(), after) << "no other draw in the frame";
    }
  }
  g_board.ClearEvents();
  g_effectsManager.Clear();
}

TEST_F(FrameMoveTest, AClickInTheCreditsReturnsToTheMenuWithoutAnyText) {
  SetScreenState(7, 1, 0);
  g_board.ClearEvents();
  Frame(0.04f);
  OnMouse(true, false, false, false, false, 0, 10, 10);
  Frame(0.04f);  // the button becomes "pressed" at the end of this frame
  ASSERT_EQ(1, g_leftButton);
  Frame(0.04f);
  EXPECT_TRUE(g_transitionRunning);
  EXPECT_EQ(3, g_transitionTarget);
  EXPECT_EQ(1, g_transitionArg1);
  EXPECT_FLOAT_EQ(0.0f, g_creditsClock);
  // The frame ended at the click: the button was not stepped.
  EXPECT_EQ(1, g_leftButton);
  for (int i = 0; i < 30 && g_transitionRunning; ++i) Frame(0.04f);
  EXPECT_EQ(3, g_screenState);
  EXPECT_TRUE(CreditTexts().empty());
  // The argument carried from the ending opens the high scores on arrival.
  EXPECT_FLOAT_EQ(1.0f, g_back.itemActivated[2]);
  EXPECT_FLOAT_EQ(-1.0f, g_back.itemGlow[2]);
}

TEST_F(FrameMoveTest, AQueuedHintWaitsForItsDelay) {
  g_queuedHint = 55;
  g_queuedHintDelay = 0.1f;
  Frame(0.04f);
  Frame(0.04f);
  EXPECT_EQ(55, g_queuedHint);
  Frame(0.04f);
  EXPECT_EQ(-1, g_queuedHint);
  g_queuedHint = 56;
  g_queuedHintDelay = 0.0f;  // no delay: it never opens by itself
  for (int i = 0; i < 5; ++i) Frame(0.04f);
  EXPECT_EQ(56, g_queuedHint);
}

// A queued hint opens in play while the pointer rests on a hot spot of the heads-up display: the
// hint dims the screen from that very frame, so the board, which would ask for the hot spot's
// tooltip again, waits, and no tooltip shows over the hint.
TEST_F(FrameMoveTest, AQueuedHintHoldsTheBoardFromTheFrameItOpens) {
  ASSERT_TRUE(LoadStringTable());
  for (int h = 50; h <= 70; ++h) g_saveBlock[h] = 1;
  g_saveBlock[SaveSlot::GameMode] = 2;
  g_saveBlock[SaveSlot::Level] = 26;
  g_saveBlock[SaveSlot::SceneMarker] = 0;
  SetScreenState(5, 0, 0);
  SetScreenState(4, 26, 0);
  ASSERT_EQ(4, g_screenState);
  OnMouse(false, false, false, false, false, 0, 10, 200);  // on the layers bar at the left edge
  for (int i = 0; i < 200 && g_interfaceManager.requestedTooltip != 2; ++i) Frame(0.04f);
  ASSERT_EQ(2, g_interfaceManager.requestedTooltip);

  const int hint = 54;
  QueueHint(0.04f, hint, true, true);
  Frame(0.04f);
  ASSERT_NE(nullptr, g_interfaceManager.FindWindow(hint));
  EXPECT_EQ(-1, g_interfaceManager.requestedTooltip);
  for (int i = 0; i < 40; ++i) {
    Frame(0.04f);
    ASSERT_EQ(0.0f, g_interfaceManager.tooltipAlpha) << "frame " << i;
  }
}

}  // namespace
