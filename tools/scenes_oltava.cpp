// Game B's chapter scenes and chapter backgrounds: game A's pictures, slots and items, with what
// game B's scenes need besides. Its scenes of variants -1 and 1 start with empty slots that each
// counted item fills, so every fragment there gets a hidden counted twin that clears its bit
// again: the fragment stays missing until it arrives. Game B also lays a light at (160, 40) over
// its first chapter (animation 3 of the opening scene, animation 10 frame 0 of the chapter set),
// and its first and third chapters' pictures show where their smoke and lights rise.
// Pixel work: optimised in every build type (see canvas.cpp).
#pragma GCC optimize("O2")
#include "tools/art.h"
#include "tools/content.h"

namespace content {

namespace {

// The chapters' names, as the string table has them (strings 74-77).
const char* const kChapterNames[4] = {"The Ferry Landing", "The Reed Marshes", "The Sunken Orchard",
                                      "Oltava Harbour"};

const char* ChapterName(int chapter) {
  return kChapterNames[(chapter >= 1 && chapter <= 4) ? chapter - 1 : 0];
}

// Item flags: kind in bits 0-1 (bit 0 clear: counted), slot in 2-5, bit in 6-9.
constexpr int kCountedTarget = 2;

void AddFragmentTwins(BankBuilder& bank, int itemAnimation) {
  std::vector<int> frames = bank.AnimationFrames(itemAnimation);
  const std::vector<int> items = frames;
  const Canvas nothing(1, 1);
  for (int f : items) {
    if (f < 0 || f >= static_cast<int>(bank.Source().frames.size())) continue;
    const int flags = bank.Source().frames[static_cast<size_t>(f)].extra;
    const int slot = (flags >> 2) & 15, bit = (flags >> 6) & 15;
    if ((flags & 3) != 0 || slot > 3 || bit > 4) continue;
    // Hidden, in no group, never clicked: it only takes part in the slot's starting mask.
    frames.push_back(bank.ImageFrame(nothing, 0, 0, 10, kCountedTarget | (slot << 2) | (bit << 6)));
  }
  bank.SetAnimation(itemAnimation, frames);
}

// Game B's chapter pictures for the chapters whose smoke and lights rise from fixed places: the
// first chapter's watchtower (smoke at (134, 209)), the third chapter's cottage chimney at
// (165, 267), its mill chimney at (607, 185) and its lamp at (722, 65). Later stages are brighter.
Canvas ChapterPictureB(int chapter, int stage, unsigned seed) {
  const float light = 0.55f + 0.22f * static_cast<float>(stage);
  const bool first = chapter == 1;
  Canvas c =
      Landscape(800, 600, Shade(first ? 0xFF203050 : 0xFF1A1030, light),
                Shade(first ? 0xFF6080A0 : 0xFF5A4A8A, light), Shade(first ? 0xFF406040 : 0xFF2A4A3A, light),
                seed + static_cast<unsigned>(chapter) * 10, true, true, first);
  const std::uint32_t stone = Shade(0xFFB0A890, light), roof = Shade(0xFF7A3A2A, light);
  if (first) {
    // The watchtower on the left.
    c.FillRect(118, 222, 40, 240, Canvas::Vertical(222, 462, stone, Shade(stone, 0.6f)));
    c.FillPolygon({{112, 224}, {138, 196}, {164, 224}}, roof);
    c.FillRect(132, 204, 10, 12, Shade(0xFF5A3A2A, light));
    c.FillRect(130, 260, 14, 20, 0xFFFFE8A0);
  } else {
    // The cottage with its chimney, the mill with its tall one, and the lamp on its post.
    c.FillRect(120, 300, 110, 90, Canvas::Vertical(300, 390, stone, Shade(stone, 0.6f)));
    c.FillPolygon({{110, 302}, {175, 262}, {240, 302}}, roof);
    c.FillRect(162, 262, 20, 26, Shade(0xFF5A3A2A, light));
    c.FillRect(560, 300, 120, 140, Canvas::Vertical(300, 440, stone, Shade(stone, 0.6f)));
    c.FillRect(603, 190, 22, 112, Shade(0xFF6A4A3A, light));
    c.Line(722, 70, 722, 300, 5, Shade(0xFF3A2A1A, light));
    c.FillCircle(722, 65, 9, 0xFFFFF0B0);
  }
  ChapterCaption(c, ChapterName(chapter), stage);
  return c;
}

void ReplaceChapterPictures(BankBuilder& bank, int chapter, int stages, unsigned seed) {
  if (chapter != 1 && chapter != 3) return;
  for (int stage = 0; stage < stages; ++stage)
    bank.TopLeftAnimation(stage, {ChapterPictureB(chapter, stage, seed)});
}

// A soft light, centred, drawn additively at twice its size.
Canvas Light() {
  Canvas c(160, 160);
  c.Glow(80, 80, 80, 0x90FFF0C0, 1.3f);
  return c;
}

// The game's first scene uses its first relic, the lantern that wakes as the spirit, by itself
// and never shows it on the tower, so that relic's place is the tower's bare lantern bracket
// rather than an empty ring: still a place the lantern can be brought to, drawn as part of the
// tower. Same box and flags as the ring it replaces (84 x 84 round (150, 330)).
void TowerBracket(BankBuilder& bank) {
  std::vector<int> frames = bank.AnimationFrames(2);
  if (frames.empty()) return;
  Canvas c(84, 84);
  const std::uint32_t iron = 0xFF24242A, edge = 0xFF6A6A74;
  c.FillRect(20, 24, 12, 36, Canvas::Vertical(24, 60, edge, iron));  // the plate on the wall
  c.Line(26, 30, 70, 30, 5, iron);                                   // the arm
  c.Line(26, 30, 70, 30, 1, edge);
  c.Line(30, 54, 60, 31, 4, iron);  // its strut
  c.Ring(68, 38, 4, 2, iron);       // the chain and the empty hook
  c.Ring(68, 46, 4, 2, iron);
  c.Line(68, 50, 68, 58, 3, iron);
  c.Ring(64, 60, 5, 2, iron);
  constexpr int kPlaceOfSlot0 =
      1 | (0 << 2) | (1 << 10) | (1 << 16);  // target of slot 0, visible, changes group 1
  frames[0] = bank.ImageFrame(c, 108, 288, 10, kPlaceOfSlot0);
  bank.SetAnimation(2, frames);
}

}  // namespace

void BuildOltavaOpeningSceneBank(BankBuilder& bank, int chapter) {
  BuildOpeningSceneBank(bank, chapter, ChapterName(chapter));
  ReplaceChapterPictures(bank, chapter, 1, 200);
  AddFragmentTwins(bank, 2);
  if (chapter == 1) {
    bank.CentredAnimation(3, {Light()});
    TowerBracket(bank);
  }
}

void BuildOltavaChapterBank(BankBuilder& bank, int chapter) {
  BuildChapterBank(bank, chapter, ChapterName(chapter));
  ReplaceChapterPictures(bank, chapter, 3, 100);
  AddFragmentTwins(bank, 7);  // variant 1's items
  if (chapter == 1) {
    std::vector<int> frames = bank.AnimationFrames(10);
    if (!frames.empty()) {
      frames[0] = bank.CentredFrame(Light());
      bank.SetAnimation(10, frames);
    }
  }
}

}  // namespace content
