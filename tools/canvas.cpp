// The builder runs at every clean build, debug builds included, so its pixel loops are always
// compiled with optimisation.
#pragma GCC optimize("O2")

#include "tools/canvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace content {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

float Clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}
int ChannelA(std::uint32_t c) {
  return static_cast<int>(c >> 24);
}
int ChannelR(std::uint32_t c) {
  return static_cast<int>((c >> 16) & 0xFF);
}
int ChannelG(std::uint32_t c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
int ChannelB(std::uint32_t c) {
  return static_cast<int>(c & 0xFF);
}

// Fonts opened so far, by (file, size, outline).
std::map<std::tuple<std::string, int, int>, TTF_Font*>& FontCache() {
  static std::map<std::tuple<std::string, int, int>, TTF_Font*> cache;
  return cache;
}

std::string FontFile(const TextStyle& s) {
  if (s.serif) return s.bold ? "DejaVuSerif-Bold.ttf" : "DejaVuSerif.ttf";
  return s.bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
}

TTF_Font* OpenFont(const TextStyle& s, int outline) {
  auto key = std::make_tuple(FontFile(s), s.size, outline);
  auto& cache = FontCache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::string path = std::string(kFontFolder) + std::get<0>(key);
  // The file is opened at s.size, and outline and hinting are set on the handle afterwards. This
  // needs TTF_Init from InitText to have run first. A failed open is not cached, so each later
  // call for the same key retries and prints again.
  TTF_Font* font = TTF_OpenFont(path.c_str(), s.size);
  if (!font) {
    std::fprintf(stderr, "contentbuilder: cannot open font %s: %s\n", path.c_str(), TTF_GetError());
    return nullptr;
  }
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  if (outline > 0) TTF_SetFontOutline(font, outline);
  cache[key] = font;
  return font;
}

// Renders text as a coverage surface (white with alpha); the caller frees it.
SDL_Surface* RenderCoverage(const std::string& utf8, const TextStyle& s, int outline) {
  // Returns null for a missing font or empty text without rendering. Callers free the result with
  // SDL_FreeSurface, which also accepts null.
  TTF_Font* font = OpenFont(s, outline);
  if (!font || utf8.empty()) return nullptr;
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* raw = TTF_RenderUTF8_Blended(font, utf8.c_str(), white);
  if (!raw) return nullptr;
  // Converting to ARGB8888 puts each glyph pixel's alpha in the top byte of a 32-bit word.
  // BlendCoverage reads it there with >> 24, whatever format the renderer produced.
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  return conv;
}

// Only each texel's alpha is used, as coverage, so the drawn colour comes entirely from `colour`.
// For example, a texel alpha of 128 with an opaque colour gives coverage 128/255 and a source
// alpha of 128. A null surface draws nothing.
void BlendCoverage(Canvas& canvas, SDL_Surface* surf, int x, int y, std::uint32_t colour) {
  if (!surf) return;
  SDL_LockSurface(surf);
  for (int j = 0; j < surf->h; ++j) {
    // Rows are stepped by pitch in bytes, not by w * 4, because surface rows may be padded.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surf->pixels) +
                                                             static_cast<size_t>(j) * surf->pitch);
    for (int i = 0; i < surf->w; ++i) {
      int a = static_cast<int>(row[i] >> 24);
      if (a) canvas.Blend(x + i, y + j, colour, a / 255.0f);
    }
  }
  SDL_UnlockSurface(surf);
}

}  // namespace

std::uint32_t Noise::Next() {
  // xorshift32
  std::uint32_t x = state_;
  // Xorshift32 with shifts 13, 17 and 5. A zero state maps to zero forever, while a nonzero state
  // never becomes zero.
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state_ = x;
  return x;
}

std::uint32_t WithAlpha(std::uint32_t c, int alpha) {
  // Keeps RGB and replaces alpha, clamped to 0..255. For example, WithAlpha(0xFF336699, 300) gives
  // 0xFF336699 and an alpha of -5 gives 0x00336699.
  return (c & 0x00FFFFFF) | (static_cast<std::uint32_t>(std::clamp(alpha, 0, 255)) << 24);
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, float t) {
  // Clamping t makes gradients hold their end colours outside their span. All four channels, alpha
  // included, are interpolated separately on straight values and rounded half up. For example,
  // Mix(0xFF000000, 0xFFFFFFFF, 0.5) gives 0xFF808080.
  t = Clamp01(t);
  auto lerp = [t](std::uint32_t x, std::uint32_t y) {
    const float fx = static_cast<float>(x & 0xFF), fy = static_cast<float>(y & 0xFF);
    return static_cast<std::uint32_t>(fx + (fy - fx) * t + 0.5f);
  };
  return (lerp(a >> 24, b >> 24) << 24) | (lerp(a >> 16, b >> 16) << 16) | (lerp(a >> 8, b >> 8) << 8) |
         lerp(a, b);
}

