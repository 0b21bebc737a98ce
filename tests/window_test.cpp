// Windows and messages: SDL input as window messages, the window-to-game mouse transform, key
// translation and mouse tracking, through the same injection path the SDL events take.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32.h"
#include "platform/window_internal.h"

namespace {

std::vector<MSG> g_seen;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETMINMAXINFO) {
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{800, 600};
    return 0;
  }
  g_seen.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecordingProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = u"WindowTestClass";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    hwnd_ = CreateWindowW(u"WindowTestClass", u"test", WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                          800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
    Drain();
  }
  void TearDown() override {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    UnregisterClassW(u"WindowTestClass", nullptr);
    Drain();
  }
  // Everything in the queue, in order (without dispatching).
  std::vector<MSG> Drain() {
    std::vector<MSG> out;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) out.push_back(m);
    return out;
  }
  std::vector<MSG> Only(UINT message) {
    std::vector<MSG> out;
    for (const MSG& m : Drain())
      if (m.message == message) out.push_back(m);
    return out;
  }
  HWND hwnd_ = nullptr;
};

TEST_F(WindowTest, ClassesRegisterOnceAndWindowsGetTheirCreationMessages) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = u"WindowTestClass";
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

  RECT client{};
  ASSERT_TRUE(GetClientRect(hwnd_, &client));
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  EXPECT_EQ(FindWindowW(u"WindowTestClass", nullptr), hwnd_);
  EXPECT_NE(PlatformGetSdlWindow(hwnd_), nullptr);

  g_seen.clear();
  SendMessageW(hwnd_, WM_CLOSE, 0, 0);  // default processing destroys it
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen.back().message, static_cast<UINT>(WM_DESTROY));
  EXPECT_FALSE(IsWindow(hwnd_));
  EXPECT_EQ(FindWindowW(u"WindowTestClass", nullptr), nullptr);
}

// Window pixels -> game pixels through the letterbox of the window's current size; off the
// picture (in a band), off the game screen.
TEST_F(WindowTest, MousePositionsAreMappedIntoTheLetterboxedGameScreen) {
  struct Case {
    int width, height, wx, wy, gx, gy;
  } cases[] = {
      {800, 600, 0, 0, 0, 0},          {800, 600, 799, 599, 799, 599}, {1000, 600, 100, 0, 0, 0},
      {1000, 600, 899, 599, 799, 599}, {1000, 600, 50, 300, -50, 300}, {800, 900, 400, 150, 400, 0},
      {800, 900, 400, 749, 400, 599},  {800, 900, 400, 800, 400, 650}, {1600, 1200, 801, 601, 400, 300},
  };
  for (const Case& c : cases) {
    SetWindowPos(hwnd_, nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
    Drain();
    PlatformInjectMouseMove(hwnd_, c.wx, c.wy);
    std::vector<MSG> moves = Only(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), c.gx)
        << c.width << "x" << c.height << " at " << c.wx << "," << c.wy;
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), c.gy)
        << c.width << "x" << c.height << " at " << c.wx << "," << c.wy;
  }
}

POINT g_desktopPointer;
bool FakeDesktopPointer(int* x, int* y) {
  *x = g_desktopPointer.x;
  *y = g_desktopPointer.y;
  return true;
}
bool NoDesktopPointer(int*, int*) {
  return false;
}

