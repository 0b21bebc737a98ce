// Game A's board sprite set: media.sfp 67. Cells, stones, ice, borders and blocks are drawn at
// their cell's top-left corner (hexagonal set: animations 0-4, 52 x 44 cells; square set:
// animations 5-9, 40 x 40 cells). Pieces and everything drawn at a piece's centre are centred.
// Pixel work: optimised in every build type (see canvas.cpp).
#pragma GCC optimize("O2")
#include <cmath>

#include "tools/art.h"
#include "tools/content.h"

namespace content {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kPieceSize = 38;

std::vector<Point> HexOutline(float w, float h, float inset) {
  const float q = w / 4;
  return {{q + inset * 0.5f, inset},         {w - q - inset * 0.5f, inset}, {w - inset, h / 2},
          {w - q - inset * 0.5f, h - inset}, {q + inset * 0.5f, h - inset}, {inset, h / 2}};
}

// The outline of a cell, `inset` pixels inside its edge.
std::vector<Point> CellOutline(bool hex, int w, int h, float inset) {
  if (hex) return HexOutline(static_cast<float>(w), static_cast<float>(h), inset);
  return {{inset, inset}, {w - inset, inset}, {w - inset, h - inset}, {inset, h - inset}};
}

Canvas Cell(bool hex, int w, int h, int layers) {
  Canvas c(w, h);
  c.FillPolygon(CellOutline(hex, w, h, 0.5f), Canvas::Solid(0xC0101828));
  c.FillPolygon(CellOutline(hex, w, h, 2.0f),
                Canvas::Vertical(0, static_cast<float>(h), 0xB0283C5C, 0xB0182438));
  if (layers > 0) {
    // Each layer is an amber tile; more layers are deeper in colour and carry more studs.
    const std::uint32_t tones[3] = {0xFFD8A860, 0xFFC07830, 0xFF9A4A20};
    const std::uint32_t tone = tones[std::min(layers, 3) - 1];
    c.FillPolygon(CellOutline(hex, w, h, 3.0f),
                  Canvas::Vertical(0, static_cast<float>(h), Mix(tone, 0xFFFFFFFF, 0.3f), tone));
    for (int i = 0; i < layers; ++i) {
      float x = w / 2.0f + (i - (layers - 1) / 2.0f) * 9.0f;
      c.FillCircle(x, h - 8.0f, 3, 0xFF3A1A08);
    }
  }
  return c;
}

Canvas Shine(bool hex, int w, int h) {
  Canvas c(w, h);
  c.FillPolygon(CellOutline(hex, w, h, 2.0f),
                Canvas::Radial(w * 0.3f, h * 0.3f, static_cast<float>(w), 0xB0FFFFFF, 0x20FFFFFF));
  return c;
}

Canvas Stone(int w, int h, bool fixed) {
  Canvas c(w, h);
  const float cx = w / 2.0f, cy = h / 2.0f, r = std::min(w, h) * 0.44f;
  std::vector<Point> rock;
  Noise n(fixed ? 21 : 22);
  for (int i = 0; i < 9; ++i) {
    float a = i * 2 * kPi / 9;
    float rr = r * n.Range(0.82f, 1.0f);
    rock.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
  }
  c.FillPolygon(rock, Canvas::Radial(cx - r * 0.3f, cy - r * 0.3f, r * 1.6f, 0xFFB8B8B0, 0xFF4A4A48));
  c.Line(cx - r * 0.4f, cy - r * 0.1f, cx + r * 0.1f, cy + r * 0.3f, 2, 0x80202020);
  if (fixed) {
    for (int i = 0; i < 4; ++i) {
      float a = kPi / 4 + i * kPi / 2;
      c.FillCircle(cx + r * 0.6f * std::cos(a), cy + r * 0.6f * std::sin(a), 3, 0xFFE0C060);
    }
    c.StrokeRoundRect(3, 3, w - 6.0f, h - 6.0f, 6, 2, 0xFFE0C060);
  }
  return c;
}

Canvas Frozen(bool hex, int w, int h) {
  Canvas c(w, h);
  c.FillPolygon(CellOutline(hex, w, h, 3.0f),
                Canvas::Radial(w * 0.3f, h * 0.2f, static_cast<float>(w), 0x90E8FAFF, 0x7060B0E0));
  c.Line(w * 0.25f, h * 0.3f, w * 0.45f, h * 0.5f, 2, 0xC0FFFFFF);
  c.Line(w * 0.6f, h * 0.25f, w * 0.7f, h * 0.45f, 2, 0xC0FFFFFF);
  return c;
}

Canvas Block(bool hex, int w, int h) {
  Canvas c(w, h);
  c.FillPolygon(CellOutline(hex, w, h, 1.0f),
                Canvas::Vertical(0, static_cast<float>(h), 0xFFB07A40, 0xFF6A4420));
  c.Line(w * 0.2f, h * 0.2f, w * 0.8f, h * 0.8f, 3, 0xFF4A2A10);
  c.Line(w * 0.8f, h * 0.2f, w * 0.2f, h * 0.8f, 3, 0xFF4A2A10);
  return c;
}

// Border decorations: frame 0 a gold rim round the cell, frame 1 a soft halo under it.
std::vector<int> Borders(BankBuilder& bank, bool hex, int w, int h) {
  std::vector<Point> outer = CellOutline(hex, w + 8, h + 8, 0.5f);
  std::vector<Point> inner = CellOutline(hex, w + 8, h + 8, 4.5f);
  Canvas ring(w + 8, h + 8);
  ring.FillPolygon(outer, Canvas::Solid(kGold));
  Canvas hole(w + 8, h + 8);
  hole.FillPolygon(inner, Canvas::Solid(0xFFFFFFFF));
  for (int y = 0; y < ring.Height(); ++y)
    for (int x = 0; x < ring.Width(); ++x) {
      int keep = 255 - static_cast<int>(hole.At(x, y) >> 24);
      ring.Set(x, y, WithAlpha(ring.At(x, y), static_cast<int>((ring.At(x, y) >> 24) * keep / 255)));
    }
  // The halo: warm light that fades over 10 pixels outside the rim (drawn only with effects on).
  Canvas halo(w + 24, h + 24);
  for (int k = 0; k < 6; ++k)
    halo.FillPolygon(CellOutline(hex, w + 24, h + 24, 2.0f + 2.0f * static_cast<float>(k)),
                     Canvas::Solid(0x22FFC860));
  return {bank.ImageFrame(ring, -4, -4), bank.ImageFrame(halo, -12, -12)};
}

void CellSet(BankBuilder& bank, int base, bool hex) {
  const int w = hex ? 52 : 40, h = hex ? 44 : 40;
  bank.TopLeftAnimation(base, {Cell(hex, w, h, 0), Cell(hex, w, h, 1), Cell(hex, w, h, 2), Cell(hex, w, h, 3),
                               Shine(hex, w, h)});
  bank.TopLeftAnimation(base + 1, {Stone(w, h, false), Stone(w, h, true)});
  bank.TopLeftAnimation(base + 2, {Frozen(hex, w, h)});
  bank.SetAnimation(base + 3, Borders(bank, hex, w, h));
  bank.TopLeftAnimation(base + 4, {Block(hex, w, h)});
}

Canvas Special(int kind, bool glow) {
  Canvas c(kPieceSize + 6, kPieceSize + 6);
  const float m = c.Width() / 2.0f;
  if (glow) {
    const std::uint32_t colours[3] = {0xFFFF8030, 0xFF80C0FF, 0xFF40FF90};
    c.FillPolygon(Canvas::StarPoints(m, m, m, m * 0.5f, 8),
                  Canvas::Radial(m, m, m, WithAlpha(colours[kind], 200), WithAlpha(colours[kind], 0)));
    return c;
  }
  if (kind == 0) {  // bomb
    c.FillCircle(m, m + 2, 15, Canvas::Radial(m - 5, m - 3, 20, 0xFF707070, 0xFF101010));
    c.Line(m + 8, m - 10, m + 14, m - 17, 4, 0xFF8A6420);
    c.Glow(m + 15, m - 18, 6, 0xFFFFD040, 1.0f);
  } else if (kind == 1) {  // multi-strike
    c.FillCircle(m, m, 16, Canvas::Radial(m - 4, m - 4, 22, 0xFFB0D8FF, 0xFF2050A0));
    c.FillPolygon(
        {{m + 2, m - 13}, {m - 7, m + 2}, {m - 1, m + 2}, {m - 4, m + 13}, {m + 7, m - 3}, {m + 1, m - 3}},
        Canvas::Solid(0xFFFFF060));
  } else {  // time bonus
    c.FillCircle(m, m, 16, Canvas::Radial(m - 4, m - 4, 22, 0xFFC0FFD0, 0xFF208040));
    c.Ring(m, m, 12, 2, 0xFFFFFFFF);
    c.Line(m, m, m, m - 9, 2, 0xFFFFFFFF);
    c.Line(m, m, m + 6, m, 2, 0xFFFFFFFF);
  }
  return c;
}

}  // namespace

