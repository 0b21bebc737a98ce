/*
 * Exercises the image-to-texture path against a fake device: BMP, PNG, TGA and DDS files built in
 * memory go through the D3DX loaders, and the tests read back the texels the fake device's
 * surfaces received. Load wraps the in-memory loader with defaults of source size, one level,
 * ARGB, no filtering and no colour key, so each test names only what it varies. Several tests end
 * by checking that the device's live-texture count is back to zero, so every texture made,
 * including during failed loads, must be released. Further tests drive the DDS decoder directly,
 * file-path and prefetched loads, empty texture creation and surface-to-surface copies.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/d3dx9.h"
#include "platform/dds.h"
#include "scratch_dir.h"
#include "tests/d3dx_fake_device.h"
#include "tests/d3dx_image_files.h"

namespace {

using d3dx_test::Bytes;
using d3dx_test::FakeDevice;
using d3dx_test::FakeSurface;
using d3dx_test::FakeTexture;

// Builds a row-major w x h ARGB image whose channels all depend on position: red is x*40+10, green
// y*50+20 and blue (x+y)*7, with alpha fixed. For example, (1,1) with the default alpha gives
// 0xFF32460E.
std::vector<std::uint32_t> Pattern(std::uint32_t w, std::uint32_t h, std::uint32_t alpha = 0xFF) {
  std::vector<std::uint32_t> t;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x)
      t.push_back(alpha << 24 | (x * 40 + 10) << 16 | (y * 50 + 20) << 8 | (x + y) * 7);
  }
  return t;
}

// Outcome of one load; texture is what the loader wrote back.
struct Loaded {
  HRESULT hr = E_FAIL;
  D3DXIMAGE_INFO info{};
  FakeTexture* texture = nullptr;
};

Loaded Load(FakeDevice& dev, const Bytes& file, UINT w = D3DX_DEFAULT, UINT h = D3DX_DEFAULT, UINT mips = 1,
            D3DFORMAT fmt = D3DFMT_A8R8G8B8, DWORD filter = D3DX_FILTER_NONE,
            DWORD mipFilter = D3DX_FILTER_NONE, D3DCOLOR key = 0) {
  Loaded r;
  // Preset to a non-null value so a failing load that left the out-parameter untouched is caught,
  // since the failure tests require null back.
  IDirect3DTexture9* tex = reinterpret_cast<IDirect3DTexture9*>(1);  // must be overwritten
  // Usage is 0 and the pool is managed; the palette output is not requested.
  r.hr = D3DXCreateTextureFromFileInMemoryEx(&dev, file.data(), static_cast<UINT>(file.size()), w, h, mips, 0,
                                             fmt, D3DPOOL_MANAGED, filter, mipFilter, key, &r.info, nullptr,
                                             &tex);
  r.texture = static_cast<FakeTexture*>(tex);
  return r;
}

TEST(D3DXTexture, DefaultSizePadsTheImageToPowersOfTwoWithTransparentBlack) {
  FakeDevice dev;
  std::vector<std::uint32_t> img = Pattern(5, 3);
  // 5x3 is a power of two in neither direction.
  Loaded r = Load(dev, d3dx_test::MakeBmp24(5, 3, img));
  ASSERT_EQ(S_OK, r.hr);
  ASSERT_NE(nullptr, r.texture);
  // info describes the file (its size, one level, 24-bit format, BMP) rather than the texture made
  // from it.
  EXPECT_EQ(5u, r.info.Width);
  EXPECT_EQ(3u, r.info.Height);
  EXPECT_EQ(1u, r.info.Depth);
  EXPECT_EQ(1u, r.info.MipLevels);
  EXPECT_EQ(D3DFMT_R8G8B8, r.info.Format);
  EXPECT_EQ(D3DRTYPE_TEXTURE, r.info.ResourceType);
  EXPECT_EQ(D3DXIFF_BMP, r.info.ImageFileFormat);
  ASSERT_EQ(1u, r.texture->GetLevelCount());
  const FakeSurface& level = *r.texture->levels[0];
  // The default size rounds each side up to the next power of two: 5 becomes 8 and 3 becomes 4.
  ASSERT_EQ(8u, level.width);
  ASSERT_EQ(4u, level.height);
  EXPECT_EQ(D3DFMT_A8R8G8B8, level.format);
  for (UINT y = 0; y < 4; ++y) {
    for (UINT x = 0; x < 8; ++x) {
      // Texels inside the source copy it exactly; the padding is zero, which is transparent black.
      std::uint32_t expected = (x < 5 && y < 3) ? img[y * 5 + x] : 0u;
      EXPECT_EQ(expected, level.At(x, y)) << x << "," << y;
    }
  }
  r.texture->Release();
  EXPECT_EQ(0, dev.liveTextures);
}

TEST(D3DXTexture, PngAndTgaDecodeWithTheirAlphaAndFileFormat) {
  std::vector<std::uint32_t> img = Pattern(3, 2);
  // Indices 1 and 4 are texels (1,0) and (1,1) of the 3-wide image; they test partial and zero
  // alpha.
  img[1] = 0x80FF0000;  // half-transparent red
  img[4] = 0x00000000;  // fully transparent
  struct Case {
    const char* name;
    Bytes file;
    D3DXIMAGE_FILEFORMAT fileFormat;
    D3DFORMAT format;
    bool keepsAlpha;
  } cases[] = {
      {"png", d3dx_test::MakePngRgba(3, 2, img), D3DXIFF_PNG, D3DFMT_A8R8G8B8, true},
      {"tga", d3dx_test::MakeTga24(3, 2, img), D3DXIFF_TGA, D3DFMT_R8G8B8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDevice dev;
    // D3DFMT_UNKNOWN asks for a texture in the image's own format.
    Loaded r = Load(dev, c.file, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN);
    ASSERT_EQ(S_OK, r.hr);
    EXPECT_EQ(c.fileFormat, r.info.ImageFileFormat);
    EXPECT_EQ(c.format, r.info.Format);
    EXPECT_EQ(3u, r.info.Width);
    EXPECT_EQ(2u, r.info.Height);
    const FakeSurface& level = *r.texture->levels[0];
    // Width 3 pads to 4; height 2 is already a power of two.
    EXPECT_EQ(4u, level.width);
    EXPECT_EQ(2u, level.height);
    EXPECT_EQ(c.keepsAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, level.format);  // D3DFMT_UNKNOWN: the image's
    for (UINT y = 0; y < 2; ++y) {
      for (UINT x = 0; x < 3; ++x) {
        std::uint32_t want = img[y * 3 + x];
        // The TGA here is 24-bit, so its alpha is dropped and reads back opaque.
        if (!c.keepsAlpha) want |= 0xFF000000u;
        EXPECT_EQ(want, level.At(x, y)) << x << "," << y;
      }
      // Column 3 is padding: it reads as zero in the ARGB texture and as opaque black in the
      // X8R8G8B8 one.
      EXPECT_EQ(c.keepsAlpha ? 0u : 0xFF000000u, level.At(3, y));
    }
    r.texture->Release();
    EXPECT_EQ(0, dev.liveTextures);
  }
}

// Texel of a DXT colour block with the 565 endpoints expanded to 8 bits.
TEST(D3DXTexture, DdsReaderDecodesMaskedRgbAndBlockFormats) {
  using d3dx_test::MakeDdsHeader;
  using d3dx_test::PutLE32;
  // Each case is a DDS file plus the decoded 32-bit ARGB texels expected at its start.
  struct Case {
    const char* name;
    Bytes file;
    D3DFORMAT format;
    std::vector<std::uint32_t> expected;  // first texels, row-major over a 4-wide image
  };
  std::vector<Case> cases;
  {
    // 2x1 uncompressed 32-bit with the usual ARGB masks; the texels come back unchanged.
    Bytes f = MakeDdsHeader(2, 1, 1, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    PutLE32(f, 0x80123456);
    PutLE32(f, 0xFFABCDEF);
    cases.push_back({"A8R8G8B8", f, D3DFMT_A8R8G8B8, {0x80123456, 0xFFABCDEF}});
  }
  {
    // Red is in the low byte and blue in the third, so 0x00123456 has red 0x56, green 0x34 and
    // blue 0x12. That gives 0xFF563412 once the missing alpha is made opaque, and the format
    // reports as X8R8G8B8.
    Bytes f = MakeDdsHeader(2, 1, 1, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0);  // X8B8G8R8
    PutLE32(f, 0x00123456);
    PutLE32(f, 0x00ABCDEF);
    cases.push_back({"X8B8G8R8", f, D3DFMT_X8R8G8B8, {0xFF563412, 0xFFEFCDAB}});
  }
  {
    // 24-bit texels are three little-endian bytes, so 33 22 11 reads as 0x112233.
    Bytes f = MakeDdsHeader(1, 2, 1, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    f.insert(f.end(), {0x33, 0x22, 0x11, 0x66, 0x55, 0x44});
    cases.push_back({"R8G8B8", f, D3DFMT_R8G8B8, {0xFF112233, 0xFF445566}});
  }
  // Colour block: red (F800) and blue (001F); indices 0,1,2,3 across each row.
  Bytes redBlue{0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
  // The two endpoints followed by the two interpolants: two thirds red plus one third blue gives
  // red 0xAA (170) and blue 0x55 (85), and the fourth colour is the reverse.
  std::vector<std::uint32_t> fourColours = {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA};
  {
    Bytes f = MakeDdsHeader(4, 4, 1, D3DFMT_DXT1);
    f.insert(f.end(), redBlue.begin(), redBlue.end());
    cases.push_back({"DXT1 four colours", f, D3DFMT_DXT1, fourColours});
  }
  {
    Bytes f = MakeDdsHeader(4, 4, 1, D3DFMT_DXT1);
    // When the first endpoint is not greater than the second, index 2 is the midpoint (0x7F in
    // each channel) and index 3 is transparent black.
    f.insert(f.end(), {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4});  // c0 <= c1: three colours + clear
    cases.push_back({"DXT1 three colours", f, D3DFMT_DXT1, {0xFF0000FF, 0xFFFF0000, 0xFF7F007F, 0x00000000}});
  }
  {
    Bytes f = MakeDdsHeader(4, 4, 1, D3DFMT_DXT3);
    for (int j = 0; j < 8; ++j)
      f.push_back(std::uint8_t((2 * j) | (2 * j + 1) << 4));  // alpha nibble i at texel i
    f.insert(f.end(), redBlue.begin(), redBlue.end());
    std::vector<std::uint32_t> want;
    for (std::uint32_t i = 0; i < 16; ++i) want.push_back((i * 17) << 24 | (fourColours[i % 4] & 0xFFFFFF));
    cases.push_back({"DXT3", f, D3DFMT_DXT3, want});
  }
  {
    Bytes f = MakeDdsHeader(4, 4, 1, D3DFMT_DXT5);
    // a0 = 255 above a1 = 0 selects the eight-value alpha mode.
    f.push_back(255);
    f.push_back(0);
    std::uint64_t bits = 0;
    // Three-bit alpha indices with texel 0 in the lowest bits, cycling 0 to 7 so each alpha value
    // appears twice; the 48 bits are written out as six bytes.
    for (int i = 0; i < 16; ++i) bits |= std::uint64_t(i % 8) << (3 * i);
    for (int i = 0; i < 6; ++i) f.push_back(std::uint8_t(bits >> (8 * i)));
    f.insert(f.end(), redBlue.begin(), redBlue.end());
    // Eight-value mode: a0, a1, then six steps between them.
    const std::uint32_t alphas[8] = {255, 0, 218, 182, 145, 109, 72, 36};
    std::vector<std::uint32_t> want;
    for (std::uint32_t i = 0; i < 16; ++i)
      want.push_back(alphas[i % 8] << 24 | (fourColours[i % 4] & 0xFFFFFF));
    cases.push_back({"DXT5", f, D3DFMT_DXT5, want});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::DdsImage img;
    // The decoder returns ARGB texels whatever the file's format; the format itself is reported
    // separately.
    ASSERT_TRUE(platform::DecodeDds(c.file.data(), c.file.size(), &img));
    EXPECT_EQ(c.format, img.format);
    ASSERT_GE(img.pixels.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(c.expected[i], img.pixels[i]) << i;
    // Every truncation of the file is refused.
    for (std::size_t cut = 0; cut < c.file.size(); cut += 7) {
      // The cuts run 0, 7, 14 and so on, from an empty buffer up to just short of the whole file.
      EXPECT_FALSE(platform::DecodeDds(c.file.data(), cut, &img)) << cut;
    }
  }

  // Through D3DX: the file's own mip count and format are reported, level 0 holds the top image.
  Bytes f = MakeDdsHeader(4, 4, 3, D3DFMT_DXT1);
  f.insert(f.end(), redBlue.begin(), redBlue.end());
  f.insert(f.end(), 16, 0);  // lower levels, not read
  FakeDevice dev;
  Loaded r = Load(dev, f);
  ASSERT_EQ(S_OK, r.hr);
  EXPECT_EQ(D3DXIFF_DDS, r.info.ImageFileFormat);
  EXPECT_EQ(D3DFMT_DXT1, r.info.Format);
  // The file's own level count is reported even though Load asks for a single level.
  EXPECT_EQ(3u, r.info.MipLevels);
  // Texel (2,3) uses index 2, the third colour.
  EXPECT_EQ(fourColours[2], r.texture->levels[0]->At(2, 3));
  r.texture->Release();
}

TEST(D3DXTexture, ExplicitSizesScaleWithTheFilterAndColourKeyClears) {
  FakeDevice dev;
  // 2x2 -> 4x4 with point sampling: each texel becomes a 2x2 block.
  std::vector<std::uint32_t> img = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
  // A point filter from 2x2 to 4x4 repeats each source texel over a 2x2 block, so (x,y) reads
  // source texel (x/2, y/2).
  Loaded r = Load(dev, d3dx_test::MakeBmp24(2, 2, img), 4, 4, 1, D3DFMT_A8R8G8B8, D3DX_FILTER_POINT);
  ASSERT_EQ(S_OK, r.hr);
  for (UINT y = 0; y < 4; ++y) {
    for (UINT x = 0; x < 4; ++x) EXPECT_EQ(img[(y / 2) * 2 + x / 2], r.texture->levels[0]->At(x, y));
  }
  r.texture->Release();

  // 4x2 -> 2x1 linear: each texel is the average of a 2x2 block.
  img = {0xFF000000, 0xFF040404, 0xFF101010, 0xFF202020, 0xFF080808, 0xFF0C0C0C, 0xFF303030, 0xFF404040};
  r = Load(dev, d3dx_test::MakeBmp24(4, 2, img), 2, 1, 1, D3DFMT_A8R8G8B8, D3DX_FILTER_LINEAR);
  ASSERT_EQ(S_OK, r.hr);
  // Worked: 0x00, 0x04, 0x08 and 0x0C average to 0x06; 0x10, 0x20, 0x30 and 0x40 average to 0x28.
  EXPECT_EQ(0xFF060606u, r.texture->levels[0]->At(0, 0));
  EXPECT_EQ(0xFF282828u, r.texture->levels[0]->At(1, 0));
  r.texture->Release();

  // Colour key: exact matches turn transparent black, others stay; X8R8G8B8 keeps alpha opaque.
  img = {0xFFFF00FF, 0xFF123456, 0xFFFF00FE, 0xFFFF00FF};
  r = Load(dev, d3dx_test::MakeBmp24(2, 2, img), D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_A8R8G8B8,
           D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0xFFFF00FF);
  ASSERT_EQ(S_OK, r.hr);
  EXPECT_EQ(0u, r.texture->levels[0]->At(0, 0));
  EXPECT_EQ(0xFF123456u, r.texture->levels[0]->At(1, 0));
  // 0xFFFF00FE differs from the key in one bit and is kept, because matching is exact.
  EXPECT_EQ(0xFFFF00FEu, r.texture->levels[0]->At(0, 1));
  EXPECT_EQ(0u, r.texture->levels[0]->At(1, 1));
  r.texture->Release();
  EXPECT_EQ(0, dev.liveTextures);
}

TEST(D3DXTexture, DefaultMipLevelsMakeAFullChainOfAverages) {
  FakeDevice dev;
  std::vector<std::uint32_t> img(16);
  // Red, green and blue rise with the index in steps of 16, 4 and 1, so each channel has different
  // averages.
  for (std::uint32_t i = 0; i < 16; ++i) img[i] = 0xFF000000u | (i * 16) << 16 | (i * 4) << 8 | i;
  // D3DX_DEFAULT levels give the full chain 4, 2, 1, filtered linearly.
  Loaded r = Load(dev, d3dx_test::MakeBmp24(4, 4, img), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                  D3DFMT_A8R8G8B8, D3DX_FILTER_NONE, D3DX_FILTER_LINEAR);
  ASSERT_EQ(S_OK, r.hr);
  ASSERT_EQ(3u, r.texture->GetLevelCount());
  // Mean of the channel at the given shift over the listed source indices, rounded to the nearest
  // integer.
  auto average = [&](std::initializer_list<std::uint32_t> idx, int shift) {
    double s = 0;
    for (std::uint32_t i : idx) s += (img[i] >> shift) & 0xFF;
    return static_cast<std::uint32_t>(std::lround(s / idx.size()));
  };
  const FakeSurface& l1 = *r.texture->levels[1];
  ASSERT_EQ(2u, l1.width);
  // Texel (0,0) of level 1 covers source texels 0, 1, 4 and 5, the top-left 2x2 block; texel (1,1)
  // covers 10, 11, 14 and 15.
  EXPECT_EQ(average({0, 1, 4, 5}, 16), (l1.At(0, 0) >> 16) & 0xFF);
  EXPECT_EQ(average({10, 11, 14, 15}, 0), l1.At(1, 1) & 0xFF);
  const FakeSurface& l2 = *r.texture->levels[2];
  ASSERT_EQ(1u, l2.width);
  // One step of slack allows for rounding at the intermediate level.
  EXPECT_NEAR(average({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 16), (l2.At(0, 0) >> 16) & 0xFF,
              1);
  // Alpha stays opaque through the averaging.
  EXPECT_EQ(0xFFu, l2.At(0, 0) >> 24);
  r.texture->Release();
}

// A chunk that claims far more data than the file holds is refused before the decoder sees it
// (the decoder would inflate for seconds before failing).
TEST(D3DXTexture, PngChunkLongerThanTheFileIsRefusedAtOnce) {
  Bytes png = d3dx_test::MakePngRgba(3, 2, Pattern(3, 2));
  // Confirms the layout this test relies on: the IDAT tag is at 37, so bytes 33 to 36 are that
  // chunk's big-endian length.
  ASSERT_EQ(0, std::memcmp(png.data() + 37, "IDAT", 4));
  // Only the length is overwritten; the chunk data and its CRC stay as they were.
  png[33] = 0x7F, png[34] = 0x05, png[35] = 0xCB, png[36] = 0x49;
  FakeDevice dev;
  const auto start = std::chrono::steady_clock::now();
  Loaded r = Load(dev, png);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(D3DXERR_INVALIDDATA, r.hr);
  EXPECT_EQ(nullptr, r.texture);
  // The one-second bound shows the refusal came before any long decode.
  EXPECT_LT(took, std::chrono::seconds(1));
}

TEST(D3DXTexture, BadDataFailsCleanlyWithoutATexture) {
  using d3dx_test::MakeDdsHeader;
  Bytes png = d3dx_test::MakePngRgba(3, 2, Pattern(3, 2));
  Bytes giantPng = png;
  giantPng[16] = 0x00, giantPng[17] = 0x10;  // width 0x100000 + 3
  Bytes bmp = d3dx_test::MakeBmp24(2, 2, Pattern(2, 2));
  Bytes giantBmp = bmp;
  giantBmp[21] = 0x01;  // width 2^24 + 2
  Bytes giantDds = MakeDdsHeader(20000, 4, 1, D3DFMT_DXT1);
  // The file holds exactly the block bytes its claimed width needs (5000 blocks of 8 bytes), so a
  // refusal is about the size and not about a short file.
  giantDds.resize(giantDds.size() + 20000 * 2, 0);
  Bytes zeroDds = MakeDdsHeader(0, 4, 1, D3DFMT_DXT1);
  // Zero width, followed by 64 bytes of data.
  zeroDds.resize(zeroDds.size() + 64, 0);
  Bytes cubeDds = MakeDdsHeader(4, 4, 1, D3DFMT_DXT1);
  cubeDds[4 + 108 + 1] = 0x02;  // caps2: cube map
  cubeDds.resize(cubeDds.size() + 64, 0);
  Bytes shortTga = d3dx_test::MakeTga24(4, 4, Pattern(4, 4));
  // Drops the last five bytes so the file ends early.
  shortTga.resize(shortTga.size() - 5);
  Bytes noFrameJpeg{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9};
  Bytes garbage(256);
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = std::uint8_t(i * 131 + 17);
  garbage[2] = 77;  // not a TGA image type

  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"one byte", {0x42}},
      {"garbage", garbage},
      {"truncated png", Bytes(png.begin(), png.begin() + 45)},
      {"png without its data", Bytes(png.begin(), png.begin() + 33)},
      {"giant png", giantPng},
      {"truncated bmp", Bytes(bmp.begin(), bmp.begin() + 40)},
      {"giant bmp", giantBmp},
      {"giant dds", giantDds},
      {"empty dds", zeroDds},
      {"cube dds", cubeDds},
      {"short tga", shortTga},
      {"jpeg without a frame", noFrameJpeg},
  };
  FakeDevice dev;
  // Every bad input must fail and leave the out-parameter null; Load's non-null preset makes an
  // untouched pointer visible.
  for (const Case& c : cases) {
    Loaded r = Load(dev, c.file);
    EXPECT_TRUE(FAILED(r.hr)) << c.name;
    EXPECT_EQ(nullptr, r.texture) << c.name;
  }
  // A pack entry that could not be read reaches D3DX as zero bytes.
  IDirect3DTexture9* tex = nullptr;
  // Null data of zero size fails as invalid data, not as an invalid call.
  EXPECT_EQ(D3DXERR_INVALIDDATA,
            D3DXCreateTextureFromFileInMemoryEx(&dev, nullptr, 0, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                D3DX_FILTER_NONE, 0, nullptr, nullptr, &tex));
  EXPECT_EQ(nullptr, tex);
  // The device refusing the texture passes its error through.
  dev.failCreate = true;
  Loaded r = Load(dev, bmp);
  EXPECT_EQ(D3DERR_INVALIDCALL, r.hr);
  EXPECT_EQ(nullptr, r.texture);
  // The refused creation left no texture behind.
  EXPECT_EQ(0, dev.liveTextures);
}

TEST(D3DXTexture, LoadsFromAWideFilePath) {
  std::filesystem::path dir = ScratchDir("d3dx");
  std::filesystem::create_directories(dir);
  std::filesystem::path file = dir / "picture.bmp";
  Bytes bmp = d3dx_test::MakeBmp24(3, 3, Pattern(3, 3));
  FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  std::fwrite(bmp.data(), 1, bmp.size(), f);
  std::fclose(f);

  std::string narrow = file.string();
  // Widens byte by byte, which gives the right UTF-16 path only when every character is ASCII.
  std::u16string wide(narrow.begin(), narrow.end());
  FakeDevice dev;
  D3DXIMAGE_INFO info{};
  IDirect3DTexture9* tex = nullptr;
  // Takes the same UTF-16 string as the W form used below.
  ASSERT_EQ(S_OK, D3DXCreateTextureFromFileEx(&dev, wide.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                              D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                              D3DX_FILTER_NONE, 0, &info, nullptr, &tex));
  EXPECT_EQ(3u, info.Width);
  // Index 4 of the 3-wide image is texel (1,1).
  EXPECT_EQ(Pattern(3, 3)[4], static_cast<FakeTexture*>(tex)->levels[0]->At(1, 1));
  tex->Release();

  std::u16string missing = wide + u".missing";
  // A missing file fails and writes null to the out-parameter.
  EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileExW(&dev, missing.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                  D3DX_FILTER_NONE, 0, &info, nullptr, &tex)));
  EXPECT_EQ(nullptr, tex);
  EXPECT_EQ(0, dev.liveTextures);
}

// A picture decoded ahead is taken by the next load of its path only while the file still holds
// what was decoded; a changed or removed file loads as it is now.
TEST(D3DXTexture, APrefetchedPictureIsTakenOnlyWhileTheFileIsUnchanged) {
  std::filesystem::path dir = ScratchDir("d3dx-prefetch");
  std::filesystem::create_directories(dir);
  std::filesystem::path file = dir / "splash.png";
  // Writes the file in full each time, replacing the earlier content.
  auto write = [&](const Bytes& bytes) {
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  std::string narrow = file.string();
  std::u16string wide(narrow.begin(), narrow.end());
  FakeDevice dev;
  // Loads by path in the image's own format and reports texel (1,1) and the source width; the
  // outputs are written only on success.
  auto load = [&](std::uint32_t* texel, UINT* width) {
    D3DXIMAGE_INFO info{};
    IDirect3DTexture9* tex = nullptr;
    const HRESULT hr = D3DXCreateTextureFromFileExW(&dev, wide.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                    D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                    D3DX_FILTER_NONE, 0, &info, nullptr, &tex);
    if (SUCCEEDED(hr)) {
      *texel = static_cast<FakeTexture*>(tex)->levels[0]->At(1, 1);
      *width = info.Width;
      tex->Release();
    }
    return hr;
  };

  // Different sizes and alphas make a stale prefetch easy to spot: width 3 against width 5.
  const std::vector<std::uint32_t> first = Pattern(3, 3, 0x80), second = Pattern(5, 2, 0x40);
  struct Case {
    const char* name;
    bool changeAfterPrefetch;
    bool removeAfterPrefetch;
  } cases[] = {{"unchanged", false, false}, {"changed", true, false}, {"removed", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(d3dx_test::MakePngRgba(3, 3, first));
    // Decodes the file ahead of time; the next load of this path may take that result if the file
    // is unchanged.
    PlatformPrefetchImageFile(wide.c_str());
    if (c.changeAfterPrefetch) write(d3dx_test::MakePngRgba(5, 2, second));
    if (c.removeAfterPrefetch) std::filesystem::remove(file);
    std::uint32_t texel = 0;
    UINT width = 0;
    const HRESULT hr = load(&texel, &width);
    if (c.removeAfterPrefetch) {
      EXPECT_TRUE(FAILED(hr));
      // A removed file must fail even though its picture was prefetched; the next case writes the
      // file again.
      continue;
    }
    ASSERT_EQ(S_OK, hr);
    EXPECT_EQ(c.changeAfterPrefetch ? 5u : 3u, width);
    // Index 6 of the 5-wide second image is also texel (1,1).
    EXPECT_EQ(c.changeAfterPrefetch ? second[6] : first[4], texel);
    // The prefetch is used once: the next load reads the file again.
    write(d3dx_test::MakePngRgba(5, 2, second));
    ASSERT_EQ(S_OK, load(&texel, &width));
    EXPECT_EQ(5u, width);
  }
  EXPECT_EQ(0, dev.liveTextures);
}

TEST(D3DXTexture, CreateTextureMakesTheRequestedLevels) {
  FakeDevice dev;
  IDirect3DTexture9* tex = nullptr;
  // An explicit level count of 1 gives exactly the requested size and format.
  ASSERT_EQ(S_OK, D3DXCreateTexture(&dev, 512, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex));
  D3DSURFACE_DESC desc{};
  tex->GetLevelDesc(0, &desc);
  EXPECT_EQ(512u, desc.Width);
  EXPECT_EQ(512u, desc.Height);
  EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
  EXPECT_EQ(1u, tex->GetLevelCount());
  tex->Release();
  // Zero levels means a full chain: widths 64, 32, 16, 8, 4, 2 and 1 make seven levels, with the
  // height held at 1 once it gets there.
  ASSERT_EQ(S_OK, D3DXCreateTexture(&dev, 64, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex));
  EXPECT_EQ(7u, tex->GetLevelCount());
  tex->Release();
  struct Size {
    UINT w, h, wantW, wantH;
  } sizes[] = {{D3DX_DEFAULT, D3DX_DEFAULT, 256, 256}, {D3DX_DEFAULT, 32, 32, 32}, {0, 0, 1, 1}};
  for (const Size& s : sizes) {
    ASSERT_EQ(S_OK, D3DXCreateTexture(&dev, s.w, s.h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex));
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(s.wantW, desc.Width);
    EXPECT_EQ(s.wantH, desc.Height);
    tex->Release();
  }
  // A null device fails, and null is still written to the out-parameter.
  EXPECT_EQ(D3DERR_INVALIDCALL,
            D3DXCreateTexture(nullptr, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex));
  EXPECT_EQ(nullptr, tex);
}

TEST(D3DXSurfaceCopy, HalvesTheBackBufferIntoTheSnapshotRectangle) {
  FakeDevice dev;
  // An 800x600 32-bit surface with no alpha, whose channels vary with x, with y and with a mix of
  // both.
  auto* back = new FakeSurface(800, 600, D3DFMT_X8R8G8B8);
  for (UINT y = 0; y < 600; ++y) {
    for (UINT x = 0; x < 800; ++x)
      back->texels[y * 800 + x] = (x % 256) << 16 | (y % 256) << 8 | ((x * 3 + y) & 0xFF);
  }
  IDirect3DTexture9* snapshot = nullptr;
  ASSERT_EQ(S_OK, D3DXCreateTexture(&dev, 512, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &snapshot));
  auto* level = static_cast<FakeTexture*>(snapshot)->levels[0];
  // A marker value, so texels outside the copy rectangle can be told apart from copied ones.
  std::fill(level->texels.begin(), level->texels.end(), 0x12345678u);
  IDirect3DSurface9* dst = nullptr;
  ASSERT_EQ(S_OK, snapshot->GetSurfaceLevel(0, &dst));

  RECT dstRect{0, 0, 400, 300}, srcRect{0, 0, 800, 600};
  // The 800x600 source rectangle goes into a 400x300 destination, halving each side with a linear
  // filter.
  ASSERT_EQ(S_OK, D3DXLoadSurfaceFromSurface(dst, nullptr, &dstRect, back, nullptr, &srcRect,
                                             D3DX_FILTER_LINEAR, 0));
  // The source surface was locked for reading only.
  EXPECT_EQ(DWORD(D3DLOCK_READONLY), back->lastLockFlags);
  // Sample rows and columns, including both edges and the 127/128 boundary.
  for (UINT y : {0u, 1u, 150u, 299u}) {
    for (UINT x : {0u, 1u, 127u, 128u, 399u}) {
      std::uint32_t got = level->At(x, y);
      EXPECT_EQ(0xFFu, got >> 24) << x << "," << y;  // the back buffer's X8 becomes opaque
      for (int shift : {0, 8, 16}) {
        double s = 0;
        for (UINT dy = 0; dy < 2; ++dy) {
          // Each destination texel should be the rounded per-channel mean of the 2x2 source block
          // at (2x, 2y).
          for (UINT dx = 0; dx < 2; ++dx) s += (back->At(2 * x + dx, 2 * y + dy) >> shift) & 0xFF;
        }
        EXPECT_EQ(static_cast<std::uint32_t>(std::lround(s / 4)), (got >> shift) & 0xFF) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(0x12345678u, level->At(400, 0));  // outside the rectangle: untouched
  EXPECT_EQ(0x12345678u, level->At(0, 300));

  // A source rect that runs past the 800-wide surface and an inverted destination rect are both
  // refused.
  RECT outside{0, 0, 900, 600}, inverted{10, 10, 5, 20};
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXLoadSurfaceFromSurface(dst, nullptr, &dstRect, back, nullptr, &outside,
                                                           D3DX_FILTER_LINEAR, 0));
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXLoadSurfaceFromSurface(dst, nullptr, &inverted, back, nullptr, &srcRect,
                                                           D3DX_FILTER_LINEAR, 0));
  // Neither surface is left locked after the refused calls.
  EXPECT_FALSE(back->lockedNow);
  EXPECT_FALSE(level->lockedNow);
  dst->Release();
  snapshot->Release();
  back->Release();
  EXPECT_EQ(0, dev.liveTextures);
}

}  // namespace
