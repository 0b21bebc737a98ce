/*
 * Connects the game to the framework's device, window and main-loop code. The framework calls back
 * into MakeDefaultDeviceSettings, MakeValidDeviceSettings and ChangeDevice once
 * InstallFrameworkAdaptations has handed them over. RunMainLoop drains window messages and, when
 * the queue is empty, runs the hook and then RenderStep, which recovers a lost device, calls the
 * frame-move and render callbacks and presents. ToggleFullScreen and RenderStep both change the
 * device through ChangeDevice. The framework state, the key and focus time-pause flags and the
 * shell's cursor-hide flag are shared by the window procedure and the frame step.
 */
#include "engine/framework_adapt.h"

#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/settings.h"
#include "platform/win32.h"
#include "platform/winfile.h"

// Every wait in RenderStep goes through this pointer, so the sleep can be replaced without
// touching the frame step.
void (*g_frameworkSleep)(DWORD milliseconds) = Sleep;
// Called by RunMainLoop before each RenderStep; null means nothing runs.
void (*g_beforeFrameHook)() = nullptr;

namespace {

// Whether the shell has hidden the system cursor inside the window (custom cursor, windowed).
bool g_shellHidCursor = false;

// Puts a Win32 error into the Win32 facility before MakeHResult: error 5 gives 0x80070005. An
// error of 0 becomes E_FAIL, so a failed call never reads as success.
HRESULT HResultFromLastError() {
  DWORD error = GetLastError();
  return error ? MakeHResult(0x80070000u | (error & 0xFFFF)) : E_FAIL;
}

// Takes the monitor the adapter drives, else the one nearest the focus window. If neither lookup
// works, the work-area globals keep their earlier values.
void PublishWorkArea(const DXUTDeviceSettings& settings) {
  DXUTState& s = DXUTGetState();
  HMONITOR monitor = s.d3d ? s.d3d->GetAdapterMonitor(settings.AdapterOrdinal) : nullptr;
  if (!monitor) monitor = MonitorFromWindow(s.hwndFocus, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor && GetMonitorInfoW(monitor, &info)) {
    g_workAreaWidth = info.rcWork.right - info.rcWork.left;
    g_workAreaHeight = info.rcWork.bottom - info.rcWork.top;
  }
}

// Adapter and windowed flag are preserved, adapter format, back-buffer format and refresh rate are
// left to enumeration, and the rest is matched as closely as possible. Resolution is matched only
// when a size was kept for the target mode.
DXUTMatchOptions ToggleMatchOptions(bool haveSize) {
  DXUTMatchOptions m{};
  m.eAdapterOrdinal = DXUTMT_PRESERVE_INPUT;
  m.eDeviceType = DXUTMT_CLOSEST_TO_INPUT;
  m.eWindowed = DXUTMT_PRESERVE_INPUT;
  m.eAdapterFormat = DXUTMT_IGNORE_INPUT;
  m.eVertexProcessing = DXUTMT_CLOSEST_TO_INPUT;
  m.eBackBufferFormat = DXUTMT_IGNORE_INPUT;
  m.eBackBufferCount = DXUTMT_CLOSEST_TO_INPUT;
  m.eMultiSample = DXUTMT_CLOSEST_TO_INPUT;
  m.eSwapEffect = DXUTMT_CLOSEST_TO_INPUT;
  m.eDepthFormat = DXUTMT_CLOSEST_TO_INPUT;
  m.eStencilFormat = DXUTMT_CLOSEST_TO_INPUT;
  m.ePresentFlags = DXUTMT_CLOSEST_TO_INPUT;
  m.eRefreshRate = DXUTMT_IGNORE_INPUT;
  m.ePresentInterval = DXUTMT_CLOSEST_TO_INPUT;
  m.eResolution = haveSize ? DXUTMT_CLOSEST_TO_INPUT : DXUTMT_IGNORE_INPUT;
  return m;
}

// Settings for one window mode with the size the framework kept for it.
HRESULT ChangeToMode(const DXUTDeviceSettings& current, bool windowed) {
  // A kept size of 0 means none was stored. The current back-buffer size then stays in `wanted`,
  // but resolution is ignored. With a kept 1024x768, the closest valid mode to 1024x768 is asked
  // for.
  DXUTState& s = DXUTGetState();
  DXUTDeviceSettings wanted = current;
  wanted.pp.Windowed = windowed ? TRUE : FALSE;
  UINT width = windowed ? s.windowedBackBufferWidth : s.fullScreenBackBufferWidth;
  UINT height = windowed ? s.windowedBackBufferHeight : s.fullScreenBackBufferHeight;
  bool haveSize = width >= 1 && height >= 1;
  if (haveSize) {
    wanted.pp.BackBufferWidth = width;
    wanted.pp.BackBufferHeight = height;
  }
  DXUTMatchOptions match = ToggleMatchOptions(haveSize);
  DXUTDeviceSettings valid{};
  HRESULT hr = DXUTFindValidDeviceSettings(&valid, &wanted, &match);
  if (FAILED(hr)) return hr;
  return ChangeDevice(&valid, nullptr, false);
}

// The Pause key holds one level of the time pause and gives back only that one. Were it to resume
// whenever time stood still, a press while minimised would give back the minimise's level, the
// restore would find nothing left to give back, and the next press would leave time paused with
// the key pressed twice. It moves the time counter alone: the rendering levels are the window's.
void TogglePauseTime() {
  DXUTState& s = DXUTGetState();
  // The flag records whether the key holds a level now, so each press knows whether to take or
  // give back.
  s.timePausedByKey = !s.timePausedByKey;
  DXUTPauseTime(s.timePausedByKey);
}

// The window being inactive holds one level of the time pause (once the loading screen has handed
// over) and its activation gives back only that one. Were the activation to give back a level it
// never took, it would take the Pause key's, and the key's next press would change nothing.
void HoldFocusPause(bool hold) {
  DXUTState& s = DXUTGetState();
  // RenderStep calls this with true on every inactive pass; without this check each pass would add
  // another level.
  if (s.timePausedByFocus == hold) return;
  s.timePausedByFocus = hold;
  DXUTPauseTime(hold);
}

}  // namespace

