// Pixel work: optimised in every build type (see canvas.cpp).
#pragma GCC optimize("O2")

#include "tools/art.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

constexpr float kPi = 3.14159265f;

// Indexed by the wrapped piece type, in the same order as kShapeNames and the cases of
// DrawPieceShape.
const std::uint32_t kPieceColours[10] = {
    0xFFE03A3A,  // red circle
    0xFFF08A24,  // orange square
    0xFFF2D43A,  // yellow triangle
    0xFF4CC34C,  // green diamond
    0xFF3CCFD8,  // cyan hexagon
    0xFF3A64E8,  // blue star
    0xFF9A4CE0,  // purple pentagon
    0xFFF27AC0,  // pink heart
    0xFFF4F4F4,  // white cross
    0xFF9A6A3A,  // brown octagon
};

const char* const kShapeNames[10] = {"circle", "square",   "triangle", "diamond", "hexagon",
                                     "star",   "pentagon", "heart",    "cross",   "octagon"};

// Samples the parametric heart x = 16 sin³t, y = 13cos t − 5cos 2t − 2cos 3t − cos 4t at 48 steps.
// y is negated so the point faces down in image coordinates, where y grows downward. Scaling by
// r/17 keeps x within about ±0.94r, and the +2 shift lowers the shape to sit near the centre.
std::vector<Point> HeartPoints(float cx, float cy, float r) {
  std::vector<Point> pts;
  for (int i = 0; i < 48; ++i) {
    float t = 2 * kPi * i / 48;
    float x = 16 * std::pow(std::sin(t), 3.0f);
    float y = -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t));
    pts.push_back({cx + x * r / 17.0f, cy + (y + 2) * r / 17.0f});
  }
  return pts;
}

// Traces the twelve corners of a plus sign, with arms reaching a = r from the centre and half as
// wide as b = 0.38r, walking round the outline in order.
std::vector<Point> CrossPoints(float cx, float cy, float r) {
  float a = r, b = r * 0.38f;
  return {{cx - b, cy - a}, {cx + b, cy - a}, {cx + b, cy - b}, {cx + a, cy - b},
          {cx + a, cy + b}, {cx + b, cy + b}, {cx + b, cy + a}, {cx - b, cy + a},
          {cx - b, cy + b}, {cx - a, cy + b}, {cx - a, cy - b}, {cx - b, cy - b}};
}

}  // namespace

// ((type % 10) + 10) % 10 wraps any int into 0..9, negatives included: -3 gives -3, then 7, then
// 7, and 13 gives 3.
std::uint32_t PieceColour(int type) {
  return kPieceColours[((type % 10) + 10) % 10];
}
const char* PieceShapeName(int type) {
  return kShapeNames[((type % 10) + 10) % 10];
}

// Uses the same wrap as PieceColour, so the shape always matches the colour; type 9 reaches the
// octagon through default.
void DrawPieceShape(Canvas& c, int type, float cx, float cy, float r, const Canvas::Paint& paint) {
  switch (((type % 10) + 10) % 10) {
    case 0:
      c.FillCircle(cx, cy, r, paint);
      break;
    case 1:
      c.FillRoundRect(cx - r * 0.85f, cy - r * 0.85f, r * 1.7f, r * 1.7f, r * 0.25f, paint);
      break;
    case 2:
      c.FillPolygon(Canvas::RegularPolygon(cx, cy + r * 0.15f, r * 1.08f, 3, -kPi / 2), paint);
      break;
    case 3:
      c.FillPolygon({{cx, cy - r}, {cx + r * 0.8f, cy}, {cx, cy + r}, {cx - r * 0.8f, cy}}, paint);
      break;
    case 4:
      c.FillPolygon(Canvas::RegularPolygon(cx, cy, r, 6, 0), paint);
      break;
    case 5:
      c.FillPolygon(Canvas::StarPoints(cx, cy + r * 0.06f, r * 1.05f, r * 0.48f, 5), paint);
      break;
    case 6:
      c.FillPolygon(Canvas::RegularPolygon(cx, cy + r * 0.05f, r, 5, -kPi / 2), paint);
      break;
    case 7:
      c.FillPolygon(HeartPoints(cx, cy, r), paint);
      break;
    case 8:
      c.FillPolygon(CrossPoints(cx, cy, r * 0.95f), paint);
      break;
    default:
      c.FillPolygon(Canvas::RegularPolygon(cx, cy, r, 8, kPi / 8), paint);
      break;
  }
}

