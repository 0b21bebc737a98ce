// The game's texts: "strings.sbs" from the "Resources" folder, held as glyph-index text for the
// bitmap fonts and decoded as wide text. The layout is in engine/formats/string_format.h.
//
// Readers go through GetGameString(id), which never fails: a missing table, an id the file does
// not hold or a string the file was cut before all read as the empty string.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class CStringTable {
 public:
  CStringTable() = default;
  ~CStringTable() { Free(); }
  CStringTable(const CStringTable&) = delete;
  CStringTable& operator=(const CStringTable&) = delete;

  // Reads a whole string file from the stream's current position. A file cut short keeps what was
  // read whole: the strings it lacks are empty, an alphabet cut short keeps its first glyphs. A
  // glyph index outside the alphabet decodes as '?'.
  void Load(FILE* file);
  void LoadFromMemory(const BYTE* data, std::size_t size);
  void Free();

  // 10 -> 0xFFFE, 32 -> 0xFFFF, otherwise the first alphabet position holding c, or 0xFFFF.
  WORD CharToGlyph(WCHAR c) const;
  // Each character of text through CharToGlyph; empty for a null text.
  std::vector<WORD> ToGlyphs(const WCHAR* text) const;
  // Replaces string id with text. False (nothing changed) when id is above the edition's highest
  // string id, not below Count() or text is null.
  bool SetString(int id, const WCHAR* text);

  int Count() const { return static_cast<int>(m_glyphs.size()); }
  int AlphabetSize() const { return static_cast<int>(m_alphabet.size()); }

  // Bounds-checked views of one string, never null: an id outside 0..Count()-1 reads as the
  // empty string (no glyphs, length 0, text u"").
  const WORD* Glyphs(int id) const;
  int Length(int id) const;
  const WCHAR* Text(int id) const;

 private:
  std::vector<WORD> m_alphabet;
  std::vector<std::vector<WORD>> m_glyphs;  // glyph-index text of each string
  std::vector<std::u16string> m_texts;      // the decoded text of each string
};

// One string as its readers use it. glyphs and text are never null; length is the glyph count
// (also the text's length). Valid until the string is replaced or the table freed.
struct GameString {
  const WORD* glyphs;
  int length;
  const WCHAR* text;
};

// String id of g_pStringTable; the empty string when there is no table or no such string.
GameString GetGameString(int id);

// Opens "<exe folder>Resources\strings.sbs" and loads it into a new g_pStringTable. When the file
// cannot be opened, logs "CRITICAL ERROR !!! Could not load strings\n" and leaves g_pStringTable
// null. Returns whether a table was made.
bool LoadStringTable();
// Frees and deletes g_pStringTable and sets it to null.
void FreeStringTable();
