// Links the platform's windows to their SDL windows, for the graphics layer and the framework, and
// the hooks tests use to feed input through the same translation as SDL's events.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

struct SDL_Window;
SDL_Window* PlatformGetSdlWindow(HWND hwnd);

// Desktop full screen (the window covers its display; the game image is letterboxed into it) or
// back to a normal window at its earlier size.
bool PlatformSetWindowFullscreen(HWND hwnd, bool fullScreen);
bool PlatformIsWindowFullscreen(HWND hwnd);

// Starts SDL's video and loads the GL driver for the rest of the process; false when either fails.
// Unloading and reloading the driver with every window or device costs time and leaves the
// driver's own allocations behind each time.
bool PlatformPinGlDriver();

// Frees the SDL windows of destroyed windows. Call once nothing draws into them any more.
void PlatformReleaseDestroyedWindows();

// Moves SDL's pending events into the message queue (PeekMessageW does this itself).
void PlatformPumpEvents();

// A message box shown over the program's windows. Begin gives the window the box belongs to (the
// owner when it is a live window of ours, else the program's first window; null when there is
// none or when called off the thread that makes the windows) and lets go of the pointer while the
// box is up: a window that holds it (a cursor clip) would keep every click from the box. End takes
// the pointer again as it was held.
struct PlatformModalBox {
  HWND owner = nullptr;
  SDL_Window* parent = nullptr;
};
PlatformModalBox PlatformBeginModalBox(HWND owner);
void PlatformEndModalBox(const PlatformModalBox& box);
// The window whose box is up (null when none) and whether a window holds the pointer as SDL has
// been asked to (tests).
HWND PlatformModalBoxOwner();
bool PlatformIsPointerHeld(HWND hwnd);

// Tests: a message box as SDL would be given it (SDL_MessageBoxData): the window it belongs to, its
// icon, caption and text, and its buttons with the ones Return and Escape choose. While a recorder
// is set, every box that reaches SDL (no handler of SetMessageBoxHandlerForTests answers it) is
// recorded instead of shown, with or without a display; the recorder answers with the id of the
// button chosen, or -1 for a box closed without one. Null restores.
enum class PlatformBoxIcon { kInformation, kWarning, kError };
struct PlatformMessageBoxButton {
  int id;
  std::string text;
  bool returnKey, escapeKey;
};
struct PlatformMessageBoxRecord {
  SDL_Window* parent = nullptr;
  PlatformBoxIcon icon = PlatformBoxIcon::kInformation;
  std::string title, message;
  std::vector<PlatformMessageBoxButton> buttons;
};
void PlatformRecordMessageBoxesForTests(std::function<int(const PlatformMessageBoxRecord&)> recorder);

// Benchmarks: false presents frames back to back even where they would wait for the display's
// refresh (paced or vsynced), true (the default) paces them again. Finishing waits until the
// graphics driver has drawn everything asked of it so far.
void PlatformAllowPresentPacing(bool allowed);
void PlatformFinishRendering();
// Tests: the window picture last presented by the current GL context, top row first, 4 bytes a
// pixel (B, G, R, A); false without a context.
bool PlatformReadPresentedPicture(int* width, int* height, std::vector<unsigned char>* bgra);

// The OpenGL device leaves blending off for draws whose every fragment is opaque and samples
// nearest where a draw puts texels one to one on pixel centres; neither changes a pixel. Both are
// on by default; so is leaving off an alpha test that discards only what the blend would keep
// unchanged anyway. Check mode (for tests; it takes effect for devices made after it is turned on,
// and starts the figures afresh) draws every frame a second time without them into a second
// target and compares the two pictures, every pixel, at each present. Direct3DCreate9 sets the
// switch from VQ_FILL_SHORTCUTS (0 off, 1 on) when that is in the environment.
void PlatformAllowFillShortcuts(bool allowed);
struct FillShortcutCheck {
  long frames = 0;                // presents compared
  long differingFrames = 0;       // presents whose two pictures differ
  long differingPixels = 0;       // over all of those
  long firstDifferingFrame = -1;  // counted from the device's first present
  long draws = 0;                 // draws made with the shortcuts allowed
  long opaqueDraws = 0;           // of those, drawn without blending although it was on
  long nearestDraws = 0;          // of those, sampled nearest although filtering was linear
  long partDraws = 0;             // of those, drawn in parts: clear parts left out, opaque ones unblended
  long alphaTestsLeftOff = 0;     // of those, drawn without the alpha test it had on (it would discard
                                  // nothing the blend would not leave as it is)
  long whiteDiffuseDropped = 0;   // of those, drawn without multiplying by a white diffuse colour
};
void PlatformCheckFillShortcuts(bool on);

// Benchmarks: while on, the OpenGL device counts the pixels every draw puts into its target (an
// occlusion query around each draw: fragments that pass every test, after the fill shortcuts;
// clears are not counted). PlatformDrawnPixels gives the sum of the last present's frame, -1 before
// any counted frame. Counting changes no pixel; off (the default) it costs one flag check a draw.
void PlatformCountDrawnPixels(bool on);
long long PlatformDrawnPixels();
FillShortcutCheck PlatformFillShortcutCheck();

// Tests: where the pointer is on the desktop, read when a window is shown or its place, size or
// mode changes (false: no pointer). Null restores the display's own (none on a headless driver).
void PlatformSetDesktopPointerSourceForTests(bool (*source)(int* x, int* y));

// How many raise requests from a second instance this process has carried out.
int PlatformRemoteRaiseCount();

// ---- Synthetic input for tests: each posts exactly the messages the SDL event would. ----
// Window coordinates are window pixels; they are mapped to the game screen like real ones.

// button: 1 left, 2 middle, 3 right (SDL's numbering). clicks: 2 for the second click of a
// double click.
void PlatformInjectMouseButton(HWND hwnd, int button, bool down, int windowX, int windowY, int clicks = 1);
void PlatformInjectMouseMove(HWND hwnd, int windowX, int windowY);
// The pointer entering the window, as SDL tells it: the entry, then a move to the place of the
// crossing (window pixels, as the window stood when the pointer crossed into it).
void PlatformInjectMouseEnter(HWND hwnd, int windowX, int windowY);
// Positive: away from the user. The position is the last known one.
void PlatformInjectMouseWheel(HWND hwnd, int notches);
void PlatformInjectMouseLeave(HWND hwnd);
// A virtual key (VK_*) going down or up; alt says whether Alt is held. repeat: auto-repeat.
void PlatformInjectKey(HWND hwnd, int virtualKey, bool down, bool alt, bool repeat = false);
// Text as SDL reports it (UTF-8): one WM_CHAR per UTF-16 unit.
void PlatformInjectChar(HWND hwnd, const char* utf8);
void PlatformInjectFocus(HWND hwnd, bool gained);
void PlatformInjectClose(HWND hwnd);
// SDL telling that the window was shown, minimised or restored.
enum class PlatformWindowChange { kShown, kMinimized, kRestored };
void PlatformInjectWindowChange(HWND hwnd, PlatformWindowChange change);
