// The application framework's state, callbacks, timer, command line and device primitives.
#include "platform/dxut.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32.h"
#include "platform/window_internal.h"
#include "platform/winfile.h"

namespace {

// Never destroyed: the shutdown at process exit still uses it.
DXUTState& State() {
  // The object is built on the first call from any function here, so callers need no set-up order.
  // Function-local static initialisation also makes that first construction happen exactly once,
  // even when threads race.
  static DXUTState* state = new DXUTState;
  return *state;
}

// ---- Timer ----

double RealClock() {
  using namespace std::chrono;
  // Only the differences between successive readings feed the game clock. The steady clock never
  // goes backwards, so those deltas are never negative.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The current clock source. DXUTSetTimerSourceForTests can swap it, and every reading in this file
// goes through it. g_lastClock holds the previous reading, and g_clockStarted forces a fresh
// reading before the first frame delta is taken.
double (*g_clock)() = RealClock;
double g_lastClock = 0.0;
bool g_clockStarted = false;
// Guards DXUTShutdown so it runs once, whether the application calls it or the atexit handler
// does. Only DXUTResetStateForTests clears it again.
bool g_shutdownDone = false;
// Keeps repeated DXUTInit calls from registering the exit handler more than once.
bool g_atExitRegistered = false;

void RestartTimer() {
  // Later deltas are measured from this reading, so any time before it is dropped rather than
  // counted as one huge first frame.
  g_lastClock = g_clock();
  g_clockStarted = true;
}

void ShutdownAtExit() {
  // Exit handlers take no arguments. Passing 0 keeps whatever exit code was recorded earlier,
  // because DXUTShutdown only overwrites it for nonzero values.
  DXUTShutdown(0);
}

// ---- Command line ----

bool StartsWithFlag(const std::u16string& token, const char* name, std::u16string* value, bool* hasValue) {
  // Matches a switch body (the leading dash or slash is already stripped) against a lowercase
  // name, folding only ASCII A-Z. It accepts the bare name, or the name followed by ':' and a
  // value. For example, "Width:800" matches "width" with value "800", while "widthx" fails at the
  // ':' check.
  size_t n = std::char_traits<char>::length(name);
  if (token.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char16_t c = token[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<char16_t>(name[i])) return false;
  }
  // An exact match carries no value, and *value is left untouched.
  if (token.size() == n) {
    *hasValue = false;
    return true;
  }
  // Any other character after the name rejects the token. This means a name that is a prefix of a
  // longer one, such as "startx" against "startxy", never matches by accident.
  if (token[n] != u':') return false;
  *hasValue = true;
  *value = token.substr(n + 1);
  return true;
}

// A whole decimal number within [low, high].
bool ParseInt(const std::u16string& text, long low, long high, int* out) {
  // The text is narrowed to UTF-8 and strtol must consume all of it. Empty text is rejected first
  // because strtol would read it as 0 with nothing consumed. For example, "12x" fails the end
  // check and "-5" fails a low bound of 0.
  std::string narrow = ToUtf8(text);
  if (narrow.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(narrow.c_str(), &end, 10);
  if (*end != '\0' || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ParseFloat(const std::u16string& text, float low, float high, float* out) {
  std::string narrow = ToUtf8(text);
  if (narrow.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(narrow.c_str(), &end);
  // The negated form also rejects NaN, since every comparison with NaN is false. So "nan", which
  // strtod accepts, still fails here.
  if (*end != '\0' || !(v >= low && v <= high)) return false;
  *out = static_cast<float>(v);
  return true;
}

// ---- Errors ----

struct ErrorInfo {
  HRESULT hr;
  int exitCode;
  const char* text;
};
// Maps each framework error code to its process exit code and user-facing text.
// DXUTIsFrameworkError and DXUTDisplayErrorMessage both search it linearly.
const ErrorInfo kErrors[] = {
    {DXUTERR_NODIRECT3D, DXUTERR_NODIRECT3D_EXIT, "Could not initialize Direct3D."},
    {DXUTERR_NOCOMPATIBLEDEVICES, DXUTERR_NOCOMPATIBLEDEVICES_EXIT,
     "Could not find any compatible Direct3D devices."},
    {DXUTERR_MEDIANOTFOUND, DXUTERR_MEDIANOTFOUND_EXIT, "Could not find required media."},
    {DXUTERR_NONZEROREFCOUNT, DXUTERR_NONZEROREFCOUNT_EXIT,
     "The Direct3D device has a non-zero reference count, meaning some objects were not released."},
    {DXUTERR_CREATINGDEVICE, DXUTERR_CREATINGDEVICE_EXIT, "Failed creating the Direct3D device."},
    {DXUTERR_RESETTINGDEVICE, DXUTERR_RESETTINGDEVICE_EXIT, "Failed resetting the Direct3D device."},
    {DXUTERR_CREATINGDEVICEOBJECTS, DXUTERR_CREATINGDEVICEOBJECTS_EXIT,
     "An error occurred in the device create callback function."},
    {DXUTERR_RESETTINGDEVICEOBJECTS, DXUTERR_RESETTINGDEVICEOBJECTS_EXIT,
     "An error occurred in the device reset callback function."},
    {DXUTERR_SWITCHEDTOREF, DXUTERR_SWITCHEDTOREF_EXIT, "Switching to the reference rasterizer."},
    {DXUTERR_DEVICEREMOVED, DXUTERR_DEVICEREMOVED_EXIT, "The Direct3D device was removed."},
};

// ---- Device helpers ----

void UpdateBackBufferDesc() {
  // Starts from the requested presentation parameters, then overwrites them with the real back
  // buffer's description when a device can supply one. With no device, or if GetBackBuffer fails,
  // callers see the requested format and size instead.
  DXUTState& s = State();
  D3DSURFACE_DESC desc{};
  desc.Format = s.settings.pp.BackBufferFormat;
  desc.Type = D3DRTYPE_SURFACE;
  desc.Usage = D3DUSAGE_RENDERTARGET;
  desc.Pool = D3DPOOL_DEFAULT;
  desc.Width = s.settings.pp.BackBufferWidth;
  desc.Height = s.settings.pp.BackBufferHeight;
  if (s.device) {
    IDirect3DSurface9* surface = nullptr;
    if (SUCCEEDED(s.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)) && surface) {
      surface->GetDesc(&desc);
      // GetBackBuffer hands back a counted reference, and this returns it.
      surface->Release();
    }
  }
  s.backBufferDesc = desc;
}

bool IsMouseMessage(UINT message) {
  // The wheel is accepted explicitly, whether or not the message range already includes it.
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSEWHEEL;
}

}  // namespace

// Returns bits per colour channel, using the narrowest channel for mixed layouts. For example,
// R5G6B5 reports 5 even though green has 6. Any format not listed here reports 0.
UINT DXUTColorChannelBits(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
      return 8;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      return 5;
    case D3DFMT_A4R4G4B4:
      return 4;
    default:
      return 0;
  }
}

// ---- Callbacks ----

void DXUTSetCallbackD3D9DeviceAcceptable(LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE c) {
  // Each setter only stores the pointer, and the framework reads it the next time that event
  // occurs. A null pointer clears the callback, because every call site checks for null before
  // invoking it.
  State().isDeviceAcceptable = c;
}
void DXUTSetCallbackDeviceChanging(LPDXUTCALLBACKMODIFYDEVICESETTINGS c) {
  State().modifyDeviceSettings = c;
}
void DXUTSetCallbackD3D9DeviceCreated(LPDXUTCALLBACKD3D9DEVICECREATED c) {
  State().deviceCreated_ = c;
}
void DXUTSetCallbackD3D9DeviceReset(LPDXUTCALLBACKD3D9DEVICERESET c) {
  State().deviceReset = c;
}
void DXUTSetCallbackD3D9DeviceLost(LPDXUTCALLBACKD3D9DEVICELOST c) {
  State().deviceLostCallback = c;
}
void DXUTSetCallbackD3D9DeviceDestroyed(LPDXUTCALLBACKD3D9DEVICEDESTROYED c) {
  State().deviceDestroyed = c;
}
void DXUTSetCallbackFrameMove(LPDXUTCALLBACKFRAMEMOVE c) {
  State().frameMove = c;
}
void DXUTSetCallbackD3D9FrameRender(LPDXUTCALLBACKD3D9FRAMERENDER c) {
  State().frameRender = c;
}
void DXUTSetCallbackKeyboard(LPDXUTCALLBACKKEYBOARD c) {
  State().keyboard = c;
}
void DXUTSetCallbackMouse(LPDXUTCALLBACKMOUSE c, bool includeMouseMove) {
  // Mouse moves are frequent, so DXUTHandleInputCallbacks forwards WM_MOUSEMOVE only when this is
  // set. Clicks and the wheel are always forwarded.
  State().mouse = c;
  State().mouseIncludesMoves = includeMouseMove;
}
void DXUTSetCallbackMsgProc(LPDXUTCALLBACKMSGPROC c) {
  State().msgProc = c;
}
void DXUTSetProgramFunctions(const DXUTProgramFunctions& functions) {
  // These hooks (changeDevice, makeDefaultDeviceSettings, makeValidDeviceSettings) are what
  // DXUTCreateDevice, DXUTFindValidDeviceSettings and DXUTCheckForWindowSizeChange call into.
  State().program = functions;
}

// ---- Errors ----

bool DXUTIsFrameworkError(HRESULT hr) {
  for (const ErrorInfo& e : kErrors)
    if (e.hr == hr) return true;
  return false;
}

HRESULT DXUTDisplayErrorMessage(HRESULT hr) {
  DXUTState& s = State();
  const ErrorInfo* info = nullptr;
  for (const ErrorInfo& e : kErrors)
    if (e.hr == hr) info = &e;
  // A code missing from the table still records an exit code and prints a message, using the
  // device-creation entry's values.
  s.exitCode = info ? info->exitCode : DXUTERR_CREATINGDEVICE_EXIT;
  const char* text = info ? info->text : "Failed creating the Direct3D device.";
  // A message box appears only if DXUTInit asked for one and -noerrormsgboxes was not given;
  // otherwise the text goes to stderr. The code is returned unchanged, so callers can return this
  // call's result directly.
  if (s.showMsgBoxOnError && !s.noErrorMessageBoxes) {
    std::u16string caption = u"Framework";
    MessageBoxW(s.hwndFocus, FromUtf8(text).c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
  } else {
    std::fprintf(stderr, "%s\n", text);
  }
  return hr;
}

// ---- State ----

DXUTState& DXUTGetState() {
  return State();
}

void DXUTResetStateForTests() {
  // Teardown comes first so the lost and destroyed callbacks run while they are still registered.
  // Only then is the Direct3D object released and the state wiped. The clock source and the
  // exit-handler registration survive the reset.
  DXUTCleanup3DEnvironment(true);
  SafeRelease(State().d3d);
  State() = DXUTState{};
  g_clockStarted = false;
  g_shutdownDone = false;
}

// ---- Start-up ----

void DXUTParseCommandLine(const WCHAR* commandLine) {
  // A null command line leaves every override as it was.
  if (!commandLine) return;
  DXUTState& s = State();
  std::u16string line(commandLine);
  size_t i = 0;
  // Tokens are split on spaces and tabs only; there is no quoting. Unknown switches and bad values
  // are skipped silently, so a typo never stops start-up.
  while (i < line.size()) {
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != u' ' && line[i] != u'\t') ++i;
    std::u16string token = line.substr(start, i - start);
    // Tokens shorter than two characters or without a '-' or '/' prefix are ignored. The outer
    // loop still advances, because i has already moved past the token.
    if (token.size() < 2 || (token[0] != u'-' && token[0] != u'/')) continue;
    token.erase(0, 1);
    std::u16string value;
    bool has = false;
    int n = 0;
    float f = 0;
    // Switches that take no value are tested with !has, so "-windowed:1" matches none of them and
    // is ignored. For switches that take a value, a missing or out-of-range value leaves the
    // override unset.
    if (StartsWithFlag(token, "adapter", &value, &has)) {
      if (has && ParseInt(value, 0, 64, &n)) s.overrideAdapterOrdinal = n;
    } else if (StartsWithFlag(token, "windowed", &value, &has) && !has) {
      s.overrideWindowed = true;
    } else if (StartsWithFlag(token, "fullscreen", &value, &has) && !has) {
      s.overrideFullScreen = true;
    } else if (StartsWithFlag(token, "forcehal", &value, &has) && !has) {
      s.overrideForceHAL = true;
    } else if (StartsWithFlag(token, "forceref", &value, &has) && !has) {
      s.overrideForceREF = true;
    } else if (StartsWithFlag(token, "forcepurehwvp", &value, &has) && !has) {
      s.overrideForcePureHWVP = true;
    } else if (StartsWithFlag(token, "forcehwvp", &value, &has) && !has) {
      s.overrideForceHWVP = true;
    } else if (StartsWithFlag(token, "forceswvp", &value, &has) && !has) {
      s.overrideForceSWVP = true;
    } else if (StartsWithFlag(token, "width", &value, &has)) {
      if (has && ParseInt(value, 1, 16384, &n)) s.overrideWidth = n;
    } else if (StartsWithFlag(token, "height", &value, &has)) {
      if (has && ParseInt(value, 1, 16384, &n)) s.overrideHeight = n;
    } else if (StartsWithFlag(token, "startx", &value, &has)) {
      if (has && ParseInt(value, 0, 65535, &n)) s.overrideStartX = n;
    } else if (StartsWithFlag(token, "starty", &value, &has)) {
      if (has && ParseInt(value, 0, 65535, &n)) s.overrideStartY = n;
    } else if (StartsWithFlag(token, "constantframetime", &value, &has)) {
      // The switch turns on a fixed step even without a value. It defaults to 0.0333 s, and a
      // parsable value between 0.0001 and 10 replaces that default.
      s.overrideConstantFrameTime = true;
      s.overrideConstantTimePerFrame = 0.0333f;
      if (has && ParseFloat(value, 0.0001f, 10.0f, &f)) s.overrideConstantTimePerFrame = f;
    } else if (StartsWithFlag(token, "quitafterframe", &value, &has)) {
      if (has && ParseInt(value, 1, 0x7FFFFFFF, &n)) s.overrideQuitAfterFrame = n;
    } else if (StartsWithFlag(token, "noerrormsgboxes", &value, &has) && !has) {
      s.noErrorMessageBoxes = true;
    }
  }
}

// initCalled is set before anything else so the DXUTCreateDevice path never re-enters this
// function. If Direct3D cannot be created, initCalled stays true while inited stays false. One
// flag controls both the Alt+Enter and the Pause hotkeys.
HRESULT DXUTInit(bool parseCommandLine, bool handleDefaultHotkeys, bool showMsgBoxOnError,
                 const WCHAR* commandLine) {
  DXUTState& s = State();
  s.initCalled = true;
  if (parseCommandLine) DXUTParseCommandLine(commandLine);
  s.showMsgBoxOnError = showMsgBoxOnError;
  s.handleAltEnter = handleDefaultHotkeys;
  s.handlePause = handleDefaultHotkeys;
  if (!g_atExitRegistered) {
    g_atExitRegistered = true;
    std::atexit(ShutdownAtExit);
  }
  // DXUTGetOrCreateD3D9 has already shown the error message, so this only passes the code on.
  if (!DXUTGetOrCreateD3D9()) return DXUTERR_NODIRECT3D;
  // The first frame's elapsed time is measured from initialisation.
  RestartTimer();
  s.inited = true;
  return S_OK;
}

void DXUTSetHotkeyHandling(bool altEnterToToggleFullScreen, bool pauseToToggleTimePause) {
  // Overrides the choice DXUTInit made from handleDefaultHotkeys.
  State().handleAltEnter = altEnterToToggleFullScreen;
  State().handlePause = pauseToToggleTimePause;
}

void DXUTSetCursorSettings(bool showCursorWhenFullScreen, bool clipCursorWhenFullScreen) {
  State().showCursorWhenFullScreen = showCursorWhenFullScreen;
  State().clipCursorWhenFullScreen = clipCursorWhenFullScreen;
  // Takes effect right away on a live device. Without one, DXUTSetupCursor returns early, and
  // DXUTCreate3DEnvironment applies the settings later.
  DXUTSetupCursor();
}

// Linux desktops have no accessibility shortcut keys to hold back; the choice is only recorded.
void DXUTSetShortcutKeySettings(bool allowWhenFullScreen, bool allowWhenWindowed) {
  State().allowShortcutKeysWhenFullScreen = allowWhenFullScreen;
  State().allowShortcutKeysWhenWindowed = allowWhenWindowed;
}

// There is no separate device cursor: in full screen the system arrow stands for it.
void DXUTSetupCursor() {
  DXUTState& s = State();
  // Needs both a device and a focus window. A windowed device always frees the cursor. In full
  // screen, a null cursor hides it and clipping confines it to the window's screen rectangle.
  if (!s.device || !s.hwndFocus) return;
  if (!DXUTIsWindowed()) {
    SetCursor(s.showCursorWhenFullScreen ? LoadCursorW(nullptr, IDC_ARROW) : nullptr);
    if (s.clipCursorWhenFullScreen) {
      RECT r{};
      GetWindowRect(s.hwndFocus, &r);
      ClipCursor(&r);
    } else {
      ClipCursor(nullptr);
    }
  } else {
    ClipCursor(nullptr);
  }
}

IDirect3D9* DXUTGetOrCreateD3D9() {
  DXUTState& s = State();
  // Created lazily. While creation keeps failing, every call shows the error again and returns
  // null.
  if (!s.d3d) {
    s.d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!s.d3d) DXUTDisplayErrorMessage(DXUTERR_NODIRECT3D);
  }
  return s.d3d;
}

// Non-null callbacks passed here replace the stored ones, and null ones leave the stored ones
// alone. The call fails with E_FAIL without a focus window or a changeDevice hook. Adapter and
// windowed mode are preserved, while the device type is free unless the command line forces one.
HRESULT DXUTCreateDevice(UINT adapterOrdinal, bool windowed, int suggestedWidth, int suggestedHeight,
                         LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE isAcceptable,
                         LPDXUTCALLBACKMODIFYDEVICESETTINGS modify) {
  DXUTState& s = State();
  if (isAcceptable) s.isDeviceAcceptable = isAcceptable;
  if (modify) s.modifyDeviceSettings = modify;
  if (!s.initCalled) DXUTInit(false, true, true, nullptr);
  if (!s.hwndFocus || !s.program.changeDevice) return E_FAIL;
  if (!DXUTGetOrCreateD3D9()) return DXUTERR_NODIRECT3D;

  DXUTMatchOptions match{};
  match.eAdapterOrdinal = DXUTMT_PRESERVE_INPUT;
  match.eDeviceType = DXUTMT_IGNORE_INPUT;
  match.eWindowed = DXUTMT_PRESERVE_INPUT;
  // Both sizes must be positive for the suggested resolution to count. For example, 800 by 0 is
  // treated as no preference.
  match.eResolution =
      suggestedWidth > 0 && suggestedHeight > 0 ? DXUTMT_CLOSEST_TO_INPUT : DXUTMT_IGNORE_INPUT;

  DXUTDeviceSettings in{};
  in.AdapterOrdinal = adapterOrdinal;
  in.DeviceType = D3DDEVTYPE_HAL;
  in.pp.Windowed = windowed;
  in.pp.BackBufferWidth = suggestedWidth > 0 ? static_cast<UINT>(suggestedWidth) : 0;
  in.pp.BackBufferHeight = suggestedHeight > 0 ? static_cast<UINT>(suggestedHeight) : 0;

  // The command line wins.
  if (s.overrideAdapterOrdinal >= 0) in.AdapterOrdinal = static_cast<UINT>(s.overrideAdapterOrdinal);
  if (s.overrideFullScreen) in.pp.Windowed = FALSE;
  // Applied after full screen, so -windowed wins when both switches are given.
  if (s.overrideWindowed) in.pp.Windowed = TRUE;
  if (s.overrideWidth > 0) {
    in.pp.BackBufferWidth = static_cast<UINT>(s.overrideWidth);
    // Even with only -width:1024 set, the height stays 0. DXUTBuildValidDeviceSettings then needs
    // both sizes positive, so it falls back to its default size.
    match.eResolution = DXUTMT_CLOSEST_TO_INPUT;
  }
  if (s.overrideHeight > 0) {
    in.pp.BackBufferHeight = static_cast<UINT>(s.overrideHeight);
    match.eResolution = DXUTMT_CLOSEST_TO_INPUT;
  }
  if (s.overrideForceHAL || s.overrideForceREF) {
    // If both are forced, the reference device wins.
    in.DeviceType = s.overrideForceREF ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
    match.eDeviceType = DXUTMT_PRESERVE_INPUT;
  }
  if (s.overrideForcePureHWVP || s.overrideForceHWVP || s.overrideForceSWVP) {
    // Precedence is software, then hardware, then pure hardware vertex processing.
    in.BehaviorFlags = s.overrideForceSWVP   ? D3DCREATE_SOFTWARE_VERTEXPROCESSING
                       : s.overrideForceHWVP ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                             : D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
    match.eVertexProcessing = DXUTMT_PRESERVE_INPUT;
  }

  DXUTDeviceSettings valid{};
  HRESULT hr = DXUTFindValidDeviceSettings(&valid, &in, &match);
  if (FAILED(hr)) {
    DXUTDisplayErrorMessage(hr);
    return hr;
  }
  // The found settings go to the application's changeDevice hook, and its result becomes this
  // call's result.
  return s.program.changeDevice(&valid, nullptr, false);
}

// ---- Enumeration and settings ----

std::vector<DXUTDeviceCombo> DXUTEnumerateDeviceCombos() {
  // For every adapter, uses only the current desktop format as the adapter format. Each combo
  // covers one device type whose caps query succeeds, windowed or full screen, and one back buffer
  // format. A combo is kept only if Direct3D and the application's acceptance callback both allow
  // it. Depth formats stay deepest first and behaviour flags best first, and
  // DXUTBuildValidDeviceSettings relies on front() being the preferred entry.
  std::vector<DXUTDeviceCombo> combos;
  DXUTState& s = State();
  IDirect3D9* d3d = DXUTGetOrCreateD3D9();
  if (!d3d) return combos;
  const D3DFORMAT backBufferFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                                         D3DFMT_A1R5G5B5};
  const D3DFORMAT depthFormats[] = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D15S1};
  const D3DDEVTYPE types[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF};
  for (UINT adapter = 0; adapter < d3d->GetAdapterCount(); ++adapter) {
    D3DDISPLAYMODE desktop{};
    if (FAILED(d3d->GetAdapterDisplayMode(adapter, &desktop))) continue;
    std::vector<D3DDISPLAYMODE> modes;
    UINT count = d3d->GetAdapterModeCount(adapter, desktop.Format);
    for (UINT m = 0; m < count; ++m) {
      D3DDISPLAYMODE mode{};
      if (SUCCEEDED(d3d->EnumAdapterModes(adapter, desktop.Format, m, &mode))) modes.push_back(mode);
    }
    // An adapter that lists no modes still offers its current desktop mode, so full-screen
    // matching always has a candidate.
    if (modes.empty()) modes.push_back(desktop);
    for (D3DDEVTYPE type : types) {
      D3DCAPS9 caps{};
      if (FAILED(d3d->GetDeviceCaps(adapter, type, &caps))) continue;
      for (BOOL windowed : {TRUE, FALSE}) {
        for (D3DFORMAT bb : backBufferFormats) {
          if (FAILED(d3d->CheckDeviceType(adapter, type, desktop.Format, bb, windowed))) continue;
          if (s.isDeviceAcceptable && !s.isDeviceAcceptable(&caps, desktop.Format, bb, windowed != FALSE))
            continue;
          DXUTDeviceCombo combo{};
          combo.AdapterOrdinal = adapter;
          combo.DeviceType = type;
          combo.AdapterFormat = desktop.Format;
          combo.BackBufferFormat = bb;
          combo.Windowed = windowed;
          combo.Caps = caps;
          combo.DisplayModes = modes;
          // A depth format is kept only if the adapter supports it as a depth-stencil surface and
          // it pairs with this back buffer format.
          for (D3DFORMAT depth : depthFormats)
            if (SUCCEEDED(d3d->CheckDeviceFormat(adapter, type, desktop.Format, D3DUSAGE_DEPTHSTENCIL,
                                                 D3DRTYPE_SURFACE, depth)) &&
                SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, type, desktop.Format, bb, depth)))
              combo.DepthStencilFormats.push_back(depth);
          if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
            if (caps.DevCaps & D3DDEVCAPS_PUREDEVICE)
              combo.BehaviorFlags.push_back(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
            combo.BehaviorFlags.push_back(D3DCREATE_HARDWARE_VERTEXPROCESSING);
            combo.BehaviorFlags.push_back(D3DCREATE_MIXED_VERTEXPROCESSING);
          }
          // Software vertex processing is always added last, so every combo has at least one
          // behaviour entry.
          combo.BehaviorFlags.push_back(D3DCREATE_SOFTWARE_VERTEXPROCESSING);
          combo.PresentIntervals = {D3DPRESENT_INTERVAL_DEFAULT, D3DPRESENT_INTERVAL_ONE,
                                    D3DPRESENT_INTERVAL_IMMEDIATE};
          combos.push_back(combo);
        }
      }
    }
  }
  return combos;
}

