// Game A's scene sprite sets: the chapter backgrounds and chapter scenes, the chapter map (its
// buttons and its pictures) and the comics.
// Pixel work: optimised in every build type (see canvas.cpp).
#pragma GCC optimize("O2")
#include <cmath>

#include "tools/art.h"
#include "tools/content.h"

namespace content {

namespace {

constexpr float kPi = 3.14159265f;

struct Chapter {
  const char* name;
  std::uint32_t sky0, sky1, land;
  bool houses, trees, water;
};
const Chapter kChapters[5] = {
    {"Brakmere", 0xFF203050, 0xFF6080A0, 0xFF406040, true, true, true},
    {"The Mill by the Mere", 0xFF2A4A7A, 0xFFA0C0D8, 0xFF4A7A3A, true, false, true},
    {"The Glimmer Grove", 0xFF1A1030, 0xFF5A4A8A, 0xFF2A4A3A, false, true, false},
    {"The Windward Cliffs", 0xFF4A8AD0, 0xFFD0E8F0, 0xFF8A7A5A, false, false, true},
    {"Brakmere Town", 0xFF5A2A3A, 0xFFF0A060, 0xFF6A5040, true, true, false},
};

const Chapter& ChapterOf(int c) {
  return kChapters[(c >= 1 && c <= 4) ? c : 0];
}

// The chapter's picture at a stage of its restoration (0 to 2): later stages are brighter.
Canvas ChapterPicture(int chapter, int stage, unsigned seed, const char* name) {
  const Chapter& ch = ChapterOf(chapter);
  float light = 0.55f + 0.22f * stage;
  Canvas c = Landscape(800, 600, Shade(ch.sky0, light), Shade(ch.sky1, light), Shade(ch.land, light),
                       seed + static_cast<unsigned>(chapter) * 10, ch.houses, ch.trees, ch.water);
  if (chapter == 1) {  // the mill's hut whose chimney smokes at (130, 450)
    c.FillRect(100, 458, 80, 70, Canvas::Vertical(458, 528, 0xFFC8B890, 0xFF8A7050));
    c.FillPolygon({{90, 460}, {140, 420}, {190, 460}}, 0xFF7A3A2A);
    c.FillRect(128, 430, 16, 28, 0xFF5A3A2A);
  }
  if (chapter == 4) {  // the town hall with two chimneys at x 460 and 555
    c.FillRect(440, 150, 160, 300, Canvas::Vertical(150, 450, 0xFFD8C8A8, 0xFF8A7860));
    c.FillRect(455, 128, 20, 30, 0xFF5A3A2A);
    c.FillRect(550, 128, 20, 30, 0xFF5A3A2A);
    c.FillPolygon({{300, 300}, {340, 190}, {380, 300}}, 0xFF6A3A2A);
  }
  ChapterCaption(c, name ? name : ch.name, stage);
  return c;
}

// The object of slot k in a scene, 64 x 64.
Canvas Relic(int chapter, int variant, int k) {
  Canvas c(64, 64);
  const int type = (chapter * 3 + (variant + 1) * 4 + k * 3) % 10;
  c.FillCircle(32, 32, 30, Canvas::Radial(24, 22, 40, 0xFFFFF0C0, kGoldDark));
  c.FillCircle(32, 32, 24, Canvas::Radial(26, 24, 34, 0xFF3A4A6A, 0xFF141C2C));
  DrawPieceShape(c, type, 32, 32, 17,
                 Canvas::Radial(26, 24, 24, Mix(PieceColour(type), 0xFFFFFFFF, 0.5f), PieceColour(type)));
  return c;
}

// Fragment b (0-4) of a 64 x 64 relic: the wedge between angles b and b + 1 fifths of a turn,
// cropped to its pixels; `ox`, `oy` give its place in the relic.
Canvas Fragment(const Canvas& relic, int b, int& ox, int& oy) {
  Canvas wedge(64, 64);
  int l = 64, t = 64, r = 0, bt = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float a = std::atan2(y + 0.5f - 32, x + 0.5f - 32) + kPi;  // 0..2pi
      int w = std::min(4, static_cast<int>(a / (2 * kPi / 5)));
      if (w == b && (relic.At(x, y) >> 24)) {
        wedge.Set(x, y, relic.At(x, y));
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), bt = std::max(bt, y + 1);
      }
    }
  if (r <= l) l = t = 0, r = bt = 1;
  ox = l;
  oy = t;
  Canvas out = wedge.Crop(l, t, r - l, bt - t);
  out.Ring(32.0f - l, 32.0f - t, 30, 1, 0x60FFFFFF);
  return out;
}

