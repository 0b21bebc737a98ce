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

// Game A's texts by string id (260 of them) and game B's (352).
std::vector<std::string> BrakmereStrings();
std::vector<std::string> OltavaStrings();

// The play modes' names, as the mode-name strings ("<name> Mode"), the map hints and tooltips
// ("<name> mode: ...") and the map's mode buttons spell them (game B has the first three).
inline constexpr const char* kModeNames[4] = {"Group", "Chain", "Swap", "Exchange"};

// Texts that a game draws wrapped into a box of `width` pixels in font `font`: ids first..last.
struct WrapRule {
  int first, last, font, width;
};
std::vector<WrapRule> BrakmereWrapRules();
std::vector<WrapRule> OltavaWrapRules();

// Breaks the lines of the ruled texts ("\n") so that no line is wider than its rule's width in
// the font (glyph widths in alphabet order; a space is a third of glyph 0). The game's wrapping
// lets a line run on to the next space once it reaches the width; lines that end in a break
// before the width never do. A single word wider than the width stays whole.
void WrapTexts(std::vector<std::string>& texts, const std::vector<WrapRule>& rules,
               const std::vector<int> (&glyphWidths)[4]);

// Encodes texts (ASCII, "\n" for line breaks) as a string file. Fails, naming the text, when a
// character is missing from the alphabet.
bool BuildStringFile(const std::vector<std::string>& texts, std::vector<std::uint8_t>& out,
                     std::string& error);

// Adds a finished sprite set to the pack: the record at its index, its pictures anywhere.
bool AddBank(PackWriter& pack, int index, const std::string& name, BankBuilder& bank);
// Fills a sprite set named after `prefix` and adds it at `index`.
template <typename Fn>
bool Bank(PackWriter& pack, int index, const std::string& prefix, Fn fill) {
  BankBuilder bank(prefix);
  fill(bank);
  return AddBank(pack, index, prefix + ".spr", bank);
}
inline std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Game A's and game B's media.sfp.
bool BuildBrakmereMedia(PackWriter& pack);
bool BuildOltavaMedia(PackWriter& pack);

// Pictures read whole by index.
Canvas LoadingPicture();  // 1024 x 1024: the 800 x 600 screen and the loading bar's art below it
// The sepia intro, 512 x 512; its 495-wide area at (5, top) is shown.
Canvas SepiaPicture(int top, int height);
Canvas ComicMask();  // 512 x 512: the frame bands and ornaments laid over the comics

// Sprite sets of game A (each fills the builder it is given).
// Where each control's art sits in an interface sprite set (-1: the game has no such control).
struct InterfaceLayout {
  int button, buttonAlt, slider, check, bubble, nameBox, arrows, rightArrowFrame, pointer, band, listBar,
      frame, windowBackground, confirm, back, portrait0, portrait1, scrollBar, counter, carriedItem;
  const char* name0;  // dialogue speakers 0 and 1
  const char* name1;
  int bubbleBorder;  // the speech bubble's border outside the text's box
  // The window background's width: the game lays its inner frame innerLeft in and innerLess
  // narrower, which the width makes wide enough for the windows' controls.
  int windowWidth;
  // The game lays the inner frame innerTop below the window's origin and innerHeightLess shorter
  // than the background's height.
  int innerTop, innerHeightLess;
};
inline constexpr InterfaceLayout kBrakmereInterface = {
    0,      -1,           1,  2,   3,  4,  5, 4, 6, 7, 8, 9, 10, 12, -1, 14, 15, 16, -1, 13,
    "Ilsa", "Old Marrow", 14, 410, 70, 165};
inline constexpr InterfaceLayout kOltavaInterface = {
    0, 1,   3,  4,  5, 6, 7, 6, 8, -1, 10, 11, 12, 14, 15, 16, 17, 2, 19, 13, "Vessa", "Captain Orr",
    9, 420, 75, 180};
void BuildInterfaceBank(BankBuilder& bank, const InterfaceLayout& layout);  // every interface control
// The heads-up display, power-up markers and the chapter scene's panel (game A 49, game B 25).
void BuildIngameBank(BankBuilder& bank, bool gameB);
void BuildMenuBank(BankBuilder& bank);     // media.sfp 35: the main-menu background
void BuildEffectsBank(BankBuilder& bank);  // media.sfp 56: particles and trails
// Cells, pieces and specials (game A 67, game B 43).
void BuildBoardBank(BankBuilder& bank, bool gameB);
void BuildMapBank(BankBuilder& bank);  // media.sfp 38: the chapter map's buttons and stations
// media.sfp 42 + chapter (chapters 1-4): the chapter map's picture.
void BuildMapPictureBank(BankBuilder& bank, int chapter);
// media.sfp 4 x chapter + 17: the chapter background behind the board, the chapter's later
// scenes (variants 0-2) and the level relics.
// `name`: the chapter's name in the picture's corner caption (null: game A's).
void BuildChapterBank(BankBuilder& bank, int chapter, const char* name = nullptr);
// media.sfp 4 x chapter + 16: the chapter's opening scene.
void BuildOpeningSceneBank(BankBuilder& bank, int chapter, const char* name = nullptr);
// The caption in a chapter picture's corner: the chapter's name and the stage (0-2) as "n/3".
void ChapterCaption(Canvas& picture, const char* name, int stage);
// Game B's versions of the two (media.sfp 4 x chapter + 3 and 4 x chapter + 2).
void BuildOltavaChapterBank(BankBuilder& bank, int chapter);
void BuildOltavaOpeningSceneBank(BankBuilder& bank, int chapter);
// media.sfp 3, 5, 7, 9 (intro) and 11, 13, 15, 17 (ending): three comic slides each.
void BuildComicBank(BankBuilder& bank, bool ending, int part);

// Game B's text meshes: the title plate laid on the chapter book's cover (sized by the page's
// half width in model units) and the lantern spirit of the morpher (the base mesh is frame 0, the
// key frames 1 to 5), with the spirit's texture.
std::string BookPagesMesh();  // game B's chapter book: pages (49), cover (48), title plate (51)
std::string BookCoverMesh();
std::string BookPlateMesh();
std::string SpiritMesh(int frame);
std::vector<std::uint8_t> SpiritTexturePng();

// The Publishers folder: publishers.dat and the splash pictures.
bool WritePublishers(const std::filesystem::path& folder);

}  // namespace content