// A change of the window's size under a pointer that does not move reports where the pointer now
// is on the game screen: a move over the window (off the picture off the screen), a leave beside it.
TEST_F(WindowTest, ASizeChangeReportsWhereThePointerIsNow) {
  PlatformSetDesktopPointerSourceForTests(FakeDesktopPointer);
  ShowWindow(hwnd_, SW_SHOW);
  struct Case {
    int width, height, wx, wy;  // the new size; the pointer in window pixels
    bool move;
    int gx, gy;
  } cases[] = {
      {1000, 600, 600, 300, true, 500, 300}, {1000, 600, 20, 590, true, -80, 590},
      {800, 900, 400, 100, true, 400, -50},  {800, 900, 799, 899, true, 799, 749},
      {800, 600, 900, 300, false, 0, 0},     {800, 600, 400, -3, false, 0, 0},
  };
  for (const Case& c : cases) {
    // The pointer is over the window, which asks to hear when it leaves.
    SetWindowPos(hwnd_, nullptr, 0, 0, c.width + 10, c.height + 10, SWP_NOMOVE | SWP_NOZORDER);
    Drain();
    PlatformInjectMouseMove(hwnd_, 5, 5);
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd_, 0};
    ASSERT_TRUE(TrackMouseEvent(&track));
    Drain();
    RECT r{};
    ASSERT_TRUE(GetWindowRect(hwnd_, &r));
    g_desktopPointer = POINT{r.left + c.wx, r.top + c.wy};
    SetWindowPos(hwnd_, nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
    std::vector<MSG> moves, leaves;
    for (const MSG& m : Drain()) {
      if (m.message == WM_MOUSEMOVE) moves.push_back(m);
      if (m.message == WM_MOUSELEAVE) leaves.push_back(m);
    }
    ASSERT_EQ(moves.size(), c.move ? 1u : 0u) << c.width << "x" << c.height << " at " << c.wx << "," << c.wy;
    EXPECT_EQ(leaves.size(), c.move ? 0u : 1u) << c.width << "x" << c.height << " at " << c.wx << "," << c.wy;
    if (!c.move) continue;
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), c.gx) << c.width << "x" << c.height << " at " << c.wx;
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), c.gy) << c.width << "x" << c.height << " at " << c.wy;
  }
  PlatformSetDesktopPointerSourceForTests(nullptr);
}

// The pointer entering the window is told where it is now. The move SDL sends with the entry has
// the place of the crossing in the window as it stood then: shown under the pointer, then made
// full screen before its events were read, that place read against the full screen's geometry
// would be far from the pointer. Where the desktop has no pointer to read, the crossing's place is
// all there is. Moves after the entry are told as they come.
TEST_F(WindowTest, ThePointerEnteringIsToldWhereItIsNow) {
  ShowWindow(hwnd_, SW_SHOW);
  SetWindowPos(hwnd_, nullptr, 0, 0, 1280, 1024, SWP_NOMOVE | SWP_NOZORDER);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(hwnd_, &r));
  struct Case {
    const char* name;
    bool desktopPointer;
    int gx, gy;  // the move told for the entry
  };
  // The pointer rests at window (700, 222); the crossing says (460, 10). 1280x1024 shows the
  // picture 1.6 times as large below a 32-pixel band.
  const Case cases[] = {
      {"the pointer read", true, 437, 118},
      {"no pointer to read", false, 287, -14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_desktopPointer = POINT{r.left + 700, r.top + 222};
    PlatformSetDesktopPointerSourceForTests(c.desktopPointer ? FakeDesktopPointer : NoDesktopPointer);
    Drain();
    PlatformInjectMouseEnter(hwnd_, 460, 10);
    std::vector<MSG> moves = Only(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), c.gx);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), c.gy);
    PlatformInjectMouseMove(hwnd_, 640, 512);
    PlatformInjectMouseMove(hwnd_, 641, 514);
    moves = Only(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 400);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 300);
    EXPECT_EQ(GET_X_LPARAM(moves[1].lParam), 400);
    EXPECT_EQ(GET_Y_LPARAM(moves[1].lParam), 301);
  }
  PlatformSetDesktopPointerSourceForTests(nullptr);
}

