// Game B's media.sfp: its own entry numbers, its loading picture, page comics, main menu, chapter
// map with the chapter book, the lantern spirit (the morpher's meshes and texture) and its
// interface layout. Chapter scenes, effects, board and fonts are drawn by game A's builders.
// Pixel work: optimised in every build type (see canvas.cpp).
#pragma GCC optimize("O2")
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/art.h"
#include "tools/content.h"
#include "tools/font_gen.h"
#include "tools/mesh_gen.h"

namespace content {

namespace {

constexpr float kPi = 3.14159265f;

// The loading picture: the screen, and six flames the indicator lights one per second, cut from
// the texels below the screen.
Canvas LoadingPictureB() {
  Canvas c(1024, 1024);
  Canvas sky = Landscape(800, 600, 0xFF101830, 0xFF3A3060, 0xFF1A2A3A, 21, true, false, true);
  c.Draw(sky, 0, 0);
  c.FillRect(0, 0, 800, 600, 0x50000000);
  TextStyle title;
  title.size = 40;
  title.serif = true;
  title.colour = 0xFFF4E2B0;
  title.outline = 2;
  title.outlineColour = kInk;
  title.shadow = 3;
  c.Text("The Vorl Oltava Quessit", 400, 48, title, Align::kCenter);
  // The unlit lantern post the flames climb.
  c.Line(330, 560, 420, 250, 10, 0xFF3A2A1A);
  TextStyle label;
  label.size = 22;
  label.colour = 0xFFE8DCC0;
  label.shadow = 2;
  c.Text("Loading...", 400, 556, label, Align::kCenter);
  const int rects[6][4] = {{0, 632, 82, 716},    {82, 632, 160, 714},  {166, 622, 266, 728},
                           {267, 613, 377, 715}, {381, 631, 481, 714}, {495, 639, 577, 711}};
  for (int i = 0; i < 6; ++i) {
    const float x0 = static_cast<float>(rects[i][0]), y0 = static_cast<float>(rects[i][1]);
    const float w = static_cast<float>(rects[i][2] - rects[i][0]),
                h = static_cast<float>(rects[i][3] - rects[i][1]);
    const float cx = x0 + w / 2, cy = y0 + h / 2, r = std::min(w, h) / 2;
    c.Glow(cx, cy, r, WithAlpha(PieceColour(i), 200), 1.2f);
    c.FillEllipse(cx, cy + r * 0.1f, r * 0.35f, r * 0.6f,
                  Canvas::Radial(cx, cy + r * 0.3f, r, 0xFFFFFFE0, PieceColour(i)));
  }
  return c;
}

// The plate laid on the chapter book's cover.
Canvas BookPlate() {
  Canvas c(256, 64);
  c.FillRoundRect(0, 0, 256, 64, 12, kGold);
  c.FillRoundRect(5, 5, 246, 54, 9, Canvas::Vertical(5, 59, 0xFF6A2A24, 0xFF3A0C0A));
  Caption(c, "Oltava", 128, 32, 28, kGold, false);
  return c;
}

// A page of the comics: full-screen pictures whose panels are cut by the comic screen. A panel's
// picture ends above the prompt's line at the bottom of the screen (y 570), which is drawn over
// the page once a panel has faded in; below it the panel's rectangle stays black.
constexpr int kComicPromptTop = 570;
Canvas ComicPage(const std::vector<std::array<int, 4>>& panels, unsigned seed, const char* title) {
  Canvas c(800, 600, 0xFF000000);
  for (size_t i = 0; i < panels.size(); ++i) {
    const auto& p = panels[i];
    const int w = p[2] - p[0], h = std::min(p[3], kComicPromptTop) - p[1];
    Canvas panel = Landscape(w, h, Mix(0xFF3A5A9A, 0xFF9A3A5A, static_cast<float>(i) / 4), 0xFFB0C8E0,
                             0xFF3A6A4A, seed + static_cast<unsigned>(i), true, i % 2 == 0, true);
    panel.StrokeRoundRect(1, 1, w - 2.0f, h - 2.0f, 4, 3, 0xFFF0E0C0);
    TextStyle t;
    t.size = 14;
    t.colour = 0xC0FFFFFF;
    t.shadow = 1;
    panel.Text(std::string(title) + " " + std::to_string(i + 1), w - 8.0f, h - 24.0f, t, Align::kRight);
    c.Draw(panel, p[0], p[1]);
  }
  return c;
}

// The plate under the main menu's greeting and profile line.
constexpr struct { int x, y, w, h; } kGreetingPlate{6, 524, 488, 72};

// Game B's main menu: 0 the background with the greeting plate, 1 the items (0-3) and their rims (4-7), 2 a
// garland that sways from the top (a warp grid at (140, 0)), 3 the title plate at (200, 10), 4 the floating
// emblem (centred), 5 and 6 the floating sprites (four frames each, centred).
void BuildMenuBankB(BankBuilder& bank) {
  {
    Canvas back = Landscape(800, 600, 0xFF1A2A5A, 0xFF8AA0D0, 0xFF2A5A4A, 33, true, true, true);
    // The greeting plate at the bottom left, under the greeting and the profile line, so that the
    // water's ripples do not run through them: centred on the greeting (x 250), wide enough for
    // the longest name of the widest letters (its face from x 10 to 490), and below the High scores
    // item.
    DrawPanel(back, kGreetingPlate.x, kGreetingPlate.y, kGreetingPlate.w, kGreetingPlate.h, 18, 0xFF2A3A5A);
    bank.TopLeftAnimation(0, {back});
  }
  struct Item {
    float cx, cy, r;
    int type;
  };
  // The middle column stays clear: the emblem floats at (380, 280) and the light rises from
  // (380, 470) under it. The items' tooltips show in a band across the middle (x 200 to 600, from
  // y 350, Quit's from y 400, their frames reaching some 20 pixels round them), so Play stands
  // above it, Options left of it, and High scores and Quit below it, in a row with the greeting
  // plate along the bottom edge.
  const Item items[4] = {{170, 210, 90, 5}, {110, 410, 60, 4}, {567, 527, 50, 0}, {697, 527, 50, 2}};
  std::vector<int> frames;
  for (const Item& it : items) {
    const int size = static_cast<int>(it.r * 2 + 8);
    const float m = size / 2.0f;
    Canvas c(size, size);
    c.FillCircle(m + 3, m + 4, it.r, 0x70000000);
    c.FillCircle(m, m, it.r, Canvas::Vertical(0, static_cast<float>(size), kGold, kGoldDark));
    c.FillCircle(m, m, it.r - 7, Canvas::Radial(m - 20, m - 20, it.r * 1.5f, 0xFF3A8A6A, 0xFF0C2A24));
    DrawPieceShape(c, it.type, m, m - it.r * 0.1f, it.r * 0.5f,
                   Canvas::Solid(WithAlpha(PieceColour(it.type), 90)));
    frames.push_back(bank.ImageFrame(c, static_cast<int>(it.cx - m), static_cast<int>(it.cy - m)));
  }
  for (const Item& it : items) {
    const int size = static_cast<int>(it.r * 2 + 8);
    Canvas rim(size, size);
    rim.Ring(size / 2.0f, size / 2.0f, it.r, 3, 0xFFFFF0C0);
    frames.push_back(
        bank.ImageFrame(rim, static_cast<int>(it.cx) - size / 2, static_cast<int>(it.cy) - size / 2));
  }
  bank.SetAnimation(1, frames);
  {
    Canvas garland(520, 90);
    std::vector<Point> rope;
    for (int i = 0; i <= 26; ++i) rope.push_back({20.0f * i, 10 + 40 * std::sin(kPi * i / 26)});
    for (size_t i = 0; i + 1 < rope.size(); ++i)
      garland.Line(rope[i].x, rope[i].y, rope[i + 1].x, rope[i + 1].y, 4, 0xFF5A3A1A);
    for (int i = 1; i < 26; i += 3)
      garland.Glow(rope[static_cast<size_t>(i)].x, rope[static_cast<size_t>(i)].y + 14, 14,
                   WithAlpha(PieceColour(i), 230), 1.0f);
    bank.TopLeftAnimation(2, {garland});
  }
  {
    Canvas plate(400, 70);
    DrawPanel(plate, 0, 0, 396, 66, 16, 0xFF2A3A5A);
    TextStyle t;
    t.size = 26;
    t.serif = true;
    t.colour = 0xFFF4E2B0;
    t.outline = 1;
    plate.Text("The Vorl Oltava Quessit", 198, 14, t, Align::kCenter);
    bank.TopLeftAnimation(3, {plate});
  }
  {
    // A free-floating light, not a control: a soft halo, a star of rays and a flame at its heart.
    Canvas e(200, 200);
    e.Glow(100, 100, 100, 0x60FFE0A0, 1.6f);
    e.FillPolygon(Canvas::StarPoints(100, 100, 92, 22, 8),
                  Canvas::Radial(100, 100, 92, 0xB0FFF4C0, 0x00FFE0A0));
    e.FillEllipse(100, 104, 20, 32, Canvas::Radial(100, 114, 36, 0xFFFFFFF0, 0xC0FFB040));
    e.FillEllipse(100, 112, 9, 15, Canvas::Solid(0xFFFFFFFF));
    bank.CentredAnimation(4, {e});
  }
  for (int a = 5; a <= 6; ++a) {
    std::vector<Canvas> sprites;
    for (int f = 0; f < 4; ++f) {
      Canvas s(40, 40);
      s.Glow(20, 20, 20, WithAlpha(PieceColour(a * 4 + f), 200), 1.2f);
      s.FillCircle(20, 20, 5.0f + f, 0xFFFFFFE0);
      sprites.push_back(s);
    }
    bank.CentredAnimation(a, sprites, true);
  }
}

// Game B's chapter map set: 0 the map picture, 1 the level bar (0 glass, drawn at (0, 54), 1 fill), 2
// the closed book's stills (frames 6 and 7), 3 the eight buttons at their places (Back, three
// modes, Play, three board shapes), 4 the top bar, 5 the mark of a finished scene, 6 the "scene
// due" mark and a station not yet open, 7 a closed station, 8 the bar's marker, 9 the open
// book's pages (frames 8 and 9 at (402, 95); frame 9 also the plate under its prompt), 10 the
// chapter tokens (centred), 11 the selected pulse (centred).
// The level caption's plate on the bar's marker: its rows in the marker's picture.
constexpr int kCaptionPlateTop = 0, kCaptionPlateHeight = 21;
// The plate under the map's bottom line, and where the game draws the open book's pages.
struct PlateRect {
  int x, y, w, h;
};
constexpr PlateRect kFooterPlate{145, 574, 474, 34};
constexpr int kOpenPageX = 402, kOpenPageY = 95;

void BuildMapBankB(BankBuilder& bank) {
  {
    Canvas map(800, 600);
    map.FillRect(0, 0, 800, 600, Canvas::Radial(400, 300, 560, 0xFFF4E4BC, 0xFFB89860));
    // The header band behind the white score and title, which the top bar's trim frames.
    map.FillRect(0, 0, 800, 36, Canvas::Vertical(0, 36, 0xFF243450, 0xFF101828));
    Canvas land = Landscape(520, 380, 0xFF8AA0C0, 0xFFE0E8F0, 0xFF6A8A5A, 44, true, true, true);
    map.Draw(land, 60, 90);
    map.StrokeRoundRect(60, 90, 520, 380, 6, 4, 0xFF6A4A2A);
    // The plate under the white bottom line, clear of the buttons above it.
    DrawTextPlate(map, kFooterPlate.x, kFooterPlate.y, kFooterPlate.w, kFooterPlate.h, 10);
    bank.TopLeftAnimation(0, {map});
  }
  {
    Canvas glass(40, 420);
    glass.StrokeRoundRect(4, 0, 30, 416, 6, 3, kGold);
    Canvas fill(22, 408);
    fill.FillRect(0, 0, 22, 408, Canvas::Vertical(0, 408, 0xFFFFE070, 0xFF40A060));
    bank.SetAnimation(1, {bank.ImageFrame(glass, 0, 0), bank.ImageFrame(fill, 8, 58)});
  }
  {
    std::vector<int> frames;
    Canvas spare(8, 8);
    for (int i = 0; i < 6; ++i) frames.push_back(bank.CentredFrame(spare));
    Canvas glow(170, 190);
    glow.Glow(85, 95, 85, 0x60FFF0A0, 1.2f);
    frames.push_back(bank.ImageFrame(glow, 640, 270));
    frames.push_back(bank.ImageFrame(glow, 640, 270));
    bank.SetAnimation(2, frames);
  }
  {
    struct Btn {
      float x, y, r;
      const char* label;
    };
    // Play lies under the tip of the first map hint's arrow, (650, 460), below the book.
    const Btn buttons[8] = {{95, 545, 30, "Back"},         {287, 520, 28, kModeNames[0]},
                            {352, 520, 28, kModeNames[1]}, {417, 520, 28, kModeNames[2]},
                            {640, 495, 42, "Play"},        {200, 140, 28, "Hex"},
                            {265, 140, 28, "Mixed"},       {330, 140, 28, "Square"}};
    std::vector<int> frames;
    for (int i = 0; i < 8; ++i) {
      const Btn& b = buttons[i];
      const int size = static_cast<int>(b.r * 2 + 6);
      const float m = size / 2.0f;
      Canvas c(size, size);
      c.FillCircle(m, m, b.r, Canvas::Vertical(0, static_cast<float>(size), kGold, kGoldDark));
      c.FillCircle(m, m, b.r - 4, Canvas::Radial(m - 6, m - 8, b.r * 1.4f, 0xFF4A6A9A, 0xFF14203A));
      if (i >= 1 && i <= 3) DrawPieceShape(c, i - 1, m, m - 6, b.r * 0.35f, Canvas::Solid(0x80FFFFFF));
      Caption(c, b.label, m, m + b.r * 0.45f, CaptionSizeToFit(b.label, i == 4 ? 14 : 9, 2 * b.r - 12));
      frames.push_back(bank.ImageFrame(c, static_cast<int>(b.x - m), static_cast<int>(b.y - m)));
    }
    bank.SetAnimation(3, frames);
  }
  {
    // Drawn over the header's texts: only the gold trim under the band and a faint sheen.
    Canvas top(800, 40);
    top.FillRect(0, 0, 800, 4, 0x30FFFFFF);
    top.Line(0, 36, 800, 36, 3, kGold);
    bank.TopLeftAnimation(4, {top});
  }
  {
    Canvas star(36, 36);
    star.FillPolygon(Canvas::StarPoints(18, 18, 17, 7, 5), Canvas::Solid(0xFFFFE060));
    Canvas due(44, 44);
    due.Glow(22, 22, 22, 0xC0FFF080, 1.0f);
    Caption(due, "!", 22, 22, 22, 0xFFFFFFFF);
    Canvas closed(50, 50);
    closed.FillCircle(25, 25, 22, 0xC0303848);
    closed.Ring(25, 19, 8, 3, 0xFFB0B0B0);
    closed.FillRoundRect(15, 21, 20, 15, 3, 0xFFB0B0B0);
    // The bar's marker, drawn 8 pixels above its y, with the plate on which the game writes the
    // level caption in white, centred 105 pixels right of the marker and 10 pixels above it.
    Canvas marker(190, 22);
    DrawTextPlate(marker, 20, kCaptionPlateTop, 166, kCaptionPlateHeight, 8);
    marker.FillPolygon({{0, 0}, {16, 8}, {0, 16}}, Canvas::Solid(0xFFFFFFFF));
    bank.CentredAnimation(5, {star});
    bank.CentredAnimation(6, {due});
    bank.CentredAnimation(7, {closed});
    bank.SetAnimation(8, {bank.ImageFrame(marker, 0, -8)});
  }
  {
    std::vector<int> frames;
    Canvas spare(8, 8);
    for (int i = 0; i < 8; ++i) frames.push_back(bank.CentredFrame(spare));
    // The open book's right page (its left edge is the spine): paper, shaded towards the
    // spine, with a thin ruled border round the text's area (440..760 on the screen).
    Canvas pages(360, 400);
    pages.FillRect(0, 0, 360, 400, Canvas::Vertical(0, 400, 0xFFF8F0DC, 0xFFEADCB8));
    pages.FillRect(0, 0, 28, 400, Canvas::Horizontal(0, 28, 0x60402010, 0x00402010));
    pages.StrokeRoundRect(30, 16, 318, 368, 6, 2, 0x90A07840);
    frames.push_back(bank.TopLeftFrame(pages));
    // The open book (frame 9) asks for a click along the bottom edge, where the map's bottom line
    // shows through the darkened screen: it lays the map's plate again over that line, so that
    // the prompt stands alone on it.
    Canvas plate(kFooterPlate.w, kFooterPlate.h);
    DrawTextPlate(plate, 0, 0, kFooterPlate.w, kFooterPlate.h, 10);
    const int pagesRect = bank.PlaceImage(pages);
    frames.push_back(bank.Frame(bank.Composite(
        {bank.Piece(pagesRect, 0, 0),
         bank.Piece(bank.PlaceImage(plate), kFooterPlate.x - kOpenPageX, kFooterPlate.y - kOpenPageY)})));
    bank.SetAnimation(9, frames);
  }
  {
    std::vector<Canvas> tokens;
    for (int i = 0; i < 4; ++i) {
      Canvas t(70, 70);
      t.FillPolygon(Canvas::RegularPolygon(35, 35, 33, 4, 0), Canvas::Solid(kGold));
      t.FillPolygon(Canvas::RegularPolygon(35, 35, 27, 4, 0), Canvas::Solid(PieceColour(i * 3)));
      Caption(t, std::to_string(i + 1), 35, 35, 18);
      tokens.push_back(t);
    }
    bank.CentredAnimation(10, tokens);
    // The pulse the game adds over a selected mode or shape button (radius 28), which it greys and
    // darkens to six tenths, at six tenths of its strength, turning and swelling a little: the
    // chosen light with a face lit pale gold, nearly white in the middle, so that the dark blue
    // face under it reads as lit, brighter than a hovered one.
    Canvas pulse(92, 92);
    DrawChosenLight(pulse, 46, 46, 28, 0xFFFFF8E0, 0xFFFFD878);
    bank.CentredAnimation(11, {pulse});
  }
}

}  // namespace

bool BuildOltavaMedia(PackWriter& pack) {
  bool ok = true;
  ok = ok && pack.Place(0, "spirit.png", SpiritTexturePng());
  ok = ok && pack.Place(1, "page.png", PageTexturePng());
  ok = ok && pack.Place(2, "bookplate.png", BookPlate().EncodePng());
  ok = ok && pack.Place(26, "sepia.png", SepiaPicture(40, 290).EncodePng());
  ok = ok && pack.Place(33, "loading.png", LoadingPictureB().EncodePng());
  // The page comics: intro pictures 44-46 and the ending's 47, with the panels the pages cut.
  ok = ok &&
       pack.Place(
           44, "comicpage0.png",
           ComicPage({{11, 1, 781, 241}, {19, 250, 421, 588}, {424, 244, 782, 586}}, 1, "Intro").EncodePng());
  ok = ok &&
       pack.Place(45, "comicpage1.png",
                  ComicPage({{8, 3, 261, 286}, {257, 3, 796, 285}, {16, 285, 489, 588}, {489, 288, 792, 588}},
                            2, "Intro")
                      .EncodePng());
  ok =
      ok &&
      pack.Place(
          46, "comicpage2.png",
          ComicPage({{17, 15, 307, 557}, {314, 13, 610, 214}, {316, 217, 796, 563}}, 3, "Intro").EncodePng());
  ok = ok && pack.Place(
                 47, "comicpage3.png",
                 ComicPage({{16, 5, 404, 293}, {404, 3, 787, 367}, {19, 293, 400, 582}, {403, 366, 788, 583}},
                           4, "Ending")
                     .EncodePng());
  // Chapters 1-4: opening scene 4c + 2, background and later scenes 4c + 3.
  for (int c = 1; c <= 4 && ok; ++c) {
    ok = Bank(pack, 4 * c + 2, "opening" + std::to_string(c),
              [&](BankBuilder& b) { BuildOltavaOpeningSceneBank(b, c); });
    ok = ok && Bank(pack, 4 * c + 3, "chapter" + std::to_string(c),
                    [&](BankBuilder& b) { BuildOltavaChapterBank(b, c); });
  }
  ok = ok && Bank(pack, 21, "menu", BuildMenuBankB);
  ok = ok && Bank(pack, 23, "mapui", BuildMapBankB);
  ok = ok && Bank(pack, 25, "hud", [](BankBuilder& b) { BuildIngameBank(b, true); });
  ok = ok && Bank(pack, 30, "ui", [](BankBuilder& b) { BuildInterfaceBank(b, kOltavaInterface); });
  ok = ok && Bank(pack, 32, "fx", BuildEffectsBank);
  ok = ok && Bank(pack, 43, "board", [](BankBuilder& b) { BuildBoardBank(b, true); });
  // Fonts: game A's four, at game B's entries (record, picture).
  {
    std::vector<GeneratedEntry> fonts;
    std::string error;
    if (ok && !BrakmereFontEntries(Alphabet(), fonts, error)) {
      std::fprintf(stderr, "contentbuilder: fonts: %s\n", error.c_str());
      ok = false;
    }
    for (GeneratedEntry& e : fonts) {
      const int map[][2] = {{59, 35}, {58, 34}, {60, 36}, {61, 37}, {62, 38}, {63, 39}, {64, 40}, {65, 41}};
      for (const auto& [a, b] : map)
        if (e.index == a) {
          ok = ok && pack.Place(b, e.name, std::move(e.bytes));
          break;
        }
    }
  }
  // The page turn and the chapter book: 48 the cover (page B), 49 the page (page A), 50 the
  // photograph (game A's meshes), 51 the cover's title plate.
  ok = ok && pack.Place(48, "pagecover.msh", Bytes(BookCoverMesh()));
  ok = ok && pack.Place(49, "pageback.msh", Bytes(BookPagesMesh()));
  ok = ok && pack.Place(50, "pagephoto.msh", Bytes(SnapshotMesh()));
  ok = ok && pack.Place(51, "bookplate.msh", Bytes(BookPlateMesh()));
  // The lantern spirit: base mesh 52 and key frames 53-57.
  for (int f = 0; f < 6 && ok; ++f)
    ok = pack.Place(52 + f, "spirit" + std::to_string(f) + ".msh", Bytes(SpiritMesh(f)));
  return ok;
}

}  // namespace content
