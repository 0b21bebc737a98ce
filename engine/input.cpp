#include "engine/input.h"

#include "board/board.h"
#include "board/board_types.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/settings.h"
#include "engine/shell_links.h"
#include "engine/sound_manager.h"
#include "platform/dxut.h"

unsigned char g_quitting = 0;
unsigned char g_leftDown = 0;
unsigned char g_rightDown = 0;
unsigned char g_leftWentDown = 0;
unsigned char g_rightWentDown = 0;

namespace {

constexpr int kPauseWindow = 6;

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
  g_leftWentDown = 0;
  g_rightWentDown = 0;
}

void OnMouse(bool leftDown, bool rightDown, bool, bool, bool, int, int x, int y) {
  g_mouseX = x;
  g_mouseY = y;
  if (leftDown && !g_leftDown) g_leftWentDown = 1;
  if (rightDown && !g_rightDown) g_rightWentDown = 1;
  g_leftDown = leftDown ? 1 : 0;
  g_rightDown = rightDown ? 1 : 0;
}

int StepMouseButton(bool down, bool wentDown, int before) {
  if (down) {
    if (before == 0) return 1;
    if (before == 1) return 2;
    return before;
  }
  // A press that began and ended between two steps still counts as pressed for one frame.
  if (wentDown && (before == 0 || before == 3)) return 1;
  return before == 2 ? 3 : 0;
}

void UpdateMouseButtons() {
  g_leftButton = StepMouseButton(g_leftDown != 0, g_leftWentDown != 0, g_leftButton);
  g_rightButton = StepMouseButton(g_rightDown != 0, g_rightWentDown != 0, g_rightButton);
  g_leftWentDown = 0;
  g_rightWentDown = 0;
}

void OnKeyboard(UINT key, bool down, bool altDown) {
  if (!down) return;
  if (altDown && key == VK_F4) {
    g_quitting = 1;
    PostQuitMessage(0);
    return;
  }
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
