// Bitmap fonts: every alphabet character rendered into one picture, with a glyph record that
// lists the glyph rectangles (image rectangles) and their vertical offsets (piece offsets).
#include <algorithm>

#include "engine/formats/sprite_set_format.h"
#include "tools/content.h"

namespace content {

namespace {

std::string Utf8(char16_t c) {
  // The alphabet is ASCII.
  return std::string(1, static_cast<char>(c));
}

}  // namespace

bool BuildFont(const FontStyle& style, std::vector<std::uint8_t>& record, Canvas& picture) {
  TextStyle ts;
  ts.size = style.size;
  ts.bold = true;
  ts.serif = style.serif;
  ts.colour = 0xFFFFFFFF;
  ts.outline = style.outline;
  ts.outlineColour = 0xFF1A1008;
  ts.shadow = style.shadow;
  ts.shadowColour = 0x80000000;

  const std::u16string alphabet = Alphabet();
  const int cellH = Canvas::LineHeight(ts) + style.shadow;

  // Render every glyph into its own cell.
  std::vector<Canvas> glyphs;
  for (char16_t c : alphabet) {
    int w = Canvas::TextWidth(Utf8(c), ts);
    if (c == u'|') {
      // The caret: a plain bar a little taller than the small letters.
      w = std::max(3, style.size / 5) + 2 * style.outline;
      Canvas g(w, cellH);
      float barW = static_cast<float>(std::max(2, style.size / 8));
      float top = cellH * 0.18f, bottom = cellH * 0.85f;
      if (style.outline > 0)
        g.FillRect(w / 2.0f - barW / 2 - style.outline, top - style.outline, barW + 2 * style.outline,
                   bottom - top + 2 * style.outline, ts.outlineColour);
      g.FillRect(w / 2.0f - barW / 2, top, barW, bottom - top, 0xFFFFFFFF);
      glyphs.push_back(std::move(g));
      continue;
    }
    Canvas g(std::max(w, 1), cellH);
    g.Text(Utf8(c), 0, 0, ts);
    glyphs.push_back(std::move(g));
  }

  // Pack them in rows into a power-of-two picture.
  int width = 256;
  for (;;) {
    int x = 0, y = 0;
    for (const Canvas& g : glyphs) {
      if (x + g.Width() + 1 > width) {
        x = 0;
        y += cellH + 1;
      }
      x += g.Width() + 1;
    }
    if (y + cellH + 1 <= width) break;
    width *= 2;
  }
  picture = Canvas(width, width);
  formats::SpriteSetSource src;
  src.flags = formats::kSsImageRects | formats::kSsPieces;
  // Rectangles in two bytes, piece indices in two bytes, offsets in one signed byte.
  src.wordMask = formats::kSfRect | formats::kSfPieceRect;
  src.byteMask = formats::kSfPieceOffset;
  int x = 0, y = 0, usedH = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Canvas& g = glyphs[i];
    if (x + g.Width() + 1 > width) {
      x = 0;
      y += cellH + 1;
    }
    picture.Draw(g, x, y);
    formats::SpriteSetSource::Rect r;
    r.x = x;
    r.y = y;
    r.width = g.Width();
    r.height = g.Height();
    src.rects.push_back(r);
    // Every glyph is a full line band; its offset of minus the line height puts the band's top
    // at y for plain draws, its bottom at y with the bottom flag and its middle with the half flag.
    src.pieces.push_back({static_cast<std::int32_t>(i), 0, -cellH, 0});
    x += g.Width() + 1;
    usedH = y + cellH;
  }
  // Shrink the picture to the rows in use (still a power of two).
  int h = 1;
  while (h < usedH) h <<= 1;
  picture = picture.Crop(0, 0, width, h);
  return formats::WriteSpriteSet(src, record);
}

}  // namespace content