// Starts from the combo's fixed choices, then takes each input value only when its match option is
// not IGNORE and the combo supports that value. Anything else falls back to the combo's best entry
// or a fixed default.
void DXUTBuildValidDeviceSettings(DXUTDeviceSettings* out, const DXUTDeviceCombo* combo,
                                  const DXUTDeviceSettings* in, const DXUTMatchOptions* match,
                                  UINT defaultWidth, UINT defaultHeight) {
  DXUTDeviceSettings v{};
  v.AdapterOrdinal = combo->AdapterOrdinal;
  v.DeviceType = combo->DeviceType;
  v.AdapterFormat = combo->AdapterFormat;
  v.pp.Windowed = combo->Windowed;
  v.pp.BackBufferFormat = combo->BackBufferFormat;

  // Vertex processing: the input's when the device offers it, else the best the device offers.
  v.BehaviorFlags =
      combo->BehaviorFlags.empty() ? D3DCREATE_SOFTWARE_VERTEXPROCESSING : combo->BehaviorFlags.front();
  // Only the four vertex-processing bits of the input are compared, so extra flags never block a
  // match.
  if (match->eVertexProcessing != DXUTMT_IGNORE_INPUT) {
    for (DWORD flags : combo->BehaviorFlags)
      if (flags ==
          (in->BehaviorFlags & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_PUREDEVICE)))
        v.BehaviorFlags = flags;
  }
  // FPU preservation and multithreading are copied from the input whatever the match options say.
  v.BehaviorFlags |= in->BehaviorFlags & (D3DCREATE_FPU_PRESERVE | D3DCREATE_MULTITHREADED);

  // Resolution
  UINT width = defaultWidth, height = defaultHeight;
  bool useInput =
      match->eResolution != DXUTMT_IGNORE_INPUT && in->pp.BackBufferWidth > 0 && in->pp.BackBufferHeight > 0;
  if (useInput) {
    width = in->pp.BackBufferWidth;
    height = in->pp.BackBufferHeight;
  }
  UINT refresh = 0;
  // A windowed device keeps the wanted size. Full screen snaps to a real display mode unless a
  // usable input resolution is marked PRESERVE.
  if (!v.pp.Windowed && !combo->DisplayModes.empty() &&
      !(useInput && match->eResolution == DXUTMT_PRESERVE_INPUT)) {
    // Full screen: the display mode closest to the wanted size.
    const D3DDISPLAYMODE* best = &combo->DisplayModes.front();
    long bestDistance = -1;
    // The distance is the sum of the width and height differences. For a wanted 1000x700, 1024x768
    // scores 24+68=92 and 800x600 scores 300, so 1024x768 wins. Ties go to the higher refresh
    // rate.
    for (const D3DDISPLAYMODE& mode : combo->DisplayModes) {
      long d = std::labs(static_cast<long>(mode.Width) - static_cast<long>(width)) +
               std::labs(static_cast<long>(mode.Height) - static_cast<long>(height));
      if (bestDistance < 0 || d < bestDistance ||
          (d == bestDistance && mode.RefreshRate > best->RefreshRate)) {
        best = &mode;
        bestDistance = d;
      }
    }
    width = best->Width;
    height = best->Height;
    refresh = best->RefreshRate;
  }
  v.pp.BackBufferWidth = width;
  v.pp.BackBufferHeight = height;
  // The input's refresh rate is kept only when preserved and nonzero; otherwise the chosen mode's
  // rate is used. Windowed settings keep 0 from the zero-initialised value.
  if (!v.pp.Windowed)
    v.pp.FullScreen_RefreshRateInHz =
        match->eRefreshRate == DXUTMT_PRESERVE_INPUT && in->pp.FullScreen_RefreshRateInHz
            ? in->pp.FullScreen_RefreshRateInHz
            : refresh;

  // Only an input back buffer count from 1 to 3 is honoured; anything else becomes 1.
  v.pp.BackBufferCount = match->eBackBufferCount != DXUTMT_IGNORE_INPUT && in->pp.BackBufferCount >= 1 &&
                                 in->pp.BackBufferCount <= 3
                             ? in->pp.BackBufferCount
                             : 1;
  v.pp.MultiSampleType = D3DMULTISAMPLE_NONE;
  v.pp.MultiSampleQuality = 0;
  v.pp.SwapEffect = match->eSwapEffect != DXUTMT_IGNORE_INPUT && in->pp.SwapEffect ? in->pp.SwapEffect
                                                                                   : D3DSWAPEFFECT_DISCARD;

  // Depth buffer: the input's format when supported, else the deepest one.
  v.pp.EnableAutoDepthStencil = TRUE;
  // front() is the deepest supported format, given the enumeration order. D16 is used when the
  // combo lists none.
  v.pp.AutoDepthStencilFormat =
      combo->DepthStencilFormats.empty() ? D3DFMT_D16 : combo->DepthStencilFormats.front();
  if (match->eDepthFormat != DXUTMT_IGNORE_INPUT)
    for (D3DFORMAT f : combo->DepthStencilFormats)
      if (f == in->pp.AutoDepthStencilFormat) v.pp.AutoDepthStencilFormat = f;

  v.pp.Flags =
      match->ePresentFlags != DXUTMT_IGNORE_INPUT ? in->pp.Flags : D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
  v.pp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  if (match->ePresentInterval != DXUTMT_IGNORE_INPUT)
    for (UINT i : combo->PresentIntervals)
      if (i == in->pp.PresentationInterval) v.pp.PresentationInterval = i;
  // The device always presents to the focus window.
  v.pp.hDeviceWindow = State().hwndFocus;
  *out = v;
}

