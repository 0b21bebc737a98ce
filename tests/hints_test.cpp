// Hints shown once per profile, the hint queue and the new-game reset of the save block.
#include "engine/hints.h"

#include <gtest/gtest.h>

#include "engine/progress_reset.h"
#include "tests/handler_test_fixture.h"

namespace {

class HintsTest : public HandlerTest {
 protected:
  static int SoundPlays(int id) {
    const SoundSlot* slot = g_pSoundManager ? g_pSoundManager->Slot(id) : nullptr;
    return slot ? slot->lastVoice + 1 : 0;
  }
  static const CInterfaceControl* Arrow() { return g_interfaceManager.FindControl(14); }
};

TEST_F(HintsTest, QueueKeepsThePendingHint) {
  QueueHint(1.5f, 55, false, true);
  QueueHint(1.0f, 54, true, false);  // the same frame: ignored while the first waits
  EXPECT_EQ(g_queuedHint, 55);
  EXPECT_EQ(g_queuedHintDelay, 1.5f);
  EXPECT_EQ(g_queuedHintForce, 0);
  EXPECT_EQ(g_queuedHintDims, 1);

  // Ids without a window and hints already seen are not queued.
  g_queuedHint = -1;
  g_queuedHintDelay = 0.0f;
  g_saveBlock[54] = 1;
  for (int id : {49, 69, 70, 54}) {
    QueueHint(1.0f, id, false, true);
    EXPECT_EQ(g_queuedHint, -1) << id;
  }
  QueueHint(1.0f, 54, true, false);  // forced
  EXPECT_EQ(g_queuedHint, 54);
  EXPECT_EQ(g_queuedHintForce, 1);

  // A hint queued with no delay never counts down; the next one replaces it.
  g_queuedHint = -1;
  g_queuedHintDelay = 0.0f;
  QueueHint(0.0f, 50, false, true);
  QueueHint(2.0f, 51, false, true);
  EXPECT_EQ(g_queuedHint, 51);
  EXPECT_EQ(g_queuedHintDelay, 2.0f);
}

TEST_F(HintsTest, ShowOpensTheWindowOnceAndPlaysTheSound) {
  StartSilentSound();
  g_board.dragging = 1;
  g_board.chainState = 2;
  ShowHint(50, 0, 1);
  ASSERT_EQ(OpenWindowIds(), (std::vector<int>{50}));
  const CInterfaceWindow* w = g_interfaceManager.windows.back();
  EXPECT_EQ(w->dimsScreen, 1);
  EXPECT_EQ(w->takesInput, 1);
  EXPECT_EQ(w->fadeIn, 1);
  EXPECT_EQ(w->sliding, 0);
  EXPECT_EQ(g_saveBlock[50], 1);
  EXPECT_EQ(SoundPlays(25), 1);
  EXPECT_EQ(g_board.dragging, 0);  // the board's selection was cleared
  EXPECT_EQ(g_board.chainState, -1);
  // The text box shows the hint's string, with the confirmation image under it.
  const CInterfaceControl* text = ControlOf(w, ControlType::TextBoxAlt);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->stringId, 128);
  EXPECT_NE(g_interfaceManager.FindControl(kConfirmImageId), nullptr);

  // Shown already: nothing without force, not even the sound.
  ShowHint(50, 0, 1);
  EXPECT_EQ(CountWindows(50), 1);
  EXPECT_EQ(SoundPlays(25), 1);
  ShowHint(50, 1, 0);
  EXPECT_EQ(CountWindows(50), 2);
  EXPECT_EQ(g_interfaceManager.windows.back()->dimsScreen, 0);
  EXPECT_EQ(SoundPlays(25), 2);

  // Hints without a window are never shown.
  for (int id : {49, 69, 70}) ShowHint(id, 1, 1);
  EXPECT_EQ(g_interfaceManager.windows.size(), 2u);
  EXPECT_EQ(g_saveBlock[69], 0);
}

TEST_F(HintsTest, PowerUpHintPointsAtTheFirstChargedPowerUp) {
  struct Case {
    std::vector<int> charged;
    int x;
  };
  const Case cases[] = {{{}, 160}, {{1, 3}, 229}, {{0}, 160}, {{3}, 367}, {{2, 1}, 229}};
  for (const Case& c : cases) {
    ClearShellState();
    g_saveBlock[55] = 0;
    g_board.mode = 2;  // thresholds 15, 20, 25, 30
    for (int i : c.charged) g_board.charges[i] = 30.0f;
    g_board.charges[0] = c.charged.empty() || c.charged[0] != 0 ? 14.9f : 15.0f;
    ShowHint(55, 0, 1);
    ASSERT_NE(Arrow(), nullptr);
    EXPECT_EQ(Arrow()->x, c.x);
    EXPECT_EQ(Arrow()->width, c.x);
    EXPECT_EQ(Arrow()->y, 535);
    EXPECT_EQ(Arrow()->height, 525);
  }
}

TEST_F(HintsTest, SceneHintPointsAtTheFirstCompleteSlot) {
  const int none[4] = {0, 15, 30, 0};
  const int third[4] = {15, 0, 31, 31};
  for (const int* masks : {none, third}) {
    ClearShellState();
    g_saveBlock[62] = 0;
    for (int k = 0; k < 4; ++k) g_back.slotMasks[k] = masks[k];
    ShowHint(62, 0, 1);
    ASSERT_NE(Arrow(), nullptr);
    EXPECT_EQ(Arrow()->x, masks == none ? 258 : 448);
    EXPECT_EQ(Arrow()->width, Arrow()->x);
  }
}

TEST_F(HintsTest, ResetProgressKeepsWhatTheGameEarned) {
  for (bool all : {false, true}) {
    for (int slot = 0; slot < kSaveBlockCapacity; ++slot) g_saveBlock[slot] = 7;
    ResetProgress(all);
    EXPECT_EQ(g_saveBlock[SaveSlot::Score], 0);
    EXPECT_EQ(g_saveBlock[SaveSlot::Level], 0);
    EXPECT_EQ(g_saveBlock[SaveSlot::GameMode], 1);
    EXPECT_EQ(g_saveBlock[SaveSlot::ShapeChoice], 1);
    EXPECT_EQ(g_saveBlock[SaveSlot::SceneMarker], -1);
    EXPECT_EQ(g_saveBlock[SaveSlot::IntroComicSeen], 0);
    EXPECT_EQ(g_saveBlock[SaveSlot::TimedPlay], -1);
    for (int slot = 71; slot <= 100; ++slot) EXPECT_EQ(g_saveBlock[slot], 0) << slot;
    const int kept = all ? 0 : 7;
    EXPECT_EQ(g_saveBlock[SaveSlot::GameCompleted], kept);
    for (int slot = 50; slot <= 70; ++slot) EXPECT_EQ(g_saveBlock[slot], kept) << slot;
    for (int slot = 101; slot <= 196; ++slot) EXPECT_EQ(g_saveBlock[slot], kept) << slot;
    // Reserved slots are never touched.
    for (int slot : {2, 7, 9, 11, 32, 34, 49, 197, 199}) EXPECT_EQ(g_saveBlock[slot], 7) << slot;
  }
}

}  // namespace