// The pointer a window's first showing finds over it: the window hears where it is at once (a
// cursor request, then a move at its place on the game screen), before the pointer moves at all.
// A pointer beside the window is not reported.
TEST_F(WindowTest, AWindowShownUnderThePointerReportsItAtOnce) {
  static HWND shown;
  static POINT inWindow;  // the pointer, in pixels of the window `shown` wherever it is placed
  PlatformSetDesktopPointerSourceForTests([](int* x, int* y) {
    RECT r{};
    GetWindowRect(shown, &r);
    *x = r.left + inWindow.x;
    *y = r.top + inWindow.y;
    return true;
  });
  struct Case {
    int width, height;  // the window's client size when it is shown
    POINT pointer;
    bool over;
    int gx, gy;  // where the game sees it
  } cases[] = {
      {800, 600, {100, 50}, true, 100, 50},     {800, 600, {799, 599}, true, 799, 599},
      {1600, 1200, {801, 601}, true, 400, 300}, {800, 600, {900, 300}, false, 0, 0},
      {800, 600, {400, -3}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                 std::to_string(c.pointer.x) + "," + std::to_string(c.pointer.y));
    shown = CreateWindowW(u"WindowTestClass", u"shown", WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                          800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(shown, nullptr);
    SetWindowPos(shown, nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
    inWindow = c.pointer;
    Drain();
    ShowWindow(shown, SW_SHOW);
    std::vector<MSG> pointer;
    for (const MSG& m : Drain()) {
      if (m.hwnd == shown &&
          (m.message == WM_SETCURSOR || m.message == WM_MOUSEMOVE || m.message == WM_MOUSELEAVE))
        pointer.push_back(m);
    }
    DestroyWindow(shown);
    Drain();
    if (!c.over) {
      EXPECT_TRUE(pointer.empty());
      continue;
    }
    ASSERT_EQ(pointer.size(), 2u);
    EXPECT_EQ(pointer[0].message, static_cast<UINT>(WM_SETCURSOR));
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(pointer[0].lParam)), HTCLIENT);
    EXPECT_EQ(pointer[1].message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(GET_X_LPARAM(pointer[1].lParam), c.gx);
    EXPECT_EQ(GET_Y_LPARAM(pointer[1].lParam), c.gy);
  }
  PlatformSetDesktopPointerSourceForTests(nullptr);
}

// A press off the picture (in a band of a window of another shape) is outside the game's screen:
// it and its release are told only as moves to where they happened, and moves meanwhile show the
// button up. A press on the picture let go in a band is told where it was let go, off the screen.
TEST_F(WindowTest, APressOffThePictureIsNotTold) {
  SetWindowPos(hwnd_, nullptr, 0, 0, 800, 900, SWP_NOMOVE | SWP_NOZORDER);  // the picture at y 150..749
  Drain();
  struct Step {
    int button;  // 1 left, 3 right (SDL's numbering); 0 a move
    bool down;
    int wx, wy;
  };
  struct Told {
    UINT message;
    int gx, gy;
    WPARAM buttons;  // MK_LBUTTON | MK_RBUTTON in wParam
    bool operator==(const Told& o) const {
      return message == o.message && gx == o.gx && gy == o.gy && buttons == o.buttons;
    }
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Told> told;
  };
  const Case cases[] = {
      {"a click in the band above",
       {{1, true, 400, 100}, {1, false, 400, 100}},
       {{WM_MOUSEMOVE, 400, -50, 0}, {WM_MOUSEMOVE, 400, -50, 0}}},
      {"a right click in the band below",
       {{3, true, 400, 800}, {3, false, 400, 800}},
       {{WM_MOUSEMOVE, 400, 650, 0}, {WM_MOUSEMOVE, 400, 650, 0}}},
      {"a press in the band let go on the picture",
       {{1, true, 400, 100}, {0, false, 400, 300}, {1, false, 400, 300}},
       {{WM_MOUSEMOVE, 400, -50, 0}, {WM_MOUSEMOVE, 400, 150, 0}, {WM_MOUSEMOVE, 400, 150, 0}}},
      {"a press on the picture let go in the band",
       {{1, true, 400, 700}, {0, false, 400, 800}, {1, false, 400, 800}},
       {{WM_LBUTTONDOWN, 400, 550, MK_LBUTTON},
        {WM_MOUSEMOVE, 400, 650, MK_LBUTTON},
        {WM_LBUTTONUP, 400, 650, 0}}},
      {"a right click in the band while the left is held on the picture",
       {{1, true, 400, 300}, {3, true, 400, 50}, {3, false, 400, 50}, {1, false, 400, 300}},
       {{WM_LBUTTONDOWN, 400, 150, MK_LBUTTON},
        {WM_MOUSEMOVE, 400, -100, MK_LBUTTON},
        {WM_MOUSEMOVE, 400, -100, MK_LBUTTON},
        {WM_LBUTTONUP, 400, 150, 0}}},
      {"a press in the band whose release was lost, then a click on the picture",
       {{1, true, 400, 100}, {1, true, 400, 300}, {1, false, 400, 300}},
       {{WM_MOUSEMOVE, 400, -50, 0}, {WM_LBUTTONDOWN, 400, 150, MK_LBUTTON}, {WM_LBUTTONUP, 400, 150, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Step& step : c.steps) {
      if (step.button == 0)
        PlatformInjectMouseMove(hwnd_, step.wx, step.wy);
      else
        PlatformInjectMouseButton(hwnd_, step.button, step.down, step.wx, step.wy);
    }
    std::vector<Told> told;
    for (const MSG& m : Drain()) {
      if (m.message == WM_SETCURSOR) continue;
      told.push_back(
          {m.message, GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam), m.wParam & (MK_LBUTTON | MK_RBUTTON)});
    }
    ASSERT_EQ(c.told.size(), told.size());
    for (size_t i = 0; i < told.size(); ++i) {
      EXPECT_TRUE(c.told[i] == told[i])
          << "message " << i << ": " << std::hex << told[i].message << std::dec << " at " << told[i].gx << ","
          << told[i].gy << " buttons " << told[i].buttons;
    }
    EXPECT_EQ(0, GetKeyState(VK_LBUTTON));
    EXPECT_EQ(0, GetKeyState(VK_RBUTTON));
  }
}

TEST_F(WindowTest, ButtonsCarryTheirFlagsAndACursorRequestComesFirst) {
  PlatformInjectMouseButton(hwnd_, 1, true, 10, 20);
  std::vector<MSG> msgs = Drain();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].message, static_cast<UINT>(WM_SETCURSOR));
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(msgs[0].lParam)), HTCLIENT);
  EXPECT_EQ(msgs[1].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(msgs[1].wParam & MK_LBUTTON, MK_LBUTTON);
  EXPECT_EQ(GET_X_LPARAM(msgs[1].lParam), 10);
  EXPECT_EQ(GET_Y_LPARAM(msgs[1].lParam), 20);

  PlatformInjectMouseButton(hwnd_, 3, true, 10, 20);
  std::vector<MSG> right = Only(WM_RBUTTONDOWN);
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0].wParam & (MK_LBUTTON | MK_RBUTTON), MK_LBUTTON | MK_RBUTTON);

  PlatformInjectMouseButton(hwnd_, 1, false, 10, 20);
  std::vector<MSG> up = Only(WM_LBUTTONUP);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].wParam & (MK_LBUTTON | MK_RBUTTON), MK_RBUTTON);
  PlatformInjectMouseButton(hwnd_, 3, false, 10, 20);

  // The class asks for double clicks.
  PlatformInjectMouseButton(hwnd_, 1, true, 10, 20, 2);
  EXPECT_EQ(Only(WM_LBUTTONDBLCLK).size(), 1u);
  PlatformInjectMouseButton(hwnd_, 1, false, 10, 20);

  PlatformInjectMouseWheel(hwnd_, -2);
  std::vector<MSG> wheel = Only(WM_MOUSEWHEEL);
  ASSERT_EQ(wheel.size(), 1u);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -240);
}

