// The application framework: the program's callbacks, its state record (window, Direct3D object
// and device, device settings, activity, pause counters, timer, command-line overrides, exit code)
// and the primitives a program builds its device changes, window procedure and main loop from.
//
// The program supplies its own device-settings builders and device change (registered with
// DXUTSetProgramFunctions); DXUTCreateDevice, the full-screen toggle machinery and the window-size
// check go through them. Nothing here calls into the program except through registered functions.
#pragma once

#include <vector>

#include "platform/d3d9.h"
#include "platform/window.h"

// ---- Device settings ----

struct DXUTDeviceSettings {
  UINT AdapterOrdinal;
  D3DDEVTYPE DeviceType;
  D3DFORMAT AdapterFormat;
  DWORD BehaviorFlags;
  D3DPRESENT_PARAMETERS pp;
};

enum DXUT_MATCH_TYPE {
  DXUTMT_IGNORE_INPUT = 0,     // use the framework's default, ignoring the input
  DXUTMT_PRESERVE_INPUT = 1,   // take the input as it is
  DXUTMT_CLOSEST_TO_INPUT = 2  // use the supported value closest to the input
};

struct DXUTMatchOptions {
  DXUT_MATCH_TYPE eAdapterOrdinal;
  DXUT_MATCH_TYPE eDeviceType;
  DXUT_MATCH_TYPE eWindowed;
  DXUT_MATCH_TYPE eAdapterFormat;
  DXUT_MATCH_TYPE eVertexProcessing;
  DXUT_MATCH_TYPE eResolution;
  DXUT_MATCH_TYPE eBackBufferFormat;
  DXUT_MATCH_TYPE eBackBufferCount;
  DXUT_MATCH_TYPE eMultiSample;
  DXUT_MATCH_TYPE eSwapEffect;
  DXUT_MATCH_TYPE eDepthFormat;
  DXUT_MATCH_TYPE eStencilFormat;
  DXUT_MATCH_TYPE ePresentFlags;
  DXUT_MATCH_TYPE eRefreshRate;
  DXUT_MATCH_TYPE ePresentInterval;
};

// One usable combination of adapter, device type, formats and window mode, with what it supports.
struct DXUTDeviceCombo {
  UINT AdapterOrdinal;
  D3DDEVTYPE DeviceType;
  D3DFORMAT AdapterFormat;
  D3DFORMAT BackBufferFormat;
  BOOL Windowed;
  D3DCAPS9 Caps;
  std::vector<D3DDISPLAYMODE> DisplayModes;  // of the adapter format, for full screen
  std::vector<D3DFORMAT> DepthStencilFormats;
  std::vector<DWORD> BehaviorFlags;  // vertex processing kinds the device offers
  std::vector<UINT> PresentIntervals;
};

// Bits per colour channel of a colour format (0 for others).
UINT DXUTColorChannelBits(D3DFORMAT format);

// ---- Callbacks ----

using LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE = bool (*)(const D3DCAPS9* caps, D3DFORMAT adapterFormat,
                                                      D3DFORMAT backBufferFormat, bool windowed);
using LPDXUTCALLBACKMODIFYDEVICESETTINGS = void (*)(DXUTDeviceSettings* settings, const D3DCAPS9* caps);
using LPDXUTCALLBACKD3D9DEVICECREATED = HRESULT (*)(IDirect3DDevice9* device,
                                                    const D3DSURFACE_DESC* backBuffer);
using LPDXUTCALLBACKD3D9DEVICERESET = HRESULT (*)(IDirect3DDevice9* device,
                                                  const D3DSURFACE_DESC* backBuffer);
using LPDXUTCALLBACKD3D9DEVICELOST = void (*)();
using LPDXUTCALLBACKD3D9DEVICEDESTROYED = void (*)();
using LPDXUTCALLBACKFRAMEMOVE = void (*)(IDirect3DDevice9* device, double time, float elapsedTime);
using LPDXUTCALLBACKD3D9FRAMERENDER = void (*)(IDirect3DDevice9* device, double time, float elapsedTime);
using LPDXUTCALLBACKKEYBOARD = void (*)(UINT virtualKey, bool keyDown, bool altDown);
using LPDXUTCALLBACKMOUSE = void (*)(bool leftDown, bool rightDown, bool middleDown, bool side1Down,
                                     bool side2Down, int wheelDelta, int x, int y);
using LPDXUTCALLBACKMSGPROC = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          bool* noFurtherProcessing);

