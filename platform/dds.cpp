// DDS decoding: the 128-byte header (magic + 124-byte surface description), then the top level's
// texels. Little-endian throughout.
#include "platform/dds.h"

#include <bit>
#include <cstring>

namespace platform {
namespace {

constexpr std::uint32_t kMagic = 0x20534444;  // "DDS "
constexpr std::size_t kHeaderSize = 128;

constexpr std::uint32_t kPfAlphaPixels = 0x1;
constexpr std::uint32_t kPfFourCC = 0x4;
constexpr std::uint32_t kPfRgb = 0x40;
constexpr std::uint32_t kCaps2CubeMap = 0x200;
constexpr std::uint32_t kCaps2Volume = 0x200000;
constexpr std::uint32_t kFlagMipCount = 0x20000;

std::uint32_t ReadU32(const std::uint8_t* p) {
  // Assembles four bytes least significant first, so the result does not depend on the host's byte
  // order.
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t ReadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// One channel described by a bit mask: where it starts and how many bits it has.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  // A zero mask leaves bits at 0, which Extract reads as an absent channel.
  explicit Channel(std::uint32_t m) : mask(m) {
    if (m != 0) {
      shift = std::countr_zero(m);
      bits = std::popcount(m);
    }
  }
  // The channel's value scaled to 0..255 (255 when the channel is absent and absentIsFull).
  std::uint32_t Extract(std::uint32_t texel, bool absentIsFull) const {
    if (bits == 0) return absentIsFull ? 255u : 0u;
    std::uint32_t v = (texel & mask) >> shift;
    std::uint32_t maxv = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(v) * 255u + maxv / 2) / maxv);
  }
};

// Truncates rather than rounds, so a 5-bit field of 16 gives 131. Full fields still give 255 and
// zero gives 0.
void Expand565(std::uint16_t c, int* r, int* g, int* b) {
  *r = ((c >> 11) & 31) * 255 / 31;
  *g = ((c >> 5) & 63) * 255 / 63;
  *b = (c & 31) * 255 / 31;
}

// Fills the 16 colours of a DXT colour block; fourColours forces the opaque four-colour mode.
void DecodeColourBlock(const std::uint8_t* block, bool fourColours, std::uint32_t out[16]) {
  std::uint16_t c0 = ReadU16(block), c1 = ReadU16(block + 2);
  int r[4], g[4], b[4], a[4] = {255, 255, 255, 255};
  Expand565(c0, &r[0], &g[0], &b[0]);
  Expand565(c1, &r[1], &g[1], &b[1]);
  // When c0 > c1, or when the caller forces it, the block uses four opaque colours at thirds
  // between the endpoints. Otherwise it uses three colours, the midpoint, and transparent black at
  // index 3.
  if (fourColours || c0 > c1) {
    r[2] = (2 * r[0] + r[1]) / 3, g[2] = (2 * g[0] + g[1]) / 3, b[2] = (2 * b[0] + b[1]) / 3;
    r[3] = (r[0] + 2 * r[1]) / 3, g[3] = (g[0] + 2 * g[1]) / 3, b[3] = (b[0] + 2 * b[1]) / 3;
  } else {
    r[2] = (r[0] + r[1]) / 2, g[2] = (g[0] + g[1]) / 2, b[2] = (b[0] + b[1]) / 2;
    r[3] = g[3] = b[3] = a[3] = 0;
  }
  std::uint32_t indices = ReadU32(block + 4);
  for (int i = 0; i < 16; ++i) {
    // Texel i takes bits 2i and 2i+1, with texels in row-major order within the 4x4 block,
    // matching the y*4+x read in DecodeBlocks.
    int k = (indices >> (2 * i)) & 3;
    out[i] = std::uint32_t(a[k]) << 24 | std::uint32_t(r[k]) << 16 | std::uint32_t(g[k]) << 8 |
             std::uint32_t(b[k]);
  }
}

void SetAlpha(std::uint32_t* texel, std::uint32_t alpha) {
  *texel = (*texel & 0x00FFFFFFu) | alpha << 24;
}