void InstallFrameworkAdaptations() {
  // Hands over this file's default-settings, valid-settings and device-change functions as one
  // set.
  DXUTSetProgramFunctions(
      DXUTProgramFunctions{MakeDefaultDeviceSettings, MakeValidDeviceSettings, ChangeDevice});
}

// ---- Device profile ----

void MakeDefaultDeviceSettings(DXUTDeviceSettings* out, const DXUTDeviceSettings* in,
                               const DXUTMatchOptions* match) {
  DXUTDeviceSettings d{};
  // A field comes from the input unless its match option ignores it; otherwise it gets the default
  // adapter, the HAL device type and windowed.
  d.AdapterOrdinal = match->eAdapterOrdinal != DXUTMT_IGNORE_INPUT ? in->AdapterOrdinal : D3DADAPTER_DEFAULT;
  d.DeviceType = match->eDeviceType != DXUTMT_IGNORE_INPUT ? in->DeviceType : D3DDEVTYPE_HAL;
  d.pp.Windowed = match->eWindowed != DXUTMT_IGNORE_INPUT ? in->pp.Windowed : TRUE;

  if (match->eAdapterFormat != DXUTMT_IGNORE_INPUT) {
    d.AdapterFormat = in->AdapterFormat;
  } else {
    D3DDISPLAYMODE desktop{};
    // Preset so the format stands when there is no D3D object.
    desktop.Format = D3DFMT_X8R8G8B8;
    if (IDirect3D9* d3d = DXUTGetD3D9Object()) d3d->GetAdapterDisplayMode(d.AdapterOrdinal, &desktop);
    d.AdapterFormat = desktop.Format;
    // Full screen on a desktop with fewer than 8 bits per channel is lifted to X8R8G8B8.
    if (!d.pp.Windowed && DXUTColorChannelBits(desktop.Format) < 8) d.AdapterFormat = D3DFMT_X8R8G8B8;
  }
  d.BehaviorFlags = match->eVertexProcessing != DXUTMT_IGNORE_INPUT ? in->BehaviorFlags
                                                                    : D3DCREATE_HARDWARE_VERTEXPROCESSING;

  // The starting size is always 800x600, whatever the input asks.
  d.pp.BackBufferWidth = 800;
  d.pp.BackBufferHeight = 600;
  d.pp.BackBufferFormat =
      match->eBackBufferFormat != DXUTMT_IGNORE_INPUT ? in->pp.BackBufferFormat : d.AdapterFormat;
  d.pp.BackBufferCount = 1;
  d.pp.MultiSampleType = D3DMULTISAMPLE_NONE;
  d.pp.MultiSampleQuality = 0;
  d.pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  d.pp.EnableAutoDepthStencil = TRUE;
  if (match->eDepthFormat != DXUTMT_IGNORE_INPUT)
    d.pp.AutoDepthStencilFormat = in->pp.AutoDepthStencilFormat;
  else
    d.pp.AutoDepthStencilFormat = DXUTColorChannelBits(d.pp.BackBufferFormat) >= 8 ? D3DFMT_D32 : D3DFMT_D16;
  d.pp.Flags =
      match->ePresentFlags != DXUTMT_IGNORE_INPUT ? in->pp.Flags : D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
  d.pp.FullScreen_RefreshRateInHz =
      match->eRefreshRate != DXUTMT_IGNORE_INPUT ? in->pp.FullScreen_RefreshRateInHz : 0;
  d.pp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  d.pp.hDeviceWindow = DXUTGetHWNDFocus();
  *out = d;
}

