/*
 * Device creation and reset set the shared render and sampler states. Frame move clears the
 * per-frame key flag, and the keyboard and mouse callbacks record input into globals. The message
 * procedure switches between the system arrow and the hidden cursor. WM_MOUSELEAVE shows the arrow
 * and sets g_systemCursorShown. The next mouse message hides the arrow again and re-arms leave
 * tracking, because a TME_LEAVE request ends after one notice.
 */
#include "engine/shell_callbacks.h"

#include "engine/globals.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/sound_manager.h"
#include "platform/dxut.h"

unsigned char g_keyPressed = 0;
unsigned char g_quitting = 0;
unsigned char g_leftDown = 0;
unsigned char g_rightDown = 0;

namespace {

// Called on both create and reset, because a device reset returns render states to their defaults.
// Mirror addressing reflects texture coordinates that fall outside 0 to 1.
void SetSharedRenderStates(IDirect3DDevice9* device) {
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
}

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

HRESULT OnCreateDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC*) {
  if (!device) return E_POINTER;
  SetSharedRenderStates(device);
  return S_OK;
}

HRESULT OnResetDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC*) {
  if (!device) return E_POINTER;
  // Reset runs on every mode change, so g_fullScreen follows the mode actually in use, and
  // SaveSettings later writes that mode.
  g_fullScreen = DXUTIsWindowed() ? 0 : 1;
  SetSharedRenderStates(device);
  return S_OK;
}

void OnLostDevice() {}
void OnDestroyDevice() {}

void OnFrameRender(IDirect3DDevice9* device, double, float) {
  if (!device) {
    LogMessage("OnFrameRender->pd3dDevice==NULL. QUIT FN! \n");
    return;
  }
  // The target is cleared to black and an empty scene is ended; nothing is drawn here.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);
  if (FAILED(device->BeginScene())) return;
  device->EndScene();
}

void OnFrameMove(IDirect3DDevice9* device, double, float) {
  if (!device) return;
  // A key-down sets the flag and the next frame move clears it, so it marks a press seen since the
  // previous frame move.
  g_keyPressed = 0;
}

void OnKeyboard(UINT key, bool down, bool altDown) {
  if (!down) return;
  // Alt+F4 quits at once and is not counted as a key press.
  if (altDown && key == VK_F4) {
    g_quitting = 1;
    PostQuitMessage(0);
    return;
  }
  g_keyPressed = 1;
}

// Position and the two main buttons are stored on every mouse callback; the other buttons and the
// wheel are dropped.
void OnMouse(bool leftDown, bool rightDown, bool, bool, bool, int, int x, int y) {
  g_mouseX = x;
  g_mouseY = y;
  g_leftDown = leftDown ? 1 : 0;
  g_rightDown = rightDown ? 1 : 0;
}

// Always returns 0 and never sets the no-further-processing flag, so the framework's default
// handling still runs.
LRESULT MsgProc(HWND hwnd, UINT message, WPARAM, LPARAM, bool*) {
  if (message == WM_CREATE) {
    AskForMouseLeave(hwnd);
  } else if (message == WM_MOVE || message == WM_SETFOCUS) {
    // Volumes are pushed to every sound again when the window moves or regains focus.
    ApplyVolumes(g_soundVolume, g_musicVolume);
  } else if (message == WM_SETCURSOR) {
    // The arrow shows unless a custom cursor is on and the system cursor is not marked shown. A
    // null cursor hides the system one.
    SetCursor(!g_customCursor || g_systemCursorShown ? LoadCursorW(nullptr, IDC_ARROW) : nullptr);
  } else if (message == WM_MOUSELEAVE) {
    g_systemCursorShown = 1;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  } else if (IsMouseMessage(message)) {
    // Coming back after a leave clears the mark and asks for the next leave notice, so a later
    // exit is noticed again.
    if (g_customCursor) SetCursor(nullptr);
    if (g_systemCursorShown) {
      g_systemCursorShown = 0;
      SetCursor(nullptr);
      AskForMouseLeave(hwnd);
    }
  }
  return 0;
}
