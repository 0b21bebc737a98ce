// Small Win32 calls: time, last error, version, special folders, message boxes and the DirectX
// version query. No SDL or GL in this header.
#pragma once

#include <functional>
#include <string>

#include "platform/wintypes.h"

// ---- Time ----

// Milliseconds of a monotonic clock, wrapping at 2^32 as the Windows tick count does.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

// Tests: GetTickCount returns what this function returns (a run that must repeat itself gives it
// a clock of its own frames); null restores the real clock.
void SetTickCountSourceForTests(DWORD (*milliseconds)());

// ---- Last error (kept per thread) ----

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;

DWORD GetLastError();
void SetLastError(DWORD error);
// The Windows error code closest to an errno value (ENOENT -> ERROR_FILE_NOT_FOUND, ...).
DWORD ErrorFromErrno(int errnoValue);

// ---- Version ----

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// Reports version 6.1 (build 7601, NT platform). Fails (ERROR_INVALID_PARAMETER) when info is null
// or its dwOSVersionInfoSize is not sizeof(OSVERSIONINFOW).
BOOL GetVersionExW(OSVERSIONINFOW* info);

// ---- Special folders ----

constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;

// Every supported folder is the user's data folder: $XDG_DATA_HOME when it is an absolute path (a
// relative one is ignored, as the XDG base-directory convention asks), else $HOME/.local/share
// ($HOME absolute). `path` (MAX_PATH units) receives it with backslashes and no trailing separator.
// With `create` the missing folders are made, each with mode 0700: for $XDG_DATA_HOME with every
// missing parent, for the default those below $HOME; $HOME itself is never made. Without, the call
// fails when the folder does not exist. Also fails when neither variable gives a path, the path is
// too long, or csidl is not one of the five above.
// On failure errno tells why (ENOENT: no folder is named, or it is not there and was not to be
// made; ENAMETOOLONG, EILSEQ; or why a folder could not be made), and when the folder could be
// named but not made, `path` holds the folder that could not be made (else it is empty).
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);

// A folder of this process's own for scratch files (in place of the user's temporary folder):
// private to the user (mode 0700, a fresh name under $TMPDIR or /tmp), made at the first use and
// made again when it has gone, and given with a trailing backslash. Returns the length, or 0 when
// no such folder can be made or the path does not fit `size` units.
DWORD GetPrivateTempPathW(DWORD size, LPWSTR buffer);
// Removes that folder, if this process made one, with the files in it (the program's end); a later
// GetPrivateTempPathW makes a fresh one.
void RemovePrivateTempPath();

// ---- Message boxes ----

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONHAND = MB_ICONERROR;
constexpr UINT MB_ICONSTOP = MB_ICONERROR;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_ICONASTERISK = MB_ICONINFORMATION;
constexpr UINT MB_ICONMASK = 0xF0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a modal box with SDL (buttons and icon from `type`) and returns the button chosen. The box
// belongs to the owner, or to the program's window when the owner is null, and can be answered
// with the mouse: a window that holds the pointer (full screen) lets go of it while the box is up,
// also while a test's handler answers in its place. With no display (SDL video driver "offscreen"
// or "dummy", or no X11/Wayland display) or when SDL cannot show it, the caption and text are
// written to stderr and the answer is IDYES for boxes with a Yes button, IDOK otherwise. Closing a
// box without a button answers IDCANCEL when it has one, IDNO for Yes/No boxes, IDOK otherwise.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// The same with UTF-8 text.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Tests: answer every message box with this function instead of showing it. Empty restores.
void SetMessageBoxHandlerForTests(
    std::function<int(std::u16string text, std::u16string caption, UINT type)> handler);

// ---- DirectX version ----

// The installed DirectX version as the SDK's query reports it: this layer implements 9.0c, so
// version 0x00090003 and text "9.0c". Either out-argument may be null; text is cut to textChars.
HRESULT GetDXVersion(DWORD* version, WCHAR* text, int textChars);
