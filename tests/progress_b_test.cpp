// Game B's hints and interface event handler: its hint sound and windows, the arrows placed when
// a hint shows, the confirmation image 37, no timed-play question, 12-character profile names and
// its name messages.
#include <gtest/gtest.h>

#include "engine/edition.h"
#include "engine/hints.h"
#include "engine/progress_reset.h"
#include "tests/handler_test_fixture.h"

namespace {

class GameBProgressTest : public HandlerTest {
 protected:
  void SetUp() override {
    HandlerTest::SetUp();
    SetEdition(kOltavaEdition);
    LoadStrings({});
  }
  void TearDown() override {
    SetEdition(kBrakmereEdition);
    HandlerTest::TearDown();
  }
  static int SoundPlays(int id) {
    const SoundSlot* slot = g_pSoundManager ? g_pSoundManager->Slot(id) : nullptr;
    return slot ? slot->lastVoice + 1 : 0;
  }
  static int MessageString() {
    const CInterfaceWindow* w = g_interfaceManager.FindWindow(17);
    if (!w) return -1;
    const CInterfaceControl* label = ControlOf(w, ControlType::Label);
    return label ? label->stringId : -1;
  }
};

TEST_F(GameBProgressTest, HintsOpenGameBWindowsWithTheirSound) {
  StartSilentSound();
  ShowHint(50, 0, 1);
  ASSERT_EQ(OpenWindowIds(), (std::vector<int>{50}));
  EXPECT_EQ(SoundPlays(24), 1);
  EXPECT_EQ(SoundPlays(25), 0);
  const CInterfaceWindow* w = g_interfaceManager.windows.back();
  EXPECT_EQ(ControlOf(w, ControlType::TextBoxAlt)->stringId, 113);
  EXPECT_NE(ControlOf(w, ControlType::MorpherView), nullptr);
  EXPECT_EQ(g_saveBlock[50], 1);

  // 68 to 70 have no window and are neither shown nor queued.
  for (int id : {68, 69, 70}) {
    ShowHint(id, 1, 1);
    QueueHint(1.0f, id, true, true);
    EXPECT_EQ(g_saveBlock[id], 0) << id;
    EXPECT_EQ(g_queuedHint, -1) << id;
  }
  EXPECT_EQ(CountWindows(68), 0);
  QueueHint(1.0f, 67, false, true);
  EXPECT_EQ(g_queuedHint, 67);
}

TEST_F(GameBProgressTest, HintArrowsPointAtThePowerUpAndTheCompleteSlot) {
  // Hint 54 with no power-up charged: the arrow's start and target columns at 152.
  ShowHint(54, 1, 1);
  const CInterfaceControl* arrow = g_interfaceManager.FindControl(14);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->x, 152);
  EXPECT_EQ(arrow->width, 152);
  ClearShellState();
  // Hint 61 with slots 2 and 3 complete points at slot 2; with none at 285.
  g_back.slotMasks[2] = 31;
  g_back.slotMasks[3] = 31;
  ShowHint(61, 1, 1);
  arrow = g_interfaceManager.FindControl(14);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->x, 285 + 76 * 2);
  ClearShellState();
  ShowHint(61, 1, 1);
  EXPECT_EQ(g_interfaceManager.FindControl(14)->x, 285);
  // Game A's arrow hints are plain hints in game B.
  ClearShellState();
  g_back.slotMasks[1] = 31;
  ShowHint(62, 1, 1);
  EXPECT_EQ(g_interfaceManager.FindControl(14), nullptr);
  ShowHint(55, 1, 1);
  EXPECT_EQ(g_interfaceManager.FindControl(14)->x, 0);  // placed by its caller
}

TEST_F(GameBProgressTest, ConfirmationImage37ClosesTheHint) {
  OpenMenuWindow(InterfaceLayout::ProfileList, false);
  ShowHint(64, 1, 1);
  ASSERT_NE(g_interfaceManager.FindControl(37), nullptr);
  EXPECT_EQ(g_interfaceManager.FindControl(39), nullptr);
  Click(39, 64);  // game A's number does nothing here
  EXPECT_EQ(OpenWindowIds(), (std::vector<int>{3, 64}));
  Click(37, 64);
  EXPECT_EQ(OpenWindowIds(), (std::vector<int>{3}));
}

TEST_F(GameBProgressTest, NoTimedPlayQuestion) {
  g_saveBlock[SaveSlot::TimedPlay] = -5;  // a reserved slot in game B
  Click(38, 27);
  Click(37, 27);
  EXPECT_EQ(g_saveBlock[SaveSlot::TimedPlay], -5);
  EXPECT_FALSE(g_transitionRunning);
  EXPECT_EQ(OpenMenuWindow(InterfaceLayout::TimedPlayQuestion, true), nullptr);
  // The counter button's event changes nothing and lets it count on.
  EXPECT_EQ(OnInterfaceEvent(InterfaceEvent{InterfaceEventKind::CounterPressed, 9, 40, 2}), 0);
  EXPECT_TRUE(g_interfaceManager.windows.empty());
}

TEST_F(GameBProgressTest, ProfileNamesOfTwelveCharactersAndGameBMessages) {
  ASSERT_NE(OpenMenuWindow(InterfaceLayout::FirstProfile, false), nullptr);
  Type(u"ab");
  Click(23, 2);
  EXPECT_EQ(MessageString(), 32);
  Click(28, 17);
  Type(u"cdefghijklmnop");  // 16 typed, 12 kept
  g_interfaceManager.OnKey(13);
  ASSERT_EQ(g_profiles.size(), 1u);
  EXPECT_EQ(ProfileName(0), u"abcdefghijkl");
  EXPECT_EQ(ReadBytes("abcdefghijkl.sav").size(), 600u);
  // The greeting is string 62 from string 61; the list rows string 23.
  EXPECT_EQ(Text(62), Text(61) + u" abcdefghijkl !");
  EXPECT_EQ(Text(23), u"abcdefghijkl\n");

  g_interfaceManager.CloseAll(true);
  g_interfaceManager.Update(0.0f, 0.0);
  OpenMenuWindow(InterfaceLayout::NewProfile, false);
  Type(u"ABCDEFGHIJKL");
  Click(23, 2);
  EXPECT_EQ(MessageString(), 31);
  EXPECT_EQ(g_profiles.size(), 1u);
}

}  // namespace
