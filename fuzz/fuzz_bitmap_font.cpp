// Fuzzes the font reader: the input is a font record, stored as the first entry of media.sfp (its
// picture entry is missing), loaded and then measured and wrapped with every glyph.
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/formats/pack_format.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Folder();
  std::vector<std::uint8_t> pack;
  formats::BuildPack({{"font.spr", std::vector<std::uint8_t>(data, data + size)}}, pack);
  fuzz::WriteFile("Resources/media.sfp", pack.data(), pack.size());

  CBitmapFont font;
  if (font.Load(0, 5, nullptr) == 0) {
    std::vector<WORD> glyphs;
    for (int g = 0; g < font.GlyphCount() + 2 && g < 300; ++g) glyphs.push_back(static_cast<WORD>(g));
    glyphs.push_back(0xFFFF);
    const int count = static_cast<int>(glyphs.size());
    font.RunWidth(glyphs.data(), count);
    font.WrappedHeight(0, 0, 100, 10, glyphs.data(), count);
    for (int g = -1; g <= font.GlyphCount(); ++g) font.GlyphOffset(g);
  }
  fuzz::TrimLog();
  return 0;
}