TEST_F(WindowTest, KeysBecomeKeyAndCharacterMessages) {
  // Escape: key down, and TranslateMessage adds its character right after it.
  PlatformInjectKey(hwnd_, VK_ESCAPE, true, false);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_ESCAPE));
  EXPECT_EQ(m.lParam & KF_ALTDOWN_BIT, 0);
  PlatformInjectKey(hwnd_, VK_ESCAPE, false, false);
  EXPECT_TRUE(TranslateMessage(&m));
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_CHAR));
  EXPECT_EQ(m.wParam, 27u);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYUP));
  EXPECT_NE(m.lParam & (LPARAM{1} << 31), 0);

  // Alt+Enter: a system key with the Alt bit, translated to WM_SYSCHAR.
  PlatformInjectKey(hwnd_, VK_RETURN, true, true);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_NE(m.lParam & KF_ALTDOWN_BIT, 0);
  TranslateMessage(&m);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_SYSCHAR));
  EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_RETURN));

  // Alt itself and F10 are system keys too; the Pause key is not.
  PlatformInjectKey(hwnd_, VK_MENU, true, false);
  PlatformInjectKey(hwnd_, VK_F10, true, false);
  PlatformInjectKey(hwnd_, VK_PAUSE, true, false);
  std::vector<MSG> keys = Drain();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].message, static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_EQ(keys[1].message, static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_EQ(keys[2].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_LT(GetKeyState(VK_PAUSE), 0);
}

TEST_F(WindowTest, TextArrivesAsUtf16UnitsWithSurrogatePairsSplit) {
  PlatformInjectChar(hwnd_, "a\xC3\xA9\xF0\x9F\x98\x80");  // a, e acute, U+1F600
  std::vector<MSG> chars = Only(WM_CHAR);
  ASSERT_EQ(chars.size(), 4u);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(u'a'));
  EXPECT_EQ(chars[1].wParam, 0xE9u);
  EXPECT_EQ(chars[2].wParam, 0xD83Du);
  EXPECT_EQ(chars[3].wParam, 0xDE00u);
}

