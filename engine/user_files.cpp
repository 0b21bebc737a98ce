#include "engine/user_files.h"

#include <algorithm>
#include <string>

#include "engine/globals.h"
#include "engine/log.h"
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
  LogMessageW(u"%s cannot be read: it is left as it is and not written over\n", path);
}

}  // namespace

void ReleaseUserFile(const WCHAR* path) {
  if (!path) return;
  auto& held = HeldFiles();
  held.erase(std::remove(held.begin(), held.end(), path), held.end());
}

void ReleaseAllUserFiles() {
  HeldFiles().clear();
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
  if (!file) return false;
  bool ok = write(file);
  if (std::fflush(file) != 0 || std::ferror(file)) ok = false;
  if (std::fclose(file) != 0) ok = false;
  if (ok && _wrename(temp, path) == 0) return true;
  _wremove(temp);
  return false;
}

bool WriteUserFile(const WCHAR* path, const void* data, std::size_t size) {
  return ReplaceUserFile(path, u"wb",
                         [&](FILE* file) { return size == 0 || std::fwrite(data, 1, size, file) == size; });
}
