// Small image files written byte by byte for the D3DX texture tests: BMP (24-bit), PNG (RGBA,
// stored deflate blocks), TGA (uncompressed 24-bit) and DDS (masked RGB or DXT blocks).
#pragma once

#include <cstdint>
#include <vector>

namespace d3dx_test {

using Bytes = std::vector<std::uint8_t>;

inline void PutLE16(Bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
inline void PutLE32(Bytes& b, std::uint32_t v) {
  PutLE16(b, v & 0xFFFF);
  PutLE16(b, v >> 16);
}
inline void PutBE32(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
}

// texels are 0xAARRGGBB, rows top-down; the BMP keeps only RGB.
inline Bytes MakeBmp24(std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& texels) {
  std::uint32_t rowBytes = (w * 3 + 3) & ~3u;
  Bytes b{'B', 'M'};
  PutLE32(b, 54 + rowBytes * h);
  PutLE32(b, 0);
  PutLE32(b, 54);
  PutLE32(b, 40);
  PutLE32(b, w);
  PutLE32(b, h);  // positive: rows stored bottom-up
  PutLE16(b, 1);
  PutLE16(b, 24);
  for (int i = 0; i < 6; ++i) PutLE32(b, 0);
  for (std::uint32_t y = h; y-- > 0;) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t t = texels[y * w + x];
      b.push_back(std::uint8_t(t));
      b.push_back(std::uint8_t(t >> 8));
      b.push_back(std::uint8_t(t >> 16));
    }
    for (std::uint32_t p = w * 3; p < rowBytes; ++p) b.push_back(0);
  }
  return b;
}

inline std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

inline void PutPngChunk(Bytes& b, const char* type, const Bytes& data) {
  PutBE32(b, static_cast<std::uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  b.insert(b.end(), typed.begin(), typed.end());
  PutBE32(b, Crc32(typed.data(), typed.size()));
}

// texels are 0xAARRGGBB, rows top-down; written as 8-bit RGBA.
inline Bytes MakePngRgba(std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& texels) {
  Bytes raw;
  for (std::uint32_t y = 0; y < h; ++y) {
    raw.push_back(0);  // filter: none
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t t = texels[y * w + x];
      raw.push_back(std::uint8_t(t >> 16));
      raw.push_back(std::uint8_t(t >> 8));
      raw.push_back(std::uint8_t(t));
      raw.push_back(std::uint8_t(t >> 24));
    }
  }
  Bytes z{0x78, 0x01, 0x01};  // zlib header, one final stored block
  PutLE16(z, static_cast<std::uint32_t>(raw.size()));
  PutLE16(z, static_cast<std::uint32_t>(~raw.size() & 0xFFFF));
  z.insert(z.end(), raw.begin(), raw.end());
  std::uint32_t a = 1, s = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    s = (s + a) % 65521;
  }
  PutBE32(z, s << 16 | a);

  Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  PutBE32(ihdr, w);
  PutBE32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  PutPngChunk(b, "IHDR", ihdr);
  PutPngChunk(b, "IDAT", z);
  PutPngChunk(b, "IEND", {});
  return b;
}

// Uncompressed 24-bit TGA stored top-down.
inline Bytes MakeTga24(std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& texels) {
  Bytes b{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PutLE16(b, w);
  PutLE16(b, h);
  b.push_back(24);
  b.push_back(0x20);  // origin top-left
  for (std::uint32_t t : texels) {
    b.push_back(std::uint8_t(t));
    b.push_back(std::uint8_t(t >> 8));
    b.push_back(std::uint8_t(t >> 16));
  }
  return b;
}

// A DDS header; fourCC 0 means masked RGB with the given bit count and masks.
inline Bytes MakeDdsHeader(std::uint32_t w, std::uint32_t h, std::uint32_t mips, std::uint32_t fourCC,
                           std::uint32_t bits = 0, std::uint32_t rMask = 0, std::uint32_t gMask = 0,
                           std::uint32_t bMask = 0, std::uint32_t aMask = 0) {
  Bytes b{'D', 'D', 'S', ' '};
  PutLE32(b, 124);
  PutLE32(b, 0x1007 | (mips > 1 ? 0x20000 : 0));
  PutLE32(b, h);
  PutLE32(b, w);
  PutLE32(b, 0);
  PutLE32(b, 0);
  PutLE32(b, mips);
  for (int i = 0; i < 11; ++i) PutLE32(b, 0);
  PutLE32(b, 32);
  PutLE32(b, fourCC ? 0x4 : (0x40 | (aMask ? 0x1 : 0)));
  PutLE32(b, fourCC);
  PutLE32(b, bits);
  PutLE32(b, rMask);
  PutLE32(b, gMask);
  PutLE32(b, bMask);
  PutLE32(b, aMask);
  PutLE32(b, 0x1000);
  for (int i = 0; i < 4; ++i) PutLE32(b, 0);
  return b;
}

}  // namespace d3dx_test