TEST_F(WindowTest, FocusAndCloseBecomeActivationAndCloseMessages) {
  PlatformInjectFocus(hwnd_, false);
  std::vector<MSG> lost = Drain();
  ASSERT_EQ(lost.size(), 2u);
  EXPECT_EQ(lost[0].message, static_cast<UINT>(WM_ACTIVATEAPP));
  EXPECT_EQ(lost[0].wParam, static_cast<WPARAM>(FALSE));
  EXPECT_EQ(lost[1].message, static_cast<UINT>(WM_KILLFOCUS));
  PlatformInjectFocus(hwnd_, true);
  std::vector<MSG> gained = Drain();
  ASSERT_EQ(gained.size(), 2u);
  EXPECT_EQ(gained[0].wParam, static_cast<WPARAM>(TRUE));
  EXPECT_EQ(gained[1].message, static_cast<UINT>(WM_SETFOCUS));

  PlatformInjectClose(hwnd_);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_CLOSE));
  DispatchMessageW(&m);
  EXPECT_FALSE(IsWindow(hwnd_));
}

// A minimised window hears that it is back whichever way it comes back: restored by the window
// manager (SDL reports the restore, then the showing), or shown again on request, as a second start
// brings the first game forward (SDL reports the showing alone). It hears the restore once, with
// its client size. A showing that follows no minimise tells no size.
TEST_F(WindowTest, AMinimisedWindowShownAgainIsToldItIsRestored) {
  using Change = PlatformWindowChange;
  struct Case {
    const char* name;
    std::vector<Change> changes;
    std::vector<WPARAM> sizes;  // the WM_SIZE messages told, in order
  } cases[] = {
      {"restored by the window manager",
       {Change::kMinimized, Change::kRestored, Change::kShown},
       {SIZE_MINIMIZED, SIZE_RESTORED}},
      {"shown on request", {Change::kMinimized, Change::kShown}, {SIZE_MINIMIZED, SIZE_RESTORED}},
      {"shown twice on request",
       {Change::kMinimized, Change::kShown, Change::kShown},
       {SIZE_MINIMIZED, SIZE_RESTORED}},
      {"minimised and shown twice",
       {Change::kMinimized, Change::kShown, Change::kMinimized, Change::kShown},
       {SIZE_MINIMIZED, SIZE_RESTORED, SIZE_MINIMIZED, SIZE_RESTORED}},
      {"shown, never minimised", {Change::kShown}, {}},
  };
  ShowWindow(hwnd_, SW_SHOW);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drain();
    for (Change change : c.changes) PlatformInjectWindowChange(hwnd_, change);
    std::vector<MSG> sizes = Only(WM_SIZE);
    ASSERT_EQ(sizes.size(), c.sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
      EXPECT_EQ(sizes[i].wParam, c.sizes[i]) << "message " << i;
      EXPECT_EQ(sizes[i].lParam, c.sizes[i] == SIZE_MINIMIZED ? 0 : MAKELPARAM(800, 600)) << "message " << i;
    }
  }
}