// Rejects null arguments and lets the makeDefaultDeviceSettings hook adjust a copy of the input
// into the target. The final settings are built from the caller's input; the adjusted copy only
// steers which combo is picked.
HRESULT DXUTFindValidDeviceSettings(DXUTDeviceSettings* out, const DXUTDeviceSettings* in,
                                    const DXUTMatchOptions* match) {
  DXUTState& s = State();
  if (!out || !in || !match) return E_INVALIDARG;
  if (!DXUTGetOrCreateD3D9()) return DXUTERR_NODIRECT3D;
  DXUTDeviceSettings optimal = *in;
  if (s.program.makeDefaultDeviceSettings) s.program.makeDefaultDeviceSettings(&optimal, in, match);

  // The combination closest to the optimal settings; the preserved choices must match.
  std::vector<DXUTDeviceCombo> combos = DXUTEnumerateDeviceCombos();
  const DXUTDeviceCombo* best = nullptr;
  int bestScore = -1;
  for (const DXUTDeviceCombo& c : combos) {
    if (match->eAdapterOrdinal == DXUTMT_PRESERVE_INPUT && c.AdapterOrdinal != optimal.AdapterOrdinal)
      continue;
    if (match->eDeviceType == DXUTMT_PRESERVE_INPUT && c.DeviceType != optimal.DeviceType) continue;
    // Comparing as booleans means any nonzero BOOL counts as windowed.
    if (match->eWindowed == DXUTMT_PRESERVE_INPUT && (c.Windowed != FALSE) != (optimal.pp.Windowed != FALSE))
      continue;
    if (match->eAdapterFormat == DXUTMT_PRESERVE_INPUT && c.AdapterFormat != optimal.AdapterFormat) continue;
    if (match->eBackBufferFormat == DXUTMT_PRESERVE_INPUT &&
        c.BackBufferFormat != optimal.pp.BackBufferFormat)
      continue;
    int score = 0;
    // The adapter weight of 1000 outweighs all the other bonuses together
    // (500+100+200+20+10+5=835). So a combo on the wanted adapter always beats one on a different
    // adapter.
    if (c.AdapterOrdinal == optimal.AdapterOrdinal) score += 1000;
    if (c.DeviceType == optimal.DeviceType) score += 500;
    if (c.DeviceType == D3DDEVTYPE_HAL) score += 100;
    if ((c.Windowed != FALSE) == (optimal.pp.Windowed != FALSE)) score += 200;
    if (c.AdapterFormat == optimal.AdapterFormat) score += 20;
    if (c.BackBufferFormat == optimal.pp.BackBufferFormat) score += 10;
    if (c.BackBufferFormat == c.AdapterFormat) score += 5;
    // The comparison is strict, so the first combo with the top score wins ties, in enumeration
    // order.
    if (score > bestScore) {
      bestScore = score;
      best = &c;
    }
  }
  if (!best) return DXUTERR_NOCOMPATIBLEDEVICES;
  if (s.program.makeValidDeviceSettings) {
    s.program.makeValidDeviceSettings(out, best, in, match);
  } else {
    D3DDISPLAYMODE desktop{};
    s.d3d->GetAdapterDisplayMode(best->AdapterOrdinal, &desktop);
    // Without a makeValidDeviceSettings hook, the fallback size is 640x480 for a windowed device
    // and the desktop size for full screen.
    DXUTBuildValidDeviceSettings(out, best, in, match, best->Windowed ? 640 : desktop.Width,
                                 best->Windowed ? 480 : desktop.Height);
  }
  return S_OK;
}

