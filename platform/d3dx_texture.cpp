// D3DX texture creation and loading, and surface-to-surface copies. Images are decoded to 32-bit
// ARGB in memory (SDL2_image for PNG, JPEG, BMP and TGA; our own reader for DDS), fitted to the
// texture's size with the requested filter and written level by level through LockRect.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/d3dx9tex.h"
#include "platform/dds.h"
#include "platform/winfile.h"

namespace {

using platform::kMaxImageSide;

// A picture of 0xAARRGGBB texels, rows top-down.
struct Image {
  // Row-major: texel (x, y) is pixels[y * width + x], so pixels.size() equals width * height once
  // the image is filled.
  UINT width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// An unsigned sub-rectangle in texels; Resample reads one from an Image, and
// D3DXLoadSurfaceFromSurface locks one on a surface.
struct Rect {
  UINT x, y, width, height;
};

// These helpers read without bounds checks; each caller first makes sure enough bytes remain.
std::uint32_t ReadLE32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint32_t ReadBE32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
         std::uint32_t(p[3]);
}
UINT ReadLE16(const std::uint8_t* p) {
  return UINT(p[0]) | UINT(p[1]) << 8;
}
UINT ReadBE16(const std::uint8_t* p) {
  return UINT(p[0]) << 8 | UINT(p[1]);
}

// Smallest power of two not below v: 300 gives 512, 256 stays 256, and 0 or 1 gives 1.
UINT NextPowerOfTwo(UINT v) {
  UINT p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Levels in a full chain down to 1 x 1, counted from the longer side: 256 x 64 gives 256, 128,
// ..., 2 and then 1, so 9.
UINT FullMipCount(UINT width, UINT height) {
  UINT levels = 1;
  for (UINT side = std::max(width, height); side > 1; side >>= 1) ++levels;
  return levels;
}

// Takes a 64-bit value so sides read as signed 32-bit, such as BMP heights, or as large unsigned
// values compare without wrapping.
bool SideOk(std::int64_t side) {
  return side > 0 && side <= static_cast<std::int64_t>(kMaxImageSide);
}

// ---------------------------------------------------------------------------------------------
// Container sniffing. Each check reads the image's size from its header so that a giant or
// malformed image is refused before any decoder allocates for it.

bool ProbePng(const std::uint8_t* d, std::size_t n) {
  static const std::uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 33 bytes hold the signature plus the whole IHDR chunk (length, type, 13 bytes of data, CRC);
  // width and height are its first two fields, at offsets 16 and 20.
  if (n < 33 || std::memcmp(d, kSig, 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
  if (!SideOk(ReadBE32(d + 16)) || !SideOk(ReadBE32(d + 20))) return false;
  // Every chunk (length, type, data, CRC) must lie inside the file: libpng goes on inflating for
  // seconds on a chunk that claims far more data than there is before it gives up.
  std::size_t at = 8;
  // at + 12 <= n holds inside the loop, so comparing length with n - at - 12 cannot wrap. The file
  // is accepted only once an IEND chunk is reached with every earlier chunk in bounds; data ending
  // before IEND is refused.
  while (at + 12 <= n) {
    const std::size_t length = ReadBE32(d + at);
    if (length > n - at - 12) return false;
    if (std::memcmp(d + at + 4, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
  return false;
}

bool ProbeBmp(const std::uint8_t* d, std::size_t n) {
  if (n < 26 || d[0] != 'B' || d[1] != 'M') return false;
  std::uint32_t dibSize = ReadLE32(d + 14);
  // A 12-byte header stores 16-bit sides at 18 and 20. Larger headers store signed 32-bit sides,
  // and a negative height marks a top-down bitmap, so its magnitude is checked; 54 bytes are the
  // file header plus a 40-byte header.
  if (dibSize == 12) return SideOk(ReadLE16(d + 18)) && SideOk(ReadLE16(d + 20));
  if (dibSize < 40 || n < 54) return false;
  std::int64_t w = static_cast<std::int32_t>(ReadLE32(d + 18));
  std::int64_t h = static_cast<std::int32_t>(ReadLE32(d + 22));
  return SideOk(w) && SideOk(h < 0 ? -h : h);
}

bool ProbeJpeg(const std::uint8_t* d, std::size_t n) {
  if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
  std::size_t pos = 2;
  // Walks the marker segments up to the first frame header, whose bytes after the 2-byte length
  // are precision, height and width; both sides are checked, so their order doesn't matter.
  while (pos + 4 <= n) {
    if (d[pos] != 0xFF) return false;
    std::uint8_t marker = d[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    // TEM and RST0 to RST7 are bare two-byte markers.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      pos += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // image data before any frame header
    UINT length = ReadBE16(d + pos + 2);
    // The length counts its own two bytes, so a smaller value is malformed.
    if (length < 2) return false;
    // C4, C8 and CC fall in the SOF range but are DHT, JPG and DAC, not frame headers.
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (pos + 9 > n) return false;
      return SideOk(ReadBE16(d + pos + 5)) && SideOk(ReadBE16(d + pos + 7));
    }
    pos += 2 + length;
  }
  return false;
}

// TGA has no signature: accept only a plausible header whose pixel data can fit in the file.
bool ProbeTga(const std::uint8_t* d, std::size_t n) {
  if (n < 18) return false;
  // Fields of the fixed 18-byte header: id length, color map type, image type, map length and
  // entry size, sides and bits per pixel.
  UINT idLength = d[0], mapType = d[1], type = d[2];
  UINT mapLength = ReadLE16(d + 5), mapBits = d[7];
  UINT width = ReadLE16(d + 12), height = ReadLE16(d + 14), bits = d[16];
  if (mapType > 1) return false;
  // Types 1, 2 and 3 are color-mapped, true-color and grayscale, and 9, 10 and 11 their RLE forms;
  // a color map must be present exactly for the color-mapped types.
  if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return false;
  if ((type == 1 || type == 9) != (mapType == 1)) return false;
  if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
  if (mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return false;
  if (!SideOk(width) || !SideOk(height)) return false;
  // Bytes before the pixel data; map entries round up to whole bytes, so 15-bit entries take 2.
  std::size_t header = 18 + idLength + (mapType ? std::size_t(mapLength) * ((mapBits + 7) / 8) : 0);
  if (header >= n) return false;
  // Dividing instead of multiplying avoids overflow. Example: 100 x 50 at 24 bits needs 15000
  // bytes; with 14999 left, 14999 / 3 / 100 = 49, below 50, so it is refused. RLE data can't be
  // sized from the header and is passed on.
  if (type < 9 && (n - header) / ((bits + 7) / 8) / width < height) return false;  // uncompressed: all there
  return true;
}

// ---------------------------------------------------------------------------------------------
// Decoding

// SDL_image sets its decoders up on first use: one decode at a time (a prefetch runs on a worker).
std::mutex g_sdlImageMutex;

// *format reports what the file held, while out->pixels is always ARGB8888; alpha counts as
// present when the format has an alpha mask, a color key, or a palette entry below 255. freesrc is
// 1, so SDL closes rw in every case.
HRESULT DecodeWithSdl(const void* data, std::size_t size, const char* type, Image* out, D3DFORMAT* format) {
  // SDL_RWFromConstMem takes an int size.
  if (size > static_cast<std::size_t>(INT32_MAX)) return D3DXERR_INVALIDDATA;
  std::lock_guard<std::mutex> lock(g_sdlImageMutex);
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) return E_OUTOFMEMORY;
  SDL_Surface* surface = IMG_LoadTyped_RW(rw, 1, type);
  if (!surface) return D3DXERR_INVALIDDATA;
  bool alpha = surface->format->Amask != 0 || SDL_HasColorKey(surface) == SDL_TRUE;
  if (!alpha && surface->format->palette) {
    for (int i = 0; i < surface->format->palette->ncolors; ++i)
      alpha |= surface->format->palette->colors[i].a != 255;
  }
  int bits = surface->format->BitsPerPixel;
  // Surfaces with a palette or a color key skip this direct conversion and go through
  // SDL_ConvertSurfaceFormat below.
  if (!surface->format->palette && SDL_HasColorKey(surface) == SDL_FALSE && SideOk(surface->w) &&
      SideOk(surface->h) && SDL_LockSurface(surface) == 0) {
    // Straight into the image, without a converted copy of the whole picture first.
    out->width = static_cast<UINT>(surface->w);
    out->height = static_cast<UINT>(surface->h);
    out->pixels.resize(std::size_t(out->width) * out->height);
    // The destination pitch is exactly w * 4, matching the rows of out->pixels.
    const int converted =
        SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_ARGB8888, out->pixels.data(), surface->w * 4);
    SDL_UnlockSurface(surface);
    if (converted == 0) {
      SDL_FreeSurface(surface);
      *format = alpha ? D3DFMT_A8R8G8B8 : (bits == 24 ? D3DFMT_R8G8B8 : D3DFMT_X8R8G8B8);
      return S_OK;
    }
    *out = Image();  // not converted: the whole surface is converted below
  }
  // This path copies row by row because argb->pitch may exceed width * 4. Sides outside SideOk or
  // a failed lock give D3DXERR_INVALIDDATA.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surface);
  if (!argb) return E_OUTOFMEMORY;
  HRESULT hr = D3DXERR_INVALIDDATA;
  if (SideOk(argb->w) && SideOk(argb->h) && SDL_LockSurface(argb) == 0) {
    out->width = static_cast<UINT>(argb->w);
    out->height = static_cast<UINT>(argb->h);
    out->pixels.resize(std::size_t(out->width) * out->height);
    for (UINT y = 0; y < out->height; ++y) {
      std::memcpy(&out->pixels[std::size_t(y) * out->width],
                  static_cast<const std::uint8_t*>(argb->pixels) + std::size_t(y) * argb->pitch,
                  out->width * 4u);
    }
    SDL_UnlockSurface(argb);
    *format = alpha ? D3DFMT_A8R8G8B8 : (bits == 24 ? D3DFMT_R8G8B8 : D3DFMT_X8R8G8B8);
    hr = S_OK;
  }
  SDL_FreeSurface(argb);
  return hr;
}

// Tries DDS first, then PNG, JPEG, BMP and TGA in that order; the first probe that accepts the
// data decides, and a failed decode is not retried as another kind. TGA comes last because its
// probe has no signature to match. Data no probe accepts gives D3DXERR_INVALIDDATA, and info is
// written only on success.
HRESULT DecodeImage(const void* data, UINT size, Image* out, D3DXIMAGE_INFO* info) {
  if (!data || size == 0) return D3DXERR_INVALIDDATA;
  const auto* d = static_cast<const std::uint8_t*>(data);
  D3DXIMAGE_INFO result{};
  result.Depth = 1;
  result.MipLevels = 1;
  result.ResourceType = D3DRTYPE_TEXTURE;
  HRESULT hr = D3DXERR_INVALIDDATA;
  if (platform::IsDds(d, size)) {
    platform::DdsImage dds;
    if (platform::DecodeDds(d, size, &dds)) {
      out->width = dds.width;
      out->height = dds.height;
      out->pixels = std::move(dds.pixels);
      // DDS supplies its own level count; the other formats keep 1.
      result.MipLevels = dds.mipLevels;
      result.Format = dds.format;
      result.ImageFileFormat = D3DXIFF_DDS;
      hr = S_OK;
    }
  } else {
    struct Kind {
      bool (*probe)(const std::uint8_t*, std::size_t);
      const char* sdlType;
      D3DXIMAGE_FILEFORMAT fileFormat;
    };
    static const Kind kKinds[] = {{ProbePng, "PNG", D3DXIFF_PNG},
                                  {ProbeJpeg, "JPG", D3DXIFF_JPG},
                                  {ProbeBmp, "BMP", D3DXIFF_BMP},
                                  {ProbeTga, "TGA", D3DXIFF_TGA}};
    for (const Kind& kind : kKinds) {
      if (!kind.probe(d, size)) continue;
      hr = DecodeWithSdl(d, size, kind.sdlType, out, &result.Format);
      result.ImageFileFormat = kind.fileFormat;
      break;
    }
  }
  if (FAILED(hr)) return hr;
  result.Width = out->width;
  result.Height = out->height;
  if (info) *info = result;
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Resampling

struct Tap {
  UINT index;
  float weight;
};

// For each destination index along one axis, the source texels that make it and their weights.
struct AxisFilter {
  // The taps of destination index i run from taps[first[i]] up to taps[first[i + 1]], which is why
  // first has dstLen + 1 entries.
  std::vector<UINT> first;  // first tap of each destination index; one extra entry at the end
  std::vector<Tap> taps;
};

// Point filtering takes the nearest texel; every other type averages by area when shrinking and
// interpolates linearly when growing. Point example with srcLen 10 and dstLen 4: scale 2.5, and i
// = 1 samples at 1.5 * 2.5 = 3.75, so texel 3.
AxisFilter MakeAxisFilter(UINT srcLen, UINT dstLen, DWORD filterType) {
  AxisFilter f;
  f.first.reserve(dstLen + 1);
  double scale = double(srcLen) / double(dstLen);
  for (UINT i = 0; i < dstLen; ++i) {
    f.first.push_back(static_cast<UINT>(f.taps.size()));
    if (filterType == D3DX_FILTER_POINT) {
      auto j = static_cast<UINT>((i + 0.5) * scale);
      f.taps.push_back({std::min(j, srcLen - 1), 1.0f});
    } else if (scale > 1.0) {
      // Shrinking: the average of the source span the destination texel covers.
      double lo = i * scale, hi = (i + 1) * scale;
      for (auto j = static_cast<UINT>(lo); j < srcLen && j < hi; ++j) {
        double overlap = std::min(hi, j + 1.0) - std::max(lo, double(j));
        if (overlap > 0) f.taps.push_back({j, static_cast<float>(overlap / scale)});
      }
    } else {
      // Growing (or equal): linear between the two nearest source texel centres.
      double c = (i + 0.5) * scale - 0.5;
      double j0 = std::floor(c);
      auto frac = static_cast<float>(c - j0);
      auto clampIndex = [&](double j) { return static_cast<UINT>(std::clamp(j, 0.0, double(srcLen - 1))); };
      f.taps.push_back({clampIndex(j0), 1.0f - frac});
      // An exact hit on a texel centre needs only one tap.
      if (frac > 0.0f) f.taps.push_back({clampIndex(j0 + 1), frac});
    }
  }
  f.first.push_back(static_cast<UINT>(f.taps.size()));
  return f;
}

// Shifts 0, 8, 16 and 24 give blue, green, red and alpha of a 0xAARRGGBB texel.
std::uint8_t Channel(std::uint32_t texel, int shift) {
  return static_cast<std::uint8_t>(texel >> shift);
}

// Scales the rectangle r of src to dstWidth x dstHeight texels.
std::vector<std::uint32_t> Resample(const Image& src, Rect r, UINT dstWidth, UINT dstHeight,
                                    DWORD filterType) {
  // r must lie inside src. With no size change the rows are copied untouched, whatever the filter
  // type.
  std::vector<std::uint32_t> out(std::size_t(dstWidth) * dstHeight);
  if (r.width == dstWidth && r.height == dstHeight) {
    for (UINT y = 0; y < dstHeight; ++y) {
      std::memcpy(&out[std::size_t(y) * dstWidth], &src.pixels[std::size_t(r.y + y) * src.width + r.x],
                  dstWidth * 4u);
    }
    return out;
  }
  AxisFilter fx = MakeAxisFilter(r.width, dstWidth, filterType);
  AxisFilter fy = MakeAxisFilter(r.height, dstHeight, filterType);
  // Horizontal pass into floats (4 channels per texel), then the vertical pass.
  std::vector<float> rows(std::size_t(dstWidth) * r.height * 4);
  // The horizontal pass covers all r.height source rows and keeps unrounded channel sums, so
  // rounding happens once, after both passes; the buffer holds dstWidth * r.height * 4 floats.
  for (UINT y = 0; y < r.height; ++y) {
    const std::uint32_t* srow = &src.pixels[std::size_t(r.y + y) * src.width + r.x];
    float* drow = &rows[std::size_t(y) * dstWidth * 4];
    for (UINT x = 0; x < dstWidth; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (UINT t = fx.first[x]; t < fx.first[x + 1]; ++t) {
        std::uint32_t texel = srow[fx.taps[t].index];
        for (int c = 0; c < 4; ++c) acc[c] += fx.taps[t].weight * Channel(texel, c * 8);
      }
      std::copy(acc, acc + 4, drow + x * 4);
    }
  }
  for (UINT y = 0; y < dstHeight; ++y) {
    for (UINT x = 0; x < dstWidth; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (UINT t = fy.first[y]; t < fy.first[y + 1]; ++t) {
        const float* texel = &rows[(std::size_t(fy.taps[t].index) * dstWidth + x) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += fy.taps[t].weight * texel[c];
      }
      std::uint32_t v = 0;
      for (int c = 0; c < 4; ++c) {
        // Rounded to nearest and clamped, so weights summing to slightly above 1 can't push a
        // channel past 255 and wrap it.
        auto byte = static_cast<std::uint32_t>(std::clamp(std::lround(acc[c]), 0L, 255L));
        v |= byte << (c * 8);
      }
      out[std::size_t(y) * dstWidth + x] = v;
    }
  }
  return out;
}

// Fits a whole image into width x height: unscaled at the top-left with transparent black around
// it for D3DX_FILTER_NONE, otherwise scaled with the filter.
Image FitImage(const Image& src, UINT width, UINT height, DWORD filterType) {
  // For D3DX_FILTER_NONE a larger image is cropped and a smaller one padded with zero texels.
  Image out;
  out.width = width;
  out.height = height;
  if (filterType == D3DX_FILTER_NONE) {
    out.pixels.assign(std::size_t(width) * height, 0);
    UINT w = std::min(width, src.width), h = std::min(height, src.height);
    for (UINT y = 0; y < h; ++y) {
      std::memcpy(&out.pixels[std::size_t(y) * width], &src.pixels[std::size_t(y) * src.width], w * 4u);
    }
  } else {
    out.pixels = Resample(src, {0, 0, src.width, src.height}, width, height, filterType);
  }
  return out;
}

// The low byte of a filter argument; D3DX_DEFAULT and unknown values mean a linear (area) filter.
DWORD FilterType(DWORD filter) {
  if (filter == D3DX_DEFAULT) return D3DX_FILTER_TRIANGLE;
  // Higher bits, where D3DX keeps filter flags, are dropped; only low-byte values from
  // D3DX_FILTER_NONE to D3DX_FILTER_BOX are kept.
  DWORD type = filter & 0xFF;
  return type >= D3DX_FILTER_NONE && type <= D3DX_FILTER_BOX ? type : D3DX_FILTER_TRIANGLE;
}

// A key of 0 means no key. Texels match only on all 32 bits, alpha included, and become 0,
// transparent black.
void ApplyColorKey(Image* image, D3DCOLOR colorKey) {
  if (colorKey == 0) return;
  for (std::uint32_t& texel : image->pixels) {
    if (texel == colorKey) texel = 0;
  }
}

// Of the two supported formats, X8R8G8B8 is the one whose top byte carries no alpha.
bool IsOpaqueFormat(D3DFORMAT format) {
  return format == D3DFMT_X8R8G8B8;
}

// Writes texels into a locked rectangle of pitch bytes per row.
void WriteRows(const D3DLOCKED_RECT& locked, const std::uint32_t* texels, UINT width, UINT height,
               bool opaque) {
  // Rows start Pitch bytes apart, which may exceed width * 4. For opaque formats the top byte is
  // set to 255 so it reads back as full alpha.
  for (UINT y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) +
                                                 std::size_t(y) * locked.Pitch);
    const std::uint32_t* from = texels + std::size_t(y) * width;
    if (opaque) {
      for (UINT x = 0; x < width; ++x) row[x] = from[x] | 0xFF000000u;
    } else {
      std::memcpy(row, from, width * 4u);
    }
  }
}

// image must already have the level's size; the pitch check refuses a lock whose rows are too
// short, and after a successful lock the level is unlocked on every path.
HRESULT FillLevel(IDirect3DTexture9* texture, UINT level, const Image& image, bool opaque) {
  D3DLOCKED_RECT locked{};
  HRESULT hr = texture->LockRect(level, &locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  if (!locked.pBits || locked.Pitch < static_cast<INT>(image.width * 4)) {
    texture->UnlockRect(level);
    return D3DERR_INVALIDCALL;
  }
  WriteRows(locked, image.pixels.data(), image.width, image.height, opaque);
  return texture->UnlockRect(level);
}

// Level 0 of a width x height texture: the image unscaled at the top-left, transparent black
// around it (what FitImage and FillLevel make for D3DX_FILTER_NONE).
HRESULT FillLevelUnscaled(IDirect3DTexture9* texture, const Image& image, UINT width, UINT height,
                          bool opaque) {
  // Gives the same texels as FitImage with D3DX_FILTER_NONE followed by FillLevel, but writes
  // straight into the locked level with no full-size copy in memory.
  D3DLOCKED_RECT locked{};
  HRESULT hr = texture->LockRect(0, &locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  if (!locked.pBits || locked.Pitch < static_cast<INT>(width * 4)) {
    texture->UnlockRect(0);
    return D3DERR_INVALIDCALL;
  }
  const UINT w = std::min(width, image.width), h = std::min(height, image.height);
  for (UINT y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) +
                                                 std::size_t(y) * locked.Pitch);
    UINT x = 0;
    if (y < h) {
      const std::uint32_t* from = &image.pixels[std::size_t(y) * image.width];
      if (opaque) {
        for (; x < w; ++x) row[x] = from[x] | 0xFF000000u;
      } else {
        std::memcpy(row, from, w * 4u);
        x = w;
      }
    }
    // Opaque formats read the padding back with alpha 255, as FillLevel writes it.
    std::fill(row + x, row + width, opaque ? 0xFF000000u : 0u);
  }
  return texture->UnlockRect(0);
}

// Every texture this file creates or loads is 32-bit ARGB or XRGB; other formats are replaced by
// A8R8G8B8 or refused.
bool IsSupportedTexelFormat(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

}  // namespace

// D3DX_DEFAULT for one side copies the other, for both gives 256 x 256, and 0 becomes 1. A
// mipLevels of 0 or D3DX_DEFAULT asks for the full chain and a larger count is capped: 512 x 128
// with 20 levels gives 10. Unsupported formats, compressed ones included, are created as A8R8G8B8.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  if (width == D3DX_DEFAULT && height == D3DX_DEFAULT) {
    width = height = 256;
  } else if (width == D3DX_DEFAULT) {
    width = height;  // square
  } else if (height == D3DX_DEFAULT) {
    height = width;
  }
  width = std::max(width, 1u);
  height = std::max(height, 1u);
  if (width > kMaxImageSide || height > kMaxImageSide) return D3DERR_INVALIDCALL;
  UINT full = FullMipCount(width, height);
  UINT levels = (mipLevels == 0 || mipLevels == D3DX_DEFAULT) ? full : std::min(mipLevels, full);
  if (!IsSupportedTexelFormat(format)) format = D3DFMT_A8R8G8B8;
  return device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
}

namespace {

// The texture of a decoded image (the rest of D3DXCreateTextureFromFileInMemoryEx).
HRESULT CreateTextureFromImage(IDirect3DDevice9* device, Image image, const D3DXIMAGE_INFO& info, UINT width,
                               UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                               DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                               IDirect3DTexture9** texture) {
  // image arrives by value so it can be freed as soon as level 0 is built. On failure *texture is
  // left untouched; both callers have set it to null.
  HRESULT hr = S_OK;
  // Unspecified sides round the image up to powers of two: a 300 x 200 picture gives a 512 x 256
  // texture.
  if (width == 0 || width == D3DX_DEFAULT) width = NextPowerOfTwo(image.width);
  if (height == 0 || height == D3DX_DEFAULT) height = NextPowerOfTwo(image.height);
  if (width > kMaxImageSide || height > kMaxImageSide) return D3DERR_INVALIDCALL;
  UINT full = FullMipCount(width, height);
  UINT levels = (mipLevels == 0 || mipLevels == D3DX_DEFAULT) ? full : std::min(mipLevels, full);
  // With no requested format, sources whose reported format carries alpha get A8R8G8B8 and the
  // rest, R8G8B8 included, get X8R8G8B8.
  if (format == D3DFMT_UNKNOWN)
    format = info.Format == D3DFMT_A8R8G8B8 || info.Format == D3DFMT_DXT3 || info.Format == D3DFMT_DXT5 ||
                     info.Format == D3DFMT_DXT1 || info.Format == D3DFMT_A1R5G5B5 ||
                     info.Format == D3DFMT_A4R4G4B4
                 ? D3DFMT_A8R8G8B8
                 : D3DFMT_X8R8G8B8;
  if (!IsSupportedTexelFormat(format)) format = D3DFMT_A8R8G8B8;
  bool opaque = IsOpaqueFormat(format);

  // The key is applied before any scaling, so filtered edges blend with transparent black rather
  // than the key color.
  ApplyColorKey(&image, colorKey);
  IDirect3DTexture9* created = nullptr;
  if (levels == 1 && FilterType(filter) == D3DX_FILTER_NONE) {
    // The picture goes into the level as it is, without a fitted copy of the whole level first.
    hr = device->CreateTexture(width, height, levels, usage, format, pool, &created, nullptr);
    if (FAILED(hr)) return hr;
    if (!created) return E_FAIL;
    hr = FillLevelUnscaled(created, image, width, height, opaque);
    if (FAILED(hr)) {
      created->Release();
      return hr;
    }
    if (srcInfo) *srcInfo = info;
    *texture = created;
    return S_OK;
  }
  // Level 0 is the picture fitted with the main filter; each later level halves the one before,
  // rounding down with a minimum of 1.
  Image level = FitImage(image, width, height, FilterType(filter));
  image = Image();  // the source is no longer needed

  hr = device->CreateTexture(width, height, levels, usage, format, pool, &created, nullptr);
  if (FAILED(hr)) return hr;
  if (!created) return E_FAIL;
  // The mip chain uses point or box filtering; box here is area averaging, so a 5-texel row halved
  // to 2 gives each texel the average of 2.5 source texels.
  DWORD mipType = FilterType(mipFilter) == D3DX_FILTER_POINT || FilterType(mipFilter) == D3DX_FILTER_NONE
                      ? D3DX_FILTER_POINT
                      : D3DX_FILTER_BOX;
  // Building each level from the one before keeps only one level in memory; the loop stops at the
  // first failed fill, and the texture is then released. Example: 512 x 256 gives 256 x 128, ...,
  // 2 x 1 and 1 x 1.
  for (UINT i = 0; i < levels && SUCCEEDED(hr); ++i) {
    if (i > 0) {
      UINT w = std::max(1u, level.width / 2), h = std::max(1u, level.height / 2);
      Image next;
      next.width = w;
      next.height = h;
      next.pixels = Resample(level, {0, 0, level.width, level.height}, w, h, mipType);
      level = std::move(next);
    }
    hr = FillLevel(created, i, level, opaque);
  }
  if (FAILED(hr)) {
    created->Release();
    return hr;
  }
  if (srcInfo) *srcInfo = info;
  *texture = created;
  return S_OK;
}

// A file read and decoded ahead on a worker thread, for the next load of its path.
struct PrefetchedImage {
  // The file bytes are kept so the later load can check that the file still holds the same
  // contents.
  std::vector<std::uint8_t> bytes;
  Image image;
  D3DXIMAGE_INFO info{};
  // Stays E_FAIL when the file couldn't be read, so the load ignores the prefetch.
  HRESULT hr = E_FAIL;
};

struct Prefetch {
  // A copy of the path, compared by exact string equality with the path of a later load.
  std::u16string path;
  std::future<PrefetchedImage> result;
};

// Holds at most one prefetch; only the main thread reads or replaces it, and the worker touches
// only its own PrefetchedImage.
std::unique_ptr<Prefetch> g_prefetch;  // the main thread's

// Image files are far below this; anything larger is refused rather than read.
constexpr long kMaxFileBytes = 256L << 20;

// Reads the whole file; an empty file, one above kMaxFileBytes, a failed seek or ftell, or a short
// read give D3DXERR_INVALIDDATA, and once opened the file is closed on every path.
HRESULT ReadImageFile(LPCWSTR path, std::vector<std::uint8_t>* bytes) {
  static const WCHAR kReadBinary[] = u"rb";
  FILE* file = _wfopen(path, kReadBinary);
  if (!file) return D3DXERR_INVALIDDATA;
  HRESULT hr = D3DXERR_INVALIDDATA;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    long size = std::ftell(file);
    if (size > 0 && size <= kMaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0) {
      bytes->resize(static_cast<std::size_t>(size));
      if (std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size()) hr = S_OK;
    }
  }
  std::fclose(file);
  return hr;
}

}  // namespace

// Starts decoding path on a worker thread for a later D3DXCreateTextureFromFileExW of the same
// path. The lambda captures its own copy of the path, so the caller's string need not outlive the
// call.
void PlatformPrefetchImageFile(LPCWSTR path) {
  if (!path) return;
  auto prefetch = std::make_unique<Prefetch>();
  prefetch->path = path;
  try {
    prefetch->result = std::async(std::launch::async, [path = prefetch->path] {
      PrefetchedImage p;
      if (SUCCEEDED(ReadImageFile(path.c_str(), &p.bytes)))
        p.hr = DecodeImage(p.bytes.data(), static_cast<UINT>(p.bytes.size()), &p.image, &p.info);
      return p;
    });
  } catch (const std::system_error&) {
    // std::async reports a thread that can't be started with std::system_error; any earlier
    // prefetch then stays in place.
    return;  // no thread: the picture is decoded when it is loaded
  }
  // Assigning over an earlier prefetch destroys its std::future, which for std::async blocks until
  // that worker has finished.
  g_prefetch = std::move(prefetch);
}

// palette is not filled. Decoding runs on the calling thread, then CreateTextureFromImage builds
// the texture.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT dataSize,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY* /*palette*/, IDirect3DTexture9** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (!device) return D3DERR_INVALIDCALL;

  Image image;
  D3DXIMAGE_INFO info{};
  HRESULT hr = DecodeImage(data, dataSize, &image, &info);
  if (FAILED(hr)) return hr;
  return CreateTextureFromImage(device, std::move(image), info, width, height, mipLevels, usage, format, pool,
                                filter, mipFilter, colorKey, srcInfo, texture);
}

HRESULT D3DXCreateTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR path, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                     IDirect3DTexture9** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (!device || !path) return D3DERR_INVALIDCALL;
  std::vector<std::uint8_t> bytes;
  // The file is read even when a prefetch exists, so the prefetched decode can be checked against
  // the current contents.
  HRESULT hr = ReadImageFile(path, &bytes);
  if (g_prefetch && g_prefetch->path == path) {
    // A matching prefetch leaves g_prefetch whatever the outcome, and get waits for the worker if
    // it hasn't finished; a prefetch for another path stays for its own load.
    std::unique_ptr<Prefetch> prefetch = std::move(g_prefetch);
    PrefetchedImage ahead = prefetch->result.get();
    // Taken only when the file still holds what was decoded.
    if (SUCCEEDED(hr) && SUCCEEDED(ahead.hr) && ahead.bytes == bytes) {
      return CreateTextureFromImage(device, std::move(ahead.image), ahead.info, width, height, mipLevels,
                                    usage, format, pool, filter, mipFilter, colorKey, srcInfo, texture);
    }
  }
  if (FAILED(hr)) return hr;
  return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), width,
                                             height, mipLevels, usage, format, pool, filter, mipFilter,
                                             colorKey, srcInfo, palette, texture);
}