TEST_F(WindowTest, MouseLeaveIsReportedOncePerRequest) {
  PlatformInjectMouseMove(hwnd_, 5, 5);
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd_, 0};
  ASSERT_TRUE(TrackMouseEvent(&track));
  Drain();
  PlatformInjectMouseLeave(hwnd_);
  PlatformInjectMouseLeave(hwnd_);
  EXPECT_EQ(Only(WM_MOUSELEAVE).size(), 1u);
  // Asking while the mouse is outside reports at once.
  ASSERT_TRUE(TrackMouseEvent(&track));
  EXPECT_EQ(Only(WM_MOUSELEAVE).size(), 1u);
}

// A box belongs to its owner, or to the window when it has none, and the pointer the window holds
// is free while the box is up and held again after it.
TEST_F(WindowTest, AMessageBoxBelongsToTheWindowAndFreesThePointerWhileItIsUp) {
  int notAWindow = 0;
  const HWND owners[] = {nullptr, hwnd_, reinterpret_cast<HWND>(&notAWindow)};
  for (bool clipped : {true, false}) {
    for (HWND owner : owners) {
      RECT r{0, 0, 800, 600};
      ClipCursor(clipped ? &r : nullptr);
      ASSERT_EQ(PlatformIsPointerHeld(hwnd_), clipped);
      HWND boxOwner = nullptr;
      bool heldDuringBox = true;
      SetMessageBoxHandlerForTests([&](std::u16string, std::u16string, UINT) {
        boxOwner = PlatformModalBoxOwner();
        heldDuringBox = PlatformIsPointerHeld(hwnd_);
        return IDOK;
      });
      EXPECT_EQ(MessageBoxW(owner, u"text", u"caption", MB_OK), IDOK);
      SetMessageBoxHandlerForTests(nullptr);
      EXPECT_EQ(boxOwner, hwnd_) << clipped;
      EXPECT_FALSE(heldDuringBox) << clipped;
      EXPECT_EQ(PlatformModalBoxOwner(), nullptr);
      EXPECT_EQ(PlatformIsPointerHeld(hwnd_), clipped);
    }
  }
  ClipCursor(nullptr);
}

