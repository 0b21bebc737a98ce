// Shared by the fuzz targets: a private scratch folder per fuzzing process that stands in for both
// the program folder (with its "Resources" sub-folder) and the user-data folder, and helpers that
// put the fuzzer's bytes into a file there.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/edition.h"
#include "engine/globals.h"
#include "platform/winfile.h"

namespace fuzz {

inline void SetWide(WCHAR* dst, const std::string& path) {
  const std::u16string w = FromUtf8(path);
  if (w.size() >= static_cast<std::size_t>(MAX_PATH)) std::abort();
  std::copy(w.begin(), w.end(), dst);
  dst[w.size()] = 0;
}

// The scratch folder, made once per process; every global folder path points into it.
inline const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::filesystem::path p = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
                              ("vq-fuzz-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p / "Resources");
    SetWide(g_exeFolder, p.string() + "/");
    SetWide(g_userDataFolder, p.string() + "/");
    SetWide(g_tempFilePath, (p / "data.tmp").string());
    SetEdition(kBrakmereEdition);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Folder(), ec);
    });
    return p;
  }();
  return folder;
}

// Writes bytes to <folder>/<name> (name may hold "Resources/"), replacing the old file.
inline void WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen((Folder() / name).c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

inline void RemoveFile(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(Folder() / name, ec);
}

// The readers log what they refuse to error.log in the folder; keep it from growing without end.
inline void TrimLog() {
  std::error_code ec;
  const auto log = Folder() / "error.log";
  if (std::filesystem::exists(log, ec) && std::filesystem::file_size(log, ec) > (1u << 20))
    std::filesystem::remove(log, ec);
}

}  // namespace fuzz
