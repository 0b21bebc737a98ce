// Game A's whole pictures: the loading screen, the sepia intro, the comic mask and the page-turn
// texture.
// Pixel work: optimised in every build type (see canvas.cpp).
#pragma GCC optimize("O2")
#include <algorithm>
#include <cmath>

#include "tools/art.h"
#include "tools/content.h"

namespace content {

namespace {

constexpr float kPi = 3.14159265f;

// The loading screen's vessel: a round window of this centre and radius on the screen. The
// loading bar art (texels x 0-390, y 625-998) is drawn at (211, 175) upwards, so texel (tx, ty)
// lands on screen (tx + 211, ty - 450).
constexpr float kVesselX = 406, kVesselY = 362, kVesselR = 176, kVesselInner = 164;
constexpr int kBarDx = 211, kBarDy = -450;

void PieceRing(Canvas& c, float cx, float cy, bool lit) {
  for (int i = 0; i < 10; ++i) {
    float a = -kPi / 2 + i * 2 * kPi / 10;
    float x = cx + 112 * std::cos(a), y = cy + 112 * std::sin(a);
    if (lit) {
      c.Draw(PieceImage(i, 48), static_cast<int>(x) - 24, static_cast<int>(y) - 24);
    } else {
      DrawPieceShape(c, i, x, y, 18, Canvas::Solid(0x40FFFFFF));
    }
  }
}

Canvas ToSepia(const Canvas& src) {
  Canvas out(src.Width(), src.Height());
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      std::uint32_t p = src.At(x, y);
      float l = (0.3f * ((p >> 16) & 0xFF) + 0.59f * ((p >> 8) & 0xFF) + 0.11f * (p & 0xFF)) / 255.0f;
      out.Set(x, y, Mix(0xFF2A1A0C, 0xFFF4E0B8, l * 1.1f));
    }
  return out;
}

}  // namespace

Canvas LoadingPicture() {
  Canvas c(1024, 1024);
  // The screen.
  Canvas sky = Landscape(800, 600, 0xFF0A1630, 0xFF2A3E66, 0xFF1C3428, 7, true, true, true);
  c.Draw(sky, 0, 0);
  c.FillRect(0, 0, 800, 600, 0x50000000);
  TextStyle title;
  title.size = 40;
  title.serif = true;
  title.colour = 0xFFF4E2B0;
  title.outline = 2;
  title.outlineColour = kInk;
  title.shadow = 3;
  c.Text("The Vorl Brakmere Quessit", 400, 48, title, Align::kCenter);
  // The empty vessel.
  c.Glow(kVesselX, kVesselY, kVesselR + 50, 0x50FFD890, 1.5f);
  c.FillCircle(kVesselX, kVesselY, kVesselR,
               Canvas::Vertical(kVesselY - kVesselR, kVesselY + kVesselR, kGold, kGoldDark));
  c.FillCircle(kVesselX, kVesselY, kVesselInner,
               Canvas::Radial(kVesselX, kVesselY - 40, 200, 0xFF24304A, 0xFF0C1220));
  PieceRing(c, kVesselX, kVesselY, false);
  TextStyle label;
  label.size = 22;
  label.colour = 0xFFE8DCC0;
  label.shadow = 2;
  c.Text("Loading...", 400, 556, label, Align::kCenter);

  // The bar art: the same vessel, filled with light, in texels (0..390, 625..998).
  const float bx = kVesselX - kBarDx, by = kVesselY - kBarDy;
  c.FillCircle(bx, by, kVesselInner, Canvas::Radial(bx, by + 60, 230, 0xFFFFF0B0, 0xFFE08A20));
  for (int i = 0; i < 7; ++i) {
    float y = by - kVesselInner + 30 + i * 45.0f;
    c.Line(bx - 150, y, bx + 150, y + 8, 3, 0x40FFFFFF);
  }
  PieceRing(c, bx, by, true);
  // Keep the bar art inside its rectangle.
  for (int y = 600; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x)
      if (x >= 390 || y < 625 || y > 998) c.Set(x, y, 0);
  return c;
}

