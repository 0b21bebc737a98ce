// Game A's media.sfp: which entry index holds what. Entries the game asks for by number are
// placed at their index; the pictures that sprite sets name fill the indices in between.
#include <cstdio>
#include <string>

#include "tools/content.h"

namespace content {

bool AddFont(PackWriter& pack, int recordIndex, int pictureIndex, int n, const FontStyle& style) {
  std::vector<std::uint8_t> record;
  Canvas picture;
  if (!BuildFont(style, record, picture)) return false;
  std::string base = "font" + std::to_string(n);
  return pack.Place(recordIndex, base + ".fnt", std::move(record)) &&
         pack.Place(pictureIndex, base + ".png", picture.EncodePng());
}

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
  ok = ok && pack.Place(0, "page.png", PageTexture().EncodePng());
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
  ok = ok && Bank(pack, 67, "board", BuildBoardBank);

  // Fonts: (record, picture) pairs.
  ok = ok && AddFont(pack, 59, 58, 0, {30, true, 2, 2});   // titles, menu items, big texts
  ok = ok && AddFont(pack, 60, 61, 1, {17, false, 1, 1});  // buttons, labels, lists
  ok = ok && AddFont(pack, 62, 63, 2, {14, false, 1, 0});  // tooltips, hints, small captions
  ok = ok && AddFont(pack, 64, 65, 3, {15, false, 0, 0});  // speech bubbles and frame titles

  // Page-turn meshes: 68 the cover, 69 the page board, 70 the photograph of the old screen.
  ok = ok && pack.Place(68, "pagecover.msh", Bytes(PageCoverMesh(690)));
  ok = ok && pack.Place(69, "pageback.msh", Bytes(PageBackMesh(690)));
  ok = ok && pack.Place(70, "pagephoto.msh", Bytes(PagePhotoMesh(690)));
  return ok;
}

}  // namespace content
