// Reading and writing the player's files in the user-data folder (profiles, saves, settings,
// high scores). Every file is opened for one operation and closed at once. Writes go to a
// temporary file beside the target that is then renamed over it, so a save interrupted half-way
// never replaces the previous file with a partial one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "platform/wintypes.h"

// Formats "<user-data folder><name><suffix>" into path. False (path emptied) when the result does
// not fit MAX_PATH, or when name could leave the folder (a path separator, "..", a control
// character): such a path is never opened.
bool UserDataPath(WCHAR (&path)[MAX_PATH], const WCHAR* name, const WCHAR* suffix);

// Reads at most maxBytes from the start of a binary file; nullopt when it cannot be opened.
std::optional<std::vector<std::uint8_t>> ReadUserFile(const WCHAR* path, std::size_t maxBytes);

// Opens a temporary file beside path with mode ("wb" or "wt,ccs=UNICODE"), lets write fill it and
// renames it over path. write returns false when a write failed; then, or when the temporary
// file cannot be made, the temporary is removed, path is left as it was and false is returned.
bool ReplaceUserFile(const WCHAR* path, const WCHAR* mode, const std::function<bool(FILE*)>& write);

// ReplaceUserFile for a block of bytes ("wb").
bool WriteUserFile(const WCHAR* path, const void* data, std::size_t size);

// Little-endian helpers for the record layouts.
inline std::int32_t ReadLe32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}
inline void WriteLe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
