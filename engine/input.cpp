#include "engine/input.h"

#include <algorithm>
#include <climits>

#include "board/board.h"
#include "board/board_types.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/settings.h"
#include "engine/shell_links.h"
#include "engine/sound_manager.h"
#include "platform/dxut.h"
#include "platform/letterbox.h"

unsigned char g_quitting = 0;
unsigned char g_leftDown = 0;
unsigned char g_rightDown = 0;
int g_pointerX = 0;
int g_pointerY = 0;

namespace {

constexpr int kPauseWindow = 6;

// One axis of the cursor's drawn position: the pointer at `p` on a screen `size` pixels long, the
// picture spanning [low, high) around its hot spot. On the edge's own pixel, where a pointer stops
// when nothing lies beyond the picture (and where a picture drawn from its tip would be cut away),
// and off the screen, the whole picture lies against that edge; an empty picture keeps its hot
// spot on the screen.
int HeldOnScreen(int p, int size, LONG low, LONG high) {
  if (p > 0 && p < size - 1) return p;
  if (high <= low) return std::clamp(p, 0, size - 1);
  const long long held = p <= 0 ? -static_cast<long long>(low) : static_cast<long long>(size) - high;
  return static_cast<int>(std::clamp<long long>(held, INT_MIN, INT_MAX));
}

// The button changes reported since the machines last stepped, oldest first, each with the pointer
// position it happened at. Each step takes one, so a press and its release that arrive between two
// steps are seen in two frames, in order, each where it happened.
struct ButtonQueue {
  static constexpr int kCapacity = 8;
  struct Change {
    unsigned char state;
    int x, y;
  };
  Change changes[kCapacity];
  int count = 0;

  // The state last reported: the newest queued one, or the applied one when nothing is waiting.
  unsigned char Raw(unsigned char applied) const { return count > 0 ? changes[count - 1].state : applied; }
  void Report(bool down, unsigned char applied, int x, int y) {
    const unsigned char state = down ? 1 : 0;
    if (state == Raw(applied)) return;
    if (count == kCapacity) {
      // More changes than frames can show: the newest state stands in for the last queued one.
      --count;
      if (state == Raw(applied)) return;
    }
    changes[count++] = Change{state, x, y};
  }
  // Takes the next queued change into applied; false when nothing is waiting.
  bool Take(unsigned char& applied, int& x, int& y) {
    if (count == 0) return false;
    applied = changes[0].state;
    x = changes[0].x;
    y = changes[0].y;
    for (int i = 1; i < count; ++i) changes[i - 1] = changes[i];
    --count;
    return true;
  }
  // Forgets the waiting changes; the state last reported becomes the applied one.
  void Drop(unsigned char& applied) {
    applied = Raw(applied);
    count = 0;
  }
};

ButtonQueue g_leftQueue;
ButtonQueue g_rightQueue;
// Set while the machines' position is that of the change they last took, so that moves reported
// before the next step do not move that press or release away from where it happened.
bool g_positionOfChange = false;

void AskForMouseLeave(HWND hwnd) {
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = hwnd;
  TrackMouseEvent(&track);
}

bool IsMouseMessage(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSEWHEEL;
}

}  // namespace

void ResetInputGlobals() {
  g_keyPressed = 0;
  g_leftButton = 0;
  g_rightButton = 0;
  g_leftDown = 0;
  g_rightDown = 0;
  g_leftQueue.count = 0;
  g_rightQueue.count = 0;
  g_positionOfChange = false;
}

void DropQueuedButtonChanges() {
  g_leftQueue.Drop(g_leftDown);
  g_rightQueue.Drop(g_rightDown);
  g_positionOfChange = false;
  g_mouseX = g_pointerX;
  g_mouseY = g_pointerY;
}