void MakeValidDeviceSettings(DXUTDeviceSettings* out, const DXUTDeviceCombo* combo,
                             const DXUTDeviceSettings* in, const DXUTMatchOptions* match) {
  // 800 and 600 are passed as the size to build toward.
  DXUTBuildValidDeviceSettings(out, combo, in, match, 800, 600);
}

bool IsDeviceAcceptable(const D3DCAPS9* caps, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, bool) {
  IDirect3D9* d3d = DXUTGetD3D9Object();
  // Without a D3D object or caps every format pair is refused.
  if (!d3d || !caps) return false;
  // A pair is accepted only if textures of the back-buffer format allow post-pixel-shader blending
  // on that adapter and device type.
  return SUCCEEDED(d3d->CheckDeviceFormat(caps->AdapterOrdinal, caps->DeviceType, adapterFormat,
                                          D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE,
                                          backBufferFormat));
}

void ModifyDeviceSettings(DXUTDeviceSettings* settings, const D3DCAPS9* caps) {
  if (!settings || !caps) return;
  // Hardware vertex processing needs hardware transform and lighting and tweening support;
  // otherwise software processing is used.
  if ((caps->DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) && caps->VertexShaderVersion >= D3DVS_VERSION(0, 0) &&
      (caps->VertexProcessingCaps & D3DVTXPCAPS_TWEENING))
    settings->BehaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
  else
    settings->BehaviorFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  // A pure device is added only on top of hardware vertex processing.
  if ((caps->DevCaps & D3DDEVCAPS_PUREDEVICE) &&
      (settings->BehaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING))
    settings->BehaviorFlags |= D3DCREATE_PUREDEVICE;
}

// ---- Device change ----