// The slot animation (one composite per slot: fragments 0-4, then the whole relic, centred) and
// the item animation of one scene. The items, in drawing order: the four places where the relics
// belong (targets, drawn first so that no fragment lies under one), in the third chapter's scenes
// item 4, a light that the scene reveals once the first two relics are in place, then the twenty
// fragments hidden in the picture, and last the relics shown in their places once used.
void SceneSet(BankBuilder& bank, int chapter, int variant, int slotAnim, int itemAnim) {
  Noise n(static_cast<std::uint32_t>(chapter * 31 + variant * 7 + 5));
  std::vector<int> slotFrames, targets, fragments, results;
  const Point places[4] = {{150, 330}, {320, 470}, {490, 330}, {660, 470}};
  // A fragment is hidden away from the places, so that a relic shown there never covers one.
  auto clearOfPlaces = [&](int x, int y) {
    for (const Point& p : places) {
      const float dx = static_cast<float>(x + 16) - p.x, dy = static_cast<float>(y + 16) - p.y;
      if (dx * dx + dy * dy < 75.0f * 75.0f) return false;
    }
    return true;
  };
  for (int k = 0; k < 4; ++k) {
    Canvas relic = Relic(chapter, variant, k);
    std::vector<int> pieces;
    for (int b = 0; b < 5; ++b) {
      int ox = 0, oy = 0;
      Canvas frag = Fragment(relic, b, ox, oy);
      pieces.push_back(bank.Piece(bank.PlaceImage(frag), ox - 32, oy - 32));
      // The fragment hidden in the picture: a piece (kind 0) of slot k, bit b, visible.
      int x = 0, y = 0;
      do {
        x = static_cast<int>(n.Range(40, 740));
        y = static_cast<int>(n.Range(120, 540));
      } while (!clearOfPlaces(x, y));
      int flags = 0 | (k << 2) | (b << 6) | (1 << 10);
      fragments.push_back(bank.ImageFrame(frag, x, y, 10, flags));
    }
    pieces.push_back(bank.Piece(bank.PlaceImage(relic), -32, -32));
    slotFrames.push_back(bank.Frame(bank.Composite(pieces)));
    // The place where relic k belongs: a target (kind 1) of slot k that changes group k + 1.
    Canvas place(84, 84);
    place.FillCircle(42, 42, 40, 0x50000000);
    for (int i = 0; i < 16; i += 2) {
      float a0 = i * kPi / 8, a1 = (i + 1) * kPi / 8;
      place.Line(42 + 38 * std::cos(a0), 42 + 38 * std::sin(a0), 42 + 38 * std::cos(a1),
                 42 + 38 * std::sin(a1), 3, 0xE0FFE8A0);
    }
    DrawPieceShape(place, (chapter * 3 + (variant + 1) * 4 + k * 3) % 10, 42, 42, 17,
                   Canvas::Solid(0x50FFFFFF));
    const int px = static_cast<int>(places[k].x) - 42, py = static_cast<int>(places[k].y) - 42;
    targets.push_back(bank.ImageFrame(place, px, py, 10, 1 | (k << 2) | (1 << 10) | ((k + 1) << 16)));
    // The relic in its place: hidden until group k + 1 changes (kind 3, never counted).
    Canvas shown(84, 84);
    shown.Glow(42, 42, 42, 0xA0FFF0A0, 1.2f);
    shown.Draw(relic, 10, 10);
    results.push_back(bank.ImageFrame(shown, px, py, 10, 3 | (k << 2) | ((k + 1) << 12)));
  }
  std::vector<int> itemFrames = targets;
  if (chapter == 3) {
    // Item 4: the grove's light between the first two places, hidden (kind 3 of slot 0, never
    // counted, in no group); the scene fades it in itself.
    Canvas light(160, 160);
    light.Glow(80, 80, 80, 0xC0C0FFE0, 1.3f);
    light.FillPolygon(Canvas::StarPoints(80, 80, 30, 10, 6), Canvas::Solid(0xE0F0FFF0));
    itemFrames.push_back(bank.ImageFrame(light, 155, 300, 10, 3));
  }
  for (int f : fragments) itemFrames.push_back(f);
  for (int r : results) itemFrames.push_back(r);
  bank.SetAnimation(slotAnim, slotFrames);
  bank.SetAnimation(itemAnim, itemFrames);
}