void DXUTSetCallbackD3D9DeviceAcceptable(LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE callback);
void DXUTSetCallbackDeviceChanging(LPDXUTCALLBACKMODIFYDEVICESETTINGS callback);
void DXUTSetCallbackD3D9DeviceCreated(LPDXUTCALLBACKD3D9DEVICECREATED callback);
void DXUTSetCallbackD3D9DeviceReset(LPDXUTCALLBACKD3D9DEVICERESET callback);
void DXUTSetCallbackD3D9DeviceLost(LPDXUTCALLBACKD3D9DEVICELOST callback);
void DXUTSetCallbackD3D9DeviceDestroyed(LPDXUTCALLBACKD3D9DEVICEDESTROYED callback);
void DXUTSetCallbackFrameMove(LPDXUTCALLBACKFRAMEMOVE callback);
void DXUTSetCallbackD3D9FrameRender(LPDXUTCALLBACKD3D9FRAMERENDER callback);
void DXUTSetCallbackKeyboard(LPDXUTCALLBACKKEYBOARD callback);
// includeMouseMove: also call back for WM_MOUSEMOVE.
void DXUTSetCallbackMouse(LPDXUTCALLBACKMOUSE callback, bool includeMouseMove);
void DXUTSetCallbackMsgProc(LPDXUTCALLBACKMSGPROC callback);

// The program's versions of the framework's device-settings builders and device change.
struct DXUTProgramFunctions {
  void (*makeDefaultDeviceSettings)(DXUTDeviceSettings* out, const DXUTDeviceSettings* in,
                                    const DXUTMatchOptions* match);
  void (*makeValidDeviceSettings)(DXUTDeviceSettings* out, const DXUTDeviceCombo* combo,
                                  const DXUTDeviceSettings* in, const DXUTMatchOptions* match);
  HRESULT(*changeDevice)
  (DXUTDeviceSettings* newSettings, IDirect3DDevice9* deviceFromApp, bool forceRecreate);
};
void DXUTSetProgramFunctions(const DXUTProgramFunctions& functions);

// ---- Exit codes and framework errors ----

constexpr int DXUTERR_NODIRECT3D_EXIT = 1;
constexpr int DXUTERR_NOCOMPATIBLEDEVICES_EXIT = 2;
constexpr int DXUTERR_MEDIANOTFOUND_EXIT = 3;
constexpr int DXUTERR_NONZEROREFCOUNT_EXIT = 4;
constexpr int DXUTERR_CREATINGDEVICE_EXIT = 5;
constexpr int DXUTERR_RESETTINGDEVICE_EXIT = 6;
constexpr int DXUTERR_CREATINGDEVICEOBJECTS_EXIT = 7;
constexpr int DXUTERR_RESETTINGDEVICEOBJECTS_EXIT = 8;
constexpr int DXUTERR_SWITCHEDTOREF_EXIT = 9;
constexpr int DXUTERR_DEVICEREMOVED_EXIT = 10;

constexpr HRESULT DXUTERR_NODIRECT3D = MakeHResult(0x80040901u);
constexpr HRESULT DXUTERR_NOCOMPATIBLEDEVICES = MakeHResult(0x80040902u);
constexpr HRESULT DXUTERR_MEDIANOTFOUND = MakeHResult(0x80040903u);
constexpr HRESULT DXUTERR_NONZEROREFCOUNT = MakeHResult(0x80040904u);
constexpr HRESULT DXUTERR_CREATINGDEVICE = MakeHResult(0x80040905u);
constexpr HRESULT DXUTERR_RESETTINGDEVICE = MakeHResult(0x80040906u);
constexpr HRESULT DXUTERR_CREATINGDEVICEOBJECTS = MakeHResult(0x80040907u);
constexpr HRESULT DXUTERR_RESETTINGDEVICEOBJECTS = MakeHResult(0x80040908u);
constexpr HRESULT DXUTERR_SWITCHEDTOREF = MakeHResult(0x80040909u);
constexpr HRESULT DXUTERR_DEVICEREMOVED = MakeHResult(0x8004090Au);

// True for the framework's own errors (those that end the program with a box).
bool DXUTIsFrameworkError(HRESULT hr);
// Sets the exit code for a framework error and, unless error boxes are off, shows a box (stderr
// without a display). Returns hr.
HRESULT DXUTDisplayErrorMessage(HRESULT hr);

// ---- The state record ----