HRESULT ChangeDevice(DXUTDeviceSettings* newSettings, IDirect3DDevice9* deviceFromApp, bool forceRecreate) {
  DXUTState& s = DXUTGetState();
  // Without settings or a D3D object the call returns S_FALSE and changes nothing.
  if (!newSettings || !DXUTGetOrCreateD3D9()) return S_FALSE;

  if (s.modifyDeviceSettings) {
    D3DCAPS9 caps{};
    // If the caps cannot be read, the modify callback is skipped.
    if (SUCCEEDED(s.d3d->GetDeviceCaps(newSettings->AdapterOrdinal, newSettings->DeviceType, &caps)))
      s.modifyDeviceSettings(newSettings, &caps);
  }
  // A window never gets a back buffer smaller than the game screen.
  if (newSettings->pp.Windowed) {
    if (newSettings->pp.BackBufferWidth < 800) newSettings->pp.BackBufferWidth = 800;
    if (newSettings->pp.BackBufferHeight < 600) newSettings->pp.BackBufferHeight = 600;
  }
  // The device always renders into the focus window.
  newSettings->pp.hDeviceWindow = s.hwndFocus;

  // Rendering and time stay paused and size messages are ignored while the window mode is applied.
  // Every return after this point undoes both, so the WM_SIZE caused by the change cannot start
  // another change.
  DXUTPause(true, true);
  s.ignoreSizeChange = true;
  DXUTDeviceSettings oldSettings = s.settings;
  bool hadDevice = s.device != nullptr;
  // Reset is tried only with an existing device, no forced recreation, no device from the caller,
  // known old settings and the framework's approval; every other case recreates.
  bool canReset = hadDevice && !forceRecreate && !deviceFromApp && s.haveSettings &&
                  DXUTCanDeviceBeReset(&oldSettings, newSettings);
  // Stored before the reset or creation, neither of which takes a settings argument.
  s.settings = *newSettings;
  s.haveSettings = true;
  DXUTApplyWindowMode(newSettings);

  HRESULT hr = S_OK;
  if (canReset) {
    hr = DXUTReset3DEnvironment();
    if (hr == D3DERR_DEVICELOST) {
      // Lost while changing: the frame step resets it once it can.
      s.deviceLost = true;
      hr = S_OK;
    } else if (hr == DXUTERR_RESETTINGDEVICEOBJECTS || hr == DXUTERR_MEDIANOTFOUND) {
      DXUTDisplayErrorMessage(hr);
      DXUTPause(false, false);
      s.ignoreSizeChange = false;
      DXUTShutdown();
      return hr;
    } else if (FAILED(hr)) {
      DXUTCleanup3DEnvironment(false);
      hr = DXUTCreate3DEnvironment(nullptr);
    }
  } else {
    if (hadDevice) DXUTCleanup3DEnvironment(false);
    hr = DXUTCreate3DEnvironment(deviceFromApp);
  }
  // After a failed creation the device is fully cleaned up and the error is returned with the
  // pause undone.
  if (FAILED(hr)) {
    DXUTCleanup3DEnvironment(true);
    DXUTDisplayErrorMessage(hr);
    DXUTPause(false, false);
    s.ignoreSizeChange = false;
    return hr;
  }

  // The window's rectangles are refreshed only for windowed devices.
  if (newSettings->pp.Windowed && s.hwndFocus) {
    GetClientRect(s.hwndFocus, &s.windowClientRect);
    GetWindowRect(s.hwndFocus, &s.windowRect);
  }
  PublishWorkArea(*newSettings);
  s.deviceCreated = true;
  DXUTPause(false, false);
  s.ignoreSizeChange = false;
  return S_OK;
}

// ---- Frame step ----

void RenderStep() {
  DXUTState& s = DXUTGetState();
  // Nothing runs before a device exists.
  if (!s.device) return;
  // The waits add up: an inactive window with paused rendering waits 500 plus 100 ms on each pass.
  if (s.deviceLost || DXUTIsRenderingPaused()) g_frameworkSleep(500);
  if (!s.active) {
    // The focus level is requested on every inactive pass; HoldFocusPause makes the repeats
    // no-ops.
    if (g_pauseWhenInactive) HoldFocusPause(true);
    g_frameworkSleep(100);
  }

  // Recovery waits until rendering is no longer paused.
  if (s.deviceLost && !DXUTIsRenderingPaused()) {
    HRESULT hr = s.device->TestCooperativeLevel();
    if (FAILED(hr)) {
      // Still lost: wait a second and test again on the next pass.
      if (hr == D3DERR_DEVICELOST) {
        g_frameworkSleep(1000);
        return;
      }
      // It can be reset. A window whose desktop changed format needs a new device.
      D3DDISPLAYMODE desktop{};
      if (s.settings.pp.Windowed && s.d3d &&
          SUCCEEDED(s.d3d->GetAdapterDisplayMode(s.settings.AdapterOrdinal, &desktop)) &&
          desktop.Format != s.settings.AdapterFormat) {
        DXUTDeviceSettings wanted = s.settings;
        wanted.AdapterFormat = desktop.Format;
        DXUTMatchOptions match = ToggleMatchOptions(true);
        // The new desktop format must be kept, not re-enumerated.
        match.eAdapterFormat = DXUTMT_PRESERVE_INPUT;
        DXUTDeviceSettings valid{};
        hr = DXUTFindValidDeviceSettings(&valid, &wanted, &match);
        // Whether or not the change worked, this pass ends. deviceLost is cleared on a later pass
        // once the cooperative level tests good.
        if (FAILED(hr) || FAILED(ChangeDevice(&valid, nullptr, false))) {
          if (FAILED(hr)) DXUTDisplayErrorMessage(hr);
          DXUTShutdown();
        }
        return;
      }
      hr = DXUTReset3DEnvironment();
      if (FAILED(hr)) {
        if (hr == D3DERR_DEVICELOST) {
          // Lost again during the reset: wait and retry on the next pass.
          g_frameworkSleep(500);
          return;
        }
        if (hr == DXUTERR_RESETTINGDEVICEOBJECTS || hr == DXUTERR_MEDIANOTFOUND) {
          DXUTDisplayErrorMessage(hr);
          DXUTShutdown();
          return;
        }
        // A copy is passed because ChangeDevice writes into its argument; other reset failures
        // force recreation with the current settings.
        DXUTDeviceSettings settings = s.settings;
        if (FAILED(ChangeDevice(&settings, nullptr, true))) {
          DXUTShutdown();
          return;
        }
      }
    }
    // Reached only when the cooperative level was fine or the reset succeeded.
    s.deviceLost = false;
  }

  // Frame time and frame move run even while rendering is paused; only render and Present are
  // skipped.
  DXUTUpdateFrameTime();
  if (s.frameMove) s.frameMove(s.device, s.time, s.elapsedTime);
  // Checked again because the callback can leave the framework without a device.
  if (!s.device) return;
  if (!DXUTIsRenderingPaused()) {
    if (s.frameRender) s.frameRender(s.device, s.time, s.elapsedTime);
    if (!s.device) return;
    HRESULT hr = s.device->Present(nullptr, nullptr, nullptr, nullptr);
    // The next pass's recovery code handles a device marked lost here.
    if (hr == D3DERR_DEVICELOST || hr == D3DERR_DRIVERINTERNALERROR) s.deviceLost = true;
  }
}