void DecodeExplicitAlpha(const std::uint8_t* block, std::uint32_t out[16]) {
  for (int i = 0; i < 16; ++i) {
    // Two texels per byte, low nibble first. Multiplying by 17 maps 0..15 onto 0..255 exactly
    // (15*17 = 255).
    std::uint32_t nibble = (block[i / 2] >> (4 * (i & 1))) & 15;
    SetAlpha(&out[i], nibble * 17);
  }
}

void DecodeInterpolatedAlpha(const std::uint8_t* block, std::uint32_t out[16]) {
  std::uint32_t a[8];
  a[0] = block[0];
  a[1] = block[1];
  // When a0 > a1, six values are interpolated between the endpoints in sevenths. Otherwise four
  // are interpolated in fifths, and indices 6 and 7 give fixed 0 and 255.
  if (a[0] > a[1]) {
    for (int i = 1; i < 7; ++i) a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
  } else {
    for (int i = 1; i < 5; ++i) a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
    a[6] = 0;
    a[7] = 255;
  }
  std::uint64_t bits = 0;
  // The six bytes after the endpoints hold sixteen 3-bit indices (48 bits), gathered little-endian
  // before slicing.
  for (int i = 0; i < 6; ++i) bits |= std::uint64_t(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) SetAlpha(&out[i], a[(bits >> (3 * i)) & 7]);
}

bool DecodeBlocks(const std::uint8_t* data, std::size_t avail, D3DFORMAT format, DdsImage* out) {
  // DXT1 blocks hold colour only (8 bytes). DXT3 and DXT5 put 8 bytes of alpha before the 8-byte
  // colour block.
  std::size_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
  // Partial blocks round up: a width of 5 needs 2 blocks across. Their extra texels are dropped by
  // the bounds checks below.
  std::size_t bw = (out->width + 3) / 4, bh = (out->height + 3) / 4;
  // Dividing avail, rather than multiplying the block count by the block size, keeps the
  // comparison from overflowing.
  if (avail / blockBytes < bw * bh) return false;
  out->pixels.assign(std::size_t(out->width) * out->height, 0);
  std::uint32_t texels[16];
  for (std::size_t by = 0; by < bh; ++by) {
    for (std::size_t bx = 0; bx < bw; ++bx) {
      const std::uint8_t* block = data + (by * bw + bx) * blockBytes;
      if (format == D3DFMT_DXT1) {
        DecodeColourBlock(block, false, texels);
      } else {
        DecodeColourBlock(block + 8, true, texels);
        if (format == D3DFMT_DXT3) {
          DecodeExplicitAlpha(block, texels);
        } else {
          DecodeInterpolatedAlpha(block, texels);
        }
      }
      for (std::size_t y = 0; y < 4; ++y) {
        std::size_t py = by * 4 + y;
        if (py >= out->height) break;
        for (std::size_t x = 0; x < 4; ++x) {
          std::size_t px = bx * 4 + x;
          if (px >= out->width) break;
          out->pixels[py * out->width + px] = texels[y * 4 + x];
        }
      }
    }
  }
  return true;
}