Canvas Branch() {
  Canvas c(220, 120);
  c.Line(0, 100, 210, 20, 8, 0xFF4A3020);
  for (int i = 0; i < 7; ++i) {
    float x = 30.0f + i * 26, y = 90.0f - i * 10;
    c.FillEllipse(x, y - 10, 14, 7, Canvas::Solid(0xFF4A8A3A));
  }
  return c;
}

// The reward item shown when a chapter scene is finished: a large medallion with the chapter's
// emblem in a halo, 200 x 200, centred (drawn scaled at the screen's middle).
Canvas Reward(int chapter) {
  Canvas c(200, 200);
  c.Glow(100, 100, 100, 0xA0FFF0A0, 1.2f);
  c.FillCircle(100, 100, 70, Canvas::Radial(84, 80, 90, 0xFFFFF0C0, kGoldDark));
  c.FillCircle(100, 100, 60, Canvas::Radial(90, 86, 80, 0xFF3A4A6A, 0xFF141C2C));
  const int type = (chapter * 3 + 1) % 10;
  DrawPieceShape(c, type, 100, 100, 40,
                 Canvas::Radial(90, 86, 56, Mix(PieceColour(type), 0xFFFFFFFF, 0.5f), PieceColour(type)));
  return c;
}

}  // namespace

// The caption stands in the middle of the bottom edge: the results table's figures stand in the
// bottom corners, and its prompt ends above it.
void ChapterCaption(Canvas& picture, const char* name, int stage) {
  TextStyle s;
  s.size = 14;
  s.colour = 0xC0FFFFFF;
  s.shadow = 1;
  picture.Text(std::string(name) + "  -  " + std::to_string(stage + 1) + "/3", 400, 578, s, Align::kCenter);
}

void BuildChapterBank(BankBuilder& bank, int chapter, const char* name) {
  bank.UseFrameExtras();
  // 0-2: the chapter's picture as its scenes are done (also the scenes' pictures, variants 0-2).
  for (int stage = 0; stage < 3; ++stage)
    bank.TopLeftAnimation(stage, {ChapterPicture(chapter, stage, 100, name)});
  // 3-5: the slots of variants 0-2; 6-8: their items. Animations 3 and 5 also hold the relics of
  // the levels (frame by level, fragment by level within its three).
  for (int v = 0; v < 3; ++v) SceneSet(bank, chapter, v, 3 + v, 6 + v);
  // 10: frames 4-7 assemble the chapter's great relic in the finale (screen quarters).
  {
    Canvas great(800, 600);
    great.Glow(400, 300, 260, 0x90FFF0A0, 1.2f);
    great.FillPolygon(Canvas::RegularPolygon(400, 300, 180, 6, 0), Canvas::Solid(kGold));
    great.FillPolygon(Canvas::RegularPolygon(400, 300, 160, 6, 0),
                      Canvas::Radial(380, 260, 220, 0xFF3A5A8A, 0xFF101C34));
    for (int i = 0; i < 4; ++i)
      great.Draw(Relic(chapter, 2, i), 400 + (i % 2 ? 10 : -74), 300 + (i / 2 ? 10 : -74));
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(bank.CentredFrame(Relic(chapter, 1, i)));
    for (int q = 0; q < 4; ++q) {
      int x = q % 2 ? 400 : 180, y = q / 2 ? 300 : 80;
      frames.push_back(bank.ImageFrame(great.Crop(x, y, 220, 220), x, y));
    }
    bank.SetAnimation(10, frames);
  }
  // 9: the reward item of a finished scene.
  bank.CentredAnimation(9, {Reward(chapter)});
  // 11: branches laid over the picture (turned and placed by the drawing code); 12: a soft light
  // over the whole picture.
  bank.TopLeftAnimation(11, {Branch(), Branch()});
  {
    Canvas light(800, 600);
    light.Glow(400, 250, 420, 0x70FFE8B0, 1.5f);
    bank.TopLeftAnimation(12, {light});
  }
}

