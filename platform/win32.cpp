/*
 * Provides POSIX and SDL versions of a few Win32 calls: a monotonic tick count and sleep, a
 * per-thread last-error value with an errno mapping, a fixed version report, the user's data
 * folder and a private scratch folder, and modal message boxes. The scratch folder lives in a
 * mutex-guarded string that GetPrivateTempPathW fills and RemovePrivateTempPath empties. A message
 * box goes to a test handler if one is set. Otherwise it goes to a test recorder or an SDL box,
 * with a stderr fallback when no display is there. The test hooks are read under one mutex and
 * called outside it.
 */
#include "platform/win32.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <utility>

#include "platform/window_internal.h"
#include "platform/winfile.h"

// ===================================================================================== time

namespace {
// Atomic so a test can swap the clock while another thread reads it, without a lock.
std::atomic<DWORD (*)()> g_tickCountSource{nullptr};
}  // namespace

void SetTickCountSourceForTests(DWORD (*milliseconds)()) {
  g_tickCountSource = milliseconds;
}

DWORD GetTickCount() {
  // Any non-null source replaces the real clock entirely.
  if (DWORD(*source)() = g_tickCountSource.load()) return source();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Kept in 64 bits until the cast below, which keeps only the low 32 bits, so the value wraps
  // instead of overflowing mid-computation.
  std::uint64_t ms =
      static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

void Sleep(DWORD milliseconds) {
  timespec ts{};
  // Splits the delay for nanosleep; 1500 ms gives tv_sec 1 and tv_nsec 500000000.
  ts.tv_sec = static_cast<time_t>(milliseconds / 1000);
  ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // nanosleep writes the time still left back into ts, so a wake by a signal (EINTR) sleeps on for
  // only the remainder; any other error ends the wait.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// ===================================================================================== last error

namespace {
// Each thread has its own value, starting at ERROR_SUCCESS.
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() {
  return t_lastError;
}
void SetLastError(DWORD error) {
  t_lastError = error;
}

DWORD ErrorFromErrno(int errnoValue) {
  // Any errno not listed below falls through to ERROR_INVALID_PARAMETER.
  switch (errnoValue) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    // Opening or writing a folder as a file is reported as access denied.
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

// ===================================================================================== version

BOOL GetVersionExW(OSVERSIONINFOW* info) {
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 7601;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  // Clears the whole array, leaving the service-pack text an empty string.
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}

// ===================================================================================== folders

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the missing folders of path that lie below base (a leading part of path, itself never
// made), each with mode 0700, as mkdir -p does. False, with errno set and *failed naming the folder
// that could not be had, when base is not an existing folder or a folder of path cannot be made.
bool MakeFoldersBelow(const std::string& base, const std::string& path, std::string* failed) {
  // A base that does not start path, or is empty or not an existing folder, fails before anything
  // is made.
  if (base.empty() || !IsDirectory(base) || path.compare(0, base.size(), base) != 0) {
    *failed = base;
    errno = ENOENT;
    return false;
  }
  // Walks each '/' after base, making each prefix in turn. With base "/home/u" (size 7) and path
  // "/home/u/.local/share", the search starts at 8 and finds 14, so "/home/u/.local" comes first.
  // The npos step then takes the whole path and ends the loop.
  for (std::size_t slash = path.find('/', base.size() + 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    // EEXIST is accepted because the folder may appear between the check and mkdir.
    if (part.size() > base.size() && !IsDirectory(part) && ::mkdir(part.c_str(), 0700) != 0 &&
        errno != EEXIST) {
      *failed = part;
      return false;
    }
    if (slash == std::string::npos) break;
  }
  // The final check catches a last part that exists but is not a folder.
  if (IsDirectory(path)) return true;
  *failed = path;
  errno = ENOTDIR;
  return false;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::mutex g_privateTempLock;
std::string g_privateTemp;  // the folder GetPrivateTempPathW made, empty when none

}  // namespace

DWORD GetPrivateTempPathW(DWORD size, LPWSTR buffer) {
  // Made at the first use, and made again when it has gone (a cleaner of the temporary folder may
  // remove it while the game runs), so that a scratch file always has a folder of its own.
  const std::lock_guard<std::mutex> hold(g_privateTempLock);
  std::string& made = g_privateTemp;
  struct stat st {};
  // lstat does not follow links, so a symlink or a folder of another user in the remembered place
  // counts as gone and a fresh folder is made.
  if (made.empty() || ::lstat(made.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    const char* tmp = std::getenv("TMPDIR");
    // A relative or unset TMPDIR falls back to /tmp.
    std::string pattern = tmp && tmp[0] == '/' ? tmp : "/tmp";
    while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
    pattern += "/vq-XXXXXX";
    // mkdtemp replaces the X's and makes the folder with mode 0700; on failure made stays empty,
    // so the next call tries again.
    made = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  if (made.empty()) return 0;
  std::u16string folder = FromUtf8(made + "/");
  for (char16_t& c : folder)
    if (c == u'/') c = u'\\';
  // ">=" leaves room for the terminator; a short buffer returns 0 but the folder is still kept for
  // later calls.
  if (!buffer || folder.size() >= size) return 0;
  std::copy(folder.begin(), folder.end(), buffer);
  buffer[folder.size()] = 0;
  return static_cast<DWORD>(folder.size());
}

void RemovePrivateTempPath() {
  const std::lock_guard<std::mutex> hold(g_privateTempLock);
  if (g_privateTemp.empty()) return;
  // Moved out first, then cleared, so the global is empty even if removal below fails.
  const std::string folder = std::move(g_privateTemp);
  g_privateTemp.clear();
  // Only a folder of our own, reached without a link; only its files go, and then the folder when
  // that leaves it empty.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  // After fdopendir succeeds the stream owns fd, so closedir closes it; only the failure path
  // closes fd directly.
  DIR* dir = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() ? ::fdopendir(fd) : nullptr;
  if (!dir) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // unlinkat with flags 0 removes files only; a subfolder stays, and rmdir then fails quietly on
    // the non-empty folder.
    if (name != "." && name != "..") ::unlinkat(::dirfd(dir), name.c_str(), 0);
  }
  ::closedir(dir);
  ::rmdir(folder.c_str());
}

BOOL SHGetSpecialFolderPathW(HWND /*owner*/, LPWSTR path, int csidl, BOOL create) {
  if (!path) return FALSE;
  // Cleared first so every early failure leaves an empty path.
  path[0] = 0;
  if (csidl != CSIDL_APPDATA && csidl != CSIDL_LOCAL_APPDATA && csidl != CSIDL_PERSONAL &&
      csidl != CSIDL_COMMON_APPDATA && csidl != CSIDL_COMMON_DOCUMENTS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    errno = EINVAL;
    return FALSE;
  }
  // The folder, and the existing folder below which its missing parts may be made: the root for
  // $XDG_DATA_HOME (the base-directory convention ignores a relative one), the home folder for the
  // default below it. The home folder itself is never made.
  std::string folder, base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && xdg[0] == '/') {
    folder = WithoutTrailingSlashes(xdg);
    // For XDG_DATA_HOME any missing parent up to the root may be made.
    base.assign(1, '/');
  } else if (home && home[0] == '/') {
    base = WithoutTrailingSlashes(home);
    // The separator is skipped when HOME is "/" so the result is "/.local/share", not
    // "//.local/share".
    folder = base + (base == "/" ? "" : "/") + ".local/share";
  } else {
    SetLastError(ERROR_PATH_NOT_FOUND);
    errno = ENOENT;
    return FALSE;
  }
  // Converts a host path for the caller's MAX_PATH buffer. Any U+FFFD in the converted text is
  // taken as an encoding failure (EILSEQ), and ">=" keeps a unit free for the terminator.
  auto windowsPath = [](const std::string& host, std::u16string* out) {
    *out = FromUtf8(host);
    if (out->find(u'\uFFFD') != out->npos) {
      errno = EILSEQ;
      return false;
    }
    if (out->size() >= static_cast<std::size_t>(MAX_PATH)) {
      errno = ENAMETOOLONG;
      return false;
    }
    for (char16_t& c : *out)
      if (c == u'/') c = u'\\';
    return true;
  };
  std::u16string wide;
  if (!windowsPath(folder, &wide)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return FALSE;
  }
  std::string failed;
  // Without create, a missing folder fails with ENOENT and nothing is made.
  if (create ? !MakeFoldersBelow(base, folder, &failed) : !IsDirectory(folder)) {
    const int error = create ? errno : ENOENT;
    std::u16string named;
    // Only the create path names the failing folder, and only when it converts; otherwise path
    // stays empty.
    if (create && windowsPath(failed, &named)) {
      std::copy(named.begin(), named.end(), path);
      path[named.size()] = 0;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    errno = error;
    return FALSE;
  }
  std::copy(wide.begin(), wide.end(), path);
  path[wide.size()] = 0;
  return TRUE;
}

// ===================================================================================== message boxes

namespace {

std::mutex g_boxMutex;
// A test hook that answers in place of any box; guarded by g_boxMutex.
std::function<int(std::u16string, std::u16string, UINT)> g_boxHandler;
// A test hook that receives the fully built box and returns a button id; guarded by g_boxMutex.
std::function<int(const PlatformMessageBoxRecord&)> g_boxRecorder;

bool HasYes(UINT type) {
  // Only the low four bits choose the buttons; MB_YESNO | MB_ICONQUESTION (0x24) gives 0x4.
  UINT buttons = type & MB_TYPEMASK;
  return buttons == MB_YESNO || buttons == MB_YESNOCANCEL;
}

bool DisplayAvailable() {
  // SDL's running video driver is preferred; the environment variable is used only before video is
  // initialised.
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
  // A live SDL video driver that is not headless is taken as a display, regardless of
  // DISPLAY/WAYLAND_DISPLAY.
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetCurrentVideoDriver()) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

int AnswerWithoutDisplay(const std::string& text, const std::string& caption, UINT type) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  return HasYes(type) ? IDYES : IDOK;
}

int ShowSdlBox(SDL_Window* parent, const std::u16string& text, const std::u16string& caption, UINT type) {
  std::string text8 = ToUtf8(text), caption8 = ToUtf8(caption);
  std::function<int(const PlatformMessageBoxRecord&)> recorder;
  {
    std::lock_guard<std::mutex> lock(g_boxMutex);
    // Copied under the lock and called after it is released; the mutex is not recursive, so a
    // recorder that set a hook would otherwise deadlock.
    recorder = g_boxRecorder;
  }
  // A recorder bypasses the display check, so boxes are recorded in headless runs too.
  if (!recorder && !DisplayAvailable()) return AnswerWithoutDisplay(text8, caption8, type);

  // Three is the most any button layout below adds (Yes/No/Cancel).
  SDL_MessageBoxButtonData buttons[3];
  int count = 0;
  auto add = [&](int id, Uint32 flags, const char* label) {
    buttons[count++] = SDL_MessageBoxButtonData{flags, id, label};
  };
  const Uint32 kReturn = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
  const Uint32 kEscape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  // The answer used when the box is closed without a button; with only OK it stays IDOK.
  int closed = IDOK;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      add(IDOK, kReturn, "OK");
      add(IDCANCEL, kEscape, "Cancel");
      closed = IDCANCEL;
      break;
    case MB_YESNO:
      add(IDYES, kReturn, "Yes");
      add(IDNO, kEscape, "No");
      closed = IDNO;
      break;
    case MB_YESNOCANCEL:
      add(IDYES, kReturn, "Yes");
      add(IDNO, 0, "No");
      add(IDCANCEL, kEscape, "Cancel");
      closed = IDCANCEL;
      break;
    default:
      add(IDOK, kReturn | kEscape, "OK");
      break;
  }
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      flags = SDL_MESSAGEBOX_ERROR;
      break;
    case MB_ICONWARNING:
      flags = SDL_MESSAGEBOX_WARNING;
      break;
    default:
      break;  // question and information: SDL has no question icon
  }
  SDL_MessageBoxData data{};
  data.flags = flags;
  data.window = parent;
  // These point into text8 and caption8, which outlive the SDL call.
  data.title = caption8.c_str();
  data.message = text8.c_str();
  data.numbuttons = count;
  data.buttons = buttons;
  int chosen = -1;
  if (recorder) {
    PlatformMessageBoxRecord record;
    record.parent = data.window;
    record.icon = (data.flags & SDL_MESSAGEBOX_ERROR)     ? PlatformBoxIcon::kError
                  : (data.flags & SDL_MESSAGEBOX_WARNING) ? PlatformBoxIcon::kWarning
                                                          : PlatformBoxIcon::kInformation;
    record.title = data.title;
    record.message = data.message;
    for (int i = 0; i < data.numbuttons; ++i) {
      const SDL_MessageBoxButtonData& b = data.buttons[i];
      record.buttons.push_back({b.buttonid, b.text, (b.flags & kReturn) != 0, (b.flags & kEscape) != 0});
    }
    chosen = recorder(record);
  } else if (SDL_ShowMessageBox(&data, &chosen) != 0) {
    // If SDL cannot show the box, the text goes to stderr and the no-display answer is used.
    return AnswerWithoutDisplay(text8, caption8, type);
  }
  // A negative choice means no button was pressed, so the close answer applies.
  return chosen < 0 ? closed : chosen;
}

// The box belongs to the game's window (the owner, or the window when there is no owner), stays
// above it and is centred on it, and the pointer is free while it is up, also in full screen.
int ShowBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) {
  std::function<int(std::u16string, std::u16string, UINT)> handler;
  {
    std::lock_guard<std::mutex> lock(g_boxMutex);
    handler = g_boxHandler;
  }
  // Begun around the test handler as well, so the pointer is released in the same way while a test
  // answers.
  const PlatformModalBox box = PlatformBeginModalBox(owner);
  const int answer = handler ? handler(text, caption, type) : ShowSdlBox(box.parent, text, caption, type);
  PlatformEndModalBox(box);
  return answer;
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  // A null caption becomes "Error" and null text an empty string.
  return ShowBox(owner, text ? text : u"", caption ? caption : u"Error", type);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return ShowBox(owner, FromUtf8(text ? text : ""), FromUtf8(caption ? caption : "Error"), type);
}

void SetMessageBoxHandlerForTests(
    std::function<int(std::u16string text, std::u16string caption, UINT type)> handler) {
  std::lock_guard<std::mutex> lock(g_boxMutex);
  g_boxHandler = std::move(handler);
}

void PlatformRecordMessageBoxesForTests(std::function<int(const PlatformMessageBoxRecord&)> recorder) {
  std::lock_guard<std::mutex> lock(g_boxMutex);
  g_boxRecorder = std::move(recorder);
}

// ===================================================================================== DirectX

HRESULT GetDXVersion(DWORD* version, WCHAR* text, int textChars) {
  if (version) *version = 0x00090003;
  // _TRUNCATE cuts "9.0c" to fit textChars instead of failing.
  if (text && textChars > 0) wcsncpy_s(text, static_cast<std::size_t>(textChars), u"9.0c", _TRUNCATE);
  return S_OK;
}
