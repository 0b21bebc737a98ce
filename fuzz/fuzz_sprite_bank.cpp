// Fuzzes the sprite-set reader: the input is one record, stored as the first entry of media.sfp
// and loaded by a bank, whose lookups are then walked with every index the record holds.
#include <vector>

#include "engine/formats/pack_format.h"
#include "engine/sprite_bank.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Folder();
  std::vector<std::uint8_t> pack;
  formats::BuildPack({{"set.bin", std::vector<std::uint8_t>(data, data + size)}, {"pic.png", {1, 2, 3}}},
                     pack);
  fuzz::WriteFile("Resources/media.sfp", pack.data(), pack.size());

  CSpriteBank bank;
  if (bank.Load(0) == 0) {
    for (int a = -1; a <= bank.AnimationCount(); ++a) {
      const Animation* anim = bank.GetAnimation(a);
      const int frames = anim ? static_cast<int>(anim->frames.size()) : 1;
      for (int p = -1; p <= frames; ++p) {
        if (const Composite* c = bank.GetAnimationComposite(a, p)) {
          for (int piece : c->pieces)
            if (const SpritePiece* s = bank.GetPiece(piece)) bank.GetImageRect(s->imageRect);
        }
      }
    }
    bank.Unload();
  }
  fuzz::TrimLog();
  return 0;
}