void BuildOpeningSceneBank(BankBuilder& bank, int chapter, const char* name) {
  bank.UseFrameExtras();
  Canvas picture = ChapterPicture(chapter, 0, 200, name);
  picture.FillRect(0, 0, 800, 600, 0x40000020);
  bank.TopLeftAnimation(0, {picture});
  SceneSet(bank, chapter, -1, 1, 2);
  // 3: mist drifting over the picture (frame 1 is drawn).
  {
    Canvas mist(820, 620);
    for (int i = 0; i < 12; ++i)
      mist.Glow(70.0f * i, 420.0f + 30 * std::sin(i * 1.3f), 120, 0x30FFFFFF, 1.5f);
    bank.TopLeftAnimation(3, {mist, mist});
  }
  // 9: the reward item of a finished scene.
  bank.CentredAnimation(9, {Reward(chapter)});
  {
    Canvas light(800, 600);
    light.Glow(400, 250, 420, 0x70FFE8B0, 1.5f);
    bank.TopLeftAnimation(12, {light});
  }
}

void BuildMapPictureBank(BankBuilder& bank, int chapter) {
  const Chapter& ch = ChapterOf(chapter);
  // 0: the map picture: parchment with the chapter's country and the road through it.
  {
    Canvas map(800, 600);
    map.FillRect(0, 0, 800, 600, Canvas::Radial(400, 300, 560, 0xFFF4E4BC, 0xFFB89860));
    Canvas land = Landscape(560, 300, Mix(ch.sky0, 0xFFF4E4BC, 0.6f), Mix(ch.sky1, 0xFFF4E4BC, 0.6f),
                            Mix(ch.land, 0xFFF4E4BC, 0.4f), static_cast<unsigned>(chapter), ch.houses,
                            ch.trees, ch.water);
    map.Draw(land, 120, 90);
    map.StrokeRoundRect(120, 90, 560, 300, 6, 4, 0xFF6A4A2A);
    Noise n(static_cast<std::uint32_t>(chapter));
    float px = 150, py = 360;
    for (int i = 0; i < 12; ++i) {
      float nx = 150 + 45.0f * (i + 1), ny = 360 - 20 * std::sin(i * 0.9f) + n.Range(-10, 10);
      map.Line(px, py, nx, ny, 4, 0x906A4A2A);
      px = nx, py = ny;
    }
    // The chapter's name above the country, clear of the menu's buttons and banner and of the map's buttons.
    Caption(map, ch.name, 370, 66, 22, 0xFF4A2A10, false);
    // The plate under the map's white bottom line (and the picture view's prompt in its place),
    // clear of the Back button, the medallions and the compass.
    DrawTextPlate(map, 160, 574, 480, 34, 10);
    bank.TopLeftAnimation(0, {map});
  }
  // 1, 2: the map's corner ornaments and compass, over the picture. The interface leaves the
  // parchment open between the level bar (x 36), the top bar (y 33) and the station column
  // (x 728, down to y 492): the upper rings stand in that opening's corners, the lower ones in the
  // screen's, and the compass below the Play button, right of the medallions and the bottom line's
  // plate.
  {
    Canvas corners(800, 600);
    const Point rings[4] = {{58, 55}, {706, 55}, {30, 570}, {770, 570}};
    for (const Point& r : rings) corners.Ring(r.x, r.y, 15, 4, 0xFF6A4A2A);
    Canvas compass(800, 600);
    compass.FillPolygon(Canvas::StarPoints(690, 540, 38, 10, 4), Canvas::Solid(0xC06A4A2A));
    compass.Ring(690, 540, 27, 3, 0xC06A4A2A);
    bank.TopLeftAnimation(1, {corners});
    bank.TopLeftAnimation(2, {compass});
  }
  // 3: the medallions of finished chapters 1-4 (centred).
  {
    std::vector<Canvas> medals;
    for (int i = 1; i <= 4; ++i) {
      Canvas m(52, 52);
      m.FillCircle(26, 26, 25, Canvas::Radial(20, 18, 34, 0xFFFFF0C0, kGoldDark));
      Caption(m, std::to_string(i), 26, 26, 22, 0xFFFFFFFF);
      medals.push_back(m);
    }
    bank.CentredAnimation(3, medals);
  }
  // 4: a light laid over the picture, doubled in size (100 x 100 at (50, 0)).
  {
    Canvas light(100, 100);
    light.Glow(50, 50, 50, 0x50FFFFE0, 1.5f);
    bank.TopLeftAnimation(4, {light});
  }
  // 5: a cloud band that sways over the top of the map; 6: reeds that sway at the bottom.
  {
    Canvas clouds(800, 150);
    for (int i = 0; i < 10; ++i)
      clouds.Glow(40.0f + 80 * i, 60.0f + 20 * std::sin(i * 1.7f), 70, 0x70FFFFFF, 1.3f);
    Canvas reeds(120, 90);
    for (int i = 0; i < 8; ++i)
      reeds.Line(10.0f + 14 * i, 90, 16.0f + 14 * i, 10.0f + (i % 3) * 12, 4, 0xFF4A7A3A);
    bank.TopLeftAnimation(5, {clouds});
    bank.TopLeftAnimation(6, {reeds});
  }
}