bool DXUTCanDeviceBeReset(const DXUTDeviceSettings* oldSettings, const DXUTDeviceSettings* newSettings) {
  // A reset can only change presentation parameters. Any change of adapter, device type or
  // behaviour flags, or the lack of a device, means the device must be recreated.
  if (!State().device || !oldSettings || !newSettings) return false;
  return oldSettings->AdapterOrdinal == newSettings->AdapterOrdinal &&
         oldSettings->DeviceType == newSettings->DeviceType &&
         oldSettings->BehaviorFlags == newSettings->BehaviorFlags;
}

// Entering full screen saves the window's rectangle so leaving restores the same place. Leaving
// converts the back buffer size into an outer window size. The saved position is reused only when
// coming back from full screen with a non-empty saved rectangle; otherwise the window is resized
// in place, and only if its client size differs.
void DXUTApplyWindowMode(const DXUTDeviceSettings* settings) {
  DXUTState& s = State();
  HWND hwnd = s.hwndFocus;
  if (!hwnd || !settings) return;
  const bool wasFullScreen = PlatformIsWindowFullscreen(hwnd);
  if (!settings->pp.Windowed) {
    // Where the window stands now is where it comes back to, asked for in so many words: what
    // the window system remembers of its place through the switch can be stale.
    if (!wasFullScreen) GetWindowRect(hwnd, &s.windowRect);
    PlatformSetWindowFullscreen(hwnd, true);
  } else {
    PlatformSetWindowFullscreen(hwnd, false);
    RECT r{0, 0, static_cast<LONG>(settings->pp.BackBufferWidth),
           static_cast<LONG>(settings->pp.BackBufferHeight)};
    // Converts the wanted client area to the outer window size for this window style. The menu
    // adds its height.
    AdjustWindowRect(&r, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, s.menu != nullptr);
    RECT client{};
    GetClientRect(hwnd, &client);
    if (wasFullScreen && s.windowRect.right > s.windowRect.left) {
      SetWindowPos(hwnd, nullptr, s.windowRect.left, s.windowRect.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER);
    } else if (static_cast<UINT>(client.right) != settings->pp.BackBufferWidth ||
               static_cast<UINT>(client.bottom) != settings->pp.BackBufferHeight) {
      SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    }
  }
  // Both checks run so that a hidden or minimised window ends up visible and restored after a mode
  // change.
  if (!IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOW);
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
}