// r = 0.42·size leaves a margin of 0.08·size for the shadow offset; for size 38, r ≈ 15.96 about a
// centre of 19, leaving roughly 3 px.
Canvas PieceImage(int type, int size, bool highlight) {
  Canvas c(size, size);
  const float cx = size / 2.0f, cy = size / 2.0f, r = size * 0.42f;
  const std::uint32_t col = PieceColour(type);
  // The highlight version returns early with only the glow and a translucent white shape, never
  // the coloured body.
  if (highlight) {
    // The highlight version: a bright rim and glow in the piece's shape.
    c.Glow(cx, cy, size * 0.5f, WithAlpha(Mix(col, 0xFFFFFFFF, 0.6f), 200), 1.2f);
    DrawPieceShape(c, type, cx, cy, r, Canvas::Solid(WithAlpha(0xFFFFFFFF, 150)));
    return c;
  }
  // Order matters because each fill paints over the last. The offset shadow comes first. The dark
  // rim follows at full r, and the lit face at 0.86r leaves a 0.14r ring of rim showing. The gloss
  // goes last.
  DrawPieceShape(c, type, cx + 1.5f, cy + 2.0f, r, Canvas::Solid(0x70000000));  // shadow
  DrawPieceShape(c, type, cx, cy, r, Canvas::Solid(Shade(col, 0.45f)));         // rim
  DrawPieceShape(c, type, cx, cy, r * 0.86f,
                 Canvas::Radial(cx - r * 0.35f, cy - r * 0.4f, r * 1.6f, Mix(col, 0xFFFFFFFF, 0.55f),
                                Shade(col, 0.75f)));
  c.FillEllipse(cx - r * 0.3f, cy - r * 0.42f, r * 0.28f, r * 0.14f, Canvas::Solid(0x90FFFFFF));  // gloss
  return c;
}

// Draws a shadow offset by (3, 4), then the gold rim, then the face inset 4 px on every side. The
// inner radius is radius − 3 but never below 1, so small radii stay drawable.
void DrawPanel(Canvas& c, float x, float y, float w, float h, float radius, std::uint32_t face) {
  c.FillRoundRect(x + 3, y + 4, w, h, radius, 0x60000000);
  c.FillRoundRect(x, y, w, h, radius, Canvas::Vertical(y, y + h, kGold, kGoldDark));
  c.FillRoundRect(x + 4, y + 4, w - 8, h - 8, std::max(1.0f, radius - 3),
                  Canvas::Vertical(y, y + h, Mix(face, 0xFFFFFFFF, 0.25f), Shade(face, 0.88f)));
}

// Same layering as DrawPanel with a 2 px rim; the inner radius is kept at least 1.
void DrawTextPlate(Canvas& c, float x, float y, float w, float h, float radius) {
  c.FillRoundRect(x, y, w, h, radius, kGoldDark);
  c.FillRoundRect(x + 2, y + 2, w - 4, h - 4, std::max(1.0f, radius - 2),
                  Canvas::Vertical(y, y + h, 0xFF24324C, 0xFF101828));
}

void DrawChosenLight(Canvas& c, float cx, float cy, float r, std::uint32_t faceMiddle,
                     std::uint32_t faceEdge) {
  // The glow round the rim, strongest at the rim and gone half a radius beyond it.
  const float reach = 0.5f * r;
  // The per-pixel paint is transparent inside r − 3, so the face area stays clear. From r − 3 to r
  // the alpha is full 255. Beyond r it falls linearly to 0 at r + reach: with r = 40 and reach =
  // 20, a pixel at d = 50 gets out = 0.5 and alpha 127.
  c.FillCircle(cx, cy, r + reach, [=](float x, float y) {
    const float d = std::hypot(x - cx, y - cy);
    if (d < r - 3) return 0u;
    const float out = std::clamp((d - r) / reach, 0.0f, 1.0f);
    return WithAlpha(0xFFFFC858, static_cast<int>(255.0f * (1.0f - out)));
  });
  // The face lit gold, paler in the middle.
  c.FillCircle(cx, cy, r - 3, Canvas::Radial(cx, cy - 0.2f * r, r, faceMiddle, faceEdge));
  // The rings go on last so they sit over both the glow and the face edge.
  c.Ring(cx, cy, r + 2, 8, 0xFFFFE070);
  c.Ring(cx, cy, r, 3, 0xFFFFFCE0);
}

void Caption(Canvas& c, const std::string& text, float cx, float cy, int size, std::uint32_t colour,
             bool outline) {
  TextStyle s;
  s.size = size;
  s.colour = colour;
  // Outline width is size/14, never under 1: size 28 gives 2 and size 10 gives 1. It is 0 when
  // outline is off.
  s.outline = outline ? std::max(1, size / 14) : 0;
  s.outlineColour = kInk;
  int lh = Canvas::LineHeight(s);
  // Text is placed by its top, so moving up half a line height centres the line on cy.
  c.Text(text, cx, cy - lh / 2.0f, s, Align::kCenter);
}

// Steps down one size at a time, measuring with the same outline width Caption uses by default,
// and stops at the first size that fits. The loop never measures size 6: if nothing larger fits it
// returns 6, and a starting size of 6 or less comes back unchanged.
int CaptionSizeToFit(const std::string& text, int size, float width) {
  for (; size > 6; --size) {
    TextStyle s;
    s.size = size;
    s.outline = std::max(1, size / 14);
    if (static_cast<float>(Canvas::TextWidth(text, s)) <= width) break;
  }
  return size;
}

