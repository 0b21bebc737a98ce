// The bitmap fonts of the content: every alphabet character rasterised with SDL2_ttf from the
// DejaVu fonts into one picture, white with the coverage as alpha, and a font record (a sprite-set
// record whose image rectangles are the glyphs and whose piece offsets are their vertical
// offsets).
//
// Every glyph is cut to the same band of rows, the ink of the whole alphabet with a little room
// above and below, so the font's line height is the band's height L, and every glyph's offset is
// minus the baseline's row B in the band. The draw flags then place the band: with 0x10 the
// baseline at y, without top flags the band's top at y + L - B, with 0x20 at y + L / 2 - B.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

// One finished entry of a pack, to be placed at its index.
struct GeneratedEntry {
  int index;
  std::string name;
  std::vector<std::uint8_t> bytes;
};

struct FontSpec {
  const char* file;  // a file of the DejaVu folder
  int pixelSize;
  int padding;  // empty rows above and below the ink band
};

// The glyph position that is drawn as the text caret: a plain upright bar.
inline constexpr int kFontCaretGlyph = 75;

// A font of every alphabet character in glyph order. False with a message when the font file
// cannot be opened or a glyph cannot be rendered.
// glyphWidths, when given, receives every glyph's width in the record.
bool MakeFont(const std::u16string& alphabet, const FontSpec& style, std::vector<std::uint8_t>& record,
              std::vector<std::uint8_t>& picture, std::string& error,
              std::vector<int>* glyphWidths = nullptr);

// Game A's four fonts as media.sfp entries: records 59, 60, 62, 64 and pictures 58, 61, 63, 65
// (font 0 big titles, 1 normal text, 2 small text, 3 frame captions and prompts), appended to out.
bool BrakmereFontEntries(const std::u16string& alphabet, std::vector<GeneratedEntry>& out,
                         std::string& error);

// The glyph widths of the four fonts above (both games draw with them), in glyph order.
bool BrakmereFontGlyphWidths(const std::u16string& alphabet, std::vector<int> (&widths)[4],
                             std::string& error);

// PNG bytes of an ARGB picture (rows top to bottom); empty on failure.
std::vector<std::uint8_t> EncodePngArgb(int width, int height, const std::vector<std::uint32_t>& pixels);

}  // namespace content