struct DXUTState {
  // Start-up
  bool initCalled = false;
  bool inited = false;
  bool windowCreated = false;
  bool deviceCreated = false;
  bool showMsgBoxOnError = true;
  bool threadSafe = false;
  // Hotkeys the program's window procedure handles
  bool handleAltEnter = false;
  bool handlePause = false;
  // Cursor and system shortcut keys
  bool showCursorWhenFullScreen = false;
  bool clipCursorWhenFullScreen = false;
  bool allowShortcutKeysWhenFullScreen = false;
  bool allowShortcutKeysWhenWindowed = true;
  // Windows: the focus, device and full-screen windows are one window here
  HWND hwndFocus = nullptr;
  HWND hwndDeviceWindowed = nullptr;
  HWND hwndDeviceFullScreen = nullptr;
  HMENU menu = nullptr;
  RECT windowClientRect{};  // client rectangle last recorded in windowed mode
  RECT windowRect{};        // window rectangle last recorded in windowed mode (kept on going full screen)
  // Kept sizes of each mode, for the full-screen toggle (0: never used)
  UINT windowedBackBufferWidth = 0;
  UINT windowedBackBufferHeight = 0;
  UINT fullScreenBackBufferWidth = 0;
  UINT fullScreenBackBufferHeight = 0;
  // Direct3D
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  bool haveSettings = false;
  DXUTDeviceSettings settings{};
  D3DSURFACE_DESC backBufferDesc{};
  D3DCAPS9 caps{};
  bool deviceObjectsCreated = false;
  bool deviceObjectsReset = false;
  bool deviceLost = false;
  bool insideDeviceCallback = false;
  bool ignoreSizeChange = false;
  // Activity
  bool active = true;
  bool minimized = false;
  bool insideSizeMove = false;
  int pauseTimeCount = 0;
  int pauseRenderingCount = 0;
  // Levels of the time pause held by one cause each; each cause gives back only its own.
  bool timePausedByKey = false;    // the Pause key
  bool timePausedByFocus = false;  // the window being inactive
  // Time
  double time = 0.0;
  double absoluteTime = 0.0;
  float elapsedTime = 0.0f;
  int currentFrameNumber = 0;
  // Command-line overrides (-1 / false: not given)
  int overrideAdapterOrdinal = -1;
  bool overrideWindowed = false;
  bool overrideFullScreen = false;
  bool overrideForceHAL = false;
  bool overrideForceREF = false;
  bool overrideForcePureHWVP = false;
  bool overrideForceHWVP = false;
  bool overrideForceSWVP = false;
  int overrideWidth = 0;
  int overrideHeight = 0;
  int overrideStartX = -1;
  int overrideStartY = -1;
  bool overrideConstantFrameTime = false;
  float overrideConstantTimePerFrame = 0.0f;
  int overrideQuitAfterFrame = 0;
  bool noErrorMessageBoxes = false;
  // Result
  int exitCode = 0;
  // Callbacks
  LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE isDeviceAcceptable = nullptr;
  LPDXUTCALLBACKMODIFYDEVICESETTINGS modifyDeviceSettings = nullptr;
  LPDXUTCALLBACKD3D9DEVICECREATED deviceCreated_ = nullptr;
  LPDXUTCALLBACKD3D9DEVICERESET deviceReset = nullptr;
  LPDXUTCALLBACKD3D9DEVICELOST deviceLostCallback = nullptr;
  LPDXUTCALLBACKD3D9DEVICEDESTROYED deviceDestroyed = nullptr;
  LPDXUTCALLBACKFRAMEMOVE frameMove = nullptr;
  LPDXUTCALLBACKD3D9FRAMERENDER frameRender = nullptr;
  LPDXUTCALLBACKKEYBOARD keyboard = nullptr;
  LPDXUTCALLBACKMOUSE mouse = nullptr;
  bool mouseIncludesMoves = false;
  LPDXUTCALLBACKMSGPROC msgProc = nullptr;
  DXUTProgramFunctions program{};
};

DXUTState& DXUTGetState();
// Puts the whole state back to its start values (tests).
void DXUTResetStateForTests();

// ---- Start-up ----

// Parses commandLine (the program's arguments, Windows style) for the flags -adapter:n, -windowed,
// -fullscreen, -forcehal, -forceref, -forcepurehwvp, -forcehwvp, -forceswvp, -width:n, -height:n,
// -startx:n, -starty:n, -constantframetime[:seconds], -quitafterframe:n, -noerrormsgboxes ('/' also
// starts a flag; names are case-insensitive; unknown words are skipped).
HRESULT DXUTInit(bool parseCommandLine, bool handleDefaultHotkeys, bool showMsgBoxOnError,
                 const WCHAR* commandLine);
void DXUTParseCommandLine(const WCHAR* commandLine);
void DXUTSetHotkeyHandling(bool altEnterToToggleFullScreen, bool pauseToToggleTimePause);
void DXUTSetCursorSettings(bool showCursorWhenFullScreen, bool clipCursorWhenFullScreen);
void DXUTSetShortcutKeySettings(bool allowWhenFullScreen, bool allowWhenWindowed);
// Applies the cursor settings for the current mode (clip and device cursor in full screen).
void DXUTSetupCursor();

// Creates the device: adapter (or the command line's), windowed or full screen (or the command
// line's), the suggested size (or the command line's). Builds valid settings through the program's
// builders and changes the device through the program's ChangeDevice.
HRESULT DXUTCreateDevice(UINT adapterOrdinal, bool windowed, int suggestedWidth, int suggestedHeight,
                         LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE isAcceptable,
                         LPDXUTCALLBACKMODIFYDEVICESETTINGS modify);

