// The content builder's parts: the texts, the fonts, the pictures and sprite sets of each game,
// the page meshes and the publisher splashes. contentbuilder.cpp puts them together.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/bank_builder.h"
#include "tools/canvas.h"
#include "tools/pack_writer.h"

namespace content {

// The characters the fonts draw, in glyph order. Position 0 is a wide letter (a font's space is a
// third of its width) and position 75 is the text caret.
std::u16string Alphabet();
inline constexpr int kCaretGlyph = 75;

// Game A's texts by string id (260 of them).
std::vector<std::string> BrakmereStrings();

// Encodes texts (ASCII, "\n" for line breaks) as a string file. Fails, naming the text, when a
// character is missing from the alphabet.
bool BuildStringFile(const std::vector<std::string>& texts, std::vector<std::uint8_t>& out,
                     std::string& error);

// A bitmap font: its glyph record and its picture.
struct FontStyle {
  int size;
  bool serif;
  int outline;
  int shadow;
};
bool BuildFont(const FontStyle& style, std::vector<std::uint8_t>& record, Canvas& picture);

// Adds a finished sprite set to the pack: the record at its index, its pictures anywhere.
bool AddBank(PackWriter& pack, int index, const std::string& name, BankBuilder& bank);

// Game A's media.sfp.
bool BuildBrakmereMedia(PackWriter& pack);

// Pictures read whole by index.
Canvas LoadingPicture();  // 1024 x 1024: the 800 x 600 screen and the loading bar's art below it
Canvas SepiaPicture();    // the sepia intro (its 495 x 276 area at (5, 84) is shown)
Canvas ComicMask();       // 512 x 512: the frame bands and ornaments laid over the comics
Canvas PageTexture();     // 512 x 512: the book cover and page board of the page turn

// Sprite sets of game A (each fills the builder it is given).
void BuildInterfaceBank(BankBuilder& bank);  // media.sfp 54: every interface control
void BuildIngameBank(BankBuilder& bank);     // media.sfp 49: HUD, power-ups, scene panel
void BuildMenuBank(BankBuilder& bank);       // media.sfp 35: the main-menu background
void BuildEffectsBank(BankBuilder& bank);    // media.sfp 56: particles and trails
void BuildBoardBank(BankBuilder& bank);      // media.sfp 67: cells, pieces, specials
void BuildMapBank(BankBuilder& bank);        // media.sfp 38: the chapter map's buttons and stations
// media.sfp 42 + chapter (chapters 1-4): the chapter map's picture.
void BuildMapPictureBank(BankBuilder& bank, int chapter);
// media.sfp 4 x chapter + 17: the chapter background behind the board, the chapter's later
// scenes (variants 0-2) and the level relics.
void BuildChapterBank(BankBuilder& bank, int chapter);
// media.sfp 4 x chapter + 16: the chapter's opening scene.
void BuildOpeningSceneBank(BankBuilder& bank, int chapter);
// media.sfp 3, 5, 7, 9 (intro) and 11, 13, 15, 17 (ending): three comic slides each.
void BuildComicBank(BankBuilder& bank, bool ending, int part);

// The three text meshes of the page-turn transition (cover, page, photograph).
std::string PageCoverMesh();
std::string PageBackMesh();
std::string PagePhotoMesh();

// The Publishers folder: publishers.dat and the splash pictures.
bool WritePublishers(const std::filesystem::path& folder);

}  // namespace content