void OnMouse(bool leftDown, bool rightDown, bool, bool, bool, int, int x, int y) {
  g_pointerX = x;
  g_pointerY = y;
  if (DXUTIsTimePaused()) {
    // Nothing steps while game time stands still: a click made now is not played later. The
    // buttons keep their real state, so one still held when time runs again is seen as held.
    g_leftDown = leftDown ? 1 : 0;
    g_rightDown = rightDown ? 1 : 0;
    DropQueuedButtonChanges();
    return;
  }
  const bool nothingWaiting = g_leftQueue.count == 0 && g_rightQueue.count == 0 && !g_positionOfChange;
  g_leftQueue.Report(leftDown, g_leftDown, x, y);
  g_rightQueue.Report(rightDown, g_rightDown, x, y);
  if (nothingWaiting) {
    g_mouseX = x;
    g_mouseY = y;
  }
}

void CursorPosition(const RECT& picture, int* x, int* y) {
  *x = HeldOnScreen(g_pointerX, platform::kScreenWidth, picture.left, picture.right);
  *y = HeldOnScreen(g_pointerY, platform::kScreenHeight, picture.top, picture.bottom);
}

void MouseOnScreen(int* x, int* y) {
  *x = std::clamp(g_mouseX, 0, platform::kScreenWidth - 1);
  *y = std::clamp(g_mouseY, 0, platform::kScreenHeight - 1);
}

// Every press is seen as 1 and every release of a seen press as 3, however short the press and
// however soon it follows the last release.
int StepMouseButton(bool down, int before) {
  const bool wasDown = before == 1 || before == 2;
  if (down) return wasDown ? 2 : 1;
  return wasDown ? 3 : 0;
}

void UpdateMouseButtons() {
  int x = g_pointerX, y = g_pointerY;
  bool took = g_leftQueue.Take(g_leftDown, x, y);
  int rightX = 0, rightY = 0;
  if (g_rightQueue.Take(g_rightDown, rightX, rightY) && !took) {
    took = true;
    x = rightX;
    y = rightY;
  }
  // A change is seen where it happened; with none, the machines follow the pointer.
  g_positionOfChange = took;
  g_mouseX = x;
  g_mouseY = y;
  g_leftButton = StepMouseButton(g_leftDown != 0, g_leftButton);
  g_rightButton = StepMouseButton(g_rightDown != 0, g_rightButton);
}

void OnKeyboard(UINT key, bool down, bool altDown) {
  if (!down) return;
  if (altDown && key == VK_F4) {
    g_quitting = 1;
    PostQuitMessage(0);
    return;
  }
  // Alt+Enter is the full-screen switch, handled by the window; it is not an Enter for a name box
  // (that would submit the name the player is still typing) nor a key press for the screens.
  if (altDown && key == VK_RETURN) return;
  UiOnKey(key);
  g_keyPressed = 1;
  if (key == VK_ESCAPE) PauseGame();
}

void PauseGame() {
  if (g_screenState == 4) {
    if (g_board.levelState == Play && !UiIsWindowOpen(kPauseWindow) && !UiDimming()) {
      g_board.ClearSelection(true);
      UiOpenPauseWindow();
    }
  } else if (g_screenState == 6) {
    if (g_board.busy == 0 && !UiIsWindowOpen(kPauseWindow) && !UiDimming()) UiOpenPauseWindow();
  }
  UiShowTooltip(-1);
}

LRESULT MsgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM, bool*) {
  if (message == WM_CREATE) {
    AskForMouseLeave(hwnd);
  } else if (message == WM_MOVE || message == WM_SETFOCUS) {
    ApplyVolumes(g_soundVolume, g_musicVolume);
  } else if (message == WM_SIZE || message == WM_KILLFOCUS) {
    if (!g_quitting) PauseGame();
  } else if (message == WM_CLOSE) {
    DXUTSetShortcutKeySettings(true, true);
  } else if (message == WM_SETCURSOR) {
    SetCursor(!g_customCursor || g_systemCursorShown ? LoadCursorW(nullptr, IDC_ARROW) : nullptr);
  } else if (message == WM_CHAR) {
    UiOnChar(static_cast<WCHAR>(wParam));
  } else if (message == WM_MOUSELEAVE) {
    g_systemCursorShown = 1;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  } else if (IsMouseMessage(message)) {
    if (g_customCursor) SetCursor(nullptr);
    if (g_systemCursorShown) {
      g_systemCursorShown = 0;
      SetCursor(nullptr);
      AskForMouseLeave(hwnd);
    }
  }
  return 0;
}
