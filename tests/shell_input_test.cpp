// Input: the button state machine, the sub-frame click, the keyboard and the cursor messages.
#include "board/board_types.h"
#include "engine/interface_manager.h"
#include "tests/shell_fixture.h"

namespace {

TEST(MouseButtons, TheFourStateMachineStepsAsItsTableSays) {
  struct Case {
    bool down;
    int before, after;
  };
  const Case cases[] = {{true, 0, 1},  {true, 1, 2},  {true, 2, 2},  {true, 3, 3},
                        {false, 2, 3}, {false, 0, 0}, {false, 1, 0}, {false, 3, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.after, StepMouseButton(c.down, false, c.before)) << c.down << " " << c.before;
  }
}

TEST(MouseButtons, APressAndReleaseBetweenTwoFramesStillGivesAPress) {
  ResetInputGlobals();
  g_leftDown = 0;
  OnMouse(true, false, false, false, false, 0, 5, 6);
  OnMouse(false, false, false, false, false, 0, 5, 6);
  UpdateMouseButtons();
  EXPECT_EQ(1, g_leftButton);
  EXPECT_EQ(0, g_rightButton);
  UpdateMouseButtons();
  EXPECT_EQ(0, g_leftButton);  // a press shorter than a frame has no release
  // The same for the right button, after a release frame.
  OnMouse(false, true, false, false, false, 0, 5, 6);
  UpdateMouseButtons();
  UpdateMouseButtons();
  OnMouse(false, false, false, false, false, 0, 5, 6);
  UpdateMouseButtons();
  ASSERT_EQ(3, g_rightButton);
  OnMouse(false, true, false, false, false, 0, 5, 6);
  OnMouse(false, false, false, false, false, 0, 5, 6);
  UpdateMouseButtons();
  EXPECT_EQ(1, g_rightButton);
  EXPECT_EQ(5, g_mouseX);
  EXPECT_EQ(6, g_mouseY);
}

TEST(MouseButtons, AHeldPressGoesPressedHeldReleased) {
  ResetInputGlobals();
  g_leftDown = 0;
  OnMouse(true, false, false, false, false, 0, 0, 0);
  UpdateMouseButtons();
  EXPECT_EQ(1, g_leftButton);
  UpdateMouseButtons();
  EXPECT_EQ(2, g_leftButton);
  OnMouse(false, false, false, false, false, 0, 0, 0);
  UpdateMouseButtons();
  EXPECT_EQ(3, g_leftButton);
  UpdateMouseButtons();
  EXPECT_EQ(0, g_leftButton);
}

using InputTest = ShellTest;

TEST_F(InputTest, KeysSetTheKeyFlagOnTheWayDownOnly) {
  OnKeyboard('A', false, false);
  EXPECT_EQ(0, g_keyPressed);
  OnKeyboard('A', true, false);
  EXPECT_EQ(1, g_keyPressed);
  Frame(0.01f);
  EXPECT_EQ(0, g_keyPressed);
  // Escape outside play and the chapter scene opens nothing.
  OnKeyboard(VK_ESCAPE, true, false);
  EXPECT_EQ(1, g_keyPressed);
  EXPECT_EQ(0, g_quitting);
}

TEST_F(InputTest, LeavingTheWindowShowsTheArrowAndComingBackHidesIt) {
  g_customCursor = 1;
  g_systemCursorShown = 0;
  MsgProc(nullptr, WM_MOUSELEAVE, 0, 0, nullptr);
  EXPECT_EQ(1, g_systemCursorShown);
  MsgProc(nullptr, WM_MOUSEMOVE, 0, 0, nullptr);
  EXPECT_EQ(0, g_systemCursorShown);
}

}  // namespace

namespace {

int PauseWindows() {
  int n = 0;
  for (const CInterfaceWindow* w : g_interfaceManager.windows) n += w->id == 6;
  return n;
}

class PauseTest : public ShellTest {
 protected:
  void TearDown() override {
    g_interfaceManager.CloseAll(true);
    g_interfaceManager.Update(0.0f, 0.0);
    g_board.levelState = Intro;
    g_board.busy = 0;
    ShellTest::TearDown();
  }
};

TEST_F(PauseTest, EscapeOpensOnePauseWindowInPlayOnly) {
  for (int state : {0, 3, 5}) {
    g_screenState = state;
    OnKeyboard(VK_ESCAPE, true, false);
    g_interfaceManager.Update(0.0f, 0.0);
    EXPECT_EQ(0, PauseWindows()) << "state " << state;
  }
  g_screenState = 4;
  g_board.levelState = Intro;
  OnKeyboard(VK_ESCAPE, true, false);
  EXPECT_EQ(0, PauseWindows());
  g_board.levelState = Play;
  OnKeyboard(VK_ESCAPE, true, false);
  g_interfaceManager.Update(0.0f, 0.0);
  EXPECT_EQ(1, PauseWindows());
  OnKeyboard(VK_ESCAPE, true, false);
  g_interfaceManager.Update(0.0f, 0.0);
  EXPECT_EQ(1, PauseWindows());
}

TEST_F(PauseTest, EscapeInTheChapterSceneWaitsForTheBoardsEvents) {
  g_screenState = 6;
  g_board.busy = 1;
  OnKeyboard(VK_ESCAPE, true, false);
  EXPECT_EQ(0, PauseWindows());
  g_board.busy = 0;
  OnKeyboard(VK_ESCAPE, true, false);
  EXPECT_EQ(1, PauseWindows());
}

TEST_F(PauseTest, LosingTheFocusPausesPlayUnlessThePlayerQuit) {
  g_screenState = 4;
  g_board.levelState = Play;
  OnKeyboard(VK_F4, true, true);
  EXPECT_EQ(1, g_quitting);
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), message.message);
  MsgProc(nullptr, WM_KILLFOCUS, 0, 0, nullptr);
  EXPECT_EQ(0, PauseWindows());
  g_quitting = 0;
  MsgProc(nullptr, WM_KILLFOCUS, 0, 0, nullptr);
  EXPECT_EQ(1, PauseWindows());
}

}  // namespace
