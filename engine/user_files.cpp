#include "engine/user_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "engine/globals.h"
#include "engine/input.h"
#include "engine/log.h"
#include "platform/win32.h"
#include "platform/winfile.h"

namespace {

// Files found unreadable in this run, by path.
std::vector<std::u16string>& HeldFiles() {
  static std::vector<std::u16string> held;
  return held;
}

void Hold(const WCHAR* path) {
  auto& held = HeldFiles();
  if (std::find(held.begin(), held.end(), path) != held.end()) return;
  held.emplace_back(path);
  LogMessage("%s cannot be read: it is left as it is and not written over\n", PathForLog(path).c_str());
}

// Whether the player was told in this run that progress cannot be saved.
bool g_toldSaveFailure = false;

// A save that did not happen: one log line naming the file and the reason, and once per run a
// message box telling the player that progress cannot be saved in the folder and why. The game
// goes on, unless the save was the player's quitting (g_quitting): then the box says what is lost.
void ReportFailedSave(const WCHAR* path, int error) {
  const char* reason = std::strerror(error);
  LogMessage("Could not save %s: %s\n", PathForLog(path).c_str(), reason);
  if (g_toldSaveFailure) return;
  g_toldSaveFailure = true;
  const std::string folder = PathForLog(g_userDataFolder);
  const std::u16string text =
      g_quitting ? FormatWide(
                       u"Your progress could not be saved in the folder\n%S\n(%S).\n\nThe game ends now: "
                       u"what you did since your progress was last saved is lost.",
                       folder.c_str(), reason)
                 : FormatWide(
                       u"Your progress cannot be saved in the folder\n%S\n(%S).\n\nYou can go on "
                       u"playing, but what you do from now on may be lost when the game ends.",
                       folder.c_str(), reason);
  MessageBoxW(nullptr, text.c_str(), u"ERROR !", MB_OK | MB_ICONERROR);
}

}  // namespace

void ReleaseUserFile(const WCHAR* path) {
  if (!path) return;
  auto& held = HeldFiles();
  held.erase(std::remove(held.begin(), held.end(), path), held.end());
}

void ReleaseAllUserFiles() {
  HeldFiles().clear();
  g_toldSaveFailure = false;
}

bool UserDataPath(WCHAR (&path)[MAX_PATH], const WCHAR* name, const WCHAR* suffix) {
  path[0] = 0;
  if (!name || !suffix || !g_userDataFolder[0]) return false;
  for (const WCHAR* p = name; *p; ++p) {
    if (*p == u'/' || *p == u'\\' || *p < 0x20) return false;
    if (p[0] == u'.' && p[1] == u'.') return false;
  }
  return swprintf_s(path, MAX_PATH, u"%s%s%s", g_userDataFolder, name, suffix) >= 0;
}

FILE* OpenUserFile(const WCHAR* path, const WCHAR* mode, UserFileStatus* status) {
  UserFileStatus result = UserFileStatus::Unreadable;
  FILE* file = nullptr;
  if (path && path[0]) {
    file = _wfopen(path, mode);
    if (file) {
      result = UserFileStatus::Read;
    } else if (LastOpenFoundNoFile()) {
      result = UserFileStatus::Missing;
    } else {
      Hold(path);
    }
  }
  if (status) *status = result;
  return file;
}

UserFileStatus CloseUserFile(const WCHAR* path, FILE* file) {
  if (!file) return UserFileStatus::Unreadable;
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    Hold(path);
    return UserFileStatus::Unreadable;
  }
  return UserFileStatus::Read;
}

bool IsUserFileHeld(const WCHAR* path) {
  const auto& held = HeldFiles();
  return path && std::find(held.begin(), held.end(), path) != held.end();
}

UserFileBytes ReadUserFile(const WCHAR* path, std::size_t maxBytes) {
  UserFileBytes result;
  FILE* file = OpenUserFile(path, u"rb", &result.status);
  if (!file) return result;
  std::vector<std::uint8_t> bytes(maxBytes);
  const std::size_t got = maxBytes ? std::fread(bytes.data(), 1, maxBytes, file) : 0;
  result.status = CloseUserFile(path, file);
  if (result.status == UserFileStatus::Read) {
    bytes.resize(got);
    result.bytes = std::move(bytes);
  }
  return result;
}

bool ReplaceUserFile(const WCHAR* path, const WCHAR* mode, const std::function<bool(FILE*)>& write) {
  if (!path || !path[0] || IsUserFileHeld(path)) return false;
  // A file that is there must be readable before anything replaces it.
  UserFileStatus status = UserFileStatus::Missing;
  if (FILE* existing = OpenUserFile(path, u"rb", &status)) {
    std::fgetc(existing);
    status = CloseUserFile(path, existing);
  }
  if (status == UserFileStatus::Unreadable) return false;
  // The temporary has the target's name with its last character replaced by '~': same folder,
  // same length (so it fits wherever the target fits) and never the name of a file we keep.
  WCHAR temp[MAX_PATH];
  if (wcscpy_s(temp, MAX_PATH, path) != 0) return false;
  temp[wcslen(temp) - 1] = u'~';
  _wremove(temp);  // a leftover of an interrupted save
  FILE* file = _wfopen(temp, mode);
  if (!file) {
    const int error = errno ? errno : EIO;
    _wremove(temp);  // made but not started (its first bytes could not be written)
    ReportFailedSave(path, error);
    return false;
  }
  // The new content reaches the disk before the rename puts it in the old file's place, so that a
  // power cut leaves either the old file or the new one, never an empty one.
  int error = 0;
  errno = 0;
  if (!write(file) || std::ferror(file)) error = errno ? errno : EIO;
  if (!error && FlushFileToDisk(file) != 0) error = errno ? errno : EIO;
  if (std::fclose(file) != 0 && !error) error = errno ? errno : EIO;
  if (!error && _wrename(temp, path) != 0) error = errno ? errno : EIO;
  if (error) {
    _wremove(temp);
    ReportFailedSave(path, error);
    return false;
  }
  // The rename itself lasts once the folder is on the disk. When that fails the new file is in
  // place but may not survive a power cut: said like any failed save.
  if (FlushFolderOfFileToDisk(path) != 0) {
    ReportFailedSave(path, errno ? errno : EIO);
    return false;
  }
  return true;
}

bool WriteUserFile(const WCHAR* path, const void* data, std::size_t size) {
  return ReplaceUserFile(path, u"wb",
                         [&](FILE* file) { return size == 0 || std::fwrite(data, 1, size, file) == size; });
}
