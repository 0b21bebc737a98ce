// Windows, window classes and the message queue over SDL2 (see platform/window.h).
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/end_signals.h"
#include "platform/letterbox.h"
#include "platform/single_instance.h"
#include "platform/win32.h"
#include "platform/window.h"
#include "platform/window_internal.h"
#include "platform/winfile.h"

namespace {

// What an HWND points at: a window of this process, or the stand-in for another process's window.
struct PlatformWindow {
  SDL_Window* sdl = nullptr;
  std::u16string className;
  WNDPROC proc = nullptr;
  UINT classStyle = 0;
  HCURSOR classCursor = nullptr;
  DWORD style = 0;
  HMENU menu = nullptr;
  bool destroyed = false;
  bool remote = false;
  bool trackLeave = false;
  bool mouseInside = false;
  bool closePosted = false;
  bool minimizedTold = false;  // the last size message told the window it is minimised
  bool pointerHeld = false;    // ClipCursor asked for the pointer to stay in this window
  // After a switch between full screen and a window: the game pixel the pointer was over, put
  // back under it whenever the window's geometry changes until warpUntil (SDL ticks).
  bool warpPending = false;
  int warpGameX = 0, warpGameY = 0;
  Uint32 warpUntil = 0;
};

struct WindowClass {
  WNDCLASSEXW info;
  std::u16string name;
};

struct State {
  std::vector<PlatformWindow*> windows;    // live local windows
  std::vector<PlatformWindow*> destroyed;  // destroyed, SDL window not yet freed
  std::vector<PlatformWindow*> proxies;    // stand-ins for other processes' windows
  std::vector<WindowClass> classes;
  std::deque<MSG> queue;
  std::array<bool, 256> keyDown{};
  unsigned buttons = 0;            // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON1 | MK_XBUTTON2
  unsigned pressedOffPicture = 0;  // buttons held since a press off the picture (never told)
  int gameX = 0, gameY = 0;
  HCURSOR cursor = nullptr;
  int showCount = 0;
  SDL_Cursor* arrow = nullptr;
  int remoteRaises = 0;
  std::thread::id windowThread;  // the thread that made the windows
  HWND boxOwner = nullptr;       // the window whose message box is up
  // The window whose pointer was just read on entry: the motion SDL sends with the entry carries
  // the crossing's place, which the window's size and place may have changed under since.
  PlatformWindow* entrySynced = nullptr;
};

// Never destroyed: the framework's shutdown at process exit still uses it.
State& S() {
  static State* state = new State;
  return *state;
}

int g_arrowTag, g_instanceTag, g_brushTag;
HCURSOR ArrowCursor() {
  return reinterpret_cast<HCURSOR>(&g_arrowTag);
}

PlatformWindow* Local(HWND hwnd) {
  for (PlatformWindow* w : S().windows)
    if (reinterpret_cast<HWND>(w) == hwnd) return w;
  return nullptr;
}
PlatformWindow* Proxy(HWND hwnd) {
  for (PlatformWindow* w : S().proxies)
    if (reinterpret_cast<HWND>(w) == hwnd) return w;
  return nullptr;
}
HWND Handle(PlatformWindow* w) {
  return reinterpret_cast<HWND>(w);
}

PlatformWindow* FromSdlId(Uint32 id) {
  for (PlatformWindow* w : S().windows)
    if (w->sdl && SDL_GetWindowID(w->sdl) == id) return w;
  // Events without a window (id 0) go to the first window.
  if (id == 0 && !S().windows.empty()) return S().windows.front();
  return nullptr;
}

WindowClass* FindClass(LPCWSTR name) {
  if (!name) return nullptr;
  std::u16string n(name);
  for (WindowClass& c : S().classes)
    if (c.name == n) return &c;
  return nullptr;
}

bool VideoReady() {
  return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
bool EnsureVideo() {
  return VideoReady() || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

DWORD Now() {
  return VideoReady() ? SDL_GetTicks() : 0;
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  S().queue.push_back(MSG{hwnd, message, wParam, lParam, Now(), POINT{S().gameX, S().gameY}});
}

// ---- Mouse position: window points -> drawable pixels -> game screen ----

// The game pixel under a window point: outside the 800x600 screen for a point off the picture (in
// a band beside it, or outside the window). True when the point is on the picture.
bool WindowToGamePoint(PlatformWindow* w, int wx, int wy, int* gx, int* gy) {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  if (w->sdl) {
    SDL_GetWindowSize(w->sdl, &ww, &wh);
    SDL_GL_GetDrawableSize(w->sdl, &dw, &dh);
  }
  if (dw <= 0 || dh <= 0) {
    dw = ww;
    dh = wh;
  }
  long long px = wx, py = wy;
  if (ww > 0 && wh > 0) {
    px = px * dw / ww;
    py = py * dh / wh;
  }
  const platform::Letterbox box = platform::ComputeLetterbox(dw, dh);
  platform::WindowToGame(box, static_cast<int>(px), static_cast<int>(py), gx, gy);
  int nearestX = 0, nearestY = 0;
  platform::PointerToGame(box, static_cast<int>(px), static_cast<int>(py), &nearestX, &nearestY);
  return nearestX == *gx && nearestY == *gy;
}

// Puts the pointer over the game pixel kept before a full-screen switch, with the window's
// present geometry.
void WarpToKeptGamePoint(PlatformWindow* w) {
  if (!w->warpPending) return;
  if (SDL_TICKS_PASSED(SDL_GetTicks(), w->warpUntil)) {
    w->warpPending = false;
    return;
  }
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(w->sdl, &ww, &wh);
  SDL_GL_GetDrawableSize(w->sdl, &dw, &dh);
  if (ww <= 0 || wh <= 0) return;
  if (dw <= 0 || dh <= 0) {
    dw = ww;
    dh = wh;
  }
  int px = 0, py = 0;
  platform::GameToWindow(platform::ComputeLetterbox(dw, dh), w->warpGameX, w->warpGameY, &px, &py);
  const int wx = static_cast<int>((static_cast<long long>(px) * ww + dw - 1) / dw);
  const int wy = static_cast<int>((static_cast<long long>(py) * wh + dh - 1) / dh);
  SDL_WarpMouseInWindow(w->sdl, std::clamp(wx, 0, ww - 1), std::clamp(wy, 0, wh - 1));
}

WPARAM MouseKeyFlags() {
  WPARAM flags = S().buttons;
  if (S().keyDown[VK_SHIFT]) flags |= MK_SHIFT;
  if (S().keyDown[VK_CONTROL]) flags |= MK_CONTROL;
  return flags;
}

// Windows asks for the cursor before every mouse message inside the client area.
void PostMouse(PlatformWindow* w, UINT message, WPARAM wParam) {
  LPARAM pos = MAKELPARAM(S().gameX, S().gameY);
  Post(Handle(w), WM_SETCURSOR, reinterpret_cast<WPARAM>(Handle(w)), MAKELPARAM(HTCLIENT, message));
  Post(Handle(w), message, wParam, pos);
}

void MouseMove(PlatformWindow* w, int wx, int wy) {
  w->mouseInside = true;
  WindowToGamePoint(w, wx, wy, &S().gameX, &S().gameY);
  PostMouse(w, WM_MOUSEMOVE, MouseKeyFlags());
}

// A press off the picture (in a band beside it) is outside the game's screen, as a press outside
// a window's client area is: the window hears of it only as the pointer's move to where it
// happened, and so of its release, and the button counts as up until then. A press on the picture
// released off it is told where it was let go, off the screen.
void MouseButton(PlatformWindow* w, int button, bool down, int wx, int wy, int clicks) {
  w->mouseInside = true;
  const bool onPicture = WindowToGamePoint(w, wx, wy, &S().gameX, &S().gameY);
  UINT downMsg, upMsg, dblMsg;
  WPARAM flag, extra = 0;
  switch (button) {
    case SDL_BUTTON_LEFT:
      downMsg = WM_LBUTTONDOWN, upMsg = WM_LBUTTONUP, dblMsg = WM_LBUTTONDBLCLK, flag = MK_LBUTTON;
      break;
    case SDL_BUTTON_RIGHT:
      downMsg = WM_RBUTTONDOWN, upMsg = WM_RBUTTONUP, dblMsg = WM_RBUTTONDBLCLK, flag = MK_RBUTTON;
      break;
    case SDL_BUTTON_MIDDLE:
      downMsg = WM_MBUTTONDOWN, upMsg = WM_MBUTTONUP, dblMsg = WM_MBUTTONDBLCLK, flag = MK_MBUTTON;
      break;
    case SDL_BUTTON_X1:
    case SDL_BUTTON_X2:
      downMsg = WM_XBUTTONDOWN, upMsg = WM_XBUTTONUP, dblMsg = WM_XBUTTONDBLCLK;
      flag = button == SDL_BUTTON_X1 ? MK_XBUTTON1 : MK_XBUTTON2;
      extra = static_cast<WPARAM>(button == SDL_BUTTON_X1 ? 1 : 2) << 16;
      break;
    default:
      return;
  }
  const unsigned bit = static_cast<unsigned>(flag);
  if (down) {
    // (A release lost outside the window leaves the bit set; a new press starts afresh.)
    S().pressedOffPicture &= ~bit;
    if (!onPicture) {
      S().pressedOffPicture |= bit;
      S().buttons &= ~bit;
      PostMouse(w, WM_MOUSEMOVE, MouseKeyFlags());
      return;
    }
    S().buttons |= bit;
  } else {
    S().buttons &= ~bit;
    if (S().pressedOffPicture & bit) {
      S().pressedOffPicture &= ~bit;
      PostMouse(w, WM_MOUSEMOVE, MouseKeyFlags());
      return;
    }
  }
  UINT message = !down ? upMsg : (clicks == 2 && (w->classStyle & CS_DBLCLKS)) ? dblMsg : downMsg;
  PostMouse(w, message, MouseKeyFlags() | extra);
}

void MouseWheel(PlatformWindow* w, int notches) {
  WPARAM wParam = MouseKeyFlags() | (static_cast<WPARAM>(static_cast<WORD>(notches * WHEEL_DELTA)) << 16);
  Post(Handle(w), WM_MOUSEWHEEL, wParam, MAKELPARAM(S().gameX, S().gameY));
}

void MouseLeave(PlatformWindow* w) {
  w->mouseInside = false;
  if (w->trackLeave) {
    w->trackLeave = false;
    Post(Handle(w), WM_MOUSELEAVE, 0, 0);
  }
}

bool (*g_desktopPointerSource)(int* x, int* y) = nullptr;

// The pointer's place on the desktop; false where the display has none (a headless driver).
bool DesktopPointer(int* x, int* y) {
  if (g_desktopPointerSource) return g_desktopPointerSource(x, y);
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return false;
  SDL_GetGlobalMouseState(x, y);
  return true;
}

// The window was shown, or its place, size or mode changed, under a pointer that need not have
// moved: reads where the pointer is and tells the window, as a move when the pointer is over it
// (its game position is known before the first real move) and as a leave when it is not. True
// when it told a move.
bool SyncPointer(PlatformWindow* w) {
  const Uint32 flags = SDL_GetWindowFlags(w->sdl);
  if (!(flags & SDL_WINDOW_SHOWN) || (flags & SDL_WINDOW_MINIMIZED)) return false;
  int px = 0, py = 0;
  if (!DesktopPointer(&px, &py)) return false;
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w->sdl, &x, &y);
  SDL_GetWindowSize(w->sdl, &width, &height);
  const int wx = px - x, wy = py - y;
  if (wx >= 0 && wy >= 0 && wx < width && wy < height) {
    MouseMove(w, wx, wy);
    return true;
  }
  if (w->mouseInside) MouseLeave(w);
  return false;
}

// ---- Keys ----

int VirtualKey(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + (sym - SDLK_F1);
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (sym - SDLK_KP_1);
  switch (sym) {
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    case SDLK_PAUSE:
      return VK_PAUSE;
    case SDLK_CAPSLOCK:
      return VK_CAPITAL;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_END:
      return VK_END;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_PRINTSCREEN:
      return VK_SNAPSHOT;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_DELETE:
      return VK_DELETE;
    case SDLK_LGUI:
      return VK_LWIN;
    case SDLK_RGUI:
      return VK_RWIN;
    case SDLK_APPLICATION:
      return VK_APPS;
    case SDLK_KP_0:
      return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY:
      return VK_MULTIPLY;
    case SDLK_KP_PLUS:
      return VK_ADD;
    case SDLK_KP_MINUS:
      return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
      return VK_DECIMAL;
    case SDLK_KP_DIVIDE:
      return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR:
      return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
      return VK_SCROLL;
    case SDLK_SEMICOLON:
      return VK_OEM_1;
    case SDLK_EQUALS:
      return VK_OEM_PLUS;
    case SDLK_COMMA:
      return VK_OEM_COMMA;
    case SDLK_MINUS:
      return VK_OEM_MINUS;
    case SDLK_PERIOD:
      return VK_OEM_PERIOD;
    case SDLK_SLASH:
      return VK_OEM_2;
    case SDLK_BACKQUOTE:
      return VK_OEM_3;
    case SDLK_LEFTBRACKET:
      return VK_OEM_4;
    case SDLK_BACKSLASH:
      return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
      return VK_OEM_6;
    case SDLK_QUOTE:
      return VK_OEM_7;
    default:
      return 0;
  }
}

// Alt (and F10, which opens the menu bar on Windows) make system-key messages.
void Key(PlatformWindow* w, int vk, bool down, bool alt, bool repeat, int scanCode) {
  if (vk <= 0 || vk > 255) return;
  S().keyDown[static_cast<size_t>(vk)] = down;
  bool system = alt || vk == VK_MENU || vk == VK_F10;
  UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  LPARAM lParam = 1 | (static_cast<LPARAM>(scanCode & 0xFF) << 16);
  if (alt) lParam |= KF_ALTDOWN_BIT;
  if (!down || repeat) lParam |= LPARAM{1} << 30;
  if (!down) lParam |= LPARAM{1} << 31;
  Post(Handle(w), message, static_cast<WPARAM>(vk), lParam);
}

void Text(PlatformWindow* w, const char* utf8) {
  for (char16_t unit : FromUtf8(utf8)) Post(Handle(w), WM_CHAR, unit, 1);
}

void Focus(PlatformWindow* w, bool gained) {
  if (gained) {
    Post(Handle(w), WM_ACTIVATEAPP, TRUE, 0);
    Post(Handle(w), WM_SETFOCUS, 0, 0);
  } else {
    // Keys held while the focus goes are released for us.
    S().keyDown.fill(false);
    Post(Handle(w), WM_ACTIVATEAPP, FALSE, 0);
    Post(Handle(w), WM_KILLFOCUS, 0, 0);
  }
}

void Close(PlatformWindow* w) {
  w->closePosted = true;
  Post(Handle(w), WM_CLOSE, 0, 0);
}

LPARAM ClientSizeParam(PlatformWindow* w) {
  RECT r{};
  GetClientRect(Handle(w), &r);
  return MAKELPARAM(r.right, r.bottom);
}

// Tells the window its size state: minimised (no size), restored or maximised (its client size).
void TellSize(PlatformWindow* w, WPARAM type) {
  w->minimizedTold = type == SIZE_MINIMIZED;
  Post(Handle(w), WM_SIZE, type, type == SIZE_MINIMIZED ? 0 : ClientSizeParam(w));
}

void CloseAll() {
  for (PlatformWindow* w : S().windows)
    if (!w->closePosted) Close(w);
}

void TranslateSdlEvent(const SDL_Event& e) {
  PlatformWindow* const entrySynced = S().entrySynced;
  S().entrySynced = nullptr;
  switch (e.type) {
    case SDL_WINDOWEVENT: {
      PlatformWindow* w = FromSdlId(e.window.windowID);
      if (!w) return;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          Focus(w, true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          Focus(w, false);
          break;
        case SDL_WINDOWEVENT_SHOWN:
          // A minimised window shown again is back. SDL reports no restore when it is brought
          // back by SDL_ShowWindow (as a second start's request does): SDL counts the window
          // restored as soon as it is asked to show it, and drops the restore the window manager
          // then reports. Without this the window would stay paused as minimised.
          if (w->minimizedTold) TellSize(w, SIZE_RESTORED);
          SyncPointer(w);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          WarpToKeptGamePoint(w);
          TellSize(w, (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED);
          SyncPointer(w);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          TellSize(w, SIZE_MINIMIZED);
          break;
        case SDL_WINDOWEVENT_RESTORED:
          TellSize(w, SIZE_RESTORED);
          break;
        case SDL_WINDOWEVENT_MAXIMIZED:
          TellSize(w, SIZE_MAXIMIZED);
          break;
        case SDL_WINDOWEVENT_MOVED:
          WarpToKeptGamePoint(w);
          Post(Handle(w), WM_MOVE, 0, MAKELPARAM(e.window.data1, e.window.data2));
          SyncPointer(w);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          Post(Handle(w), WM_PAINT, 0, 0);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          Close(w);
          break;
        case SDL_WINDOWEVENT_ENTER:
          // The pointer as it is now. The motion that comes with an entry has the place of the
          // crossing in the window as it stood then: when the window was shown under the pointer
          // and then made full screen before its events were read, that is a place in the small
          // window read against the full screen's geometry.
          w->mouseInside = true;
          if (SyncPointer(w)) S().entrySynced = w;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          MouseLeave(w);
          break;
        default:
          break;
      }
      break;
    }
    case SDL_QUIT:
      // A close request for the whole program (the last window closed).
      CloseAll();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      PlatformWindow* w = FromSdlId(e.key.windowID);
      if (!w) w = FromSdlId(0);
      if (!w) return;
      bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      Key(w, VirtualKey(e.key.keysym.sym), e.type == SDL_KEYDOWN, alt, e.key.repeat != 0,
          e.key.keysym.scancode);
      break;
    }
    case SDL_TEXTINPUT: {
      PlatformWindow* w = FromSdlId(e.text.windowID);
      if (!w) w = FromSdlId(0);
      if (w) Text(w, e.text.text);
      break;
    }
    case SDL_MOUSEMOTION: {
      PlatformWindow* w = FromSdlId(e.motion.windowID);
      if (w && w != entrySynced) MouseMove(w, e.motion.x, e.motion.y);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      PlatformWindow* w = FromSdlId(e.button.windowID);
      if (w)
        MouseButton(w, e.button.button, e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y,
                    e.button.clicks);
      break;
    }
    case SDL_MOUSEWHEEL: {
      PlatformWindow* w = FromSdlId(e.wheel.windowID);
      int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (w && notches != 0) MouseWheel(w, notches);
      break;
    }
    default:
      break;
  }
}

// A second instance's request for our window of the lock's class.
bool AnswerRemote(const std::u16string& className, platform::RemoteRequest request, int argument) {
  PlatformWindow* target = nullptr;
  for (PlatformWindow* w : S().windows)
    if (w->className == className) {
      target = w;
      break;
    }
  if (!target) return false;
  if (request == platform::RemoteRequest::kFind) return true;
  ++S().remoteRaises;
  switch (request) {
    case platform::RemoteRequest::kShow:
      ShowWindow(Handle(target), argument);
      break;
    case platform::RemoteRequest::kFocus:
      SDL_RaiseWindow(target->sdl);
      SDL_SetWindowInputFocus(target->sdl);
      break;
    default:
      if (SDL_GetWindowFlags(target->sdl) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(target->sdl);
      SDL_RaiseWindow(target->sdl);
      break;
  }
  return true;
}

bool MatchesFilter(const MSG& m, HWND hwnd, UINT min, UINT max) {
  if (hwnd && m.hwnd != hwnd) return false;
  if ((min != 0 || max != 0) && (m.message < min || m.message > max)) return false;
  return true;
}

void ApplyCursor() {
  if (!VideoReady()) return;
  bool visible = S().cursor != nullptr && S().showCount >= 0;
  if (visible && S().cursor == ArrowCursor()) {
    if (!S().arrow) S().arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (S().arrow) SDL_SetCursor(S().arrow);
  }
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

HWND SendToRemote(PlatformWindow* proxy, platform::RemoteRequest request, int argument) {
  return platform::SendRemoteRequest(proxy->className, request, argument, 1000) ? Handle(proxy) : nullptr;
}

}  // namespace

// ---- Classes ----

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
  if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW) || !windowClass->lpszClassName ||
      !windowClass->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (FindClass(windowClass->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  WindowClass c{*windowClass, windowClass->lpszClassName};
  c.info.lpszClassName = nullptr;  // the copy keeps the name in c.name
  c.info.lpszMenuName = nullptr;
  S().classes.push_back(c);
  return static_cast<ATOM>(0xC000 + S().classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  WindowClass* c = FindClass(className);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  for (PlatformWindow* w : S().windows)
    if (w->className == c->name) {
      SetLastError(1412);  // ERROR_CLASS_HAS_WINDOWS
      return FALSE;
    }
  S().classes.erase(S().classes.begin() + (c - S().classes.data()));
  return TRUE;
}

HGDIOBJ GetStockObject(int object) {
  return object == BLACK_BRUSH ? static_cast<HGDIOBJ>(&g_brushTag) : nullptr;
}

HINSTANCE GetModuleHandleW(LPCWSTR moduleName) {
  if (moduleName) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HINSTANCE>(&g_instanceTag);
}

HICON ExtractIconW(HINSTANCE, LPCWSTR, UINT) {
  return nullptr;
}

BOOL DestroyMenu(HMENU menu) {
  return menu ? TRUE : FALSE;
}

// ---- Windows ----

HWND CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU menu, HINSTANCE, void*) {
  WindowClass* c = FindClass(className);
  if (!c) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (!EnsureVideo()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Every window is a GL window: the driver stays loaded after the window is gone.
  PlatformPinGlDriver();
  if (width == CW_USEDEFAULT || width <= 0) width = platform::kScreenWidth;
  if (height == CW_USEDEFAULT || height <= 0) height = platform::kScreenHeight;
  if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) x = y = static_cast<int>(SDL_WINDOWPOS_CENTERED);

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The device draws into a framebuffer of its own, depth buffer included; the window only shows
  // the finished picture.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | ((style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  std::string title = windowName ? ToUtf8(windowName) : std::string();
  SDL_Window* sdl = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
  if (!sdl) {
    SDL_Log("CreateWindowExW: %s", SDL_GetError());
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto* w = new PlatformWindow;
  if (S().windows.empty()) S().windowThread = std::this_thread::get_id();
  w->sdl = sdl;
  w->className = c->name;
  w->proc = c->info.lpfnWndProc;
  w->classStyle = c->info.style;
  w->classCursor = c->info.hCursor;
  w->style = style;
  w->menu = menu;
  w->mouseInside = SDL_GetMouseFocus() == sdl;
  S().windows.push_back(w);
  HWND hwnd = Handle(w);

  MINMAXINFO mm{};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  if (mm.ptMinTrackSize.x > 0 && mm.ptMinTrackSize.y > 0)
    SDL_SetWindowMinimumSize(sdl, mm.ptMinTrackSize.x, mm.ptMinTrackSize.y);
  if (SendMessageW(hwnd, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  SDL_StartTextInput();
  SetLastError(ERROR_SUCCESS);
  return hwnd;
}

HWND CreateWindowW(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
                   HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowExW(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

BOOL DestroyWindow(HWND hwnd) {
  PlatformWindow* w = Local(hwnd);
  if (!w || w->destroyed) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  w->destroyed = true;
  SDL_HideWindow(w->sdl);
  auto& ws = S().windows;
  ws.erase(std::remove(ws.begin(), ws.end(), w), ws.end());
  S().destroyed.push_back(w);
  auto& q = S().queue;
  q.erase(std::remove_if(q.begin(), q.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }), q.end());
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  return Local(hwnd) != nullptr;
}

BOOL IsWindowVisible(HWND hwnd) {
  PlatformWindow* w = Local(hwnd);
  return w && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  PlatformWindow* w = Local(hwnd);
  return w && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MINIMIZED) ? TRUE : FALSE;
}

HMENU GetMenu(HWND hwnd) {
  PlatformWindow* w = Local(hwnd);
  return w ? w->menu : nullptr;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  PlatformWindow* w = Local(hwnd);
  if (!w) return FALSE;
  SDL_SetWindowTitle(w->sdl, text ? ToUtf8(text).c_str() : "");
  return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command) {
  if (PlatformWindow* p = Proxy(hwnd))
    return SendToRemote(p, platform::RemoteRequest::kShow, command) ? TRUE : FALSE;
  PlatformWindow* w = Local(hwnd);
  if (!w) return FALSE;
  BOOL wasVisible = (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
  switch (command) {
    case SW_HIDE:
      SDL_HideWindow(w->sdl);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      SDL_ShowWindow(w->sdl);
      SDL_MinimizeWindow(w->sdl);
      break;
    case SW_SHOWMAXIMIZED:
      SDL_ShowWindow(w->sdl);
      SDL_MaximizeWindow(w->sdl);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      SDL_ShowWindow(w->sdl);
      if (SDL_GetWindowFlags(w->sdl) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
        SDL_RestoreWindow(w->sdl);
      break;
    default:
      SDL_ShowWindow(w->sdl);
      break;
  }
  return wasVisible;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (PlatformWindow* p = Proxy(hwnd))
    return SendToRemote(p, platform::RemoteRequest::kRaise, 0) ? TRUE : FALSE;
  PlatformWindow* w = Local(hwnd);
  if (!w) return FALSE;
  SDL_RaiseWindow(w->sdl);
  return TRUE;
}

HWND SetFocus(HWND hwnd) {
  if (PlatformWindow* p = Proxy(hwnd)) return SendToRemote(p, platform::RemoteRequest::kFocus, 0);
  PlatformWindow* w = Local(hwnd);
  if (!w) return nullptr;
  SDL_SetWindowInputFocus(w->sdl);
  return hwnd;
}

HWND SetActiveWindow(HWND hwnd) {
  if (PlatformWindow* p = Proxy(hwnd)) return SendToRemote(p, platform::RemoteRequest::kActivate, 0);
  PlatformWindow* w = Local(hwnd);
  if (!w) return nullptr;
  SDL_RaiseWindow(w->sdl);
  return hwnd;
}

BOOL BringWindowToTop(HWND hwnd) {
  if (PlatformWindow* p = Proxy(hwnd))
    return SendToRemote(p, platform::RemoteRequest::kRaise, 0) ? TRUE : FALSE;
  PlatformWindow* w = Local(hwnd);
  if (!w) return FALSE;
  SDL_RaiseWindow(w->sdl);
  return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  if (!className) return nullptr;
  std::u16string name(className);
  for (PlatformWindow* w : S().windows) {
    if (w->className != name) continue;
    if (windowName) {
      const char* title = SDL_GetWindowTitle(w->sdl);
      if (ToUtf8(windowName) != (title ? title : "")) continue;
    }
    return Handle(w);
  }
  // Another process of ours, holding the lock of that name, may have the window. (We never ask
  // ourselves: that would wait for our own message pump.)
  if (platform::HoldsSingleInstanceLock(name)) return nullptr;
  if (!platform::SendRemoteRequest(name, platform::RemoteRequest::kFind, 0, 3000)) return nullptr;
  for (PlatformWindow* p : S().proxies)
    if (p->className == name) return Handle(p);
  auto* p = new PlatformWindow;
  p->remote = true;
  p->className = name;
  S().proxies.push_back(p);
  return Handle(p);
}

BOOL AdjustWindowRect(RECT* rect, DWORD, BOOL) {
  return rect ? TRUE : FALSE;
}
BOOL AdjustWindowRectEx(RECT* rect, DWORD, BOOL, DWORD) {
  return rect ? TRUE : FALSE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  PlatformWindow* w = Local(hwnd);
  if (!w || !rect) return FALSE;
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(w->sdl, &dw, &dh);
  if (dw <= 0 || dh <= 0) SDL_GetWindowSize(w->sdl, &dw, &dh);
  *rect = RECT{0, 0, dw, dh};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  PlatformWindow* w = Local(hwnd);
  if (!w || !rect) return FALSE;
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w->sdl, &x, &y);
  SDL_GetWindowSize(w->sdl, &width, &height);
  *rect = RECT{x, y, x + width, y + height};
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags) {
  PlatformWindow* w = Local(hwnd);
  if (!w) return FALSE;
  if (!(flags & SWP_NOSIZE) && width > 0 && height > 0) SDL_SetWindowSize(w->sdl, width, height);
  if (!(flags & SWP_NOMOVE)) SDL_SetWindowPosition(w->sdl, x, y);
  if (flags & SWP_SHOWWINDOW) SDL_ShowWindow(w->sdl);
  if (flags & SWP_HIDEWINDOW) SDL_HideWindow(w->sdl);
  return TRUE;
}

// ---- Monitors ----

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  if (!EnsureVideo()) return nullptr;
  int index = -1;
  if (PlatformWindow* w = Local(hwnd)) index = SDL_GetWindowDisplayIndex(w->sdl);
  if (index < 0) {
    if (flags == MONITOR_DEFAULTTONULL) return nullptr;
    index = 0;
  }
  if (index >= SDL_GetNumVideoDisplays()) return nullptr;
  return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(index) + 1);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
  if (!monitor || !info || info->cbSize < sizeof(MONITORINFO) || !EnsureVideo()) return FALSE;
  int index = static_cast<int>(reinterpret_cast<std::uintptr_t>(monitor) - 1);
  SDL_Rect bounds, usable;
  if (index < 0 || index >= SDL_GetNumVideoDisplays() || SDL_GetDisplayBounds(index, &bounds) != 0)
    return FALSE;
  if (SDL_GetDisplayUsableBounds(index, &usable) != 0) usable = bounds;
  info->rcMonitor = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
  info->rcWork = RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
  info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

// ---- Messages ----

namespace {

// Only while a window of ours is alive. Once the last one is destroyed (hidden until the framework
// lets it go at exit) the window manager takes its frame apart; SDL's handling of the
// configure events of that, which asks the server about the frame, would then fail with an X
// error that ends the program. No event is left for a destroyed window anyway.
bool PollSdl() {
  return VideoReady() && !S().windows.empty();
}

}  // namespace

void PlatformPumpEvents() {
  if (PollSdl()) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) TranslateSdlEvent(e);
  }
  // A signal asking the program to end closes its windows; one that came before there was a
  // window waits for one.
  if (!S().windows.empty() && platform::TakeEndSignal() != 0) CloseAll();
  platform::ServeRemoteRequests(AnswerRemote);
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  PlatformPumpEvents();
  auto& q = S().queue;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (!MatchesFilter(*it, hwnd, filterMin, filterMax)) continue;
    if (msg) *msg = *it;
    if (removeFlags & PM_REMOVE) q.erase(it);
    return TRUE;
  }
  return FALSE;
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  MSG m{};
  while (!PeekMessageW(&m, hwnd, filterMin, filterMax, PM_REMOVE)) {
    if (PollSdl())
      SDL_WaitEventTimeout(nullptr, 10);
    else
      SDL_Delay(10);
  }
  if (msg) *msg = m;
  return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  WPARAM ch = 0;
  UINT message = WM_CHAR;
  if (msg->message == WM_KEYDOWN) {
    if (msg->wParam == VK_BACK || msg->wParam == VK_TAB || msg->wParam == VK_RETURN ||
        msg->wParam == VK_ESCAPE)
      ch = msg->wParam;  // these keys' codes are their characters
  } else if (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_RETURN && (msg->lParam & KF_ALTDOWN_BIT)) {
    ch = '\r';
    message = WM_SYSCHAR;
  }
  if (!ch) return FALSE;
  S().queue.push_front(MSG{msg->hwnd, message, ch, msg->lParam, msg->time, msg->pt});
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  PlatformWindow* w = Local(msg->hwnd);
  return w && w->proc ? w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !Local(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Post(hwnd, message, wParam, lParam);
  return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  PlatformWindow* w = Local(hwnd);
  return w && w->proc ? w->proc(hwnd, message, wParam, lParam) : 0;
}

void PostQuitMessage(int exitCode) {
  Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT) {
        PlatformWindow* w = Local(hwnd);
        if (w && w->classCursor) SetCursor(w->classCursor);
        return TRUE;
      }
      return FALSE;
    case WM_NCHITTEST:
      return HTCLIENT;
    default:
      return 0;
  }
}

int TranslateAcceleratorW(HWND, HACCEL, MSG*) {
  return 0;
}
BOOL DestroyAcceleratorTable(HACCEL table) {
  return table ? TRUE : FALSE;
}

short GetKeyState(int virtualKey) {
  if (virtualKey <= 0 || virtualKey > 255) return 0;
  bool down = S().keyDown[static_cast<size_t>(virtualKey)];
  if (virtualKey == VK_LBUTTON) down = S().buttons & MK_LBUTTON;
  if (virtualKey == VK_RBUTTON) down = S().buttons & MK_RBUTTON;
  if (virtualKey == VK_MBUTTON) down = S().buttons & MK_MBUTTON;
  return down ? static_cast<short>(0x8000) : 0;
}
short GetAsyncKeyState(int virtualKey) {
  return GetKeyState(virtualKey);
}

// ---- Cursor ----

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  return name == IDC_ARROW ? ArrowCursor() : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = S().cursor;
  S().cursor = cursor;
  ApplyCursor();
  return previous;
}

int ShowCursor(BOOL show) {
  S().showCount += show ? 1 : -1;
  ApplyCursor();
  return S().showCount;
}

BOOL ClipCursor(const RECT* rect) {
  if (!VideoReady()) return FALSE;
  for (PlatformWindow* w : S().windows) {
    w->pointerHeld = rect && w == S().windows.front();
    // While a message box is up the pointer stays free; the box's end takes it as asked.
    SDL_SetWindowGrab(w->sdl, w->pointerHeld && !S().boxOwner ? SDL_TRUE : SDL_FALSE);
  }
  return TRUE;
}

BOOL GetCursorPos(POINT* point) {
  if (!point || !VideoReady()) return FALSE;
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  *point = POINT{x, y};
  return TRUE;
}

// Client coordinates are game-screen pixels, like those of the mouse messages.
BOOL ScreenToClient(HWND hwnd, POINT* point) {
  PlatformWindow* w = Local(hwnd);
  if (!w || !point) return FALSE;
  int x = 0, y = 0;
  SDL_GetWindowPosition(w->sdl, &x, &y);
  int gx, gy;
  WindowToGamePoint(w, point->x - x, point->y - y, &gx, &gy);
  *point = POINT{gx, gy};
  return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
  PlatformWindow* w = Local(track->hwndTrack);
  if (!w) return FALSE;
  if (!(track->dwFlags & TME_LEAVE)) return TRUE;
  if (track->dwFlags & TME_CANCEL) {
    w->trackLeave = false;
    return TRUE;
  }
  w->trackLeave = true;
  if (!w->mouseInside) MouseLeave(w);
  return TRUE;
}

// ---- Internal ----

SDL_Window* PlatformGetSdlWindow(HWND hwnd) {
  PlatformWindow* w = Local(hwnd);
  return w ? w->sdl : nullptr;
}

bool PlatformSetWindowFullscreen(HWND hwnd, bool fullScreen) {
  PlatformWindow* w = Local(hwnd);
  if (!w) return false;
  bool now = (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (now == fullScreen) return true;
  // The pointer stays over the game pixel it was over (a pointer outside the window stays put);
  // the window manager settles the new geometry over the next moments.
  const bool keepPointer = w->mouseInside && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN);
  const bool ok = SDL_SetWindowFullscreen(w->sdl, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
  if (keepPointer) {
    w->warpPending = true;
    w->warpGameX = S().gameX;
    w->warpGameY = S().gameY;
    w->warpUntil = SDL_GetTicks() + 1500;
    WarpToKeptGamePoint(w);
  }
  return ok;
}

bool PlatformIsWindowFullscreen(HWND hwnd) {
  PlatformWindow* w = Local(hwnd);
  return w && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

bool PlatformPinGlDriver() {
  static const bool pinned = [] {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    return true;
  }();
  return pinned;
}

void PlatformReleaseDestroyedWindows() {
  for (PlatformWindow* w : S().destroyed) {
    if (w->sdl) SDL_DestroyWindow(w->sdl);
    delete w;
  }
  S().destroyed.clear();
}

PlatformModalBox PlatformBeginModalBox(HWND owner) {
  PlatformModalBox box;
  if (!VideoReady() || S().windows.empty() || S().boxOwner || std::this_thread::get_id() != S().windowThread)
    return box;
  PlatformWindow* w = Local(owner);
  if (!w) w = S().windows.front();
  box.owner = Handle(w);
  box.parent = w->sdl;
  S().boxOwner = box.owner;
  for (PlatformWindow* held : S().windows)
    if (held->pointerHeld) SDL_SetWindowGrab(held->sdl, SDL_FALSE);
  return box;
}

void PlatformEndModalBox(const PlatformModalBox& box) {
  if (!box.owner || S().boxOwner != box.owner) return;
  S().boxOwner = nullptr;
  for (PlatformWindow* w : S().windows)
    if (w->pointerHeld) SDL_SetWindowGrab(w->sdl, SDL_TRUE);
}

HWND PlatformModalBoxOwner() {
  return S().boxOwner;
}

bool PlatformIsPointerHeld(HWND hwnd) {
  PlatformWindow* w = Local(hwnd);
  return w && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MOUSE_GRABBED) != 0;
}

void PlatformSetDesktopPointerSourceForTests(bool (*source)(int* x, int* y)) {
  g_desktopPointerSource = source;
}

int PlatformRemoteRaiseCount() {
  return S().remoteRaises;
}

void PlatformInjectMouseButton(HWND hwnd, int button, bool down, int windowX, int windowY, int clicks) {
  if (PlatformWindow* w = Local(hwnd)) MouseButton(w, button, down, windowX, windowY, clicks);
}
void PlatformInjectMouseMove(HWND hwnd, int windowX, int windowY) {
  PlatformWindow* w = Local(hwnd);
  if (!w) return;
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(w->sdl);
  e.motion.x = windowX;
  e.motion.y = windowY;
  TranslateSdlEvent(e);
}
void PlatformInjectMouseEnter(HWND hwnd, int windowX, int windowY) {
  PlatformWindow* w = Local(hwnd);
  if (!w) return;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(w->sdl);
  e.window.event = SDL_WINDOWEVENT_ENTER;
  TranslateSdlEvent(e);
  PlatformInjectMouseMove(hwnd, windowX, windowY);
}
void PlatformInjectMouseWheel(HWND hwnd, int notches) {
  if (PlatformWindow* w = Local(hwnd)) MouseWheel(w, notches);
}
void PlatformInjectMouseLeave(HWND hwnd) {
  if (PlatformWindow* w = Local(hwnd)) MouseLeave(w);
}
void PlatformInjectKey(HWND hwnd, int virtualKey, bool down, bool alt, bool repeat) {
  if (PlatformWindow* w = Local(hwnd)) Key(w, virtualKey, down, alt, repeat, 0);
}
void PlatformInjectChar(HWND hwnd, const char* utf8) {
  if (PlatformWindow* w = Local(hwnd)) Text(w, utf8 ? utf8 : "");
}
void PlatformInjectFocus(HWND hwnd, bool gained) {
  if (PlatformWindow* w = Local(hwnd)) Focus(w, gained);
}
void PlatformInjectClose(HWND hwnd) {
  if (PlatformWindow* w = Local(hwnd)) Close(w);
}
void PlatformInjectWindowChange(HWND hwnd, PlatformWindowChange change) {
  PlatformWindow* w = Local(hwnd);
  if (!w) return;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(w->sdl);
  e.window.event = change == PlatformWindowChange::kShown       ? SDL_WINDOWEVENT_SHOWN
                   : change == PlatformWindowChange::kMinimized ? SDL_WINDOWEVENT_MINIMIZED
                                                                : SDL_WINDOWEVENT_RESTORED;
  TranslateSdlEvent(e);
}