// The level caption's plate on the level bar's marker: its rows in the marker's picture, which the
// game draws 8 pixels above the caption's y.
constexpr int kCaptionPlateTop = 12, kCaptionPlateHeight = 20;
// The station column's left edge; it runs to the screen's right edge.
constexpr int kColumnLeft = 728;

void BuildMapBank(BankBuilder& bank) {
  // Button places (centres) and radii: 0 Play, 1 Back, 2-4 board shapes, 5-8 play modes.
  struct Btn {
    float x, y, r;
    const char* label;
  };
  // Play lies under the tip of the first map hint's arrow, (650, 460); the shapes hang from the
  // tip of the arrow that points down at them, (385, 150). The game shows the buttons' tooltips
  // from y 200 down across the middle (x 196 to 608), with their frames reaching 20 pixels above
  // that: the shapes' labels stand above it, in their discs' upper halves.
  const Btn buttons[9] = {
      {625, 440, 45, "Play"},        {95, 545, 30, "Back"},         {320, 178, 28, "Hex"},
      {385, 178, 28, "Mixed"},       {450, 178, 28, "Square"},      {287, 395, 28, kModeNames[0]},
      {352, 395, 28, kModeNames[1]}, {417, 395, 28, kModeNames[2]}, {482, 395, 28, kModeNames[3]}};
  // 0: the level bar: 0 its well (absolute), 1 its fill (24 x 400 at x 8), 2 the picture-view
  // hot spot lit (at (6, 7)), 3 the marker at the fill's top (drawn at (5, y)) with the plate on
  // which the game writes the level caption, centred at (120, y), in white.
  {
    Canvas well(40, 480);
    well.FillRoundRect(4, 64, 32, 416, 8, 0xE0101828);
    well.StrokeRoundRect(4, 64, 32, 416, 8, 3, kGold);
    Canvas fill(24, 400);
    fill.FillRect(0, 0, 24, 400, Canvas::Vertical(0, 400, 0xFFFFE070, 0xFF40A060));
    Canvas eye(44, 24);
    eye.FillEllipse(22, 12, 20, 10, Canvas::Solid(0xC0FFF0A0));
    eye.FillCircle(22, 12, 5, kInk);
    Canvas marker(196, 34);
    DrawTextPlate(marker, 33, kCaptionPlateTop, 160, kCaptionPlateHeight, 8);
    marker.FillPolygon({{0, 0}, {16, 8}, {0, 16}}, Canvas::Solid(0xFFFFFFFF));
    bank.SetAnimation(0, {bank.TopLeftFrame(well), bank.ImageFrame(fill, 8, 0), bank.TopLeftFrame(eye),
                          bank.ImageFrame(marker, 0, -8)});
  }
  // 1: the top bar, up to the station column; 2: the station column's frame on the right, which
  // hangs from the screen's top edge, since the first station stands 27 pixels below it (both
  // absolute).
  {
    Canvas top(800, 36);
    top.FillRect(0, 0, kColumnLeft, 32, Canvas::Vertical(0, 32, 0xE0243450, 0xE0101828));
    top.Line(0, 32, kColumnLeft, 32, 3, kGold);
    top.FillCircle(27, 16, 14, Canvas::Radial(24, 12, 16, 0xFF7A8AAA, 0xFF2A3450));
    Canvas column(800, 480);
    column.FillRoundRect(kColumnLeft, -14, 800 - kColumnLeft, 494, 12, 0xA0101828);
    column.StrokeRoundRect(kColumnLeft, -14, 800 - kColumnLeft, 494, 12, 3, kGold);
    bank.TopLeftAnimation(1, {top});
    bank.TopLeftAnimation(2, {column});
  }
  // 3: frame 0 the cap at the station column's foot (absolute, drawn over the bars); frames 1-3
  // the glow behind a lit station (40 x 40, drawn with its top-left corner 20 pixels above and
  // left of the station). The station pictures themselves come from the chapter sets.
  {
    Canvas cap(60, 14);
    cap.FillRoundRect(0, 0, 60, 14, 6, Canvas::Vertical(0, 14, kGold, kGoldDark));
    Canvas glow(40, 40);
    glow.Glow(20, 20, 20, 0xC0FFF0A0, 1.2f);
    bank.SetAnimation(3, {bank.ImageFrame(cap, kColumnLeft + 6, 478), bank.TopLeftFrame(glow),
                          bank.TopLeftFrame(glow), bank.TopLeftFrame(glow)});
  }
  // 5: the seal of a chapter scene not yet open, over the mid-chapter stations (centred, drawn at
  // 0.55); frame 1 also marks the Play button when a scene is due.
  {
    std::vector<Canvas> seals;
    for (int i = 0; i < 4; ++i) {
      Canvas s(72, 72);
      s.Glow(36, 36, 36, 0x90FFE8A0, 1.2f);
      s.FillPolygon(Canvas::StarPoints(36, 36, 26, 12, 6), Canvas::Solid(0xFFFFE070));
      s.FillCircle(36, 36, 9, 0xFF8A3A2A);
      seals.push_back(s);
    }
    bank.CentredAnimation(5, seals);
  }
  // 4: the nine buttons (0-8, absolute), then the selected glow of each (9-17).
  {
    // A button's sign and label around its centre (m, m).
    auto face = [&](Canvas& c, int i, float m, std::uint32_t sign, std::uint32_t label, bool outline) {
      const Btn& b = buttons[i];
      // The label across the disc's lower half, inside its rim, the sign above it; a shape's the
      // other way round.
      const bool shape = i >= 2 && i <= 4;
      const float signY = shape ? m + 6 : m - 6;
      if (i >= 5) DrawPieceShape(c, i - 5, m, signY, b.r * 0.35f, Canvas::Solid(sign));
      if (shape) {
        if (i != 4)
          c.FillPolygon(Canvas::RegularPolygon(m - (i == 3 ? 7 : 0), signY, 9, 6, 0), Canvas::Solid(sign));
        if (i != 2) c.FillRect(m - (i == 3 ? -1 : 8), signY - 8, 14, 14, sign);
      }
      Caption(c, b.label, m, shape ? m - b.r * 0.45f : m + b.r * 0.45f,
              CaptionSizeToFit(b.label, i == 0 ? 16 : 9, 2 * b.r - 12), label, outline);
    };
    std::vector<int> frames;
    for (int i = 0; i < 9; ++i) {
      const Btn& b = buttons[i];
      const int size = static_cast<int>(b.r * 2 + 6);
      Canvas c(size, size);
      const float m = size / 2.0f;
      c.FillCircle(m, m, b.r, Canvas::Vertical(0, static_cast<float>(size), kGold, kGoldDark));
      c.FillCircle(m, m, b.r - 4, Canvas::Radial(m - 6, m - 8, b.r * 1.4f, 0xFF4A6A9A, 0xFF14203A));
      face(c, i, m, 0x80FFFFFF, 0xFFFFFFFF, true);
      frames.push_back(bank.ImageFrame(c, static_cast<int>(b.x - m), static_cast<int>(b.y - m)));
    }
    // The game greys a selected button and shifts it by a pixel right and down, then adds its
    // selected frame over it, pulsing between half and full strength: the chosen light, with the
    // sign and label lit white in their new place; the label keeps its dark outline, which adds
    // nothing, so that it stays readable on the lit face.
    for (int i = 0; i < 9; ++i) {
      const Btn& b = buttons[i];
      const int size = 2 * static_cast<int>(1.5f * b.r + 4);
      const float m = size / 2.0f;
      Canvas g(size, size);
      DrawChosenLight(g, m + 1, m + 1, b.r);
      face(g, i, m + 1, 0xFFFFFFFF, 0xFFFFFFFF, true);
      frames.push_back(
          bank.ImageFrame(g, static_cast<int>(b.x) - size / 2, static_cast<int>(b.y) - size / 2));
    }
    bank.SetAnimation(4, frames);
  }
  // 7: the mark of a finished mode (frame 1) and of a finished scene (frame 0), centred.
  {
    Canvas star(40, 40);
    star.FillPolygon(Canvas::StarPoints(20, 20, 19, 8, 5), Canvas::Solid(0xFFFFE060));
    Canvas tick(24, 24);
    tick.FillCircle(12, 12, 11, 0xFF207020);
    tick.Line(6, 12, 10, 17, 3, 0xFFFFFFFF);
    tick.Line(10, 17, 18, 6, 3, 0xFFFFFFFF);
    bank.CentredAnimation(7, {star, tick});
  }
  // 8: a closed station (centred).
  {
    Canvas lock(72, 72);
    lock.FillCircle(36, 36, 22, 0xC0303848);
    lock.Ring(36, 30, 9, 3, 0xFFB0B0B0);
    lock.FillRoundRect(25, 32, 22, 16, 3, 0xFFB0B0B0);
    bank.CentredAnimation(8, {lock, lock, lock, lock});
  }
}

