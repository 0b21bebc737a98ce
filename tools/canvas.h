// A small software canvas for drawing the placeholder art: straight-alpha ARGB pixels, anti-aliased
// shapes, gradients and text, encoded to PNG in memory. Everything is deterministic: the same calls
// give the same bytes on every run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace content {

// ARGB colour helpers.
constexpr std::uint32_t Argb(int a, int r, int g, int b) {
  return (static_cast<std::uint32_t>(a & 0xFF) << 24) | (static_cast<std::uint32_t>(r & 0xFF) << 16) |
         (static_cast<std::uint32_t>(g & 0xFF) << 8) | static_cast<std::uint32_t>(b & 0xFF);
}
constexpr std::uint32_t Rgb(std::uint32_t rgb) {
  return 0xFF000000u | rgb;
}
std::uint32_t WithAlpha(std::uint32_t c, int alpha);
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, float t);  // t = 0 gives a, 1 gives b
std::uint32_t Shade(std::uint32_t c, float f);                 // multiplies RGB by f (clamped)

struct Point {
  float x, y;
};

// A deterministic pseudo-random source for textures (never the C runtime's rand()).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  std::uint32_t Next();
  float Unit() { return static_cast<float>(Next() & 0xFFFFFF) / 16777216.0f; }  // [0, 1)
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

 private:
  std::uint32_t state_;
};

enum class Align { kLeft, kCenter, kRight };

struct TextStyle {
  int size = 16;
  bool bold = true;
  bool serif = false;
  std::uint32_t colour = 0xFFFFFFFF;
  int outline = 0;  // pixels of dark outline around the glyphs
  std::uint32_t outlineColour = 0xFF000000;
  int shadow = 0;  // offset of a drop shadow, 0 for none
  std::uint32_t shadowColour = 0x99000000;
};

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, std::uint32_t fill = 0);

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  void Set(int x, int y, std::uint32_t c) { pixels_[static_cast<size_t>(y) * width_ + x] = c; }
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

  // Composites colour c over pixel (x, y) with extra coverage 0..1 (out-of-range pixels ignored).
  void Blend(int x, int y, std::uint32_t c, float coverage = 1.0f);
  void Clear(std::uint32_t c);

  // Fills: a paint gives the colour at a pixel centre.
  using Paint = std::function<std::uint32_t(float x, float y)>;
  static Paint Solid(std::uint32_t c);
  static Paint Vertical(float y0, float y1, std::uint32_t c0, std::uint32_t c1);
  static Paint Horizontal(float x0, float x1, std::uint32_t c0, std::uint32_t c1);
  static Paint Radial(float cx, float cy, float r, std::uint32_t inner, std::uint32_t outer);

  void FillRect(float x, float y, float w, float h, const Paint& paint);
  void FillRect(float x, float y, float w, float h, std::uint32_t c) { FillRect(x, y, w, h, Solid(c)); }
  void FillRoundRect(float x, float y, float w, float h, float radius, const Paint& paint);
  void FillRoundRect(float x, float y, float w, float h, float radius, std::uint32_t c) {
    FillRoundRect(x, y, w, h, radius, Solid(c));
  }
  void StrokeRoundRect(float x, float y, float w, float h, float radius, float thickness, std::uint32_t c);
  void FillCircle(float cx, float cy, float r, const Paint& paint);
  void FillCircle(float cx, float cy, float r, std::uint32_t c) { FillCircle(cx, cy, r, Solid(c)); }
  void FillEllipse(float cx, float cy, float rx, float ry, const Paint& paint);
  void Ring(float cx, float cy, float r, float thickness, std::uint32_t c);
  void Line(float x0, float y0, float x1, float y1, float thickness, std::uint32_t c);
  // Any simple polygon (even-odd rule), 4 x 4 supersampled.
  void FillPolygon(const std::vector<Point>& pts, const Paint& paint);
  void FillPolygon(const std::vector<Point>& pts, std::uint32_t c) { FillPolygon(pts, Solid(c)); }
  // A soft round glow: alpha falls from the centre to 0 at radius r.
  void Glow(float cx, float cy, float r, std::uint32_t c, float power = 2.0f);

  // Shapes as point lists.
  static std::vector<Point> StarPoints(float cx, float cy, float outer, float inner, int spikes,
                                       float turn = 0);
  static std::vector<Point> RegularPolygon(float cx, float cy, float r, int sides, float turn = 0);

  // Multiplies every pixel by a per-pixel noise to give surfaces some grain.
  void Grain(std::uint32_t seed, float amount);
  // Darkens the edges (vignette) by up to `amount`.
  void Vignette(float amount);

  // Composites another canvas at (x, y), optionally scaled to (w, h) with nearest sampling.
  void Draw(const Canvas& src, int x, int y);
  void DrawScaled(const Canvas& src, int x, int y, int w, int h);
  // Copies a region out.
  Canvas Crop(int x, int y, int w, int h) const;

  // Text with the DejaVu fonts; returns the drawn width. Lines are not wrapped.
  int Text(const std::string& utf8, float x, float y, const TextStyle& style, Align align = Align::kLeft);
  // Text wrapped to a width; returns the height used.
  int TextWrapped(const std::string& utf8, float x, float y, int width, const TextStyle& style,
                  Align align = Align::kLeft);
  static int TextWidth(const std::string& utf8, const TextStyle& style);
  static int LineHeight(const TextStyle& style);

  // PNG bytes of the canvas.
  std::vector<std::uint8_t> EncodePng() const;

 private:
  void FillCoverage(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& coverage,
                    const Paint& paint);

  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// Opens the text library once; call before any text drawing, and CloseText at the end.
bool InitText();
void CloseText();

}  // namespace content
