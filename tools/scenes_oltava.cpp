// Game B's chapter scenes and chapter backgrounds: game A's pictures, slots and items, with what
// game B's scenes need besides. Its scenes of variants -1 and 1 start with empty slots that each
// counted item fills, so every fragment there gets a hidden counted twin that clears its bit
// again: the fragment stays missing until it arrives. Game B also lays a light at (160, 40) over
// its first chapter (animation 3 of the opening scene, animation 10 frame 0 of the chapter set).
// Pixel work: optimised in every build type (see canvas.cpp).
#pragma GCC optimize("O2")
#include "tools/art.h"
#include "tools/content.h"

namespace content {

namespace {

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

// A soft light, centred, drawn additively at twice its size.
Canvas Light() {
  Canvas c(160, 160);
  c.Glow(80, 80, 80, 0x90FFF0C0, 1.3f);
  return c;
}

}  // namespace

void BuildOltavaOpeningSceneBank(BankBuilder& bank, int chapter) {
  BuildOpeningSceneBank(bank, chapter);
  AddFragmentTwins(bank, 2);
  if (chapter == 1) bank.CentredAnimation(3, {Light()});
}

void BuildOltavaChapterBank(BankBuilder& bank, int chapter) {
  BuildChapterBank(bank, chapter);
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