namespace {

// Where each slide's name lies on its picture: the top-left corner of a 80 x 22 cell, from the
// picture's middle, in the picture's pixels. The slides pan and zoom their pictures and move
// figures and relics over them; each cell is placed so that, all through its slide, it stays in the
// comic's opening, clear of the frame's pillars, rails and rings and of what moves over the
// picture: low on the right where that is free, high on the right on the intro's ninth slide,
// whose figure stands low on the right.
struct LabelCell {
  int dx, dy;
};
constexpr int kLabelWidth = 80, kLabelHeight = 22;
constexpr LabelCell kIntroLabels[11] = {{125, 65},  {125, 65}, {105, 75},   {120, 85}, {175, 115}, {170, 110},
                                        {170, 110}, {135, 90}, {170, -135}, {100, 70}, {150, 100}};
constexpr LabelCell kEndingLabels[12] = {{145, 95}, {135, 90}, {135, 90}, {105, 80}, {135, 90}, {120, 85},
                                         {140, 95}, {100, 70}, {105, 75}, {120, 90}, {120, 90}, {140, 95}};

}  // namespace

void BuildComicBank(BankBuilder& bank, bool ending, int part) {
  const int firstSlide = part * 3;
  const int slides = ending ? 12 : 11;
  for (int s = 0; s < 3; ++s) {
    const int slide = firstSlide + s;
    if (slide >= slides) break;
    const int chapter = ending ? 4 - (slide % 4) : 1 + slide % 4;
    std::vector<int> frames;
    // 0: the slide's picture (centred) and its name over it, a piece of its own. Drawn at scale 1
    // and panned 80 pixels sideways (the widest pans), the picture must still fill the mask's
    // opening, 670 x 340 pixels.
    constexpr int kWidth = 760, kHeight = 380;
    Canvas pic =
        Landscape(kWidth, kHeight, ChapterOf(chapter).sky0, ChapterOf(chapter).sky1, ChapterOf(chapter).land,
                  static_cast<unsigned>(slide * 13 + (ending ? 500 : 0)), true, true, true);
    pic.Vignette(0.4f);
    {
      TextStyle t;
      t.size = 16;
      t.colour = 0xE0FFFFFF;
      t.shadow = 1;
      Canvas label(kLabelWidth, kLabelHeight);
      label.Text(std::string(ending ? "Ending " : "Intro ") + std::to_string(slide + 1), kLabelWidth / 2.0f,
                 (kLabelHeight - Canvas::LineHeight(t)) / 2.0f, t, Align::kCenter);
      const LabelCell& cell = ending ? kEndingLabels[slide] : kIntroLabels[slide];
      frames.push_back(bank.Frame(bank.Composite({bank.Piece(bank.PlaceImage(pic), -kWidth / 2, -kHeight / 2),
                                                  bank.Piece(bank.PlaceImage(label), cell.dx, cell.dy)})));
    }
    // 1: a figure (Ilsa on even slides, Old Marrow on odd ones).
    {
      Canvas f(140, 200);
      bool keeper = slide % 2;
      std::uint32_t robe = keeper ? 0xFF4A5A8A : 0xFF3A8A5A;
      f.FillEllipse(70, 175, 50, 60,
                    Canvas::Vertical(120, 200, Mix(robe, 0xFFFFFFFF, 0.2f), Shade(robe, 0.6f)));
      f.FillCircle(70, 80, 34, Canvas::Radial(60, 70, 44, 0xFFF4D2B0, 0xFFC08A68));
      if (keeper) f.FillEllipse(70, 106, 26, 18, Canvas::Solid(0xFFE8E8E8));
      f.FillCircle(58, 78, 4, kInk);
      f.FillCircle(82, 78, 4, kInk);
      frames.push_back(bank.CentredFrame(f));
    }
    // 2: a shining relic; 3 and 4: shards of it.
    {
      Canvas r(120, 120);
      r.Glow(60, 60, 60, 0xB0FFF0A0, 1.2f);
      r.Draw(Relic(chapter, 0, slide % 4), 28, 28);
      frames.push_back(bank.CentredFrame(r));
      for (int k = 0; k < 2; ++k) {
        Canvas sh(50, 50);
        sh.FillPolygon({{25, 2}, {48, 30}, {20, 48}, {4, 18}},
                       Canvas::Radial(20, 18, 40, 0xFFFFF0C0, PieceColour(slide + k)));
        frames.push_back(bank.CentredFrame(sh));
      }
    }
    bank.SetAnimation(s, frames);
  }
  // 3: the white pictures of the cross-fades, stretched over the comic from (50, 100) ten or twenty
  // times: 72 pixels wide, so that ten times reaches past the opening's right edge at 735.
  bank.TopLeftAnimation(3, {Canvas(72, 64, 0xFFFFFFFF), Canvas(72, 64, 0xFFFFF8F0)});
}

}  // namespace content
