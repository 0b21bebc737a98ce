// Fuzzes the string file reader (strings.sbs) and every lookup of the table it fills.
#include "engine/string_table.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CStringTable table;
  table.LoadFromMemory(data, size);
  for (int id = -1; id <= table.Count(); ++id) {
    const WORD* glyphs = table.Glyphs(id);
    const int length = table.Length(id);
    if (length < 0) __builtin_trap();
    if (glyphs) {
      volatile WORD sum = 0;
      for (int i = 0; i < length; ++i) sum = static_cast<WORD>(sum + glyphs[i]);
    }
    if (const WCHAR* text = table.Text(id)) {
      (void)table.ToGlyphs(text);
    }
  }
  for (int c = 0; c < 0x10000; c += 97) table.CharToGlyph(static_cast<WCHAR>(c));
  return 0;
}
