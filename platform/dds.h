// A small reader for DirectDraw Surface (.dds) files: 2D images, uncompressed 16/24/32-bit RGB
// with bit masks, or DXT1/DXT3/DXT5 blocks. Only the top level is decoded, to 32-bit ARGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d9.h"

namespace platform {

// Largest image side any loader accepts.
constexpr std::uint32_t kMaxImageSide = 8192;

struct DdsImage {
  std::uint32_t width = 0, height = 0;
  std::uint32_t mipLevels = 1;        // as stored in the file (at least 1)
  D3DFORMAT format = D3DFMT_UNKNOWN;  // the file's own texel format
  std::vector<std::uint32_t> pixels;  // width * height texels, 0xAARRGGBB, rows top-down
};

// True when the data starts with the DDS magic number.
bool IsDds(const void* data, std::size_t size);

// Decodes the top level. False for a bad header, an unsupported layout, a side of 0 or above
// kMaxImageSide, or data too short for the top level.
bool DecodeDds(const void* data, std::size_t size, DdsImage* out);

}  // namespace platform
