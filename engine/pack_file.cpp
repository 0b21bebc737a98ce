#include "engine/pack_file.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include "engine/formats/pack_format.h"
#include "engine/globals.h"
#include "engine/log.h"
#include "platform/win32.h"
#include "platform/winfile.h"

CPackFile g_packFile;

namespace {

// Opens "<exe folder>Resources\<pack>" for binary reading; null when the path does not fit or the
// file cannot be opened.
FILE* OpenPack(LPCWSTR pack) {
  if (!pack) return nullptr;
  WCHAR path[MAX_PATH];
  if (swprintf_s(path, MAX_PATH, u"%sResources\\%s", g_exeFolder, pack) < 0) return nullptr;
  return _wfopen(path, u"rb");
}

// Writes the scratch file whole; false (errno set) when it cannot be made, written or closed.
bool WriteScratchFile(const WCHAR* path, const BYTE* data, int size) {
  FILE* out = path[0] ? OpenPrivateWriteFile(path) : nullptr;
  if (!out) return false;
  bool written =
      std::fwrite(data, 1, static_cast<std::size_t>(size), out) == static_cast<std::size_t>(size) &&
      std::fflush(out) == 0;
  const int error = errno;
  if (std::fclose(out) != 0 && written) return false;
  errno = error;
  return written;
}

// Size of the open file in bytes, or -1.
std::int64_t FileSize(FILE* f) {
  const long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(f);
  if (std::fseek(f, here, SEEK_SET) != 0) return -1;
  return size;
}

bool ReadU8(FILE* f, std::uint8_t& v) {
  return std::fread(&v, 1, 1, f) == 1;
}

bool ReadU32(FILE* f, std::uint32_t& v) {
  std::uint8_t b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  v = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
      (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return true;
}

// Reads one directory entry; false on a short read.
bool ReadDirectoryEntry(FILE* f, PackDirectoryEntry& e) {
  if (!ReadU8(f, e.nameLength)) return false;
  if (e.nameLength && std::fread(e.name, 1, e.nameLength, f) != e.nameLength) return false;
  e.name[e.nameLength] = '\0';
  std::uint32_t size;
  if (!ReadU32(f, size)) return false;
  e.size = size;
  return true;
}

// The smallest directory entry: an empty name and its size.
constexpr std::int64_t kMinDirectoryEntry = 1 + 4;

}  // namespace

CPackFile::~CPackFile() {
  Close();
}

int CPackFile::Close() {
  if (m_file) {
    std::fclose(m_file);
    m_file = nullptr;
  }
  return 0;
}

int CPackFile::OpenEntry(LPCWSTR pack, int index) {
  Close();
  m_file = OpenPack(pack);
  if (!m_file) return -1;

  const std::int64_t fileSize = FileSize(m_file);
  std::uint8_t version;
  std::uint32_t count;
  // A negative index compares as a huge unsigned one and is refused like any index above N.
  if (fileSize < 0 || !ReadU8(m_file, version) || !ReadU32(m_file, count) ||
      static_cast<std::uint32_t>(index) > count ||
      5 + static_cast<std::int64_t>(count) * kMinDirectoryEntry > fileSize) {
    Close();
    return -1;
  }

  std::int64_t before = 0;  // sum of the sizes of the entries before index, in 64 bits
  std::int64_t size = -1;
  PackDirectoryEntry e;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!ReadDirectoryEntry(m_file, e)) {
      Close();
      return -1;
    }
    if (i < static_cast<std::uint32_t>(index))
      before += e.size;
    else if (i == static_cast<std::uint32_t>(index))
      size = e.size;
  }

  const long dirEnd = std::ftell(m_file);
  const std::int64_t end = dirEnd + before + (size > 0 ? size : 0);
  if (dirEnd < 0 || end > fileSize || size > std::numeric_limits<int>::max() ||
      std::fseek(m_file, static_cast<long>(dirEnd + before), SEEK_SET) != 0) {
    Close();
    return -1;
  }
  return static_cast<int>(size);
}

std::unique_ptr<BYTE[]> CPackFile::ReadEntry(LPCWSTR pack, int index, int& size) {
  size = 0;
  const int n = OpenEntry(pack, index);
  std::unique_ptr<BYTE[]> buffer;
  if (n > 0) buffer.reset(new (std::nothrow) BYTE[static_cast<std::size_t>(n)]);
  if (!buffer) {
    Close();
    return nullptr;
  }
  const std::size_t got = std::fread(buffer.get(), 1, static_cast<std::size_t>(n), m_file);
  Close();
  if (got != static_cast<std::size_t>(n)) return nullptr;
  size = n;
  return buffer;
}

bool CPackFile::ReadEntry(LPCWSTR pack, int index, std::vector<BYTE>& out) {
  out.clear();
  int size = 0;
  std::unique_ptr<BYTE[]> data = ReadEntry(pack, index, size);
  if (!data) return false;
  out.assign(data.get(), data.get() + size);
  return true;
}

HRESULT CPackFile::ExtractEntry(LPCWSTR pack, int index) {
  int size = 0;
  std::unique_ptr<BYTE[]> data = ReadEntry(pack, index, size);
  if (!data) return E_FAIL;
  if (WriteScratchFile(g_tempFilePath, data.get(), size)) return S_OK;
  // The user-data folder cannot take the scratch copy (read-only, full, or the file there is
  // another user's or has other names that someone else could read it by): it moves to the private
  // temporary folder for the rest of the run, so that meshes and sounds still load.
  const int error = errno;
  WCHAR temp[MAX_PATH];
  WCHAR moved[MAX_PATH];
  if (GetPrivateTempPathW(MAX_PATH, temp) == 0 || swprintf_s(moved, MAX_PATH, u"%sdata.tmp", temp) < 0 ||
      wcscmp(moved, g_tempFilePath) == 0)
    return E_FAIL;
  LogMessage("Could not write %s (%s): the scratch file moves to %s\n", PathForLog(g_tempFilePath).c_str(),
             FileErrorText(error).c_str(), PathForLog(moved).c_str());
  wcscpy_s(g_tempFilePath, MAX_PATH, moved);
  return WriteScratchFile(g_tempFilePath, data.get(), size) ? S_OK : E_FAIL;
}

int CPackFile::FindEntry(LPCWSTR pack, const char* name) {
  Close();
  m_file = OpenPack(pack);
  if (!m_file) return -1;
  int result = -1;
  std::uint8_t version;
  std::uint32_t count;
  const std::int64_t fileSize = FileSize(m_file);
  if (name && fileSize >= 0 && ReadU8(m_file, version) && version == formats::kPackVersion &&
      ReadU32(m_file, count) && static_cast<std::int32_t>(count) > 0 &&
      5 + static_cast<std::int64_t>(count) * kMinDirectoryEntry <= fileSize) {
    PackDirectoryEntry e;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(count); ++i) {
      if (!ReadDirectoryEntry(m_file, e)) break;
      // The stored name matches every asked name that begins with it.
      if (std::strncmp(name, e.name, e.nameLength) == 0) {
        result = i;
        break;
      }
    }
  }
  Close();
  return result;
}
