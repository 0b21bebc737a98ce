// A small PNG writer for test screenshots: stored (uncompressed) deflate blocks, RGB from
// 0xAARRGGBB pixels. No image library needed in the tests.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace testpng {

namespace fs = std::filesystem;

// Standard CRC-32 as PNG needs for each chunk, using the reflected polynomial 0xEDB88320. The
// 256-entry table is built once, on the first call.
inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  // The table is indexed by the low byte of the running value XORed with the next input byte. The
  // register starts all ones and is inverted at the end.
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Writes most significant byte first, as PNG and zlib both need. For example, 300 becomes 00 00
  // 01 2C.
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// Writes the chunk's data length, its four-byte type, the data, then a CRC. The CRC covers the
// type and the data but not the length.
inline void PngChunk(std::vector<std::uint8_t>& png, const char* type,
                     const std::vector<std::uint8_t>& data) {
  PutU32(png, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  PutU32(png, Crc32(body.data(), body.size()));
}

// 0xAARRGGBB pixels, rows top-down, written as an opaque RGB PNG.
inline bool WritePng(const fs::path& path, const std::vector<std::uint32_t>& pixels, int w, int h) {
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(h) * (3 * w + 1));
  for (int y = 0; y < h; ++y) {
    // Every scanline starts with filter byte 0 (None), so a row takes 3*w+1 bytes; w=2 gives 7.
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = pixels[static_cast<std::size_t>(y) * w + x];
      // The alpha byte is dropped, and red, green and blue are written in that order.
      raw.push_back(static_cast<std::uint8_t>(c >> 16));
      raw.push_back(static_cast<std::uint8_t>(c >> 8));
      raw.push_back(static_cast<std::uint8_t>(c));
    }
  }
  // The zlib header is 0x78 0x01, a 32K deflate window. As a 16-bit number, 0x7801 is 31*991,
  // which passes the header check.
  std::vector<std::uint8_t> z = {0x78, 0x01};
  // Adler-32 over the uncompressed bytes becomes the zlib trailer. 65521 is the largest prime
  // below 65536.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  for (std::size_t pos = 0; pos < raw.size();) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    // Each stored block holds at most 65535 bytes. Its first byte sets BFINAL only on the last
    // block. LEN and its complement NLEN follow, little-endian, unlike the rest of PNG.
    z.push_back(pos + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(n));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n));
    z.push_back(static_cast<std::uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  }
  PutU32(z, (b << 16) | a);
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> header;
  PutU32(header, static_cast<std::uint32_t>(w));
  PutU32(header, static_cast<std::uint32_t>(h));
  // Bit depth 8, colour type 2 (RGB), deflate, filter method 0, no interlace.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  PngChunk(png, "IHDR", header);
  PngChunk(png, "IDAT", z);
  PngChunk(png, "IEND", {});
  std::error_code ec;
  // Errors from creating directories are ignored. A failed open shows up in the stream state that
  // is returned.
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

}  // namespace testpng