std::uint32_t Shade(std::uint32_t c, float f) {
  // Alpha is kept; each of R, G and B is scaled, rounded and clamped. For example, f = 1.2 on
  // 0xFF80C0F0 gives R 154, G 230 and B 288 clamped to 255.
  auto s = [f](int v) { return std::clamp(static_cast<int>(std::lround(v * f)), 0, 255); };
  return Argb(ChannelA(c), s(ChannelR(c)), s(ChannelG(c)), s(ChannelB(c)));
}

Canvas::Canvas(int width, int height, std::uint32_t fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Canvas::Clear(std::uint32_t c) {
  std::fill(pixels_.begin(), pixels_.end(), c);
}

void Canvas::Blend(int x, int y, std::uint32_t c, float coverage) {
  // Off-canvas pixels are silently skipped, so shapes may overhang the edges. Coverage is capped
  // at 1 but not floored, and a negative coverage yields sa <= 0 and returns early.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (coverage > 1.0f) coverage = 1.0f;
  // Source alpha scaled by coverage and rounded; for example, alpha 200 at coverage 0.5 gives 100.
  const int sa = static_cast<int>(static_cast<float>(c >> 24) * coverage + 0.5f);
  if (sa <= 0) return;
  std::uint32_t& d = pixels_[static_cast<size_t>(y) * width_ + x];
  const int da = static_cast<int>(d >> 24);
  // For an opaque source or a transparent destination, the general formula below gives this same
  // result, so this is only a shortcut.
  if (sa >= 255 || da == 0) {
    d = (c & 0x00FFFFFFu) | (static_cast<std::uint32_t>(sa) << 24);
    return;
  }
  // Straight-alpha "over": out = (src * sa + dst * da * (1 - sa)) / outAlpha, in 8-bit steps.
  const int dw = da * (255 - sa);  // destination weight, scaled by 255
  const int ow = sa * 255 + dw;    // output alpha, scaled by 255
  auto ch = [&](int shift) {
    const int sc = static_cast<int>((c >> shift) & 0xFF), dc = static_cast<int>((d >> shift) & 0xFF);
    return static_cast<std::uint32_t>((sc * sa * 255 + dc * dw + ow / 2) / ow);
  };
  // Adding 127 before dividing rounds the output alpha to the nearest step rather than down.
  const std::uint32_t oa = static_cast<std::uint32_t>((ow + 127) / 255);
  d = (oa << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

Canvas::Paint Canvas::Solid(std::uint32_t c) {
  // Paints capture their arguments by value and are called with pixel-centre coordinates, so they
  // can outlive their inputs.
  return [c](float, float) { return c; };
}
Canvas::Paint Canvas::Vertical(float y0, float y1, std::uint32_t c0, std::uint32_t c1) {
  // The span is floored at 1, so an empty or reversed span cannot divide by zero; with y1 < y0 it
  // becomes a hard step at y0. For example, with y0 10 and y1 110, a pixel at y 60.5 gets t =
  // 0.505.
  return [=](float, float y) { return Mix(c0, c1, (y - y0) / std::max(1.0f, y1 - y0)); };
}
Canvas::Paint Canvas::Horizontal(float x0, float x1, std::uint32_t c0, std::uint32_t c1) {
  return [=](float x, float) { return Mix(c0, c1, (x - x0) / std::max(1.0f, x1 - x0)); };
}
Canvas::Paint Canvas::Radial(float cx, float cy, float r, std::uint32_t inner, std::uint32_t outer) {
  // The distance from the centre over r drives the mix, and Mix's clamp keeps every pixel beyond r
  // at `outer`.
  return [=](float x, float y) { return Mix(inner, outer, std::hypot(x - cx, y - cy) / std::max(1.0f, r)); };
}

void Canvas::FillCoverage(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& coverage,
                          const Paint& paint) {
  // The box is inclusive and clipped to the canvas; an inverted box simply runs no loop. Each
  // pixel's coverage and paint are sampled at its centre (x + 0.5, y + 0.5), and it is blended
  // only where coverage is positive.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_ - 1);
  y1 = std::min(y1, height_ - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float cov = coverage(px, py);
      if (cov > 0.0f) Blend(x, y, paint(px, py), cov);
    }
}

void Canvas::FillRect(float x, float y, float w, float h, const Paint& paint) {
  FillCoverage(
      static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), static_cast<int>(std::ceil(x + w)),
      static_cast<int>(std::ceil(y + h)),
      [=](float px, float py) {
        // Per axis, the pixel's right edge minus the rectangle's start and the rectangle's end
        // minus the pixel's left edge, clamped, gives an edge ramp. For example, x = 10.25 gives
        // pixel 10 a coverage of 0.75.
        float cx = Clamp01(std::min(px + 0.5f - x, x + w - (px - 0.5f)));
        float cy = Clamp01(std::min(py + 0.5f - y, y + h - (py - 0.5f)));
        return std::min(cx, 1.0f) * std::min(cy, 1.0f);
      },
      paint);
}

void Canvas::FillRoundRect(float x, float y, float w, float h, float radius, const Paint& paint) {
  // hx and hy are the half sizes of the inner box whose rounded offset by radius forms the shape.
  // d is a signed distance, negative inside, and 0.5 - d spreads a one-pixel ramp centred on the
  // edge. The box is padded by 1 to hold that ramp.
  float cx = x + w / 2, cy = y + h / 2;
  float hx = w / 2 - radius, hy = h / 2 - radius;
  FillCoverage(
      static_cast<int>(x) - 1, static_cast<int>(y) - 1, static_cast<int>(x + w) + 1,
      static_cast<int>(y + h) + 1,
      [=](float px, float py) {
        float qx = std::max(std::fabs(px - cx) - hx, 0.0f);
        float qy = std::max(std::fabs(py - cy) - hy, 0.0f);
        float d = std::hypot(qx, qy) - radius;
        return Clamp01(0.5f - d);
      },
      paint);
}

void Canvas::StrokeRoundRect(float x, float y, float w, float h, float radius, float thickness,
                             std::uint32_t c) {
  float cx = x + w / 2, cy = y + h / 2;
  float hx = w / 2 - radius, hy = h / 2 - radius;
  FillCoverage(
      static_cast<int>(x) - 1, static_cast<int>(y) - 1, static_cast<int>(x + w) + 1,
      static_cast<int>(y + h) + 1,
      [=](float px, float py) {
        float qx = std::max(std::fabs(px - cx) - hx, 0.0f);
        float qy = std::max(std::fabs(py - cy) - hy, 0.0f);
        float d = std::hypot(qx, qy) - radius;
        // The first factor is inside the outer edge and the second is outside the edge moved
        // thickness inward. For thickness 2, d = -1 gives 1 and d = -2.5 gives 0.
        return Clamp01(0.5f - d) * Clamp01(0.5f + d + thickness);
      },
      Solid(c));
}

void Canvas::FillCircle(float cx, float cy, float r, const Paint& paint) {
  FillCoverage(
      static_cast<int>(cx - r) - 1, static_cast<int>(cy - r) - 1, static_cast<int>(cx + r) + 1,
      static_cast<int>(cy + r) + 1,
      [=](float px, float py) { return Clamp01(r - std::hypot(px - cx, py - cy) + 0.5f); }, paint);
}

void Canvas::FillEllipse(float cx, float cy, float rx, float ry, const Paint& paint) {
  FillCoverage(
      static_cast<int>(cx - rx) - 1, static_cast<int>(cy - ry) - 1, static_cast<int>(cx + rx) + 1,
      static_cast<int>(cy + ry) + 1,
      [=](float px, float py) {
        float nx = (px - cx) / rx, ny = (py - cy) / ry;
        float k = std::sqrt(nx * nx + ny * ny);
        // Scaling (k - 1) by the smaller radius approximates the distance to the edge. It is about
        // right along the short axis and gives a softer ramp along the long one.
        float d = (k - 1.0f) * std::min(rx, ry);
        return Clamp01(0.5f - d);
      },
      paint);
}

void Canvas::Ring(float cx, float cy, float r, float thickness, std::uint32_t c) {
  FillCoverage(
      static_cast<int>(cx - r) - 1, static_cast<int>(cy - r) - 1, static_cast<int>(cx + r) + 1,
      static_cast<int>(cy + r) + 1,
      [=](float px, float py) {
        float d = std::hypot(px - cx, py - cy);
        // Coverage is kept only in the band from r - thickness to r, with half-pixel ramps on both
        // sides.
        return Clamp01(r - d + 0.5f) * Clamp01(d - (r - thickness) + 0.5f);
      },
      Solid(c));
}

void Canvas::Line(float x0, float y0, float x1, float y1, float thickness, std::uint32_t c) {
  float r = thickness / 2;
  float dx = x1 - x0, dy = y1 - y0;
  // Flooring len2 turns a zero-length line into a round dot of diameter thickness: t becomes 0
  // instead of dividing by zero.
  float len2 = std::max(dx * dx + dy * dy, 1e-6f);
  FillCoverage(
      static_cast<int>(std::min(x0, x1) - r) - 1, static_cast<int>(std::min(y0, y1) - r) - 1,
      static_cast<int>(std::max(x0, x1) + r) + 1, static_cast<int>(std::max(y0, y1) + r) + 1,
      [=](float px, float py) {
        // Each pixel centre is projected onto the segment and clamped to its ends, which gives the
        // stroke round caps.
        float t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f);
        float d = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
        return Clamp01(r - d + 0.5f);
      },
      Solid(c));
}

void Canvas::FillPolygon(const std::vector<Point>& pts, const Paint& paint) {
  // With fewer than three points nothing is drawn. Unlike the other shapes, polygons are scanned
  // row by row rather than going through FillCoverage.
  if (pts.size() < 3) return;
  float minY = pts[0].y, maxY = pts[0].y, minX = pts[0].x, maxX = pts[0].x;
  for (const Point& p : pts) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
  }
  const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
  const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(maxY)));
  const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
  const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(maxX)));
  // A box wholly off-canvas horizontally returns here; a vertical miss just leaves the row loop
  // empty.
  if (x1 < x0) return;
  constexpr int kSub = 4;  // sub-rows per pixel row; spans are exact across
  std::vector<float> cover(static_cast<size_t>(x1 - x0 + 2));
  std::vector<float> xs;
  for (int y = y0; y <= y1; ++y) {
    std::fill(cover.begin(), cover.end(), 0.0f);
    for (int s = 0; s < kSub; ++s) {
      // Each row is sampled at four sub-row centres: y + 0.125, 0.375, 0.625 and 0.875.
      const float sy = y + (s + 0.5f) / kSub;
      xs.clear();
      // j trails i, so every edge is visited, including the closing edge from the last point to
      // the first. The strict > on both ends counts a vertex lying on sy once and skips horizontal
      // edges, which would otherwise divide by zero.
      for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        if ((pts[i].y > sy) != (pts[j].y > sy))
          xs.push_back((pts[j].x - pts[i].x) * (sy - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x);
      }
      std::sort(xs.begin(), xs.end());
      // Sorted crossings are paired for the even-odd rule; an unpaired last crossing is ignored.
      for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        const float a = std::max(xs[k], static_cast<float>(x0)),
                    b = std::min(xs[k + 1], static_cast<float>(x1 + 1));
        if (b <= a) continue;
        // Each pixel gets its exact horizontal overlap divided by kSub. For example, the span 10.3
        // to 12.6 adds 0.7/4 to pixel 10, 1/4 to pixel 11 and 0.6/4 to pixel 12.
        for (int x = static_cast<int>(std::floor(a)); x < b && x <= x1; ++x) {
          const float l = std::max(a, static_cast<float>(x)), r = std::min(b, static_cast<float>(x + 1));
          if (r > l) cover[static_cast<size_t>(x - x0)] += (r - l) / kSub;
        }
      }
    }
    for (int x = x0; x <= x1; ++x) {
      const float c = cover[static_cast<size_t>(x - x0)];
      // The cap only absorbs float rounding, since even-odd spans within a sub-row do not overlap.
      if (c > 0.0f) Blend(x, y, paint(x + 0.5f, y + 0.5f), std::min(c, 1.0f));
    }
  }
}