// ---- Full screen ----

HRESULT ToggleFullScreen() {
  DXUTState& s = DXUTGetState();
  DXUTPause(true, true);
  DXUTDeviceSettings current = DXUTGetDeviceSettings();
  bool wasWindowed = DXUTIsWindowed();
  // Keep the size of the mode we leave, for coming back to it.
  if (wasWindowed) {
    RECT client{};
    if (s.hwndFocus && GetClientRect(s.hwndFocus, &client)) {
      // A client rectangle starts at 0,0, so right and bottom are the client size.
      s.windowedBackBufferWidth = static_cast<UINT>(client.right);
      s.windowedBackBufferHeight = static_cast<UINT>(client.bottom);
    }
  } else {
    s.fullScreenBackBufferWidth = current.pp.BackBufferWidth;
    s.fullScreenBackBufferHeight = current.pp.BackBufferHeight;
  }
  // On failure the mode just left is restored, and only if that fails too does the program shut
  // down. The first result is returned, so the caller sees the failure even after a restore.
  HRESULT first = ChangeToMode(current, !wasWindowed);
  if (FAILED(first)) {
    HRESULT back = ChangeToMode(current, wasWindowed);
    if (FAILED(back)) {
      DXUTDisplayErrorMessage(back);
      DXUTShutdown();
    }
  }
  DXUTPause(false, false);
  // Read from the mode actually reached, not the one asked for.
  g_fullScreen = DXUTIsWindowed() ? 0 : 1;
  // The options window's full-screen box shows the mode while that window is open.
  if (CInterfaceControl* box = g_interfaceManager.FindControl(1)) box->checked = g_fullScreen;
  // Settings are saved on every toggle, failed or not.
  SaveSettings();
  return first;
}

// ---- Window ----

