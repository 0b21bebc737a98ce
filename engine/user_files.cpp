#include "engine/user_files.h"

#include "engine/globals.h"
#include "platform/winfile.h"

bool UserDataPath(WCHAR (&path)[MAX_PATH], const WCHAR* name, const WCHAR* suffix) {
  path[0] = 0;
  if (!name || !suffix) return false;
  for (const WCHAR* p = name; *p; ++p) {
    if (*p == u'/' || *p == u'\\' || *p < 0x20) return false;
    if (p[0] == u'.' && p[1] == u'.') return false;
  }
  return swprintf_s(path, MAX_PATH, u"%s%s%s", g_userDataFolder, name, suffix) >= 0;
}

std::optional<std::vector<std::uint8_t>> ReadUserFile(const WCHAR* path, std::size_t maxBytes) {
  if (!path || !path[0]) return std::nullopt;
  FILE* file = _wfopen(path, u"rb");
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes(maxBytes);
  const std::size_t got = maxBytes ? std::fread(bytes.data(), 1, maxBytes, file) : 0;
  std::fclose(file);
  bytes.resize(got);
  return bytes;
}

bool ReplaceUserFile(const WCHAR* path, const WCHAR* mode, const std::function<bool(FILE*)>& write) {
  if (!path || !path[0]) return false;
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