// ---- Device primitives (for the program's ChangeDevice and frame step) ----

// Finds valid settings for the input and match options: the program's default builder, the best
// acceptable combination of this machine, then the program's valid builder.
HRESULT DXUTFindValidDeviceSettings(DXUTDeviceSettings* out, const DXUTDeviceSettings* in,
                                    const DXUTMatchOptions* match);
// The framework's valid-settings builder. The resolution, when the match option neither keeps the
// input nor comes close to it, is the supported display mode closest to defaultWidth x
// defaultHeight (in a window: exactly that size).
void DXUTBuildValidDeviceSettings(DXUTDeviceSettings* out, const DXUTDeviceCombo* combo,
                                  const DXUTDeviceSettings* in, const DXUTMatchOptions* match,
                                  UINT defaultWidth, UINT defaultHeight);
// The acceptable combinations of this machine (needs the Direct3D object).
std::vector<DXUTDeviceCombo> DXUTEnumerateDeviceCombos();
// Whether a device made with oldSettings can be reset to newSettings (same adapter, device type
// and behaviour flags).
bool DXUTCanDeviceBeReset(const DXUTDeviceSettings* oldSettings, const DXUTDeviceSettings* newSettings);
// Makes the Direct3D object when there is none. Null (and the framework error) when it fails.
IDirect3D9* DXUTGetOrCreateD3D9();
// Puts the window into the mode of settings: full screen over its display, or windowed with the
// back buffer's size as client size. Going to full screen keeps the window's place (windowRect);
// coming back puts the window there again.
void DXUTApplyWindowMode(const DXUTDeviceSettings* settings);
// Creates the device from the state's settings (or takes deviceFromApp), records caps and the
// back-buffer description, calls the created and reset callbacks. Framework errors are reported.
HRESULT DXUTCreate3DEnvironment(IDirect3DDevice9* deviceFromApp);
// Device lost callback (when reset objects exist), Reset with the state's settings, reset callback.
// D3DERR_DEVICELOST is returned as it is; other failures are framework errors.
HRESULT DXUTReset3DEnvironment();
// Device lost and destroyed callbacks, then releases the device (and, with releaseSettings, forgets
// the settings).
void DXUTCleanup3DEnvironment(bool releaseSettings);
// In windowed mode, when the client size differs from the back buffer, changes the device to it.
void DXUTCheckForWindowSizeChange();

// ---- Per-frame primitives ----

// Reads the timer (a constant frame time when that flag is given, nothing while time is paused),
// stores time and elapsed time, counts the frame and posts the quit message after the frame number
// given by -quitafterframe.
void DXUTUpdateFrameTime();

// The framework's handling of a message for the program's window procedure: keyboard messages to
// the keyboard callback, mouse messages to the mouse callback (with the button states), then every
// message to the message callback. True (and *result set) when the message callback asked for no
// further processing.
bool DXUTHandleInputCallbacks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// The framework's handling of WM_SIZE, WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE, WM_POWERBROADCAST and
// WM_PAINT: pause while minimised or moved, check the window size afterwards, repaint a paused frame.
void DXUTHandleWindowStateMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Queries and control ----

// Each flag moves its counter: up by one when set, down by one (not below 0) when not.
void DXUTPause(bool pauseTime, bool pauseRendering);
// Moves the time counter alone, as DXUTPause moves it; the rendering counter stays as it is.
void DXUTPauseTime(bool pauseTime);
bool DXUTIsTimePaused();
bool DXUTIsRenderingPaused();
bool DXUTIsActive();
bool DXUTIsWindowed();
IDirect3DDevice9* DXUTGetD3D9Device();
IDirect3D9* DXUTGetD3D9Object();
HWND DXUTGetHWND();
HWND DXUTGetHWNDFocus();
HWND DXUTGetHWNDDeviceWindowed();
HWND DXUTGetHWNDDeviceFullScreen();
DXUTDeviceSettings DXUTGetDeviceSettings();
const D3DSURFACE_DESC* DXUTGetD3D9BackBufferSurfaceDesc();
const D3DCAPS9* DXUTGetD3D9DeviceCaps();
double DXUTGetTime();
float DXUTGetElapsedTime();
int DXUTGetExitCode();
// Closes the window, releases the device (lost and destroyed callbacks first) and the Direct3D
// object and records the exit code. Runs once; also runs at process exit when not called.
void DXUTShutdown(int exitCode = 0);

// ---- Test hooks ----

// Replaces the clock the timer reads (seconds); null restores the real clock.
void DXUTSetTimerSourceForTests(double (*seconds)());