HRESULT DXUTCreate3DEnvironment(IDirect3DDevice9* deviceFromApp) {
  DXUTState& s = State();
  IDirect3D9* d3d = DXUTGetOrCreateD3D9();
  if (!d3d) return DXUTERR_NODIRECT3D;
  IDirect3DDevice9* device = deviceFromApp;
  // A device supplied by the application gets its own reference. From then on it is treated like a
  // created one and released in DXUTCleanup3DEnvironment.
  if (device) {
    device->AddRef();
  } else {
    HRESULT hr = d3d->CreateDevice(s.settings.AdapterOrdinal, s.settings.DeviceType, s.hwndFocus,
                                   s.settings.BehaviorFlags, &s.settings.pp, &device);
    // A device lost during creation reports success but leaves no device and sets deviceLost. The
    // caller has to try again later.
    if (hr == D3DERR_DEVICELOST) {
      s.deviceLost = true;
      return S_OK;
    }
    if (FAILED(hr) || !device) return DXUTERR_CREATINGDEVICE;
  }
  s.device = device;
  s.deviceCreated = true;
  s.deviceLost = false;
  device->GetDeviceCaps(&s.caps);
  UpdateBackBufferDesc();
  DXUTSetupCursor();

  if (s.deviceCreated_) {
    s.insideDeviceCallback = true;
    HRESULT hr = s.deviceCreated_(device, &s.backBufferDesc);
    s.insideDeviceCallback = false;
    // A callback may have torn the device down, for instance by shutting down, so the device is
    // checked again before going on.
    if (!s.device) return E_FAIL;
    // Media-not-found passes through unchanged so the exit code names it. Other callback failures
    // map to a generic framework error.
    if (FAILED(hr)) return hr == DXUTERR_MEDIANOTFOUND ? hr : DXUTERR_CREATINGDEVICEOBJECTS;
  }
  // Set only after the created callback succeeds, so cleanup calls the destroyed callback only for
  // objects that were really made. deviceObjectsReset works the same way for the lost callback.
  s.deviceObjectsCreated = true;
  if (s.deviceReset) {
    s.insideDeviceCallback = true;
    HRESULT hr = s.deviceReset(device, &s.backBufferDesc);
    s.insideDeviceCallback = false;
    if (!s.device) return E_FAIL;
    if (FAILED(hr)) return hr == DXUTERR_MEDIANOTFOUND ? hr : DXUTERR_RESETTINGDEVICEOBJECTS;
  }
  s.deviceObjectsReset = true;
  return S_OK;
}

