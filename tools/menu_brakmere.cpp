// Game A's main-menu background: media.sfp sprite set 35. The chapter map scrolls behind it, so
// the tint (animation 4, stretched four times) and the frame (animation 0) leave the middle
// see-through. The four menu items are medallions whose frame boxes are their hover circles.
// Pixel work: optimised in every build type (see canvas.cpp).
#pragma GCC optimize("O2")
#include <cmath>

#include "tools/art.h"
#include "tools/content.h"

namespace content {

namespace {

struct Item {
  float cx, cy, r;
  int pieceType;  // the emblem in the medallion
};
// Play, Options, High scores, Quit. The game shows the items' tooltips in a band across the middle
// (x 200 to 600, from y 350 for Play, Options and High scores and from y 400 for Quit, each one
// line tall, their frames reaching some 11 pixels round them), so every item other than Play
// stands clear of it: Options and High scores left of it, Quit with its rim below it and above the
// profile line.
constexpr Item kItems[4] = {{250, 190, 95, 5}, {105, 300, 65, 4}, {105, 440, 65, 0}, {560, 500, 45, 2}};

Canvas Medallion(const Item& item) {
  const int size = static_cast<int>(item.r * 2 + 8);
  const float c = size / 2.0f;
  Canvas m(size, size);
  m.FillCircle(c + 3, c + 4, item.r, 0x70000000);
  m.FillCircle(c, c, item.r, Canvas::Vertical(0, static_cast<float>(size), kGold, kGoldDark));
  m.FillCircle(c, c, item.r - 7,
               Canvas::Radial(c - item.r * 0.3f, c - item.r * 0.3f, item.r * 1.5f, 0xFF3A5A8A, 0xFF101C34));
  DrawPieceShape(m, item.pieceType, c, c - item.r * 0.1f, item.r * 0.5f,
                 Canvas::Solid(WithAlpha(PieceColour(item.pieceType), 90)));
  m.Ring(c, c, item.r - 10, 2, 0x80FFE8A0);
  return m;
}

}  // namespace

void BuildMenuBank(BankBuilder& bank) {
  // 0: the frame over the whole screen, open in the middle.
  {
    Canvas f(800, 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        float dx = std::max(0.0f, std::fabs(x - 400.0f) - 330.0f) / 70.0f;
        float dy = std::max(0.0f, std::fabs(y - 300.0f) - 240.0f) / 60.0f;
        float a = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
        if (a > 0) f.Set(x, y, WithAlpha(0xFF0A1020, static_cast<int>(a * 230)));
      }
    f.StrokeRoundRect(12, 12, 776, 576, 20, 4, kGold);
    // The greeting plate at the bottom left, under the profile line: centred on the greeting
    // (x 250) and wide enough for the longest name of the widest letters.
    DrawPanel(f, 24, 520, 452, 76, 18, 0xFF2A3A5A);
    bank.TopLeftAnimation(0, {f});
  }
  // 1: frames 0-3 the four items at their places (Play, Options, High scores, Quit); frames 4-7
  // their rims, drawn over the glows.
  {
    std::vector<int> frames;
    for (const Item& it : kItems) {
      Canvas m = Medallion(it);
      frames.push_back(bank.ImageFrame(m, static_cast<int>(it.cx) - m.Width() / 2,
                                       static_cast<int>(it.cy) - m.Height() / 2));
    }
    for (const Item& it : kItems) {
      const int size = static_cast<int>(it.r * 2 + 8);
      Canvas rim(size, size);
      rim.Ring(size / 2.0f, size / 2.0f, it.r, 3, 0xFFFFF0C0);
      frames.push_back(
          bank.ImageFrame(rim, static_cast<int>(it.cx) - size / 2, static_cast<int>(it.cy) - size / 2));
    }
    bank.SetAnimation(1, frames);
  }
  // 2: the banner that sways from the top edge (a warp grid lays it at (515, 0)).
  {
    Canvas banner(200, 330);
    banner.FillPolygon({{0, 0}, {200, 0}, {200, 300}, {100, 330}, {0, 300}},
                       Canvas::Vertical(0, 330, 0xFF8A2A22, 0xFF4A100C));
    banner.Line(10, 0, 10, 300, 3, kGold);
    banner.Line(190, 0, 190, 300, 3, kGold);
    banner.Line(10, 300, 100, 326, 3, kGold);
    banner.Line(100, 326, 190, 300, 3, kGold);
    bank.TopLeftAnimation(2, {banner});
  }
  // 3: the game's emblem, centred on its position (also shown in the end credits).
  {
    Canvas e(240, 240);
    e.Glow(120, 120, 120, 0x60FFE0A0, 1.5f);
    e.FillPolygon(Canvas::RegularPolygon(120, 120, 100, 6, 0), Canvas::Solid(kGold));
    e.FillPolygon(Canvas::RegularPolygon(120, 120, 88, 6, 0),
                  Canvas::Radial(110, 100, 120, 0xFF2A4A7A, 0xFF0A1428));
    for (int i = 0; i < 6; ++i) {
      float a = i * 3.14159265f / 3;
      e.Draw(PieceImage(i * 2 % 10, 34), static_cast<int>(120 + 58 * std::cos(a)) - 17,
             static_cast<int>(120 + 58 * std::sin(a)) - 17);
    }
    TextStyle t;
    t.size = 20;
    t.serif = true;
    t.colour = 0xFFF4E2B0;
    t.outline = 1;
    e.Text("Brakmere", 120, 96, t, Align::kCenter);
    t.size = 12;
    e.Text("Quessit", 120, 124, t, Align::kCenter);
    bank.CentredAnimation(3, {e});
  }
  // 4: the tint laid over the moving map, stretched four times (200 x 150).
  {
    Canvas tint(200, 150);
    tint.FillRect(0, 0, 200, 150, Canvas::Vertical(0, 150, 0x60102040, 0xA0050A18));
    bank.TopLeftAnimation(4, {tint});
  }
}

}  // namespace content
