// Layout of the string file "strings.sbs", shared by the string table and the content builder.
//
//   uint16 N, N x uint16 alphabet (UTF-16 code units; position g is glyph index g)
//   uint16 M, M x { uint16 L, L x uint16 glyph index }
//
// A glyph index is an alphabet position, or kGlyphSpace / kGlyphLineBreak.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/formats/byte_io.h"

namespace formats {

inline constexpr std::uint16_t kGlyphSpace = 0xFFFF;
inline constexpr std::uint16_t kGlyphLineBreak = 0xFFFE;

// Glyph index of one character: line feed and space map to their codes, any other character to
// its first position in the alphabet, or kGlyphSpace when the alphabet lacks it.
inline std::uint16_t CharToGlyphIn(const std::u16string& alphabet, char16_t c) {
  if (c == u'\n') return kGlyphLineBreak;
  if (c == u' ') return kGlyphSpace;
  for (std::size_t i = 0; i < alphabet.size() && i < kGlyphLineBreak; ++i)
    if (alphabet[i] == c) return static_cast<std::uint16_t>(i);
  return kGlyphSpace;
}

struct StringFileSource {
  std::u16string alphabet;
  std::vector<std::vector<std::uint16_t>> strings;  // glyph indices

  // Appends a text encoded with the alphabet (characters it lacks become spaces).
  void AddText(const std::u16string& text) {
    std::vector<std::uint16_t> glyphs;
    glyphs.reserve(text.size());
    for (char16_t c : text) glyphs.push_back(CharToGlyphIn(alphabet, c));
    strings.push_back(std::move(glyphs));
  }
};

// Serialises a string file. Fails (out untouched) when the alphabet, the string count or a string
// is longer than a uint16 count allows.
inline bool WriteStringFile(const StringFileSource& s, std::vector<std::uint8_t>& out) {
  if (s.alphabet.size() > 0xFFFF || s.strings.size() > 0xFFFF) return false;
  ByteWriter w;
  w.U16(static_cast<std::uint16_t>(s.alphabet.size()));
  for (char16_t c : s.alphabet) w.U16(static_cast<std::uint16_t>(c));
  w.U16(static_cast<std::uint16_t>(s.strings.size()));
  for (const auto& str : s.strings) {
    if (str.size() > 0xFFFF) return false;
    w.U16(static_cast<std::uint16_t>(str.size()));
    for (std::uint16_t g : str) w.U16(g);
  }
  out = w.Take();
  return true;
}

}  // namespace formats