HRESULT DXUTReset3DEnvironment() {
  DXUTState& s = State();
  if (!s.device) return E_FAIL;
  // Objects tied to the old back buffer are released through the lost callback before Reset, and
  // only if the reset callback built them.
  if (s.deviceObjectsReset) {
    s.insideDeviceCallback = true;
    if (s.deviceLostCallback) s.deviceLostCallback();
    s.insideDeviceCallback = false;
    s.deviceObjectsReset = false;
  }
  HRESULT hr = s.device->Reset(&s.settings.pp);
  // A lost device is reported as such so the caller can retry the reset. Any other failure leaves
  // deviceObjectsReset false.
  if (FAILED(hr)) return hr == D3DERR_DEVICELOST ? D3DERR_DEVICELOST : DXUTERR_RESETTINGDEVICE;
  s.device->GetDeviceCaps(&s.caps);
  UpdateBackBufferDesc();
  DXUTSetupCursor();
  if (s.deviceReset) {
    s.insideDeviceCallback = true;
    hr = s.deviceReset(s.device, &s.backBufferDesc);
    s.insideDeviceCallback = false;
    if (FAILED(hr)) {
      // After a failed reset callback, the lost callback releases whatever was partly rebuilt, and
      // deviceObjectsReset stays false.
      if (s.deviceLostCallback) s.deviceLostCallback();
      return hr == DXUTERR_MEDIANOTFOUND ? hr : DXUTERR_RESETTINGDEVICEOBJECTS;
    }
  }
  s.deviceObjectsReset = true;
  return S_OK;
}

