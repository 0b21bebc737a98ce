// Game A's interface sprite sets: media.sfp 54 (the controls of every window) and 49 (the
// heads-up display, the power-up markers and the chapter scene's panel).
// Pixel work: optimised in every build type (see canvas.cpp).
#pragma GCC optimize("O2")
#include <cmath>

#include "tools/art.h"
#include "tools/content.h"

namespace content {

namespace {

constexpr float kPi = 3.14159265f;

// The nine pieces of a frame whose border of `c` pixels lies outside the framed area, with edge
// and fill tiles of `t` pixels, in the order corner, top, corner, left, fill, right, corner,
// bottom, corner.
struct NineSlice {
  int c, t;
  Canvas whole;  // (2c + t) square
};

void AddNineSlice(BankBuilder& bank, const NineSlice& n, std::vector<int>& frames) {
  const int c = n.c, t = n.t;
  const int xs[3] = {0, c, c + t}, ws[3] = {c, t, c};
  const int dxs[3] = {-c, 0, 0};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      frames.push_back(bank.ImageFrame(n.whole.Crop(xs[col], xs[row], ws[col], ws[row]), dxs[col], dxs[row]));
}

// The frame of text boxes, lists, tooltips and the window's inner frame; its border lies outside
// the framed box.
constexpr int kParchmentBorder = 12;
NineSlice ParchmentFrame() {
  NineSlice n{kParchmentBorder, 16, Canvas(40, 40)};
  n.whole.FillRoundRect(0, 0, 40, 40, 10, Canvas::Vertical(0, 40, kGold, kGoldDark));
  // A dark face: text boxes, lists and tooltips write their texts on it in white.
  n.whole.FillRoundRect(4, 4, 32, 32, 7, Canvas::Solid(0xF02C3448));
  return n;
}

// A bubble whose border of `c` pixels lies outside the text's box.
NineSlice BubbleFrame(int c) {
  const int size = 2 * c + 16;
  const float f = static_cast<float>(size);
  NineSlice n{c, 16, Canvas(size, size)};
  n.whole.FillRoundRect(0, 0, f, f, c - 1.0f, kInk);
  n.whole.FillRoundRect(3, 3, f - 6, f - 6, c - 3.0f, Canvas::Solid(0xFFFFFBEE));
  return n;
}

// A horizontal three-part bar (left cap, middle tile, right cap) cut from one drawing.
std::vector<Canvas> ThreePart(const Canvas& whole, int cap, int middle) {
  return {whole.Crop(0, 0, cap, whole.Height()), whole.Crop(cap, 0, middle, whole.Height()),
          whole.Crop(cap + middle, 0, cap, whole.Height())};
}

Canvas ButtonWhole(std::uint32_t top, std::uint32_t bottom, std::uint32_t rim) {
  Canvas c(56, 40);
  c.FillRoundRect(0, 1, 56, 38, 17, rim);
  c.FillRoundRect(3, 4, 50, 32, 14, Canvas::Vertical(4, 36, top, bottom));
  c.FillRoundRect(8, 6, 40, 9, 4, Canvas::Solid(0x40FFFFFF));
  return c;
}

Canvas ArrowLeft(std::uint32_t colour) {
  // Points left with its tip at the image's left middle.
  Canvas c(64, 36);
  std::vector<Point> pts = {{1, 18}, {26, 1}, {26, 11}, {63, 11}, {63, 25}, {26, 25}, {26, 35}};
  c.FillPolygon(pts, Canvas::Solid(kInk));
  std::vector<Point> inner = {{6, 18}, {23, 6}, {23, 14}, {60, 14}, {60, 22}, {23, 22}, {23, 30}};
  c.FillPolygon(inner, Canvas::Horizontal(0, 64, Mix(colour, 0xFFFFFFFF, 0.4f), colour));
  return c;
}

Canvas Flip(const Canvas& src) {
  Canvas out(src.Width(), src.Height());
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) out.Set(src.Width() - 1 - x, y, src.At(x, y));
  return out;
}

// A portrait 130 wide: the results table's figures stand at x 70 and 735, and stay clear of its
// panel (x 150 to 630 and its border).
Canvas Portrait(bool keeper, const char* name) {
  Canvas c(130, 300);
  const std::uint32_t robe = keeper ? 0xFF4A5A8A : 0xFF3A8A5A;
  c.FillRoundRect(5, 8, 120, 292, 24, Canvas::Vertical(0, 300, 0xFF2A3040, 0xFF101420));
  c.StrokeRoundRect(5, 8, 120, 292, 24, 4, kGold);
  // Body and head.
  c.FillEllipse(65, 290, 56, 95, Canvas::Vertical(190, 300, Mix(robe, 0xFFFFFFFF, 0.2f), Shade(robe, 0.6f)));
  c.FillCircle(65, 140, 42, Canvas::Radial(53, 124, 58, 0xFFF4D2B0, 0xFFC08A68));
  if (keeper) {
    c.FillEllipse(65, 176, 32, 26, Canvas::Solid(0xFFE8E8E8));                    // beard
    c.FillPolygon({{22, 114}, {65, 46}, {108, 114}}, Canvas::Solid(0xFF34406A));  // hood
  } else {
    c.FillEllipse(65, 106, 46, 26, Canvas::Solid(0xFF8A4A20));  // hair
    c.FillEllipse(27, 148, 11, 34, Canvas::Solid(0xFF8A4A20));
    c.FillEllipse(103, 148, 11, 34, Canvas::Solid(0xFF8A4A20));
  }
  c.FillCircle(50, 140, 5, kInk);
  c.FillCircle(80, 140, 5, kInk);
  c.Line(55, 164, 75, 164, 3, 0xFF803030);
  // The name card sits well above the portrait's foot: the dialogue's bottom bar covers the last
  // 40 to 50 pixels of a portrait (the right-hand speaker stands 10 pixels lower).
  c.FillRoundRect(7, 218, 116, 30, 10, Canvas::Solid(0xE0101420));
  c.StrokeRoundRect(7, 218, 116, 30, 10, 2, kGold);
  Caption(c, name, 65, 233, 15, 0xFFFFF0C0);
  return c;
}

// The window background, drawn with its top kWindowHeader pixels above the window's origin: wide
// enough that the inner frame the game lays on it holds the windows' controls (game A: 40 in from
// the left and 110 narrower, so 410 centres it on the controls at x 190; game B: 50 in and 130
// narrower, so 420 reaches past the name box and the high scores at x 335). Every window takes the
// picture's height, and the game makes the inner frame innerHeightLess shorter: 509 makes it reach
// just below the lowest button of the tallest window (game A's options, profile list and high
// scores, game B's options). The leather ends a margin below the inner frame's border; the rows
// under it stay clear, so the picture ends where the frame's controls do. The header ribbon is
// opaque over the title's place (y -15 .. 20), so a window opened over another hides the title
// beneath.
constexpr int kWindowHeader = 24;
constexpr int kWindowHeight = 509;
constexpr int kWindowBottomMargin = 18;  // leather under the inner frame's border
Canvas WindowBackground(const InterfaceLayout& L) {
  Canvas c(L.windowWidth, kWindowHeight);
  const int leatherBottom =
      kWindowHeader + L.innerTop + kWindowHeight - L.innerHeightLess + kParchmentBorder + kWindowBottomMargin;
  // Dark leather: the window's labels are drawn on it in white.
  DrawPanel(c, 0, 18, static_cast<float>(L.windowWidth), static_cast<float>(leatherBottom - 18 - 4), 24,
            0xFF3E3428);
  // The header ribbon behind the title.
  c.FillRoundRect(25, 0, 330, 64, 16, Canvas::Vertical(0, 64, 0xFF7A2A22, 0xFF4A140E));
  c.StrokeRoundRect(25, 0, 330, 64, 16, 3, kGold);
  return c;
}

// A power-up button (56 x 56): a disc with the power-up's sign large and bright, so that the
// grey empty button and the charged part both read at a glance. 0 hammer, 1 bomb, 2 bolt,
// 3 shuffle. The game fills the button from the bottom over its whole height, one step of the
// charge being little more than a row, so the disc reaches every row of the picture and its rim
// is light: every row the charge reaches changes what the player sees.
Canvas PowerUpButton(int i) {
  const std::uint32_t tints[4] = {0xFF4A6A9A, 0xFF8A3A2A, 0xFF3A5AC0, 0xFF3A8A50};
  Canvas b(56, 56);
  b.FillCircle(28, 28, 28, Mix(tints[i], 0xFFFFFFFF, 0.7f));
  b.FillCircle(28, 28, 25, Canvas::Radial(22, 18, 36, Mix(tints[i], 0xFFFFFFFF, 0.45f), tints[i]));
  switch (i) {
    case 0:  // hammer: a wooden handle and a steel head
      b.Line(18, 42, 34, 22, 6, 0xFF8A5A28);
      b.FillPolygon({{24, 12}, {44, 28}, {38, 35}, {18, 19}},
                    Canvas::Vertical(12, 35, 0xFFF0F4FF, 0xFF8A96A8));
      break;
    case 1:  // bomb with a lit fuse
      b.FillCircle(26, 31, 13, Canvas::Radial(22, 27, 16, 0xFF808080, 0xFF101010));
      b.Line(34, 21, 40, 14, 3, 0xFFC08A40);
      b.Glow(41, 13, 6, 0xFFFFE060, 1.0f);
      break;
    case 2:  // lightning bolt
      b.FillPolygon({{32, 8}, {17, 31}, {27, 31}, {22, 49}, {40, 24}, {30, 24}, {37, 8}},
                    Canvas::Solid(0xFFFFF060));
      break;
    default:  // shuffle: three turning arms
      for (int k = 0; k < 3; ++k) {
        const float a = k * 2 * kPi / 3;
        b.Line(28, 28, 28 + 15 * std::cos(a), 28 + 15 * std::sin(a), 5, 0xFFFFFFFF);
        b.FillCircle(28 + 15 * std::cos(a), 28 + 15 * std::sin(a), 5, PieceColour(k * 3));
      }
      break;
  }
  return b;
}

// Game B's heads-up display, laid along the top and bottom edges: 0 the bottom bar's parts
// (frames 0-4 and the combo lamps 5-10, placed above their anchor at the screen's bottom edge), the
// power-up buttons 11-14 (56 x 56), the lit menu button 15 and the lock 16; 1 the top bar and its
// glass; 2 the progress bar's fill (20 x 470) and its glass along the left edge; 5 the two lanterns
// beside the results title (centred across, top at their anchor).
void HudB(BankBuilder& bank) {
  std::vector<int> hud(17);
  Canvas bottom(800, 76);
  bottom.FillRect(0, 6, 800, 70, Canvas::Vertical(6, 76, 0xE0243450, 0xF0101828));
  bottom.Line(0, 7, 800, 7, 3, kGold);
  for (int i = 0; i < 4; ++i) {
    // An empty socket shows its power-up's button dimmed, so that every slot, open or locked,
    // shows what it holds; the charge fills it from the bottom. The sockets (the buttons lie at
    // 543..599) are kept inside the screen's bottom edge.
    bottom.FillCircle(150.0f + 68 * i, 47, 28.5f, 0xFF0A0E18);
    Canvas dimmed = PowerUpButton(i);
    for (int y = 0; y < dimmed.Height(); ++y)
      for (int x = 0; x < dimmed.Width(); ++x) {
        // Half its colour and 60 % of its light taken away: plainly not charged.
        const std::uint32_t c = dimmed.At(x, y);
        const std::uint32_t l = (((c >> 16) & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + (c & 0xFF)) / 10;
        const std::uint32_t grey = 0xFF000000u | (l << 16) | (l << 8) | l;
        dimmed.Set(x, y, (c & 0xFF000000u) | (Mix(Mix(c, grey, 0.5f), 0xFF0A0E18, 0.6f) & 0x00FFFFFFu));
      }
    bottom.Draw(dimmed, 122 + 68 * i, 19);
    bottom.Ring(150.0f + 68 * i, 47, 25, 2, 0x80FFFFFF);
  }
  // The menu button: three bars on a round face.
  bottom.FillCircle(406, 57, 16, Canvas::Radial(402, 52, 18, 0xFF7A8AAA, 0xFF2A3450));
  for (int i = 0; i < 3; ++i) bottom.Line(398, 52.0f + 5 * i, 414, 52.0f + 5 * i, 2, 0xFFFFFFFF);
  hud[0] = bank.ImageFrame(bottom, 0, -76);
  Canvas trim(800, 12);
  trim.Line(0, 6, 800, 6, 4, kGoldDark);
  hud[1] = bank.ImageFrame(trim, 0, -12);
  Canvas under(800, 90, 0x80000000);
  hud[2] = bank.ImageFrame(under, 0, -90);
  Canvas flash(120, 70);
  flash.Glow(60, 35, 60, 0xB0FFE080, 1.5f);
  hud[3] = bank.ImageFrame(flash, 560, -70);
  Canvas glass(800, 76);
  for (int i = 0; i < 4; ++i) glass.Ring(150.0f + 68 * i, 47, 27.5f, 2, 0x80FFFFFF);
  hud[4] = bank.ImageFrame(glass, 0, -76);
  for (int k = 0; k < 6; ++k) {
    Canvas lamp(24, 24);
    lamp.Glow(12, 12, 12, 0xFFFFD040, 1.2f);
    lamp.FillCircle(12, 12, 6, 0xFFFFFFE0);
    hud[static_cast<size_t>(5 + k)] = bank.ImageFrame(lamp, 580 + (k % 3) * 34, -64 + (k / 3) * 28);
  }
  for (int i = 0; i < 4; ++i) hud[static_cast<size_t>(11 + i)] = bank.TopLeftFrame(PowerUpButton(i));
  Canvas lit(34, 32);
  lit.Glow(17, 16, 16, 0xC0FFF0A0, 1.0f);
  hud[15] = bank.TopLeftFrame(lit);
  Canvas lock(56, 56);
  lock.Ring(28, 20, 12, 5, 0xFFB0B0B0);
  lock.FillRoundRect(12, 22, 32, 26, 5, Canvas::Vertical(22, 48, 0xFFE0C060, 0xFF8A6420));
  hud[16] = bank.TopLeftFrame(lock);
  bank.SetAnimation(0, hud);

  // The bar with a tab under its left end that holds the level caption, and the artefact's socket.
  Canvas top(800, 80);
  top.FillRoundRect(-20, -20, 180, 96, 14, Canvas::Vertical(0, 76, 0xF0101828, 0xE0243450));
  top.StrokeRoundRect(-20, -20, 180, 96, 14, 3, kGold);
  top.FillRect(0, 0, 800, 54, Canvas::Vertical(0, 54, 0xF0101828, 0xE0243450));
  top.Line(157, 54, 800, 54, 3, kGold);
  top.FillCircle(25, 26, 24, Canvas::Radial(21, 21, 30, 0xFF3A4A6A, 0xFF141C2C));
  Canvas topGlass(800, 80);
  topGlass.Ring(25, 26, 25, 3, kGold);
  bank.SetAnimation(1, {bank.TopLeftFrame(top), bank.TopLeftFrame(topGlass)});

  Canvas fill(20, 470);
  fill.FillRect(0, 0, 20, 470, Canvas::Vertical(0, 470, 0xFFFFE070, 0xFFE06A20));
  Canvas barGlass(30, 480);
  barGlass.StrokeRoundRect(1, 1, 28, 478, 6, 3, kGold);
  bank.SetAnimation(2, {bank.TopLeftFrame(fill), bank.TopLeftFrame(barGlass)});

  std::vector<int> lanterns;
  for (int i = 0; i < 2; ++i) {
    Canvas l(120, 100);
    l.Glow(60, 50, 50, 0xA0FFE080, 1.2f);
    l.FillRoundRect(45, 20, 30, 50, 8, Canvas::Vertical(20, 70, 0xFFFFF4B0, 0xFFE08A30));
    l.StrokeRoundRect(45, 20, 30, 50, 8, 3, kGoldDark);
    lanterns.push_back(bank.ImageFrame(l, -60, 0));
  }
  bank.SetAnimation(5, lanterns);
}

}  // namespace

void BuildInterfaceBank(BankBuilder& bank, const InterfaceLayout& L) {
  // 0: button: left cap, middle, right cap in the normal look (0-2), the hover overlay (3-5) and
  // the pressed or greyed look (6-8). 20 + 16 + 20 pixels, 40 high.
  {
    std::vector<Canvas> parts;
    for (const Canvas& p : ThreePart(ButtonWhole(0xFF3A6A9A, 0xFF1A3450, kGold), 20, 16)) parts.push_back(p);
    // The hover overlay lights the button: a bright rim and a light blue sheen, under which the
    // white caption stays readable.
    Canvas hover(56, 40);
    hover.StrokeRoundRect(0.5f, 1.5f, 55, 37, 17, 3, 0xE0FFF0A0);
    hover.FillRoundRect(3, 4, 50, 32, 14, Canvas::Vertical(4, 36, 0x5080C8FF, 0x204080C0));
    for (const Canvas& p : ThreePart(hover, 20, 16)) parts.push_back(p);
    for (const Canvas& p : ThreePart(ButtonWhole(0xFF505A66, 0xFF2A3038, kGoldDark), 20, 16))
      parts.push_back(p);
    bank.TopLeftAnimation(L.button, parts);
    if (L.buttonAlt >= 0) {
      std::vector<Canvas> alt;
      for (const Canvas& p : ThreePart(ButtonWhole(0xFF3A8A5A, 0xFF1A4A2A, kGold), 20, 16)) alt.push_back(p);
      for (size_t i = 3; i < parts.size(); ++i) alt.push_back(parts[i]);
      bank.TopLeftAnimation(L.buttonAlt, alt);
    }
  }
  // 1: slider: left piece (normal, hover, pressed), track, knob (normal, hover, dragged), right
  // piece (normal, hover, pressed); 24 high.
  {
    std::vector<Canvas> f;
    const std::uint32_t looks[3] = {kGold, 0xFFFFF0A0, 0xFFB07A20};
    for (int i = 0; i < 3; ++i) {
      Canvas l(12, 24);
      l.FillPolygon({{11, 2}, {11, 22}, {1, 12}}, Canvas::Solid(looks[i]));
      f.push_back(l);
    }
    Canvas track(16, 24);
    track.FillRect(0, 9, 16, 6, Canvas::Vertical(9, 15, 0xFF201408, 0xFF605030));
    f.push_back(track);
    for (int i = 0; i < 3; ++i) {
      Canvas k(22, 24);
      k.FillRoundRect(1, 0, 20, 24, 6, Canvas::Solid(kInk));
      k.FillRoundRect(3, 2, 16, 20, 5, Canvas::Vertical(2, 22, Mix(looks[i], 0xFFFFFFFF, 0.3f), looks[i]));
      f.push_back(k);
    }
    for (int i = 0; i < 3; ++i) {
      Canvas r(12, 24);
      r.FillPolygon({{1, 2}, {1, 22}, {11, 12}}, Canvas::Solid(looks[i]));
      f.push_back(r);
    }
    bank.TopLeftAnimation(L.slider, f);
  }
  // 2: check box: ticked, not ticked.
  {
    Canvas off(26, 26);
    off.FillRoundRect(0, 0, 26, 26, 5, kGoldDark);
    off.FillRoundRect(3, 3, 20, 20, 4, Canvas::Solid(0xFFFFF8E8));
    Canvas on = off;
    on.Line(6, 13, 11, 19, 4, 0xFF2A8A2A);
    on.Line(11, 19, 21, 6, 4, 0xFF2A8A2A);
    bank.TopLeftAnimation(L.check, {on, off});
  }
  // 3: speech-bubble frame (nine pieces) and the bubble's tail (frame 9), which points right from
  // the origin.
  {
    std::vector<int> frames;
    AddNineSlice(bank, BubbleFrame(L.bubbleBorder), frames);
    Canvas tail(44, 36);
    tail.FillPolygon({{0, 2}, {43, 18}, {0, 34}}, Canvas::Solid(kInk));
    tail.FillPolygon({{0, 6}, {36, 18}, {0, 30}}, Canvas::Solid(0xFFFFFBEE));
    frames.push_back(bank.ImageFrame(tail, -4, -18));
    bank.SetAnimation(L.bubble, frames);
  }
  // 4: name box: left cap, middle, right cap.
  {
    Canvas whole(36, 34);
    whole.FillRoundRect(0, 0, 36, 34, 8, kGoldDark);
    // A dark field: the typed name is drawn on it in white.
    whole.FillRoundRect(3, 3, 30, 28, 6, Canvas::Solid(0xFF1E2536));
    bank.TopLeftAnimation(L.nameBox, ThreePart(whole, 10, 16));
  }
  // 5: arrows. Frames 0-3 point left with the tip at the origin (the hint arrows turn them
  // towards their targets); frame 4 points right with the tip at the origin.
  {
    std::vector<int> frames;
    const std::uint32_t colours[4] = {0xFFF0C030, 0xFFE04040, 0xFF40C040, 0xFF4080F0};
    for (std::uint32_t col : colours) frames.push_back(bank.ImageFrame(ArrowLeft(col), 0, -18));
    const int right = bank.ImageFrame(Flip(ArrowLeft(0xFFF0C030)), -64, -18);
    while (static_cast<int>(frames.size()) < L.rightArrowFrame) frames.push_back(right);
    frames.push_back(right);
    bank.SetAnimation(L.arrows, frames);
  }
  // 6: the mouse pointer, hot spot at the origin.
  {
    Canvas p(26, 34);
    std::vector<Point> outer = {{1, 1}, {1, 28}, {8, 22}, {13, 33}, {18, 31}, {13, 20}, {23, 20}};
    p.FillPolygon(outer, Canvas::Solid(kInk));
    std::vector<Point> inner = {{3, 5},      {3, 24},     {8.5f, 19}, {13.5f, 30},
                                {15.5f, 29}, {10.5f, 18}, {18.5f, 18}};
    p.FillPolygon(inner, Canvas::Vertical(0, 34, 0xFFFFF4C0, kGold));
    bank.SetAnimation(L.pointer, {bank.ImageFrame(p, 0, 0)}, true);
  }
  // The carried item, drawn below-right of the pointer while a finished object in the chapter
  // scene is over the place where it belongs: a small relic in a gold ring whose spark twinkles.
  {
    std::vector<int> frames;
    for (float spark : {7.0f, 10.0f}) {
      Canvas c(30, 30);
      c.Glow(15, 15, 15, 0x90FFF0A0, 1.5f);
      c.FillCircle(15, 15, 10, kInk);
      c.FillCircle(15, 15, 8.5f, Canvas::Radial(12, 12, 10, 0xFFFFF4C0, kGold));
      c.FillPolygon(Canvas::RegularPolygon(15, 15, 5.5f, 4, 0), Canvas::Solid(0xFF3A6AB0));
      c.FillPolygon(Canvas::StarPoints(21, 9, spark, spark / 4.0f, 4), Canvas::Solid(0xFFFFFFFF));
      frames.push_back(bank.ImageFrame(c, 0, 0, 30));
    }
    bank.SetAnimation(L.carriedItem, frames, true);
  }
  // 7: band: centre piece, edge, body.
  {
    Canvas centre(120, 40);
    centre.FillPolygon(Canvas::RegularPolygon(60, 20, 18, 4, 0), Canvas::Solid(kGold));
    centre.Line(0, 20, 120, 20, 4, kGold);
    Canvas edge(16, 6);
    edge.FillRect(0, 1, 16, 4, kGold);
    Canvas body(16, 16, 0xB0101828);
    std::vector<int> frames = {bank.ImageFrame(centre, -60, -20), bank.ImageFrame(edge, 0, -3),
                               bank.TopLeftFrame(body)};
    if (L.band >= 0) bank.SetAnimation(L.band, frames);
  }
  // 8: list highlight bar (a tile).
  {
    Canvas bar(16, 26);
    bar.FillRect(0, 0, 16, 26, Canvas::Vertical(0, 26, 0xA0FFE080, 0x60E0A030));
    bank.TopLeftAnimation(L.listBar, {bar});
  }
  // 9: the parchment frame of text boxes, lists, tooltips and the window's inner frame.
  {
    std::vector<int> frames;
    AddNineSlice(bank, ParchmentFrame(), frames);
    bank.SetAnimation(L.frame, frames);
  }
  // 10: window background (410 or 420 x 509, from 24 pixels above the origin).
  bank.SetAnimation(L.windowBackground, {bank.ImageFrame(WindowBackground(L), 0, -kWindowHeader)});
  // 12: the confirmation image under hint texts: normal, hover overlay, pressed.
  {
    auto disc = [](std::uint32_t a, std::uint32_t b) {
      Canvas c(52, 52);
      c.FillCircle(26, 26, 25, kInk);
      c.FillCircle(26, 26, 22, Canvas::Radial(20, 18, 34, a, b));
      c.Line(15, 27, 23, 35, 5, 0xFFFFFFFF);
      c.Line(23, 35, 38, 17, 5, 0xFFFFFFFF);
      return c;
    };
    Canvas glow(52, 52);
    glow.Glow(26, 26, 26, 0xC0FFFFA0, 1.0f);
    bank.TopLeftAnimation(L.confirm, {disc(0xFF80E080, 0xFF207020), glow, disc(0xFF60A060, 0xFF104010)});
  }
  // 14, 15: dialogue portraits, standing on the origin (centred across, bottom at the origin).
  bank.SetAnimation(L.portrait0, {bank.ImageFrame(Portrait(false, L.name0), -65, -300)});
  bank.SetAnimation(L.portrait1, {bank.ImageFrame(Portrait(true, L.name1), -65, -300)});
  // The back image (normal, hover overlay, pressed): a red disc with a cross.
  if (L.back >= 0) {
    auto disc = [](std::uint32_t a, std::uint32_t b) {
      Canvas c(52, 52);
      c.FillCircle(26, 26, 25, kInk);
      c.FillCircle(26, 26, 22, Canvas::Radial(20, 18, 34, a, b));
      c.Line(17, 17, 35, 35, 5, 0xFFFFFFFF);
      c.Line(35, 17, 17, 35, 5, 0xFFFFFFFF);
      return c;
    };
    Canvas glow(52, 52);
    glow.Glow(26, 26, 26, 0xC0FFFFA0, 1.0f);
    bank.TopLeftAnimation(L.back, {disc(0xFFE08080, 0xFF702020), glow, disc(0xFFA06060, 0xFF401010)});
  }
  // The counter button: 0 its rim (drawn last, over the count), 1-5 the face with the counts 0
  // to 4, 6 a pip.
  if (L.counter >= 0) {
    std::vector<Canvas> f;
    Canvas rim(120, 40);
    rim.StrokeRoundRect(1, 1, 118, 38, 14, 3, kGold);
    f.push_back(rim);
    for (int n = 0; n < 5; ++n) {
      Canvas c(120, 40);
      c.FillRoundRect(3, 3, 114, 34, 12, Canvas::Vertical(3, 37, 0xFF3A6A9A, 0xFF1A3450));
      Caption(c, std::to_string(n), 20, 20, 16);
      f.push_back(c);
    }
    Canvas pip(12, 12);
    pip.FillCircle(6, 6, 5, 0xFFFFF080);
    f.push_back(pip);
    bank.TopLeftAnimation(L.counter, f);
  }
  // 16: scroll bar: top piece (normal, hover, pressed), track, thumb (normal, hover, dragged),
  // bottom piece (normal, hover, pressed); 20 wide.
  {
    std::vector<Canvas> f;
    const std::uint32_t looks[3] = {kGold, 0xFFFFF0A0, 0xFFB07A20};
    for (int i = 0; i < 3; ++i) {
      Canvas t(20, 16);
      t.FillPolygon({{2, 14}, {18, 14}, {10, 2}}, Canvas::Solid(looks[i]));
      f.push_back(t);
    }
    Canvas track(20, 16);
    track.FillRect(7, 0, 6, 16, Canvas::Horizontal(7, 13, 0xFF201408, 0xFF605030));
    f.push_back(track);
    for (int i = 0; i < 3; ++i) {
      Canvas th(20, 40);
      th.FillRoundRect(2, 0, 16, 40, 6, Canvas::Solid(kInk));
      th.FillRoundRect(4, 2, 12, 36, 5, Canvas::Horizontal(4, 16, Mix(looks[i], 0xFFFFFFFF, 0.3f), looks[i]));
      f.push_back(th);
    }
    for (int i = 0; i < 3; ++i) {
      Canvas b(20, 16);
      b.FillPolygon({{2, 2}, {18, 2}, {10, 14}}, Canvas::Solid(looks[i]));
      f.push_back(b);
    }
    bank.TopLeftAnimation(L.scrollBar, f);
  }
}

void BuildIngameBank(BankBuilder& bank, bool gameB) {
  if (gameB) {
    HudB(bank);
  } else {
    // 0: the heads-up display, placed in screen coordinates (drawn at the origin unless noted).
    std::vector<int> hud(18);
    {
      // 0: the left column (x 0..60, y 0..530) with the relic socket on top.
      Canvas col(64, 532);
      col.FillRoundRect(0, -20, 60, 550, 16, Canvas::Horizontal(0, 60, 0xE0243450, 0xE0101828));
      col.StrokeRoundRect(0, -20, 60, 550, 16, 3, kGold);
      col.FillCircle(32, 32, 28, Canvas::Radial(28, 26, 34, 0xFF3A4A6A, 0xFF141C2C));
      col.Ring(32, 32, 29, 3, kGold);
      col.FillRect(2, 66, 28, 424, 0xFF0A0E18);  // the progress bar's well
      hud[0] = bank.ImageFrame(col, 0, 0);
      // 1: the bottom bar (y 530..600) with the power-up sockets and the menu button.
      Canvas bottom(800, 70);
      bottom.FillRect(0, 8, 800, 62, Canvas::Vertical(8, 70, 0xE0243450, 0xF0101828));
      bottom.Line(0, 9, 800, 9, 3, kGold);
      // The sockets are holes: the game draws the power-up buttons and their locks first and the
      // bar over them, so the buttons show through a gold-rimmed opening.
      for (int i = 0; i < 4; ++i) {
        const float cx = 160.0f + 68 * i, cy = 39;
        for (int y = 0; y < bottom.Height(); ++y)
          for (int x = 0; x < bottom.Width(); ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            if (dx * dx + dy * dy < 28.5f * 28.5f) bottom.Set(x, y, 0);
          }
        // The ring lies just outside the button (541..597), whose top and bottom rows show the
        // first and last steps of its charge; it reaches the screen's bottom edge.
        bottom.Ring(cx, cy, 30, 2, kGold);
      }
      bottom.FillCircle(422, 49, 16, Canvas::Radial(418, 44, 18, 0xFF7A8AAA, 0xFF2A3450));
      for (int i = 0; i < 3; ++i) bottom.Line(414, 44.0f + 5 * i, 430, 44.0f + 5 * i, 2, 0xFFFFFFFF);
      hud[1] = bank.ImageFrame(bottom, 0, 530);
      // 2: the progress bar's fill (26 x 420; drawn by the board from its own position).
      Canvas bar(26, 420);
      bar.FillRect(0, 0, 26, 420, Canvas::Vertical(0, 420, 0xFFFFE070, 0xFFE06A20));
      for (int y = 0; y < 420; y += 30)
        bar.Line(2, static_cast<float>(y), 24, static_cast<float>(y), 1, 0x50FFFFFF);
      hud[2] = bank.TopLeftFrame(bar);
      // 3: the bar's glass and scale, over the fill.
      Canvas glass(64, 500);
      glass.StrokeRoundRect(1, 66, 30, 424, 6, 3, kGold);
      glass.FillRect(5, 70, 6, 416, 0x30FFFFFF);
      hud[3] = bank.ImageFrame(glass, 0, 0);
      // 4: the menu button lit (36 x 40 at (404, 559)).
      Canvas lit(36, 40);
      lit.Glow(18, 20, 18, 0xC0FFF0A0, 1.0f);
      hud[4] = bank.TopLeftFrame(lit);
      // 5-10: the six combo lamps in the bottom-left corner; 17: the combo flash over them.
      for (int k = 0; k < 6; ++k) {
        Canvas lamp(24, 24);
        lamp.Glow(12, 12, 12, 0xFFFFD040, 1.2f);
        lamp.FillCircle(12, 12, 6, 0xFFFFFFE0);
        hud[static_cast<size_t>(5 + k)] = bank.ImageFrame(lamp, 6 + (k % 3) * 32, 500 + (k / 3) * 28);
      }
      // 11-14: the four power-up buttons (56 x 56 at (132 + 68 i, 541)), each with its own sign.
      for (int i = 0; i < 4; ++i) hud[static_cast<size_t>(11 + i)] = bank.TopLeftFrame(PowerUpButton(i));
      // 15: the lock over a button that is not yet open.
      Canvas lock(70, 58);
      lock.Ring(35, 22, 14, 5, 0xFFB0B0B0);
      lock.FillRoundRect(17, 24, 36, 28, 5, Canvas::Vertical(24, 52, 0xFFE0C060, 0xFF8A6420));
      lock.FillCircle(35, 36, 4, kInk);
      hud[15] = bank.TopLeftFrame(lock);
      // 16: the ready ring around a charged button.
      Canvas ready(58, 58);
      ready.Ring(29, 29, 28, 5, 0xFFFFF080);
      hud[16] = bank.TopLeftFrame(ready);
      // 17: combo flash.
      Canvas flash(110, 70);
      flash.Glow(55, 35, 55, 0xB0FFE080, 1.5f);
      hud[17] = bank.ImageFrame(flash, 0, 495);
    }
    bank.SetAnimation(0, hud);
    // 1: the timed-play column at the right edge, placed left of its anchor (800, 0): frame 0 the
    // column, 1 the time bar (14 x 400, drawn by the board), 2 the glass over it, 3 the warning.
    {
      Canvas column(40, 440);
      column.FillRoundRect(0, 0, 40, 440, 12, Canvas::Horizontal(0, 40, 0xE0101828, 0xE0243450));
      column.StrokeRoundRect(0, 0, 40, 440, 12, 3, kGold);
      Canvas bar(14, 400);
      bar.FillRect(0, 0, 14, 400, Canvas::Vertical(0, 400, 0xFF60E0FF, 0xFF2060C0));
      Canvas glass(40, 440);
      glass.StrokeRoundRect(19, 16, 16, 404, 5, 2, 0xFFFFFFFF);
      Caption(glass, "T", 27, 8, 12);
      Canvas warn(40, 440);
      warn.FillRoundRect(0, 0, 40, 440, 12, 0x90FF2020);
      bank.SetAnimation(1, {bank.ImageFrame(column, -40, 165), bank.TopLeftFrame(bar),
                            bank.ImageFrame(glass, -40, 165), bank.ImageFrame(warn, -40, 165)});
    }
  }
  // 2: the chapter scene's top panel: 0 the panel (800 x 90), 1 the hint button's charge fill,
  // 2 the hint button, 3 the pause button, 4 it pressed, 5 a slot's glow (centred), 6 the badge
  // (centred), 7 the badge's tick (centred).
  {
    Canvas panel(800, 92);
    panel.FillRect(0, 0, 800, 84, Canvas::Vertical(0, 84, 0xF0243450, 0xF0101828));
    panel.Line(0, 84, 800, 84, 4, kGold);
    // The dark sockets under the four slots: game A's at (258 + 95 k, 48), game B's at (285 + 76 k, 40).
    for (int k = 0; k < 4; ++k) {
      if (gameB)
        panel.FillCircle(285.0f + 76 * k, 40, 35, 0xFF0A0E18);
      else
        panel.FillCircle(258.0f + 95 * k, 44, 36, 0xFF0A0E18);
    }
    // The hint and pause buttons, which the game draws before the panel: the panel is open over
    // them, with a gold rim round each opening. Game A's are discs of radius 28 in 58 x 58, drawn
    // at (150, 6) and (593, 6) round their click circles; game B's, drawn at (186, 0) and (557, 0),
    // are discs of radius 26 in 58 x 64 centred 33 down, so that the button and the rim stand
    // clear of the screen's top edge and the disc lies on the click circles at (215, 30) and
    // (587, 30).
    const float buttonR = gameB ? 26.0f : 28.0f, buttonY = gameB ? 33.0f : 29.0f;
    const int buttonH = gameB ? 64 : 58;
    const float buttonTop = gameB ? 0.0f : 6.0f;
    const float buttonLefts[2] = {gameB ? 186.0f : 150.0f, gameB ? 557.0f : 593.0f};
    for (const float left : buttonLefts) {
      const float cx = left + 29, cy = buttonTop + buttonY;
      for (int y = 0; y < panel.Height(); ++y)
        for (int x = 0; x < panel.Width(); ++x) {
          const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
          if (dx * dx + dy * dy < (buttonR + 2) * (buttonR + 2)) panel.Set(x, y, 0);
        }
      panel.Ring(cx, cy, buttonR + 2.5f, 3, kGold);
    }
    auto button = [&](const char* label, std::uint32_t tint, float shade) {
      Canvas b(58, buttonH);
      b.FillCircle(29, buttonY, buttonR, kInk);
      b.FillCircle(
          29, buttonY, buttonR - 3,
          Canvas::Radial(22, buttonY - 9, 36, Shade(Mix(tint, 0xFFFFFFFF, 0.5f), shade), Shade(tint, shade)));
      Caption(b, label, 29, buttonY, 13);
      return b;
    };
    // The hint button's charge, which the game lays over the button and reveals from the bottom:
    // the button's face lit, with its label again so that the label stays readable as it fills.
    Canvas fill(58, buttonH);
    fill.FillCircle(29, buttonY, buttonR - 3, 0xC0FFE060);
    Caption(fill, "Hint", 29, buttonY, 13);
    Canvas glow(80, 80);
    glow.Glow(40, 40, 40, 0xFFFFF0A0, 1.2f);
    Canvas badge(26, 26);
    badge.FillCircle(13, 13, 12, kInk);
    badge.FillCircle(13, 13, 10, 0xFF8A2A22);
    Canvas tick(26, 26);
    tick.FillCircle(13, 13, 12, 0xFF207020);
    tick.Line(7, 13, 11, 18, 3, 0xFFFFFFFF);
    tick.Line(11, 18, 19, 7, 3, 0xFFFFFFFF);
    if (!gameB)
      bank.SetAnimation(2, {bank.TopLeftFrame(panel), bank.TopLeftFrame(fill),
                            bank.TopLeftFrame(button("Hint", 0xFFC08A20, 1.0f)),
                            bank.TopLeftFrame(button("II", 0xFF3A6A9A, 1.0f)),
                            bank.TopLeftFrame(button("II", 0xFF3A6A9A, 0.6f)), bank.CentredFrame(glow),
                            bank.CentredFrame(badge), bank.CentredFrame(tick)});
    // Game B's panel (animation 4): 0 the panel (centred across at 400), 1 the hint button, 2 its
    // charge fill, 3 and 4 the pause button, 5 the glow under a flying piece, 6 a slot's halo, 7
    // the badge and 8 its tick (centred).
    if (gameB)
      bank.SetAnimation(4,
                        {bank.ImageFrame(panel, -400, 0), bank.TopLeftFrame(button("Hint", 0xFFC08A20, 1.0f)),
                         bank.TopLeftFrame(fill), bank.TopLeftFrame(button("II", 0xFF3A6A9A, 1.0f)),
                         bank.TopLeftFrame(button("II", 0xFF3A6A9A, 0.6f)), bank.CentredFrame(glow),
                         bank.CentredFrame(glow), bank.CentredFrame(badge), bank.CentredFrame(tick)});
  }
  // The reshuffle's swirls: three arms turned by half a radian between the two.
  std::vector<Canvas> swirls;
  for (int i = 0; i < 2; ++i) {
    Canvas s(64, 64);
    for (int k = 0; k < 3; ++k) {
      float a = k * 2 * kPi / 3 + i * 0.5f;
      s.Line(32, 32, 32 + 28 * std::cos(a), 32 + 28 * std::sin(a), 6, i ? 0xC080FFA0 : 0xC0A0C0FF);
    }
    s.Glow(32, 32, 30, 0x60FFFFFF, 1.5f);
    swirls.push_back(s);
  }
  // 3: swirls of the reshuffle (frames 3 and 4) and the hint ring (frame 5); all centred.
  {
    std::vector<Canvas> f;
    for (int i = 0; i < 3; ++i) {
      Canvas s(48, 48);
      s.Glow(24, 24, 24, 0x80FFFFFF, 2.0f);
      f.push_back(s);
    }
    for (const Canvas& s : swirls) f.push_back(s);
    Canvas ring(90, 90);
    ring.Ring(45, 45, 42, 6, 0xFFFFE060);
    ring.Ring(45, 45, 34, 2, 0xC0FFFFFF);
    f.push_back(ring);
    if (gameB) {  // game B's ring is frame 7
      f.push_back(ring);
      f.push_back(ring);
    }
    bank.CentredAnimation(3, f);
  }
  // 4: power-up markers: 0 the hammer's target, 1 the bomb, 2 the lightning figure, 3 and 4 the
  // two parts of the reshuffle figure (game A); all centred.
  {
    Canvas target(60, 60);
    target.Ring(30, 30, 27, 4, 0xFFFF4040);
    target.Line(30, 2, 30, 58, 3, 0xFFFF4040);
    target.Line(2, 30, 58, 30, 3, 0xFFFF4040);
    Canvas bomb(60, 60);
    bomb.FillCircle(28, 34, 22, Canvas::Radial(22, 28, 30, 0xFF707070, 0xFF101010));
    bomb.Line(40, 18, 50, 8, 4, 0xFF8A6420);
    bomb.Glow(51, 7, 7, 0xFFFFD040, 1.0f);
    Canvas bolt(70, 90);
    bolt.Glow(35, 45, 35, 0x806090FF, 1.5f);
    bolt.FillPolygon({{40, 2}, {14, 50}, {32, 50}, {24, 88}, {58, 34}, {38, 34}, {52, 2}},
                     Canvas::Solid(0xFFFFF060));
    if (gameB) {
      bank.CentredAnimation(6, {target, bomb, bolt});
    } else {
      bank.CentredAnimation(4, {target, bomb, bolt, swirls[0], swirls[1]});
    }
  }
}

}  // namespace content