// Copies a rectangle between two 32-bit surfaces, scaling with the filter when sizes differ, or
// cropping and padding for D3DX_FILTER_NONE; palettes are ignored. Example: a 64 x 64 source into
// a 32 x 32 destination rectangle with the default filter averages each 2 x 2 block.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* dst, const PALETTEENTRY* /*dstPalette*/,
                                   const RECT* dstRect, IDirect3DSurface9* src,
                                   const PALETTEENTRY* /*srcPalette*/, const RECT* srcRect, DWORD filter,
                                   D3DCOLOR colorKey) {
  if (!dst || !src) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC srcDesc{}, dstDesc{};
  if (FAILED(src->GetDesc(&srcDesc)) || FAILED(dst->GetDesc(&dstDesc))) return D3DERR_INVALIDCALL;
  if (!IsSupportedTexelFormat(srcDesc.Format) || !IsSupportedTexelFormat(dstDesc.Format)) {
    return D3DERR_INVALIDCALL;
  }
  // A null rectangle means the whole surface; a given one must be non-empty and lie inside the
  // surface, or the call fails before anything is locked.
  auto toRect = [](const RECT* r, const D3DSURFACE_DESC& desc, Rect* out) {
    if (!r) {
      *out = {0, 0, desc.Width, desc.Height};
      return desc.Width > 0 && desc.Height > 0;
    }
    if (r->left < 0 || r->top < 0 || r->right <= r->left || r->bottom <= r->top) return false;
    if (static_cast<UINT>(r->right) > desc.Width || static_cast<UINT>(r->bottom) > desc.Height) return false;
    *out = {static_cast<UINT>(r->left), static_cast<UINT>(r->top), static_cast<UINT>(r->right - r->left),
            static_cast<UINT>(r->bottom - r->top)};
    return true;
  };
  Rect s{}, d{};
  if (!toRect(srcRect, srcDesc, &s) || !toRect(dstRect, dstDesc, &d)) return D3DERR_INVALIDCALL;

  // Read the source rectangle (rows top-down), then release the source before touching the target,
  // so that a copy within one surface works too.
  Image source;
  source.width = s.width;
  source.height = s.height;
  source.pixels.resize(std::size_t(s.width) * s.height);
  RECT lockSrc{LONG(s.x), LONG(s.y), LONG(s.x + s.width), LONG(s.y + s.height)};
  D3DLOCKED_RECT locked{};
  HRESULT hr = src->LockRect(&locked, &lockSrc, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  if (!locked.pBits || locked.Pitch < static_cast<INT>(s.width * 4)) {
    src->UnlockRect();
    return D3DERR_INVALIDCALL;
  }
  // Alpha is forced to 255 when reading an X8R8G8B8 source, so its unused byte neither reaches an
  // A8R8G8B8 target nor stops a color key with full alpha from matching.
  bool srcOpaque = IsOpaqueFormat(srcDesc.Format);
  for (UINT y = 0; y < s.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) +
                                                             std::size_t(y) * locked.Pitch);
    std::uint32_t* to = &source.pixels[std::size_t(y) * s.width];
    for (UINT x = 0; x < s.width; ++x) to[x] = srcOpaque ? row[x] | 0xFF000000u : row[x];
  }
  src->UnlockRect();
  ApplyColorKey(&source, colorKey);

  // The keyed texels are already transparent black here, so scaling averages them as such.
  Image fitted = FitImage(source, d.width, d.height, FilterType(filter));
  RECT lockDst{LONG(d.x), LONG(d.y), LONG(d.x + d.width), LONG(d.y + d.height)};
  hr = dst->LockRect(&locked, &lockDst, 0);
  if (FAILED(hr)) return hr;
  if (!locked.pBits || locked.Pitch < static_cast<INT>(d.width * 4)) {
    dst->UnlockRect();
    return D3DERR_INVALIDCALL;
  }
  // The destination's top byte is forced to 255 when it is X8R8G8B8.
  WriteRows(locked, fitted.pixels.data(), d.width, d.height, IsOpaqueFormat(dstDesc.Format));
  return dst->UnlockRect();
}