void DXUTCleanup3DEnvironment(bool releaseSettings) {
  DXUTState& s = State();
  if (s.device) {
    s.insideDeviceCallback = true;
    // Tears down in the reverse order of creation: lost, then destroyed. Each runs only if its
    // matching setup step completed.
    if (s.deviceObjectsReset && s.deviceLostCallback) s.deviceLostCallback();
    s.deviceObjectsReset = false;
    if (s.deviceObjectsCreated && s.deviceDestroyed) s.deviceDestroyed();
    s.deviceObjectsCreated = false;
    s.insideDeviceCallback = false;
    IDirect3DDevice9* device = s.device;
    // The pointer is cleared before Release, so anything run during release sees no device.
    s.device = nullptr;
    ULONG references = device->Release();
    if (references > 0) std::fprintf(stderr, "The Direct3D device still has %u references.\n", references);
  }
  s.deviceCreated = false;
  // Without settings, DXUTIsWindowed reports windowed.
  if (releaseSettings) s.haveSettings = false;
}

void DXUTCheckForWindowSizeChange() {
  DXUTState& s = State();
  // Only a live windowed device that is not ignoring size changes is resized, and only through
  // changeDevice.
  if (s.ignoreSizeChange || !s.device || !s.hwndFocus || !DXUTIsWindowed() || !s.program.changeDevice) return;
  RECT client{};
  // A client area of zero size, as when minimised, is skipped rather than turned into a zero-sized
  // back buffer.
  if (!GetClientRect(s.hwndFocus, &client) || client.right <= 0 || client.bottom <= 0) return;
  if (static_cast<UINT>(client.right) == s.settings.pp.BackBufferWidth &&
      static_cast<UINT>(client.bottom) == s.settings.pp.BackBufferHeight)
    return;
  DXUTDeviceSettings settings = s.settings;
  settings.pp.BackBufferWidth = static_cast<UINT>(client.right);
  settings.pp.BackBufferHeight = static_cast<UINT>(client.bottom);
  // If the device cannot follow the new window size, the whole framework shuts down.
  if (FAILED(s.program.changeDevice(&settings, nullptr, false))) DXUTShutdown();
}

// ---- Per frame ----

void DXUTUpdateFrameTime() {
  DXUTState& s = State();
  // On the very first frame, the reading just taken makes elapsed time roughly zero.
  if (!g_clockStarted) RestartTimer();
  double now = g_clock();
  double elapsed = 0.0;
  // While paused, game time freezes and elapsed time is 0, but absoluteTime and the frame counter
  // still advance. With a constant frame time, each unpaused frame adds the fixed step. For
  // example, -constantframetime:0.02 with -quitafterframe:50 reaches time 1.0 at frame 50.
  if (s.pauseTimeCount == 0) {
    elapsed = s.overrideConstantFrameTime ? s.overrideConstantTimePerFrame : now - g_lastClock;
    s.time += elapsed;
  }
  g_lastClock = now;
  s.absoluteTime = now;
  s.elapsedTime = static_cast<float>(elapsed);
  ++s.currentFrameNumber;
  // Equality means the quit message is posted exactly once, on that frame.
  if (s.overrideQuitAfterFrame > 0 && s.currentFrameNumber == s.overrideQuitAfterFrame) PostQuitMessage(0);
}