// What SDL is given for a box: the window's SDL window as parent whatever the owner, the caption,
// the text, the icon and the buttons with their Return and Escape keys; the button chosen, or the
// box closed without one, is the answer. A test's handler answers before the box is made.
TEST_F(WindowTest, AMessageBoxIsGivenTheWindowItsTextAndItsButtons) {
  using Icon = PlatformBoxIcon;
  struct Button {
    int id;
    const char* text;
    bool returnKey, escapeKey;
  };
  struct Case {
    UINT type;
    Icon icon;
    std::vector<Button> buttons;
    int chosen;  // the recorder's answer: a button id, -1 closed without one
    int answer;
  };
  const std::vector<Button> ok = {{IDOK, "OK", true, true}};
  const std::vector<Button> okCancel = {{IDOK, "OK", true, false}, {IDCANCEL, "Cancel", false, true}};
  const std::vector<Button> yesNo = {{IDYES, "Yes", true, false}, {IDNO, "No", false, true}};
  const std::vector<Button> yesNoCancel = {
      {IDYES, "Yes", true, false}, {IDNO, "No", false, false}, {IDCANCEL, "Cancel", false, true}};
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, Icon::kError, ok, IDOK, IDOK},
      {MB_OK | MB_ICONERROR, Icon::kError, ok, -1, IDOK},
      {MB_OKCANCEL | MB_ICONWARNING, Icon::kWarning, okCancel, -1, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, Icon::kInformation, yesNo, IDYES, IDYES},
      {MB_YESNO | MB_ICONQUESTION, Icon::kInformation, yesNo, -1, IDNO},
      {MB_YESNOCANCEL, Icon::kInformation, yesNoCancel, IDNO, IDNO},
      {MB_YESNOCANCEL, Icon::kInformation, yesNoCancel, -1, IDCANCEL},
  };
  SDL_Window* const window = PlatformGetSdlWindow(hwnd_);
  ASSERT_NE(window, nullptr);
  int notAWindow = 0;
  for (HWND owner : {static_cast<HWND>(nullptr), hwnd_, reinterpret_cast<HWND>(&notAWindow)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("type " + std::to_string(c.type) + (owner == hwnd_ ? ", owned" : ", no owner of ours"));
      std::vector<PlatformMessageBoxRecord> boxes;
      PlatformRecordMessageBoxesForTests([&](const PlatformMessageBoxRecord& box) {
        boxes.push_back(box);
        return c.chosen;
      });
      const int answer = MessageBoxW(owner, u"Line one\nline \u00e9", u"Caption", c.type);
      PlatformRecordMessageBoxesForTests(nullptr);
      EXPECT_EQ(answer, c.answer);
      ASSERT_EQ(boxes.size(), 1u);
      const PlatformMessageBoxRecord& box = boxes[0];
      EXPECT_EQ(box.parent, window);
      EXPECT_EQ(box.title, "Caption");
      EXPECT_EQ(box.message, "Line one\nline \xc3\xa9");
      EXPECT_EQ(box.icon, c.icon);
      ASSERT_EQ(box.buttons.size(), c.buttons.size());
      for (size_t i = 0; i < c.buttons.size(); ++i) {
        EXPECT_EQ(box.buttons[i].id, c.buttons[i].id) << i;
        EXPECT_EQ(box.buttons[i].text, c.buttons[i].text) << i;
        EXPECT_EQ(box.buttons[i].returnKey, c.buttons[i].returnKey) << i;
        EXPECT_EQ(box.buttons[i].escapeKey, c.buttons[i].escapeKey) << i;
      }
    }
  }
  // A test's handler takes the box's place: SDL is given nothing.
  int recorded = 0;
  PlatformRecordMessageBoxesForTests([&](const PlatformMessageBoxRecord&) { return ++recorded, IDOK; });
  SetMessageBoxHandlerForTests([](std::u16string, std::u16string, UINT) { return IDNO; });
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNO), IDNO);
  SetMessageBoxHandlerForTests(nullptr);
  PlatformRecordMessageBoxesForTests(nullptr);
  EXPECT_EQ(recorded, 0);
}

TEST_F(WindowTest, QuitMessageEndsGetMessage) {
  PostMessageW(hwnd_, WM_USER, 7, 0);
  PostQuitMessage(3);
  MSG m;
  EXPECT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(WindowTest, TheWorkAreaLiesWithinTheMonitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &info));
  EXPECT_GT(info.rcWork.right - info.rcWork.left, 0);
  EXPECT_GE(info.rcWork.left, info.rcMonitor.left);
  EXPECT_LE(info.rcWork.right, info.rcMonitor.right);
}

}  // namespace