void Canvas::Glow(float cx, float cy, float r, std::uint32_t c, float power) {
  FillCoverage(
      static_cast<int>(cx - r) - 1, static_cast<int>(cy - r) - 1, static_cast<int>(cx + r) + 1,
      static_cast<int>(cy + r) + 1,
      [=](float px, float py) {
        float d = std::hypot(px - cx, py - cy) / r;
        // Alpha falls as (1 - d/r)^power; with power 2, half the radius gives 0.25.
        return d >= 1.0f ? 0.0f : std::pow(1.0f - d, power);
      },
      Solid(c));
}

std::vector<Point> Canvas::StarPoints(float cx, float cy, float outer, float inner, int spikes, float turn) {
  std::vector<Point> pts;
  for (int i = 0; i < spikes * 2; ++i) {
    // There are 2 x spikes vertices, alternating between outer and inner radius and stepped by
    // pi/spikes. They start straight up (-pi/2 on a y-down canvas) plus turn.
    float a = turn + static_cast<float>(M_PI) * i / spikes - static_cast<float>(M_PI) / 2;
    float r = (i % 2) ? inner : outer;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

std::vector<Point> Canvas::RegularPolygon(float cx, float cy, float r, int sides, float turn) {
  std::vector<Point> pts;
  for (int i = 0; i < sides; ++i) {
    // Unlike StarPoints, the first vertex sits at angle turn, pointing along +x. Zero sides gives
    // an empty list.
    float a = turn + 2.0f * static_cast<float>(M_PI) * i / sides;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

void Canvas::Grain(std::uint32_t seed, float amount) {
  Noise n(seed);
  for (auto& p : pixels_) {
    // The factor is uniform in [1 - amount, 1 + amount). It is drawn in row-major order, so the
    // same seed and size give the same grain. Alpha is kept by Shade.
    float f = 1.0f + amount * (n.Unit() - 0.5f) * 2.0f;
    p = Shade(p, f);
  }
}

void Canvas::Vignette(float amount) {
  float cx = width_ / 2.0f, cy = height_ / 2.0f;
  float maxD = std::hypot(cx, cy);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / maxD;
      // Distance is normalised so a corner is about 1. With amount 0.4 the corners get about 0.6
      // and halfway out gets 0.9; Shade clamps at black.
      float f = 1.0f - amount * d * d;
      Set(x, y, Shade(At(x, y), f));
    }
}

void Canvas::Draw(const Canvas& src, int x, int y) {
  for (int j = 0; j < src.height_; ++j)
    for (int i = 0; i < src.width_; ++i) {
      std::uint32_t c = src.At(i, j);
      // Fully transparent source pixels are skipped, and Blend clips anything landing outside this
      // canvas.
      if (c >> 24) Blend(x + i, y + j, c);
    }
}

void Canvas::DrawScaled(const Canvas& src, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // Nearest sampling uses integer division. For example, a 64-wide source drawn at w 100 reads
      // column 99 * 64 / 100 = 63, and min keeps it inside.
      std::uint32_t c = src.At(std::min(src.width_ - 1, i * src.width_ / w),
                               std::min(src.height_ - 1, j * src.height_ / h));
      if (c >> 24) Blend(x + i, y + j, c);
    }
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
  Canvas out(w, h);
  // The output starts transparent, and any area outside this canvas stays so. For example, x = -3
  // copies source column 0 into output column 3.
  const int x0 = std::max(0, x), x1 = std::min(width_, x + w);
  if (x1 <= x0) return out;
  for (int j = 0; j < h; ++j) {
    if (y + j < 0 || y + j >= height_) continue;
    const std::uint32_t* src = &pixels_[static_cast<size_t>(y + j) * width_ + x0];
    std::copy(src, src + (x1 - x0), &out.pixels_[static_cast<size_t>(j) * w + (x0 - x)]);
  }
  return out;
}

int Canvas::TextWidth(const std::string& utf8, const TextStyle& style) {
  TTF_Font* font = OpenFont(style, 0);
  int w = 0, h = 0;
  if (!font || utf8.empty() || TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
  // Measured with the plain font, plus the outline on both sides and the shadow offset, matching
  // the area Text covers. Returns 0 for a missing font, empty text or a failed measurement.
  return w + 2 * style.outline + style.shadow;
}

int Canvas::LineHeight(const TextStyle& style) {
  TTF_Font* font = OpenFont(style, 0);
  // Without a font, the point size stands in as the height.
  return font ? TTF_FontHeight(font) + 2 * style.outline : style.size;
}

int Canvas::Text(const std::string& utf8, float x, float y, const TextStyle& style, Align align) {
  int w = TextWidth(utf8, style);
  if (w == 0) return 0;
  int px = static_cast<int>(std::lround(x));
  // Alignment uses the full width, outline and shadow included; the centre offset uses integer
  // halving.
  if (align == Align::kCenter) px -= w / 2;
  if (align == Align::kRight) px -= w;
  int py = static_cast<int>(std::lround(y));
  const int o = style.outline;
  // Draw order is shadow, then outline, then fill, so the fill ends up on top. The shadow reuses
  // the outlined coverage so it follows the outlined silhouette.
  if (style.shadow > 0) {
    SDL_Surface* s = RenderCoverage(utf8, style, o);
    BlendCoverage(*this, s, px + style.shadow, py + style.shadow, style.shadowColour);
    SDL_FreeSurface(s);
  }
  if (o > 0) {
    SDL_Surface* s = RenderCoverage(utf8, style, o);
    BlendCoverage(*this, s, px, py, style.outlineColour);
    SDL_FreeSurface(s);
  }
  SDL_Surface* s = RenderCoverage(utf8, style, 0);
  // The plain glyphs are shifted by o so they sit inside the area the outline pass drew.
  BlendCoverage(*this, s, px + o, py + o, style.colour);
  SDL_FreeSurface(s);
  return w;
}

int Canvas::TextWrapped(const std::string& utf8, float x, float y, int width, const TextStyle& style,
                        Align align) {
  std::vector<std::string> lines;
  std::string line, word;
  // Greedy wrapping: a word joins the line unless the joined text exceeds width. A line's first
  // word is always kept, so an overlong word stands alone, and repeated spaces collapse.
  auto flushWord = [&]() {
    if (word.empty()) return;
    std::string candidate = line.empty() ? word : line + " " + word;
    if (!line.empty() && TextWidth(candidate, style) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
    word.clear();
  };
  for (char ch : utf8) {
    if (ch == ' ') {
      flushWord();
    } else if (ch == '\n') {
      flushWord();
      lines.push_back(line);
      line.clear();
    } else {
      word += ch;
    }
  }
  flushWord();
  // A trailing empty line is dropped, so text ending in a newline adds no extra line.
  if (!line.empty()) lines.push_back(line);
  int lh = LineHeight(style);
  // This is the anchor for each line's Text call, which then offsets by that line's own width.
  float ax = align == Align::kCenter ? x + width / 2.0f : (align == Align::kRight ? x + width : x);
  for (size_t i = 0; i < lines.size(); ++i) Text(lines[i], ax, y + static_cast<float>(i * lh), style, align);
  return static_cast<int>(lines.size()) * lh;
}

std::vector<std::uint8_t> Canvas::EncodePng() const {
  std::vector<std::uint8_t> out;
  if (width_ <= 0 || height_ <= 0) return out;
  // The surface wraps the pixel vector directly and is only read by the save, so the const_cast is
  // not written through.
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels_.data()), width_,
                                                         height_, 32, width_ * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surf) return out;
  // The buffer is sized as raw pixels plus a margin per row and a fixed margin. Bytes are kept
  // only after a successful save, up to the stream's position.
  std::vector<std::uint8_t> buffer(static_cast<size_t>(width_) * height_ * 4 +
                                   static_cast<size_t>(height_) * 8 + 65536);
  SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  if (rw && IMG_SavePNG_RW(surf, rw, 0) == 0) {
    Sint64 size = SDL_RWtell(rw);
    if (size > 0) out.assign(buffer.begin(), buffer.begin() + size);
  }
  if (rw) SDL_RWclose(rw);
  SDL_FreeSurface(surf);
  return out;
}

bool InitText() {
  // IMG_Init's result is not checked; only TTF_Init decides success.
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "contentbuilder: TTF_Init failed: %s\n", TTF_GetError());
    return false;
  }
  IMG_Init(IMG_INIT_PNG);
  return true;
}

void CloseText() {
  // Every cached font is closed before TTF_Quit and the cache is cleared. Text use after this
  // needs InitText again.
  for (auto& [key, font] : FontCache()) TTF_CloseFont(font);
  FontCache().clear();
  IMG_Quit();
  TTF_Quit();
}

}  // namespace content
