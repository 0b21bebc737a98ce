// What the OpenGL device can leave out of a draw without changing a pixel of it: blending when
// every fragment comes out opaque, filtering when texels land 1:1 on pixel centres (a linear
// sample at a texel's centre is that texel), and a product with a white diffuse colour (one).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace platform::d3d9 {

// True when every one of count pixels (4 bytes each, B G R A, stride bytes apart) has alpha 255.
inline bool AllAlphaOpaque(const std::uint8_t* bgra, std::size_t count, std::size_t stride) {
  for (std::size_t i = 0; i < count; ++i)
    if (bgra[i * stride + 3] != 0xFF) return false;
  return true;
}

// True when every one of count colours (4 bytes each, B G R A, stride bytes apart) is opaque white.
inline bool AllWhite(const std::uint8_t* bgra, std::size_t count, std::size_t stride) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* c = bgra + i * stride;
    if ((c[0] & c[1] & c[2] & c[3]) != 0xFF) return false;
  }
  return true;
}

// A vertex as the rasteriser sees it: window position (pixel centres at i + 0.5), clip-space w,
// and its texture coordinates in texels of the sampled level.
struct RasterVertex {
  float x, y, w, s, t;
};

// True when the triangle a b c maps the window onto the texture with one texel a pixel along
// each axis (mirroring allowed, no rotation or perspective) and every pixel centre on a texel
// centre, so that linear and nearest sampling give the same texel. A triangle without area
// covers no pixel and passes.
inline bool TexelsOnPixelCentres(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
  constexpr float kTolerance = 1.0f / 1024;
  if (a.w != b.w || a.w != c.w) return false;  // perspective would bend the mapping
  const double ex = b.x - a.x, ey = b.y - a.y, fx = c.x - a.x, fy = c.y - a.y;
  const double det = ex * fy - ey * fx;
  if (std::fabs(det) < 1e-6) return true;
  // Gradients of s and t over the window.
  const double es = b.s - a.s, fs = c.s - a.s, et = b.t - a.t, ft = c.t - a.t;
  const double sx = (es * fy - fs * ey) / det, sy = (fs * ex - es * fx) / det;
  const double tx = (et * fy - ft * ey) / det, ty = (ft * ex - et * fx) / det;
  auto near = [](double v, double want) { return std::fabs(v - want) <= 0.25; };
  if (!near(std::fabs(sx), 1) || !near(sy, 0) || !near(tx, 0) || !near(std::fabs(ty), 1)) return false;
  // The map is s = sx x + k, t = ty y + l with whole k and l when all three corners lie on it
  // (inside the triangle it is their blend); pixel centre i + 0.5 then meets texel centre k' + 0.5.
  const double sxr = sx > 0 ? 1 : -1, tyr = ty > 0 ? 1 : -1;
  const double k = std::round(a.s - sxr * a.x), l = std::round(a.t - tyr * a.y);
  for (const RasterVertex* v : {&a, &b, &c})
    if (std::fabs(v->s - sxr * v->x - k) > kTolerance || std::fabs(v->t - tyr * v->y - l) > kTolerance)
      return false;
  return true;
}

}  // namespace platform::d3d9