LRESULT MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DXUTState& s = DXUTGetState();
  LRESULT result = 0;
  // Input callbacks may consume a message before any handling here.
  if (DXUTHandleInputCallbacks(hwnd, message, wParam, lParam, &result)) return result;

  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    // Handles are cleared so the framework stops using a destroyed window. DestroyWindow sends
    // WM_DESTROY, whose quit message ends RunMainLoop.
    case WM_CLOSE: {
      if (HMENU menu = GetMenu(hwnd)) DestroyMenu(menu);
      DestroyWindow(hwnd);
      UnregisterClassW(Edition().windowClass, nullptr);
      s.hwndFocus = s.hwndDeviceWindowed = s.hwndDeviceFullScreen = nullptr;
      s.menu = nullptr;
      return 0;
    }
    case WM_ACTIVATEAPP:
      // Both branches check the current active state, so a repeated message in the same direction
      // does nothing.
      if (wParam == TRUE && !DXUTIsActive()) {
        s.active = true;
        HoldFocusPause(false);
        // The clip freed when the focus went (to another program or to a message box) holds again.
        if (!DXUTIsWindowed() && s.clipCursorWhenFullScreen) DXUTSetupCursor();
      } else if (wParam == FALSE && DXUTIsActive()) {
        // The clip is released so the cursor can leave for the other program.
        if (!DXUTIsWindowed() && s.clipCursorWhenFullScreen) ClipCursor(nullptr);
        s.active = false;
        if (g_pauseWhenInactive) HoldFocusPause(true);
      }
      break;
    case WM_SETCURSOR:
      // While rendering is paused the cursor gets the default processing.
      if (DXUTIsRenderingPaused()) break;
      if (!DXUTIsWindowed()) {
        // No system cursor in full screen; the arrow stands for the device's cursor.
        SetCursor(s.showCursorWhenFullScreen ? LoadCursorW(nullptr, IDC_ARROW) : nullptr);
        return TRUE;
      }
      // Windowed: hidden over the window while the game draws its own cursor. The hide is a
      // ShowCursor level, so the class arrow the default processing sets stays hidden.
      if (g_customCursor && !g_systemCursorShown) {
        // The flag keeps the shell's share of the ShowCursor count at one. Two WM_SETCURSOR
        // messages with the custom cursor on lower it once, and turning the cursor off raises it
        // once.
        if (!g_shellHidCursor) {
          ShowCursor(FALSE);
          g_shellHidCursor = true;
        }
      } else if (g_shellHidCursor) {
        ShowCursor(TRUE);
        g_shellHidCursor = false;
      }
      break;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      // The limit is for the whole window, frame included, and default processing is skipped.
      if (info) info->ptMinTrackSize = POINT{800, 600};
      return 0;
    }
    case WM_KEYDOWN:
      // Only when the framework is set to handle the Pause key.
      if (s.handlePause && wParam == VK_PAUSE) TogglePauseTime();
      break;
    case WM_SYSCHAR:
      // Alt+Enter arrives as a system character with the Return code; it toggles full screen and
      // is swallowed.
      if (s.handleAltEnter && wParam == VK_RETURN) {
        DXUTPause(true, true);
        ToggleFullScreen();
        DXUTPause(false, false);
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      if (!DXUTIsWindowed()) {
        // The low four bits of a system command are masked off before comparing. In full screen,
        // sizing, moving, maximising, the key menu and monitor power are swallowed.
        switch (wParam & 0xFFF0) {
          case SC_SIZE:
          case SC_MOVE:
          case SC_MAXIMIZE:
          case SC_KEYMENU:
          case SC_MONITORPOWER:
            return 1;
          default:
            break;
        }
      }
      break;
    case WM_NCHITTEST:
      // In full screen every point counts as client area, so there is no caption or frame to drag.
      if (!DXUTIsWindowed()) return HTCLIENT;
      break;
    case WM_MOUSEMOVE:
      // In full screen the device's cursor is the system arrow itself, so it follows the mouse.
      break;
    case WM_SIZE:
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
    case WM_POWERBROADCAST:
    case WM_PAINT:
      // The framework sees these, and the default processing still runs afterwards.
      DXUTHandleWindowStateMessage(hwnd, message, wParam, lParam);
      break;
    default:
      break;
  }

  // Without a menu, Alt combinations and F10 stay with the program (Alt+F4 reaches it only through
  // the keyboard callback).
  if (!GetMenu(hwnd) && (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) &&
      ((lParam & KF_ALTDOWN_BIT) || wParam == VK_F10))
    return 0;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HRESULT CreateMainWindow(const WCHAR* title, HINSTANCE instance, HICON icon, HMENU menu, int x, int y) {
  DXUTState& s = DXUTGetState();
  // Without an earlier init, the framework is initialised with these arguments.
  if (!s.initCalled) DXUTInit(false, true, true, nullptr);
  // A second call returns success and creates nothing.
  if (s.windowCreated) return S_OK;
  if (!instance) instance = GetModuleHandleW(nullptr);
  if (!icon) {
    WCHAR exePath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exePath, MAX_PATH);
    // Without an icon, the executable's first icon is used.
    icon = ExtractIconW(instance, exePath, 0);
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = MainWindowProc;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = Edition().windowClass;
  // An already registered class counts as success.
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return HResultFromLastError();

  // No thick frame or maximise box, so the user cannot resize the window.
  DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // Start overrides apply only where the caller passed CW_USEDEFAULT, and only when they are not
  // negative.
  if (x == CW_USEDEFAULT && s.overrideStartX >= 0) x = s.overrideStartX;
  if (y == CW_USEDEFAULT && s.overrideStartY >= 0) y = s.overrideStartY;
  int width = s.overrideWidth > 0 ? s.overrideWidth : 800;
  int height = s.overrideHeight > 0 ? s.overrideHeight : 600;
  RECT rc{0, 0, width, height};
  // The client size is grown to the outer window size that holds it, caption and menu included.
  AdjustWindowRect(&rc, style, menu != nullptr);
  HWND hwnd = CreateWindowW(Edition().windowClass, title, style, x, y, rc.right - rc.left, rc.bottom - rc.top,
                            nullptr, menu, instance, nullptr);
  if (!hwnd) return HResultFromLastError();
  // One window serves as the focus window and as both device windows.
  s.hwndFocus = s.hwndDeviceWindowed = s.hwndDeviceFullScreen = hwnd;
  s.menu = menu;
  s.windowCreated = true;
  GetClientRect(hwnd, &s.windowClientRect);
  GetWindowRect(hwnd, &s.windowRect);
  return S_OK;
}