Canvas SepiaPicture(int top, int height) {
  Canvas c(512, 512);
  Canvas scene = Landscape(495, height, 0xFF8090A0, 0xFFD0C8B0, 0xFF607050, 3, true, true, true);
  // A bell tower over the town.
  scene.FillRect(300, 70, 40, 130, Canvas::Vertical(70, 200, 0xFFB0A080, 0xFF706040));
  scene.FillPolygon({{292, 72}, {320, 30}, {348, 72}}, 0xFF5A4030);
  scene.FillCircle(320, 100, 12, 0xFF302010);
  Canvas sepia = ToSepia(scene);
  sepia.Grain(11, 0.08f);
  sepia.Vignette(0.8f);
  TextStyle s;
  s.size = 22;
  s.serif = true;
  s.bold = false;
  s.colour = 0xFF2A1A0C;
  sepia.Text(height > 280 ? "Oltava, long ago..." : "Brakmere, long ago...", 247, height - 40.0f, s,
             Align::kCenter);
  sepia.StrokeRoundRect(3, 3, 489, height - 6.0f, 6, 3, 0xFF3A2616);
  c.Draw(sepia, 5, top);
  return c;
}

Canvas ComicMask() {
  Canvas c(512, 512);
  // Band texture (used stretched over the four bands around the comic): dark leather.
  c.FillRect(0, 384, 128, 128, Canvas::Vertical(384, 512, 0xFF3A2418, 0xFF1E120A));
  c.Grain(5, 0.0f);
  for (int y = 388; y < 508; y += 8)
    c.Line(4, static_cast<float>(y), 124, static_cast<float>(y) + 2, 1, 0x18FFFFFF);
  // Ornaments, each drawn whole inside the rectangle the comic screen cuts it from, so that
  // nothing of one shows in another's place.
  auto place = [&](int x0, int y0, int x1, int y1, const auto& draw) {
    Canvas o(x1 - x0, y1 - y0);
    draw(o, static_cast<float>(x1 - x0), static_cast<float>(y1 - y0));
    c.Draw(o, x0, y0);
  };
  // The pillars stand on the opening's side edges (x 65 and 735 on the screen, their rectangles
  // laid at x 60 and 650): each shaft is flush with its rectangle's outer side, so it covers the
  // picture from the band inwards and no strip of the picture shows beside it.
  auto pillar = [&](int x0, int y0, int x1, int y1, bool left) {
    place(x0, y0, x1, y1, [left](Canvas& o, float w, float h) {
      constexpr float kShaft = 34, kCapital = 46, kCapitalH = 18;
      const float sx = left ? 0 : w - kShaft, cx = left ? -10 : w - kCapital;
      o.FillRect(sx, kCapitalH, kShaft, h - 2 * kCapitalH,
                 Canvas::Horizontal(sx, sx + kShaft, left ? kGold : kGoldDark, left ? kGoldDark : kGold));
      for (int k = 1; k < 4; ++k)
        o.Line(sx + 8.5f * k, kCapitalH + 4, sx + 8.5f * k, h - kCapitalH - 4, 1.5f, 0x60403010);
      for (const float y : {1.0f, h - kCapitalH - 1}) {
        o.FillRoundRect(cx, y, kCapital + 10, kCapitalH, 6,
                        Canvas::Vertical(y, y + kCapitalH, 0xFFFFF0B0, kGoldDark));
        o.StrokeRoundRect(cx, y, kCapital + 10, kCapitalH, 6, 1.5f, kGoldDark);
      }
    });
  };
  pillar(3, 3, 91, 363, true);
  pillar(104, 2, 193, 361, false);
  // The corners hug the comic's picture (65..735 by 130..470 on the screen): each is laid with its
  // rectangle's top-left at (placeX, placeY), and its bars run along the picture's edges, so nothing
  // of them reaches the caption under the picture (from y 480, x 150..650).
  auto corner = [&](int x0, int y0, int x1, int y1, bool right, bool bottom, int placeX, int placeY) {
    place(x0, y0, x1, y1, [=](Canvas& o, float w, float h) {
      const float cx = static_cast<float>((right ? 735 : 65) - placeX);
      const float cy = static_cast<float>((bottom ? 470 : 130) - placeY);
      const float dx = right ? -1.0f : 1.0f, dy = bottom ? -1.0f : 1.0f;
      o.Line(cx, cy, cx + dx * std::min(110.0f, w - 40), cy, 7, kGold);
      o.Line(cx, cy, cx, cy + dy * std::min(90.0f, h - 40), 7, kGold);
      o.Ring(cx + dx * 24, cy + dy * 24, 14, 4, kGold);
      o.FillCircle(cx, cy, 11, Canvas::Radial(cx, cy, 13, 0xFFFFF0B0, kGoldDark));
    });
  };
  corner(212, 1, 398, 141, false, false, 30, 100);
  corner(209, 145, 401, 296, false, true, 30, 360);
  corner(135, 367, 313, 507, true, false, 590, 100);
  corner(316, 371, 506, 510, true, true, 590, 360);
  return c;
}

}  // namespace content
