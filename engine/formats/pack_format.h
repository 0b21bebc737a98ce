// Layout of a resource pack (.sfp), shared by the pack reader and the content builder.
//
//   uint8  version (kPackVersion)
//   uint32 entry count N
//   N x { uint8 name length n, n name bytes (no terminator), uint32 data size }
//   the entries' data, back to back, in directory order
//
// All numbers are little-endian. There are no offsets: entry i's data starts at the end of the
// directory plus the sizes of entries 0..i-1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/formats/byte_io.h"

namespace formats {

inline constexpr std::uint8_t kPackVersion = 1;
inline constexpr std::size_t kPackHeaderSize = 5;       // version byte + entry count
inline constexpr std::size_t kPackMaxNameLength = 255;  // the name length is one byte

struct PackSourceEntry {
  std::string name;  // at most kPackMaxNameLength bytes
  std::vector<std::uint8_t> data;
};

// Builds a whole pack in memory. Fails (returning false, out untouched) when a name is longer than
// kPackMaxNameLength or an entry's data does not fit a uint32 size.
inline bool BuildPack(const std::vector<PackSourceEntry>& entries, std::vector<std::uint8_t>& out,
                      std::uint8_t version = kPackVersion) {
  ByteWriter w;
  w.U8(version);
  w.U32(static_cast<std::uint32_t>(entries.size()));
  for (const PackSourceEntry& e : entries) {
    if (e.name.size() > kPackMaxNameLength || e.data.size() > UINT32_MAX) return false;
    w.U8(static_cast<std::uint8_t>(e.name.size()));
    w.Bytes(e.name);
    w.U32(static_cast<std::uint32_t>(e.data.size()));
  }
  for (const PackSourceEntry& e : entries) w.Bytes(e.data.data(), e.data.size());
  out = w.Take();
  return true;
}

}  // namespace formats