// ---- Main loop ----

HRESULT CheckMinimumRequirements(WCHAR* message, std::size_t capacity) {
  // Cleared first, so a pass leaves an empty message.
  if (message && capacity) message[0] = 0;
  IDirect3DDevice9* device = DXUTGetD3D9Device();
  D3DCAPS9 caps{};
  // With no device or caps the check passes and g_deviceCaps is left untouched.
  if (!device || FAILED(device->GetDeviceCaps(&caps))) return S_OK;
  HRESULT hr = S_OK;
  // Bit 0x0001 records 1024-pixel textures. The message is cut at the smaller of the capacity and
  // 256 characters.
  if (caps.MaxTextureWidth < 1024 || caps.MaxTextureHeight < 1024) {
    if (message && capacity)
      wcsncpy_s(
          message, capacity < 256 ? capacity : 256,
          u"- Your graphics card doesn't support large textures (1024x1024) or it doesn't have enough video "
          u"memory\n",
          _TRUNCATE);
    hr = E_FAIL;
    g_deviceCaps &= static_cast<std::uint16_t>(~0x0001u);
  } else {
    g_deviceCaps |= 0x0001;
  }
  // Bit 0x0008 records greater-or-equal alpha comparison.
  if (caps.AlphaCmpCaps & D3DCMPCAPS_GREATEREQUAL)
    g_deviceCaps |= 0x0008;
  else
    g_deviceCaps &= static_cast<std::uint16_t>(~0x0008u);
  return hr;
}

HRESULT RunMainLoop(HACCEL accelerators) {
  DXUTState& s = DXUTGetState();
  // Init and window creation must come first.
  if (!s.inited || !s.windowCreated) return E_FAIL;
  if (!s.deviceCreated && !s.device) {
    HRESULT hr = DXUTCreateDevice(D3DADAPTER_DEFAULT, true, 640, 480, nullptr, nullptr);
    if (FAILED(hr)) return hr;
  }

  WCHAR message[512];
  // A limit of 256 leaves room in the 512-character buffer for the appended question.
  if (FAILED(CheckMinimumRequirements(message, 256))) {
    wcscat_s(message, 512, u"\n The application may not work properly if run.  Do you wish to continue?");
    if (MessageBoxW(nullptr, message, u"Minimum Requirements", MB_YESNO | MB_ICONQUESTION) != IDYES)
      return E_FAIL;
  }

  MSG msg{};
  msg.message = WM_NULL;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  while (msg.message != WM_QUIT) {
    // Messages come first; a frame is drawn only when the queue is empty. Accelerators are
    // translated for the framework's window.
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!accelerators || !TranslateAcceleratorW(DXUTGetHWND(), accelerators, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    } else {
      if (g_beforeFrameHook) g_beforeFrameHook();
      RenderStep();
    }
  }
  // The loop destroys the caller's accelerator table on exit.
  if (accelerators) DestroyAcceleratorTable(accelerators);
  return S_OK;
}
