// When a draw's texels land one to one on pixel centres (so that nearest sampling gives what
// linear filtering would). The whole-frame proof that the shortcuts change no pixel is the
// gallery's run with the device's check mode.
#include "platform/fill_shortcuts.h"

#include <gtest/gtest.h>

namespace {

using platform::d3d9::RasterVertex;
using platform::d3d9::TexelsOnPixelCentres;

// A triangle of a quad from window (x, y) of size w x h, texels from (s, t), texel per pixel
// scale sx, sy (negative: mirrored), clip w of each corner.
struct Case {
  const char* name;
  float x, y, w, h, s, t, sx, sy;
  float w0, w1, w2;
  bool want;
};

TEST(FillShortcuts, TexelsOnPixelCentres) {
  const Case cases[] = {
      {"one to one, whole offsets", 10.5f, 20.5f, 64, 32, 0.5f, 0.5f, 1, 1, 1, 1, 1, true},
      {"pixel edges on texel edges", 10, 20, 64, 32, 3, 7, 1, 1, 1, 1, 1, true},
      {"mirrored across", 100, 20, 64, 32, 64, 0, -1, 1, 1, 1, 1, true},
      {"mirrored down", 100, 20, 64, 32, 0, 32, 1, -1, 1, 1, 1, true},
      {"half a texel off", 10.5f, 20, 64, 32, 0, 0, 1, 1, 1, 1, 1, false},
      {"a hundredth of a texel off", 10.01f, 20, 64, 32, 0, 0, 1, 1, 1, 1, 1, false},
      {"scaled up twice", 10, 20, 64, 32, 0, 0, 0.5f, 0.5f, 1, 1, 1, false},
      {"slightly scaled", 0, 0, 800, 600, 0, 0, 1.015f, 1.015f, 1, 1, 1, false},
      {"perspective", 10, 20, 64, 32, 0, 0, 1, 1, 1, 2, 1, false},
  };
  for (const Case& c : cases) {
    const RasterVertex a{c.x, c.y, c.w0, c.s, c.t};
    const RasterVertex b{c.x + c.w, c.y, c.w1, c.s + c.w * c.sx, c.t};
    const RasterVertex d{c.x, c.y + c.h, c.w2, c.s, c.t + c.h * c.sy};
    EXPECT_EQ(c.want, TexelsOnPixelCentres(a, b, d)) << c.name;
  }
  // Turned a quarter: s follows y. A triangle without area covers nothing and passes.
  EXPECT_FALSE(TexelsOnPixelCentres({0, 0, 1, 0, 0}, {10, 0, 1, 0, 10}, {0, 10, 1, 10, 0}));
  EXPECT_TRUE(TexelsOnPixelCentres({0, 0, 1, 0, 0}, {10, 0, 1, 5, 5}, {20, 0, 1, 9, 9}));
}

TEST(FillShortcuts, AllAlphaOpaque) {
  const std::uint8_t pixels[] = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 254};
  EXPECT_TRUE(platform::d3d9::AllAlphaOpaque(pixels, 2, 4));
  EXPECT_FALSE(platform::d3d9::AllAlphaOpaque(pixels, 3, 4));
  EXPECT_TRUE(platform::d3d9::AllAlphaOpaque(pixels, 0, 4));
}

}  // namespace