// The keyboard and mouse callbacks only observe messages. Only msgProc can end processing, by
// setting noFurther, in which case its result is returned through result and the function returns
// true.
bool DXUTHandleInputCallbacks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  DXUTState& s = State();
  if (s.keyboard &&
      (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP || message == WM_SYSKEYUP)) {
    bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    // Alt counts as held if the message's flag bit says so or GetKeyState reports VK_MENU down; a
    // negative value means the high bit is set.
    bool alt = (lParam & KF_ALTDOWN_BIT) != 0 || GetKeyState(VK_MENU) < 0;
    s.keyboard(static_cast<UINT>(wParam), down, alt);
  }
  if (s.mouse && IsMouseMessage(message) && (message != WM_MOUSEMOVE || s.mouseIncludesMoves)) {
    WORD keys = LOWORD(wParam);
    // Only wheel messages carry a delta. Coordinates are read as signed values so positions left
    // of or above the client area stay negative.
    int wheel = message == WM_MOUSEWHEEL ? GET_WHEEL_DELTA_WPARAM(wParam) : 0;
    s.mouse((keys & MK_LBUTTON) != 0, (keys & MK_RBUTTON) != 0, (keys & MK_MBUTTON) != 0,
            (keys & MK_XBUTTON1) != 0, (keys & MK_XBUTTON2) != 0, wheel, GET_X_LPARAM(lParam),
            GET_Y_LPARAM(lParam));
  }
  if (s.msgProc) {
    bool noFurther = false;
    LRESULT r = s.msgProc(hwnd, message, wParam, lParam, &noFurther);
    if (noFurther) {
      if (result) *result = r;
      return true;
    }
  }
  return false;
}

void DXUTHandleWindowStateMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
  DXUTState& s = State();
  switch (message) {
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) {
        // The minimised flag makes sure one minimise adds only one pause level, even if WM_SIZE
        // repeats.
        if (!s.minimized) DXUTPause(true, true);
        s.minimized = true;
      } else if (s.minimized) {
        DXUTPause(false, false);
        s.minimized = false;
        // Restoring gives back that pause level and then picks up any size change that happened
        // meanwhile. Ordinary resizes are handled here, but those during a drag wait for
        // WM_EXITSIZEMOVE.
        DXUTCheckForWindowSizeChange();
      } else if (!s.insideSizeMove) {
        DXUTCheckForWindowSizeChange();
      }
      break;
    case WM_ENTERSIZEMOVE:
      // One level for the drag, given back by its end only.
      if (!s.insideSizeMove) DXUTPause(true, true);
      s.insideSizeMove = true;
      break;
    case WM_EXITSIZEMOVE:
      if (s.insideSizeMove) DXUTPause(false, false);
      s.insideSizeMove = false;
      DXUTCheckForWindowSizeChange();
      break;
    case WM_PAINT:
      // While rendering is paused the last frame is drawn again on request.
      if (DXUTIsRenderingPaused() && s.device && !s.deviceLost && s.frameRender) {
        // Redraws with the frozen time and last elapsed time. A present that reports a lost device
        // or an internal driver error marks the device lost.
        s.frameRender(s.device, s.time, s.elapsedTime);
        HRESULT hr = s.device->Present(nullptr, nullptr, nullptr, nullptr);
        if (hr == D3DERR_DEVICELOST || hr == D3DERR_DRIVERINTERNALERROR) s.deviceLost = true;
      }
      break;
    default:
      break;
  }
}

// ---- Queries and control ----

void DXUTPauseTime(bool pauseTime) {
  DXUTState& s = State();
  bool wasTimePaused = s.pauseTimeCount > 0;
  // Pauses nest as a count. Each true adds one, each false removes one, and the count never drops
  // below zero. For example, minimising during a drag raises it to 2, and both must end before
  // time runs again.
  s.pauseTimeCount += pauseTime ? 1 : -1;
  if (s.pauseTimeCount < 0) s.pauseTimeCount = 0;
  // The timer starts again from now: the paused stretch never counts.
  if (wasTimePaused && s.pauseTimeCount == 0) RestartTimer();
}

void DXUTPause(bool pauseTime, bool pauseRendering) {
  DXUTState& s = State();
  DXUTPauseTime(pauseTime);
  // Rendering pauses nest the same way. DXUTPause(false, false) releases one level of each.
  s.pauseRenderingCount += pauseRendering ? 1 : -1;
  if (s.pauseRenderingCount < 0) s.pauseRenderingCount = 0;
}

bool DXUTIsTimePaused() {
  return State().pauseTimeCount > 0;
}
bool DXUTIsRenderingPaused() {
  return State().pauseRenderingCount > 0;
}
bool DXUTIsActive() {
  return State().active;
}
bool DXUTIsWindowed() {
  // Before any settings exist, the framework counts as windowed.
  return !State().haveSettings || State().settings.pp.Windowed != FALSE;
}
IDirect3DDevice9* DXUTGetD3D9Device() {
  return State().device;
}
IDirect3D9* DXUTGetD3D9Object() {
  return State().d3d;
}
HWND DXUTGetHWND() {
  // Picks the device window that matches the current mode.
  return DXUTIsWindowed() ? State().hwndDeviceWindowed : State().hwndDeviceFullScreen;
}
HWND DXUTGetHWNDFocus() {
  return State().hwndFocus;
}
HWND DXUTGetHWNDDeviceWindowed() {
  return State().hwndDeviceWindowed;
}
HWND DXUTGetHWNDDeviceFullScreen() {
  return State().hwndDeviceFullScreen;
}
DXUTDeviceSettings DXUTGetDeviceSettings() {
  return State().settings;
}
const D3DSURFACE_DESC* DXUTGetD3D9BackBufferSurfaceDesc() {
  // These pointers stay valid because the state object is never destroyed, but their contents
  // change after each reset or recreation.
  return &State().backBufferDesc;
}
const D3DCAPS9* DXUTGetD3D9DeviceCaps() {
  return &State().caps;
}
double DXUTGetTime() {
  return State().time;
}
float DXUTGetElapsedTime() {
  return State().elapsedTime;
}
int DXUTGetExitCode() {
  return State().exitCode;
}

// Runs once. It sends a close message to the device window and keeps the recorded exit code when
// given 0. It then releases the device (along with its settings) and the Direct3D object, and
// finally lets the platform free windows that have already been destroyed.
void DXUTShutdown(int exitCode) {
  if (g_shutdownDone) return;
  g_shutdownDone = true;
  DXUTState& s = State();
  HWND hwnd = DXUTGetHWND();
  if (hwnd && IsWindow(hwnd)) SendMessageW(hwnd, WM_CLOSE, 0, 0);
  if (exitCode != 0) s.exitCode = exitCode;
  DXUTCleanup3DEnvironment(true);
  SafeRelease(s.d3d);
  PlatformReleaseDestroyedWindows();
}

void DXUTSetTimerSourceForTests(double (*seconds)()) {
  // A null source restores the real clock. Either way, the next frame restarts the timer so no
  // delta spans two clocks.
  g_clock = seconds ? seconds : RealClock;
  g_clockStarted = false;
}