void BuildBoardBank(BankBuilder& bank, bool gameB) {
  // Game B has eight colours, so its piece pictures end at 19 and the later animations move down.
  const int colours = gameB ? 8 : 10;
  const int wild = 12 + colours, orb = wild + 1, special = orb + 1, extras = special + (gameB ? 2 : 3);
  CellSet(bank, 0, true);
  CellSet(bank, 5, false);
  // 10: the glow disc (0), a soft spot (1) and the chain link (2), which points along +x from the
  // origin to the next piece.
  {
    Canvas glow(60, 60);
    glow.Glow(30, 30, 30, 0xFFFFF4C0, 1.2f);
    Canvas spot(30, 30);
    spot.Glow(15, 15, 15, 0xFFFFFFFF, 2.0f);
    Canvas link(44, 14);
    link.FillRoundRect(0, 2, 44, 10, 5, 0xFF3A2A10);
    link.FillRoundRect(2, 4, 40, 6, 3, Canvas::Horizontal(0, 44, 0xFFFFF0A0, kGold));
    bank.SetAnimation(10, {bank.CentredFrame(glow), bank.CentredFrame(spot), bank.ImageFrame(link, 0, -7)});
  }
  // 11: lock overlays: one lock (0 under, 1 over the piece) and two locks (2 under, 3 over).
  {
    std::vector<Canvas> f;
    for (int level = 1; level <= 2; ++level) {
      Canvas under(kPieceSize + 6, kPieceSize + 6);
      under.FillCircle(under.Width() / 2.0f, under.Height() / 2.0f, 21, level == 1 ? 0x80A08040 : 0x80A04040);
      Canvas over(kPieceSize + 6, kPieceSize + 6);
      const float m = over.Width() / 2.0f;
      over.Line(2, m - 4, over.Width() - 2.0f, m + 4, 3, 0xFF5A5A5A);
      if (level == 2) over.Line(2, m + 4, over.Width() - 2.0f, m - 4, 3, 0xFF5A5A5A);
      over.FillRoundRect(m - 7, m - 4, 14, 12, 3, Canvas::Vertical(m - 4, m + 8, 0xFFE0C060, 0xFF8A6420));
      over.Ring(m, m - 5, 5, 2, 0xFFB0B0B0);
      f.push_back(under);
      f.push_back(over);
    }
    bank.CentredAnimation(11, f);
  }
  // 12 on: the colour pieces (frame 0 the piece, frame 1 its highlight).
  for (int t = 0; t < colours; ++t)
    bank.CentredAnimation(12 + t, {PieceImage(t, kPieceSize), PieceImage(t, kPieceSize, true)});
  // Then the wildcard: its overlay (0) and its turning ring (1).
  {
    Canvas overlay(kPieceSize, kPieceSize);
    const float m = kPieceSize / 2.0f;
    overlay.FillPolygon(Canvas::StarPoints(m, m, 9, 4, 5), Canvas::Solid(0xFFFFFFFF));
    Canvas ring(kPieceSize + 8, kPieceSize + 8);
    const float r = ring.Width() / 2.0f;
    for (int i = 0; i < 10; ++i) {
      float a = i * kPi / 5;
      ring.FillCircle(r + (r - 4) * std::cos(a), r + (r - 4) * std::sin(a), 3.5f, PieceColour(i));
    }
    bank.CentredAnimation(wild, {overlay, ring});
  }
  // The glowing orb of flying charges and pieces.
  {
    Canvas ball(28, 28);
    ball.Glow(14, 14, 14, 0xFFFFFFFF, 1.0f);
    ball.FillCircle(14, 14, 5, 0xFFFFFFFF);
    bank.CentredAnimation(orb, {ball});
  }
  // Bomb, multi-strike and (game A) time-bonus pieces (frame 0) with their turning glows (frame 1).
  for (int k = 0; k < (gameB ? 2 : 3); ++k)
    bank.CentredAnimation(special + k, {Special(k, false), Special(k, true)});
  // The pictures of the fixed stone, the block and the goal as pieces.
  bank.CentredAnimation(extras, {Stone(40, 40, true)});
  bank.CentredAnimation(extras + 1, {Block(false, 40, 40)});
  {
    Canvas goal(44, 44);
    goal.Glow(22, 22, 22, 0xFFFFE080, 1.0f);
    goal.FillPolygon(Canvas::StarPoints(22, 22, 18, 8, 5), Canvas::Solid(0xFFFFF0B0));
    bank.CentredAnimation(extras + 2, {goal});
  }
}

}  // namespace content