bool DecodeMasked(const std::uint8_t* data, std::size_t avail, std::uint32_t bitCount, const std::uint8_t* pf,
                  DdsImage* out) {
  std::uint32_t flags = ReadU32(pf + 4);
  Channel r(ReadU32(pf + 16)), g(ReadU32(pf + 20)), b(ReadU32(pf + 24));
  // The alpha mask is read only when the alpha flag is set. Otherwise Extract reports full alpha.
  Channel a((flags & kPfAlphaPixels) ? ReadU32(pf + 28) : 0u);
  if (r.bits == 0 && g.bits == 0 && b.bits == 0) return false;
  std::size_t bytesPerTexel = bitCount / 8;
  std::size_t pitch = bytesPerTexel * out->width;
  // Rows are tightly packed at bytesPerTexel * width; division again avoids an overflowing
  // product.
  if (avail / pitch < out->height) return false;
  out->pixels.resize(std::size_t(out->width) * out->height);
  for (std::size_t y = 0; y < out->height; ++y) {
    const std::uint8_t* row = data + y * pitch;
    for (std::size_t x = 0; x < out->width; ++x) {
      const std::uint8_t* p = row + x * bytesPerTexel;
      std::uint32_t texel = 0;
      // Texels are little-endian, one to four bytes. Masks select fields of the assembled value.
      for (std::size_t i = 0; i < bytesPerTexel; ++i) texel |= std::uint32_t(p[i]) << (8 * i);
      out->pixels[y * out->width + x] = a.Extract(texel, true) << 24 | r.Extract(texel, false) << 16 |
                                        g.Extract(texel, false) << 8 | b.Extract(texel, false);
    }
  }
  if (bitCount == 32) {
    out->format = a.bits ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  } else if (bitCount == 24) {
    out->format = D3DFMT_R8G8B8;
  } else {
    // Sixteen-bit layouts are told apart by channel widths. A 1-bit alpha gives A1R5G5B5, any
    // other alpha A4R4G4B4, and a 6-bit green without alpha gives R5G6B5.
    out->format = a.bits ? (a.bits == 1 ? D3DFMT_A1R5G5B5 : D3DFMT_A4R4G4B4)
                         : (g.bits == 6 ? D3DFMT_R5G6B5 : D3DFMT_X1R5G5B5);
  }
  return true;
}

}  // namespace

bool IsDds(const void* data, std::size_t size) {
  return data != nullptr && size >= 4 && ReadU32(static_cast<const std::uint8_t*>(data)) == kMagic;
}

bool DecodeDds(const void* data, std::size_t size, DdsImage* out) {
  // The size check guarantees that every fixed-offset header read below stays within the buffer.
  if (!IsDds(data, size) || size < kHeaderSize) return false;
  const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
  // h skips the magic. The offsets below are relative to the 124-byte surface description, whose
  // first field must state that size.
  const std::uint8_t* h = bytes + 4;
  if (ReadU32(h) != 124) return false;
  std::uint32_t flags = ReadU32(h + 4);
  DdsImage img;
  img.height = ReadU32(h + 8);
  img.width = ReadU32(h + 12);
  std::uint32_t mips = ReadU32(h + 24);
  // The mip count is trusted only when its flag is set and it is non-zero. Otherwise the image is
  // reported as a single level.
  img.mipLevels = (flags & kFlagMipCount) && mips > 0 ? mips : 1;
  const std::uint8_t* pf = h + 72;
  std::uint32_t caps2 = ReadU32(h + 108);
  if (img.width == 0 || img.height == 0 || img.width > kMaxImageSide || img.height > kMaxImageSide)
    return false;
  if (caps2 & (kCaps2CubeMap | kCaps2Volume)) return false;
  // The pixel-format block at offset 72 must declare its own size of 32 bytes before its fields
  // are read.
  if (ReadU32(pf) != 32) return false;

  std::uint32_t pfFlags = ReadU32(pf + 4);
  const std::uint8_t* texels = bytes + kHeaderSize;
  std::size_t avail = size - kHeaderSize;
  bool ok = false;
  if (pfFlags & kPfFourCC) {
    auto fourCC = static_cast<D3DFORMAT>(ReadU32(pf + 8));
    if (fourCC == D3DFMT_DXT1 || fourCC == D3DFMT_DXT3 || fourCC == D3DFMT_DXT5) {
      img.format = fourCC;
      ok = DecodeBlocks(texels, avail, fourCC, &img);
    }
  } else if (pfFlags & kPfRgb) {
    std::uint32_t bitCount = ReadU32(pf + 12);
    if (bitCount == 16 || bitCount == 24 || bitCount == 32)
      ok = DecodeMasked(texels, avail, bitCount, pf, &img);
  }
  // The image is built in a local, so *out is left unchanged on any failure.
  if (!ok) return false;
  *out = std::move(img);
  return true;
}

}  // namespace platform