Canvas LabelledPicture(int w, int h, std::uint32_t top, std::uint32_t bottom, const std::string& title,
                       const std::string& subtitle) {
  Canvas c(w, h);
  c.FillRect(0, 0, static_cast<float>(w), static_cast<float>(h),
             Canvas::Vertical(0, static_cast<float>(h), top, bottom));
  c.Vignette(0.5f);
  c.StrokeRoundRect(6, 6, w - 12.0f, h - 12.0f, 10, 3, WithAlpha(kGold, 200));
  // The title size is h/10 clamped to 10..40; for h = 300 it is 30. A subtitle lifts the title by
  // 18, and the subtitle sits 24 below centre at size 15.
  int size = std::clamp(h / 10, 10, 40);
  Caption(c, title, w / 2.0f, h / 2.0f - (subtitle.empty() ? 0 : size * 0.6f), size);
  if (!subtitle.empty())
    Caption(c, subtitle, w / 2.0f, h / 2.0f + size * 0.8f, std::max(9, size / 2), 0xFFF0E0C0);
  return c;
}

Canvas Landscape(int w, int h, std::uint32_t sky0, std::uint32_t sky1, std::uint32_t land, unsigned seed,
                 bool houses, bool trees, bool water) {
  Canvas c(w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // The sky gradient reaches sky1 at 70% of the height and holds below that.
  c.FillRect(0, 0, fw, fh, Canvas::Vertical(0, fh * 0.7f, sky0, sky1));
  // Every random feature below draws from this one Noise in turn, so the flags change the values
  // that later features receive as well as whether features appear.
  Noise n(seed);
  // A sun or moon.
  c.Glow(fw * n.Range(0.15f, 0.85f), fh * n.Range(0.12f, 0.3f), fh * 0.18f, 0x90FFF4C0, 1.5f);
  // Far and near hills.
  for (int layer = 0; layer < 3; ++layer) {
    std::vector<Point> pts;
    // The three hill layers have bases at 0.5, 0.6 and 0.7 of the height. The bottom corners close
    // each polygon, and 41 ridge points span the width.
    float base = fh * (0.5f + 0.1f * layer);
    pts.push_back({0, fh});
    float phase = n.Range(0, 6.28f), freq = n.Range(1.5f, 3.5f);
    for (int i = 0; i <= 40; ++i) {
      float x = fw * i / 40.0f;
      // (sin + 1) lifts the ridge between 0 and 0.16h above its base, shrunk by a quarter per
      // layer, so layer 2 rises at most 0.08h. freq sets how many full waves cross the width.
      float y = base - fh * 0.08f * (std::sin(phase + freq * x / fw * 6.28f) + 1.0f) * (1.0f - 0.25f * layer);
      pts.push_back({x, y});
    }
    pts.push_back({fw, fh});
    // Nearer layers take more of the land colour and darken by a further 10% each.
    std::uint32_t col = Mix(Mix(sky1, land, 0.45f + 0.25f * layer), 0xFF000000, 0.1f * layer);
    c.FillPolygon(pts, Canvas::Solid(col));
  }
  if (water) {
    // The water band covers the bottom 22% over the hills, with 30 short translucent ripple lines
    // inside it.
    c.FillRect(0, fh * 0.78f, fw, fh * 0.22f,
               Canvas::Vertical(fh * 0.78f, fh, Mix(sky1, 0xFF2060A0, 0.5f), 0xFF10284A));
    for (int i = 0; i < 30; ++i) {
      float y = fh * n.Range(0.8f, 0.98f), x = fw * n.Range(0, 1);
      c.Line(x, y, x + fw * n.Range(0.02f, 0.06f), y, 2, 0x50FFFFFF);
    }
  }
  if (trees) {
    for (int i = 0; i < 9; ++i) {
      float x = fw * n.Range(0.02f, 0.98f), y = fh * n.Range(0.62f, 0.76f), s = fh * n.Range(0.05f, 0.09f);
      c.FillRect(x - s * 0.08f, y, s * 0.16f, s * 0.7f, 0xFF4A3020);
      c.FillCircle(x, y - s * 0.2f, s * 0.5f,
                   Canvas::Radial(x - s * 0.2f, y - s * 0.4f, s, 0xFF5FA85A, 0xFF24502A));
    }
  }
  if (houses) {
    for (int i = 0; i < 6; ++i) {
      float x = fw * n.Range(0.05f, 0.9f), y = fh * n.Range(0.64f, 0.74f), s = fh * n.Range(0.06f, 0.09f);
      c.FillRect(x, y, s, s * 0.8f, Canvas::Vertical(y, y + s, 0xFFD8C8A0, 0xFFA08860));
      // The roof triangle overhangs the wall by 0.1s on each side; the door and the lit window
      // follow.
      c.FillPolygon({{x - s * 0.1f, y}, {x + s * 0.5f, y - s * 0.5f}, {x + s * 1.1f, y}}, 0xFF8A3A2A);
      c.FillRect(x + s * 0.4f, y + s * 0.35f, s * 0.2f, s * 0.45f, 0xFF402818);
      c.FillRect(x + s * 0.12f, y + s * 0.2f, s * 0.18f, s * 0.16f, 0xFFFFE08A);
    }
  }
  return c;
}

}  // namespace content
