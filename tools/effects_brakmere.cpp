// Game A's effects sprite set: media.sfp 56. Particles are drawn under a transform whose
// translation is the particle's position, so every frame is centred on the origin. The first
// picture (texture 0) holds the ribbon trails: 16 columns of 32 texels in its top quarter.
// Pixel work: optimised in every build type (see canvas.cpp).
#pragma GCC optimize("O2")
#include <algorithm>
#include <cmath>

#include "tools/art.h"
#include "tools/content.h"

namespace content {

namespace {

constexpr float kPi = 3.14159265f;

Canvas Soft(int size, std::uint32_t colour, float power) {
  Canvas c(size, size);
  c.Glow(size / 2.0f, size / 2.0f, size / 2.0f, colour, power);
  return c;
}

Canvas Sparkle(int size, std::uint32_t colour) {
  Canvas c(size, size);
  const float h = size / 2.0f;
  c.Glow(h, h, h * 0.7f, WithAlpha(colour, 120), 1.5f);
  c.FillPolygon(Canvas::StarPoints(h, h, h, h * 0.18f, 4),
                Canvas::Radial(h, h, h, 0xFFFFFFFF, WithAlpha(colour, 0)));
  return c;
}

Canvas Shard(int size, std::uint32_t colour, unsigned seed) {
  Canvas c(size, size);
  Noise n(seed);
  const float h = size / 2.0f;
  std::vector<Point> pts;
  for (int i = 0; i < 5; ++i) {
    float a = i * 2 * kPi / 5 + n.Range(-0.3f, 0.3f);
    float r = h * n.Range(0.5f, 0.95f);
    pts.push_back({h + r * std::cos(a), h + r * std::sin(a)});
  }
  c.FillPolygon(
      pts, Canvas::Radial(h * 0.7f, h * 0.7f, h * 1.4f, Mix(colour, 0xFFFFFFFF, 0.4f), Shade(colour, 0.6f)));
  return c;
}

Canvas TrailPicture() {
  Canvas c(512, 512);
  // Column k: a ribbon that is bright in the middle and fades to the sides, tinted per column.
  for (int k = 0; k < 16; ++k) {
    const std::uint32_t tint = k < 10 ? Mix(PieceColour(k), 0xFFFFFFFF, 0.35f) : 0xFFFFFFFF;
    for (int x = 0; x < 32; ++x) {
      float d = std::fabs(x + 0.5f - 16.0f) / 16.0f;
      int a = static_cast<int>(255 * std::pow(std::max(0.0f, 1.0f - d), 1.5f));
      for (int y = 0; y < 128; ++y) c.Set(k * 32 + x, y, WithAlpha(tint, a));
    }
  }
  return c;
}

}  // namespace

void BuildEffectsBank(BankBuilder& bank) {
  bank.AddPicture("fx56trails.png", TrailPicture());  // texture 0

  // 0: a soft dot and (frame 1) the ring of light that game B lays over a ready power-up button.
  {
    Canvas ring(64, 64);
    ring.Glow(32, 32, 32, 0x80FFFFFF, 1.0f);
    ring.Ring(32, 32, 30, 4, 0xC0FFFFFF);
    bank.CentredAnimation(0, {Soft(16, 0xFFFFFFFF, 2.0f), ring});
  }
  // 1: the white sparkle; 2: the tinted spark (frame 0) and a petal (frame 1).
  bank.CentredAnimation(1, {Sparkle(24, 0xFFFFFFFF)});
  {
    Canvas petal(18, 18);
    petal.FillEllipse(9, 9, 8, 4, Canvas::Radial(7, 8, 9, 0xFFFFFFFF, 0xFFE0E8FF));
    bank.CentredAnimation(2, {Soft(20, 0xFFFFFFFF, 1.2f), petal});
  }
  bank.CentredAnimation(3, {Soft(32, 0xFFFFFFFF, 2.0f)});
  // 4: a large soft glow disc.
  bank.CentredAnimation(4, {Soft(64, 0xFFFFFFFF, 1.8f)});
  // 5: a debris shard.
  bank.CentredAnimation(5, {Shard(16, 0xFFE8E0D0, 5)});
  bank.CentredAnimation(6, {Soft(24, 0xFFFFFFFF, 1.0f)});
  // 7: the hover halo (radius 42) and a shock ring.
  {
    Canvas halo(84, 84);
    halo.Glow(42, 42, 42, 0xA0FFF0C0, 1.0f);
    for (int i = 0; i < 12; ++i) {
      float a = i * kPi / 6;
      halo.Line(42 + 22 * std::cos(a), 42 + 22 * std::sin(a), 42 + 41 * std::cos(a), 42 + 41 * std::sin(a), 3,
                0x90FFFFFF);
    }
    Canvas ring(64, 64);
    ring.Ring(32, 32, 30, 6, 0xC0FFFFFF);
    bank.CentredAnimation(7, {halo, ring});
  }
  bank.CentredAnimation(8, {Soft(24, 0xFFFFFFFF, 3.0f)});
  // 9: two soft sparkles (fireworks, hover and hit sparks).
  bank.CentredAnimation(9, {Sparkle(32, 0xFFFFFFFF), Soft(32, 0xFFFFFFFF, 1.4f)});
  // 10: the star flash.
  {
    Canvas star(64, 64);
    star.Glow(32, 32, 30, 0x80FFFFFF, 1.5f);
    star.FillPolygon(Canvas::StarPoints(32, 32, 31, 7, 8),
                     Canvas::Radial(32, 32, 32, 0xFFFFFFFF, 0x40FFFFFF));
    bank.CentredAnimation(10, {star});
  }
  // 11: the flare ring (radius 25).
  {
    Canvas ring(54, 54);
    ring.Glow(27, 27, 27, 0x50FFFFFF, 1.0f);
    ring.Ring(27, 27, 25, 4, 0xE0FFFFFF);
    // Frames 1 and 2 (a soft glow and a star) serve game B's figure glow and reshuffle.
    Canvas star(54, 54);
    star.FillPolygon(Canvas::StarPoints(27, 27, 26, 8, 6),
                     Canvas::Radial(27, 27, 27, 0xFFFFFFFF, 0x30FFFFFF));
    bank.CentredAnimation(11, {ring, Soft(54, 0xFFFFFFFF, 1.5f), star});
  }
  // 12: small debris.
  bank.CentredAnimation(12, {Shard(12, 0xFFFFFFFF, 12)});
  bank.CentredAnimation(13, {Soft(16, 0xFFFFFFFF, 1.0f)});
  bank.CentredAnimation(14, {Soft(16, 0xFFFFFFFF, 1.0f)});
  bank.CentredAnimation(15, {Soft(16, 0xFFFFFFFF, 1.0f)});
  // 16: light rays, pointing along +x: a thin bright beam (sparks, centred) and a wide soft shaft
  // (the glows that lean in from the corners or rise over the menu and the map). The shaft starts
  // at its origin, the light's source, and shines only the way it points: a glow rising from the
  // foot of the map lights the map above it and none of the prompt below. Several shafts overlap
  // additively and grow to five times this size, so the shaft is faint, with no hard edge, and
  // leaves buttons and texts under it readable.
  {
    Canvas thin(128, 48);
    thin.FillPolygon({{0, 24 - 8 * 0.3f}, {128, 16}, {128, 32}, {0, 24 + 8 * 0.3f}},
                     Canvas::Horizontal(0, 128, 0xC0FFFFFF, 0x00FFFFFF));
    Canvas shaft(128, 48);
    for (int x = 0; x < 128; ++x) {
      const float t = (static_cast<float>(x) + 0.5f) / 128.0f;
      const float halfWidth = 7.0f + 15.0f * t;
      const float along = std::pow(1.0f - t, 1.3f) * std::min(1.0f, t * 8.0f);
      for (int y = 0; y < 48; ++y) {
        const float d = (static_cast<float>(y) + 0.5f - 24.0f) / halfWidth;
        const int a = static_cast<int>(0x60 * along * std::exp(-2.5f * d * d));
        shaft.Set(x, y, WithAlpha(0xFFFFFFFF, a));
      }
    }
    bank.SetAnimation(16, {bank.CentredFrame(thin), bank.ImageFrame(shaft, 0, -shaft.Height() / 2)});
  }
  bank.CentredAnimation(17, {Soft(16, 0xFFFFFFFF, 1.0f)});
  // 18: ice debris (5); 19: a flying piece by colour type (0-9) and the wildcard (10);
  // 20: stone debris (3); 22: layer debris, five per layer level.
  {
    std::vector<Canvas> ice;
    for (int i = 0; i < 5; ++i) ice.push_back(Shard(14, 0xFFB0E8FF, 100 + i));
    bank.CentredAnimation(18, ice);
    std::vector<Canvas> pieces;
    for (int t = 0; t < 10; ++t) pieces.push_back(PieceImage(t, 30));
    Canvas wild(30, 30);
    wild.FillPolygon(Canvas::StarPoints(15, 15, 14, 6, 5),
                     Canvas::Radial(15, 15, 15, 0xFFFFFFFF, 0xFFB080FF));
    pieces.push_back(wild);
    bank.CentredAnimation(19, pieces);
    std::vector<Canvas> stone;
    for (int i = 0; i < 3; ++i) stone.push_back(Shard(14, 0xFF8A8A8A, 200 + i));
    bank.CentredAnimation(20, stone);
    bank.CentredAnimation(21, {Soft(16, 0xFFFFFFFF, 1.0f)});
    std::vector<Canvas> layers;
    const std::uint32_t layerColours[4] = {0xFFC0A070, 0xFF70A0C0, 0xFFA070C0, 0xFFC07070};
    for (int l = 0; l < 4; ++l)
      for (int i = 0; i < 5; ++i) layers.push_back(Shard(12, layerColours[l], 300 + l * 5 + i));
    bank.CentredAnimation(22, layers);
  }
  // 23: smoke puffs (3).
  {
    std::vector<Canvas> smoke;
    for (int i = 0; i < 3; ++i) {
      Canvas s(32, 32);
      Noise n(400 + i);
      for (int k = 0; k < 4; ++k) s.Glow(n.Range(10, 22), n.Range(10, 22), n.Range(8, 12), 0x60C8C8C8, 1.2f);
      smoke.push_back(s);
    }
    bank.CentredAnimation(23, smoke);
  }
  // 24: the burst disc (radius 20) and the bomb's blast area (radius 20).
  {
    Canvas disc(40, 40);
    disc.Glow(20, 20, 20, 0xFFFFFFFF, 0.8f);
    Canvas area(40, 40);
    area.FillCircle(20, 20, 19, 0x40FF8040);
    area.Ring(20, 20, 19, 2, 0xC0FFA060);
    bank.CentredAnimation(24, {disc, area});
  }
  // 25: the goal's glow and the pointer over a suggested power-up (pointing down).
  {
    Canvas glow(80, 40);
    glow.FillEllipse(40, 20, 38, 16, Canvas::Radial(40, 20, 40, 0xFFFFE080, 0x00FFE080));
    Canvas pointer(30, 36);
    pointer.FillPolygon({{2, 2}, {28, 2}, {15, 34}}, Canvas::Vertical(0, 36, 0xFFFFF080, 0xFFE08020));
    bank.CentredAnimation(25, {glow, pointer});
  }
  // 26: layer sparkles for square (0) and hexagonal (1) cells.
  {
    Canvas sq(24, 24);
    sq.FillPolygon({{12, 0}, {24, 12}, {12, 24}, {0, 12}},
                   Canvas::Radial(12, 12, 12, 0xFFFFFFFF, 0x00FFFFFF));
    Canvas hex(24, 24);
    hex.FillPolygon(Canvas::RegularPolygon(12, 12, 12, 6, 0),
                    Canvas::Radial(12, 12, 12, 0xFFFFFFFF, 0x00FFFFFF));
    bank.CentredAnimation(26, {sq, hex});
  }
  // 27: the glow behind floating texts: an oval that fades to nothing at its rim, so that the
  // glows of two lines close together merge instead of showing their edges.
  {
    Canvas g(160, 48);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 160; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f - 80.0f) / 78.0f;
        const float dy = (static_cast<float>(y) + 0.5f - 24.0f) / 22.0f;
        const float r = std::sqrt(dx * dx + dy * dy);
        const int a = r >= 1.0f ? 0 : static_cast<int>(0x90 * std::pow(1.0f - r, 1.2f));
        g.Set(x, y, WithAlpha(0xFFFFFFFF, a));
      }
    bank.CentredAnimation(27, {g});
  }
  // 28: the full flash of a chapter change (scaled ten times).
  bank.CentredAnimation(28, {Soft(96, 0xFFFFFFFF, 0.6f)});
  bank.CentredAnimation(29, {Soft(16, 0xFFFFFFFF, 1.0f)});
  // 30: chimney smoke over the map.
  bank.CentredAnimation(30, {Soft(40, 0x90A0A0A8, 1.3f)});
}

}  // namespace content
