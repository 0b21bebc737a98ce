// Game A's media.sfp: which entry index holds what. Entries the game asks for by number are
// placed at their index; the pictures that sprite sets name fill the indices in between.
#include <cstdio>
#include <string>

#include "tools/content.h"
#include "tools/font_gen.h"
#include "tools/mesh_gen.h"

namespace content {

bool AddBank(PackWriter& pack, int index, const std::string& name, BankBuilder& bank) {
  std::vector<std::uint8_t> record;
  std::vector<NamedPicture> pictures;
  if (!bank.Finish(record, pictures)) {
    std::fprintf(stderr, "contentbuilder: sprite set %s does not fit its record\n", name.c_str());
    return false;
  }
  if (!pack.Place(index, name, std::move(record))) return false;
  for (NamedPicture& p : pictures) pack.Add(p.name, std::move(p.png));
  return true;
}

bool BuildBrakmereMedia(PackWriter& pack) {
  bool ok = true;
  // Whole pictures.
  ok = ok && pack.Place(1, "comicmask.png", ComicMask().EncodePng());
  ok = ok && pack.Place(50, "sepia.png", SepiaPicture(84, 276).EncodePng());
  ok = ok && pack.Place(57, "loading.png", LoadingPicture().EncodePng());

  // Comics: intro slides 0-10 in banks 3, 5, 7, 9; ending slides 0-11 in 11, 13, 15, 17.
  for (int part = 0; part < 4 && ok; ++part) {
    ok = Bank(pack, 3 + 2 * part, "comic" + std::to_string(part),
              [&](BankBuilder& b) { BuildComicBank(b, false, part); });
    ok = ok && Bank(pack, 11 + 2 * part, "ending" + std::to_string(part),
                    [&](BankBuilder& b) { BuildComicBank(b, true, part); });
  }
  // Chapters 1-4: opening scene 4c + 16, background and later scenes 4c + 17, map picture 42 + c.
  for (int c = 1; c <= 4 && ok; ++c) {
    ok = Bank(pack, 4 * c + 16, "opening" + std::to_string(c),
              [&](BankBuilder& b) { BuildOpeningSceneBank(b, c); });
    ok = ok && Bank(pack, 4 * c + 17, "chapter" + std::to_string(c),
                    [&](BankBuilder& b) { BuildChapterBank(b, c); });
    ok = ok &&
         Bank(pack, 42 + c, "mappic" + std::to_string(c), [&](BankBuilder& b) { BuildMapPictureBank(b, c); });
  }
  // Entry 42 is the picture a chapter change would show before chapter 1: the first chapter's.
  ok = ok && Bank(pack, 42, "mappic0", [&](BankBuilder& b) { BuildMapPictureBank(b, 1); });

  ok = ok && Bank(pack, 35, "menu", BuildMenuBank);
  ok = ok && Bank(pack, 38, "mapui", BuildMapBank);
  ok = ok && Bank(pack, 49, "hud", [](BankBuilder& b) { BuildIngameBank(b, false); });
  ok = ok && Bank(pack, 54, "ui", [](BankBuilder& b) { BuildInterfaceBank(b, kBrakmereInterface); });
  ok = ok && Bank(pack, 56, "fx", BuildEffectsBank);
  ok = ok && Bank(pack, 67, "board", [](BankBuilder& b) { BuildBoardBank(b, false); });

  // Fonts (records 59, 60, 62, 64 with pictures 58, 61, 63, 65), the page texture (0) and the
  // page-turn meshes (68, 69, 70).
  std::vector<GeneratedEntry> generated = BrakmerePageEntries();
  std::string error;
  if (ok && !BrakmereFontEntries(Alphabet(), generated, error)) {
    std::fprintf(stderr, "contentbuilder: fonts: %s\n", error.c_str());
    ok = false;
  }
  for (GeneratedEntry& e : generated) ok = ok && pack.Place(e.index, e.name, std::move(e.bytes));
  return ok;
}

}  // namespace content
