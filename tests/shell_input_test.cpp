// Input: the button state machine, quick clicks through the real window path, the keyboard and the
// cursor messages.
#include <array>
#include <vector>

#include "board/board_types.h"
#include "engine/framework_adapt.h"
#include "engine/interface_events.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"
#include "platform/window_internal.h"
#include "tests/board_fixture.h"
#include "tests/shell_fixture.h"

namespace {

TEST(MouseButtons, TheFourStateMachineStepsAsItsTableSays) {
  struct Case {
    bool down;
    int before, after;
  };
  // A press right after a release (3) is a new press; a release after a one-frame press is a release.
  const Case cases[] = {{true, 0, 1},  {true, 1, 2},  {true, 2, 2},  {true, 3, 1},
                        {false, 2, 3}, {false, 0, 0}, {false, 1, 3}, {false, 3, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.after, StepMouseButton(c.down, c.before)) << c.down << " " << c.before;
  }
}

// The machines of both buttons over frames, after the reports of each frame.
struct ButtonFrames {
  std::vector<int> left, right;
};

TEST(MouseButtons, EveryPressAndReleaseBetweenTwoFramesIsSeenInOrder) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::array<bool, 2>>> reports;  // per frame: (left, right) states reported
    ButtonFrames expected;
  };
  const Case cases[] = {
      {"a click within one frame", {{{true, false}, {false, false}}, {}, {}}, {{1, 3, 0}, {0, 0, 0}}},
      {"a right click within one frame", {{{false, true}, {false, false}}, {}, {}}, {{0, 0, 0}, {1, 3, 0}}},
      {"both buttons clicked in one frame",
       {{{true, false}, {true, true}, {false, true}, {false, false}}, {}, {}},
       {{1, 3, 0}, {1, 3, 0}}},
      {"a double click within one frame",
       {{{true, false}, {false, false}, {true, false}, {false, false}}, {}, {}, {}, {}},
       {{1, 3, 1, 3, 0}, {0, 0, 0, 0, 0}}},
      {"a press in the frame after a release",
       {{{true, false}}, {}, {{false, false}}, {{true, false}}, {{false, false}}, {}},
       {{1, 2, 3, 1, 3, 0}, {0, 0, 0, 0, 0, 0}}},
      {"a release and a new press within one frame",
       {{{true, false}}, {}, {{false, false}, {true, false}}, {}, {{false, false}}, {}},
       {{1, 2, 3, 1, 3, 0}, {0, 0, 0, 0, 0, 0}}},
      {"a press held over frames",
       {{{true, false}}, {}, {}, {{false, false}}, {}},
       {{1, 2, 2, 3, 0}, {0, 0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    ResetInputGlobals();
    g_leftDown = g_rightDown = 0;
    ButtonFrames seen;
    for (const auto& frame : c.reports) {
      for (const auto& report : frame) OnMouse(report[0], report[1], false, false, false, 0, 5, 6);
      UpdateMouseButtons();
      seen.left.push_back(g_leftButton);
      seen.right.push_back(g_rightButton);
    }
    EXPECT_EQ(c.expected.left, seen.left) << c.name;
    EXPECT_EQ(c.expected.right, seen.right) << c.name;
  }
  EXPECT_EQ(5, g_mouseX);
  EXPECT_EQ(6, g_mouseY);
}

// Each button's changes wait with the pointer position they happened at. A step that takes a left
// and a right change at once is seen where the left one happened; one that takes a single change,
// where that change happened; one that takes none, where the pointer is.
TEST(MouseButtons, LeftAndRightChangesKeepTheirOwnPositions) {
  struct Report {
    bool left, right;
    int x, y;
  };
  struct Case {
    const char* name;
    std::vector<Report> reports;           // all before the first step
    std::vector<std::array<int, 4>> seen;  // per step: left, right, x, y
  };
  const Case cases[] = {
      {"left and right clicks overlapping",
       {{true, false, 10, 11}, {true, true, 20, 21}, {false, true, 30, 31}, {false, false, 40, 41}},
       {{1, 1, 10, 11}, {3, 3, 30, 31}, {0, 0, 40, 41}}},
      {"a right click alone",
       {{false, true, 90, 91}, {false, false, 95, 96}, {false, false, 99, 98}},
       {{0, 1, 90, 91}, {0, 3, 95, 96}, {0, 0, 99, 98}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetInputGlobals();
    for (const Report& r : c.reports) OnMouse(r.left, r.right, false, false, false, 0, r.x, r.y);
    for (size_t i = 0; i < c.seen.size(); ++i) {
      UpdateMouseButtons();
      EXPECT_EQ(c.seen[i], (std::array<int, 4>{g_leftButton, g_rightButton, g_mouseX, g_mouseY}))
          << "step " << i;
    }
  }
  ResetInputGlobals();
}

TEST(MouseButtons, AFloodOfClicksKeepsTheLastStateAndEndsUp) {
  ResetInputGlobals();
  g_leftDown = 0;
  for (int i = 0; i < 50; ++i) {
    OnMouse(true, false, false, false, false, 0, 0, 0);
    OnMouse(false, false, false, false, false, 0, 0, 0);
  }
  OnMouse(true, false, false, false, false, 0, 0, 0);
  std::vector<int> seen;
  for (int i = 0; i < 12; ++i) {
    UpdateMouseButtons();
    seen.push_back(g_leftButton);
  }
  // The queue is bounded; what it holds is shown in order and the button ends held.
  EXPECT_EQ((std::vector<int>{1, 3, 1, 3, 1, 3, 1, 2, 2, 2, 2, 2}), seen);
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

// A press on the heads-up display's menu button drops the selection and pauses through the shell;
// a press just outside its rim does neither.
TEST_F(PauseTest, TheBoardsMenuButtonPausesTheGame) {
  struct Case {
    int x, y;
    bool pauses;
  };
  for (const Case c : {Case{422, 579, true}, Case{436, 579, true}, Case{422, 565, true},
                       Case{437, 579, false}, Case{422, 594, false}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    g_screenState = 4;
    ASSERT_TRUE(board_fixture::Build(g_board, Swap, Rect, {"ab", "ba"}));
    Piece* p = g_board.PieceAt(board_fixture::X(0), board_fixture::Y(0));
    p->selected = 1;
    g_board.selection.push_back(p);
    g_mouseX = c.x;
    g_mouseY = c.y;
    g_leftButton = 1;
    g_board.Update(0.02f, 0.0f);
    g_leftButton = 0;
    g_interfaceManager.Update(0.0f, 0.0);
    EXPECT_EQ(c.pauses ? 1 : 0, PauseWindows());
    EXPECT_EQ(c.pauses ? 0 : 1, g_board.selectionCount());
    // Closed at once; the next update finds no dimming window left.
    g_interfaceManager.CloseAll(true);
    g_interfaceManager.Update(0.0f, 0.0);
    g_interfaceManager.Update(0.0f, 0.0);
  }
  g_board.Clear();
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

namespace {

// The real way in: mouse buttons on a window of the shell's window procedure, posted as the SDL
// events are, handed to the mouse callback by the message loop and stepped by the frames.
class QuickClickTest : public ShellTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool GameB() const override { return GetParam(); }

  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    DXUTSetCallbackMouse(OnMouse, true);
    DXUTSetCallbackMsgProc(MsgProc);
    DXUTGetState().handlePause = true;
    savedHandler_ = g_interfaceEventHandler;
    g_interfaceEventHandler = OnInterfaceEvent;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = MainWindowProc;
    wc.lpszClassName = u"QuickClickTestClass";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    hwnd_ = CreateWindowW(u"QuickClickTestClass", u"test", WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                          CW_USEDEFAULT, CW_USEDEFAULT, 800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
    Pump();
  }
  void TearDown() override {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    UnregisterClassW(u"QuickClickTestClass", nullptr);
    g_interfaceEventHandler = savedHandler_;
    PlatformReleaseDestroyedWindows();
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    ShellTest::TearDown();
  }

  // Every waiting SDL event and message handled, as the main loop does between two frames.
  static void Pump() {
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  // A press and its release that arrive together, as a quick click or a tap does (button 1 left,
  // 3 right, as SDL numbers them).
  void QuickClick(int button, int x, int y) {
    PlatformInjectMouseButton(hwnd_, button, true, x, y);
    PlatformInjectMouseButton(hwnd_, button, false, x, y);
  }

  // From the loading screen to the menu, whose first-profile window asks for a name; "Ann" typed.
  // Its OK button, or null.
  const CInterfaceControl* OpenFirstProfileWindow() {
    LoadStringTable();
    SetScreenState(2, 0, 0);
    for (int i = 0; i < 400 && g_screenState != 3; ++i) Frame(0.04f);
    EXPECT_EQ(3, g_screenState);
    for (int i = 0; i < 60; ++i) Frame(0.04f);  // the window has faded in
    const CInterfaceControl* ok = g_interfaceManager.FindControl(23);
    if (!ok || ok->width <= 0) return nullptr;
    PlatformInjectChar(hwnd_, "Ann");
    Pump();
    EXPECT_TRUE(g_profiles.empty());
    return ok;
  }

  HWND hwnd_ = nullptr;
  InterfaceEventHandler savedHandler_ = nullptr;
};

TEST_P(QuickClickTest, AClickWithinOneFrameIsPressedThenReleasedForBothButtons) {
  for (int button : {1, 3}) {
    SCOPED_TRACE(button == 1 ? "left" : "right");
    QuickClick(button, 400, 300);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
      Pump();
      Frame(0.02f);
      seen.push_back(button == 1 ? g_leftButton : g_rightButton);
    }
    EXPECT_EQ((std::vector<int>{1, 3, 0}), seen);
    EXPECT_EQ(400, g_mouseX);
    EXPECT_EQ(300, g_mouseY);
  }
}

// From the loading screen to the menu, whose first-profile window asks for a name: typed, then a
// quick click on its OK takes it.
TEST_P(QuickClickTest, AQuickClickOnTheFirstProfileWindowsOkIsTaken) {
  LoadStringTable();
  SetScreenState(2, 0, 0);
  for (int i = 0; i < 400 && g_screenState != 3; ++i) Frame(0.04f);
  ASSERT_EQ(3, g_screenState);
  for (int i = 0; i < 60; ++i) Frame(0.04f);  // the window has faded in
  const CInterfaceControl* ok = g_interfaceManager.FindControl(23);
  ASSERT_NE(nullptr, ok) << "no name window";
  ASSERT_GT(ok->width, 0);
  PlatformInjectChar(hwnd_, "Ann");
  Pump();
  ASSERT_TRUE(g_profiles.empty());
  QuickClick(1, ok->x + ok->width / 2, ok->y + ok->height / 2);
  for (int i = 0; i < 3; ++i) {
    Pump();
    Frame(0.02f);
  }
  ASSERT_EQ(1u, g_profiles.size());
  EXPECT_EQ(std::u16string(u"Ann"), std::u16string(g_profiles[0]->name));
}

// While game time is paused nothing steps: a click made then, and the pointer then moved onto OK,
// makes no profile when time runs again; a button held over the resume is seen as held.
TEST_P(QuickClickTest, AClickWhileTimeIsPausedIsNotPlayedAfterTheResume) {
  const CInterfaceControl* ok = OpenFirstProfileWindow();
  ASSERT_NE(nullptr, ok);
  const int okX = ok->x + ok->width / 2, okY = ok->y + ok->height / 2;
  struct Case {
    const char* name;
    bool clickOnOk;     // the click on OK itself, else elsewhere and the pointer then moved onto OK
    bool pauseBetween;  // frames run while paused between the click and the resume
  };
  const Case cases[] = {{"on OK, frames between", true, true},
                        {"elsewhere, then onto OK, frames between", false, true},
                        {"on OK, resumed at once", true, false},
                        {"elsewhere, then onto OK, resumed at once", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformInjectKey(hwnd_, VK_PAUSE, true, false);
    PlatformInjectKey(hwnd_, VK_PAUSE, false, false);
    Pump();
    ASSERT_TRUE(DXUTIsTimePaused());
    if (c.clickOnOk) {
      QuickClick(1, okX, okY);
    } else {
      QuickClick(1, 120, 80);
      PlatformInjectMouseMove(hwnd_, okX, okY);
    }
    if (c.pauseBetween) {
      for (int i = 0; i < 3; ++i) {
        Pump();
        Frame(0.02f);
      }
    }
    PlatformInjectKey(hwnd_, VK_PAUSE, true, false);
    PlatformInjectKey(hwnd_, VK_PAUSE, false, false);
    for (int i = 0; i < 4; ++i) {
      Pump();
      ASSERT_FALSE(DXUTIsTimePaused());
      Frame(0.02f);
      EXPECT_EQ(0, g_leftButton) << "frame " << i;
    }
    EXPECT_TRUE(g_profiles.empty());
  }

  // Pressed while paused and held over the resume: pressed, then held, then released where let go.
  PlatformInjectKey(hwnd_, VK_PAUSE, true, false);
  Pump();
  PlatformInjectMouseButton(hwnd_, 1, true, 120, 80);
  Pump();
  Frame(0.02f);
  PlatformInjectKey(hwnd_, VK_PAUSE, true, false);
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    Pump();
    Frame(0.02f);
    seen.push_back(g_leftButton);
  }
  EXPECT_EQ((std::vector<int>{1, 2, 2}), seen);
  PlatformInjectMouseButton(hwnd_, 1, false, 130, 90);
  Pump();
  Frame(0.02f);
  EXPECT_EQ(3, g_leftButton);
  EXPECT_TRUE(g_profiles.empty());
}

// A press and its release are each seen where they happened, however far the pointer went before
// the frames stepped them; the drawn cursor follows the pointer meanwhile.
TEST_P(QuickClickTest, AQueuedPressAndReleaseKeepTheirPointerPositions) {
  const CInterfaceControl* ok = OpenFirstProfileWindow();
  ASSERT_NE(nullptr, ok);
  const int okX = ok->x + ok->width / 2, okY = ok->y + ok->height / 2;
  PlatformInjectMouseMove(hwnd_, okX, okY);
  QuickClick(1, okX, okY);
  PlatformInjectMouseMove(hwnd_, 700, 550);
  struct Seen {
    int button, x, y;
  };
  std::vector<Seen> seen;
  for (int i = 0; i < 3; ++i) {
    Pump();
    EXPECT_EQ(700, g_pointerX);
    EXPECT_EQ(550, g_pointerY);
    Frame(0.02f);
    seen.push_back({g_leftButton, g_mouseX, g_mouseY});
  }
  EXPECT_EQ(1, seen[0].button);
  EXPECT_EQ(okX, seen[0].x);
  EXPECT_EQ(okY, seen[0].y);
  EXPECT_EQ(3, seen[1].button);
  EXPECT_EQ(okX, seen[1].x);
  EXPECT_EQ(okY, seen[1].y);
  EXPECT_EQ(0, seen[2].button);
  EXPECT_EQ(700, seen[2].x);
  EXPECT_EQ(550, seen[2].y);
  ASSERT_EQ(1u, g_profiles.size()) << "the click on OK was lost";
}

// In a window of another shape than the picture's, bands lie above and below it. A press in a band
// is outside the game: beside a control at the picture's edge it takes nothing, nor does the
// release of a press begun there; a press on the control let go in the band is a press dragged
// off it. The drawn cursor stays at the picture's edge meanwhile.
TEST_P(QuickClickTest, APressInABandBesideTheEdgeTakesNothing) {
  ASSERT_NE(nullptr, OpenFirstProfileWindow());
  CInterfaceControl* ok = g_interfaceManager.FindControl(23);
  ASSERT_NE(nullptr, ok);
  ok->y = 0;                                                                // OK at the picture's top edge
  SetWindowPos(hwnd_, nullptr, 0, 0, 800, 900, SWP_NOMOVE | SWP_NOZORDER);  // the picture at y 150..749
  Pump();
  Frame(0.02f);
  const int x = ok->x + ok->width / 2;  // window and game x are the same
  const int onOk = 150 + ok->height / 2, inBand = 100;
  struct Step {
    int button;  // 1 a press or release of the left button, 0 a move
    bool down;
    int y;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> seen;  // the left button's machine after each step's frame
  };
  const Case cases[] = {
      {"a click in the band above OK", {{1, true, inBand}, {1, false, inBand}}, {0, 0}},
      {"a press in the band let go on OK",
       {{1, true, inBand}, {0, false, onOk}, {1, false, onOk}},
       {0, 0, 0}},
      {"a press on OK let go in the band",
       {{1, true, onOk}, {0, false, inBand}, {1, false, inBand}},
       {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> seen;
    for (const Step& step : c.steps) {
      if (step.button == 0)
        PlatformInjectMouseMove(hwnd_, x, step.y);
      else
        PlatformInjectMouseButton(hwnd_, step.button, step.down, x, step.y);
      Pump();
      Frame(0.02f);
      seen.push_back(g_leftButton);
    }
    EXPECT_EQ(c.seen, seen);
    int cursorX = 0, cursorY = 0;
    CursorPosition(RECT{0, 0, 26, 34}, &cursorX, &cursorY);  // a pointer drawn right of and below its tip
    EXPECT_EQ(x, cursorX);
    EXPECT_EQ(c.steps.back().y == inBand ? 0 : onOk - 150, cursorY);
    for (int i = 0; i < 3; ++i) {
      Pump();
      Frame(0.02f);
    }
    EXPECT_TRUE(g_profiles.empty());
  }
  // A click on OK itself takes it.
  PlatformInjectMouseButton(hwnd_, 1, true, x, onOk);
  PlatformInjectMouseButton(hwnd_, 1, false, x, onOk);
  for (int i = 0; i < 3; ++i) {
    Pump();
    Frame(0.02f);
  }
  EXPECT_EQ(1u, g_profiles.size());
}

// Alt+Enter switches full screen; the name box takes only a plain Enter.
TEST_P(QuickClickTest, AltEnterDoesNotSubmitTheNameBeingTyped) {
  LoadStringTable();
  SetScreenState(2, 0, 0);
  for (int i = 0; i < 400 && g_screenState != 3; ++i) Frame(0.04f);
  ASSERT_EQ(3, g_screenState);
  for (int i = 0; i < 60; ++i) Frame(0.04f);
  ASSERT_NE(nullptr, g_interfaceManager.FindControl(23)) << "no name window";
  PlatformInjectChar(hwnd_, "Ann");
  Pump();
  OnKeyboard(VK_RETURN, true, true);
  for (int i = 0; i < 3; ++i) Frame(0.02f);
  EXPECT_TRUE(g_profiles.empty());
  EXPECT_NE(nullptr, g_interfaceManager.FindControl(23)) << "the name window closed";
  OnKeyboard(VK_RETURN, true, false);
  for (int i = 0; i < 3; ++i) Frame(0.02f);
  ASSERT_EQ(1u, g_profiles.size());
  EXPECT_EQ(std::u16string(u"Ann"), std::u16string(g_profiles[0]->name));
}

INSTANTIATE_TEST_SUITE_P(BothGames, QuickClickTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "oltava" : "brakmere");
                         });

}  // namespace
