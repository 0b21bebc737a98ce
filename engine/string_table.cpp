/*
 * Loads the string file into three parallel lists: the alphabet, and for each string its glyph
 * indices and its decoded wide text. The accessors and GetGameString bound every id and hand out a
 * shared empty string instead of failing. LoadStringTable and FreeStringTable own the single
 * global table.
 */
#include "engine/string_table.h"

#include "engine/edition.h"
#include "engine/formats/byte_io.h"
#include "engine/formats/string_format.h"
#include "engine/globals.h"
#include "engine/log.h"
#include "platform/winfile.h"

namespace {

const WORD kNoGlyphs[1] = {0};

}  // namespace

// The whole stream is read into memory in 4096-byte chunks. A null file gives zero bytes, which
// leaves an empty table.
void CStringTable::Load(FILE* file) {
  std::vector<BYTE> bytes;
  if (file) {
    BYTE buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
      bytes.insert(bytes.end(), buffer, buffer + n);
  }
  LoadFromMemory(bytes.data(), bytes.size());
}

void CStringTable::LoadFromMemory(const BYTE* data, std::size_t size) {
  // Free comes first, so a reload replaces the whole table. The layout is a uint16 alphabet size
  // and its characters, then a uint16 string count, then for each string a uint16 length and that
  // many glyph indices.
  Free();
  formats::ByteReader r(data, size);
  std::uint16_t n = 0;
  if (!r.U16(n)) return;
  for (std::uint16_t i = 0; i < n; ++i) {
    std::uint16_t c;
    if (!r.U16(c)) return;  // an alphabet cut short, and no strings
    m_alphabet.push_back(c);
  }
  std::uint16_t m = 0;
  if (!r.U16(m)) return;
  // Both string lists get their full count before any string is read, so a file cut short still
  // has Count() ids, with the unread ones empty.
  m_glyphs.resize(m);
  m_texts.resize(m);
  for (std::uint16_t i = 0; i < m; ++i) {
    std::uint16_t length;
    // This check makes sure the whole string is present, so the glyph reads below cannot run out
    // of bytes.
    if (!r.U16(length) || r.Remaining() / 2 < length) break;  // the rest of the strings stay empty
    std::vector<WORD>& glyphs = m_glyphs[i];
    std::u16string& text = m_texts[i];
    glyphs.resize(length);
    text.resize(length);
    for (std::uint16_t k = 0; k < length; ++k) {
      std::uint16_t g = 0;
      r.U16(g);
      glyphs[k] = g;
      if (g == formats::kGlyphSpace)
        text[k] = u' ';
      else if (g == formats::kGlyphLineBreak)
        text[k] = u'\n';
      else if (g < m_alphabet.size())
        text[k] = static_cast<char16_t>(m_alphabet[g]);
      else
        text[k] = u'?';
    }
  }
}

void CStringTable::Free() {
  m_alphabet.clear();
  m_glyphs.clear();
  m_texts.clear();
}

WORD CStringTable::CharToGlyph(WCHAR c) const {
  if (c == u'\n') return formats::kGlyphLineBreak;
  if (c == u' ') return formats::kGlyphSpace;
  for (std::size_t i = 0; i < m_alphabet.size(); ++i)
    if (m_alphabet[i] == static_cast<WORD>(c)) return static_cast<WORD>(i);
  return formats::kGlyphSpace;
}

std::vector<WORD> CStringTable::ToGlyphs(const WCHAR* text) const {
  std::vector<WORD> glyphs;
  if (!text) return glyphs;
  for (const WCHAR* p = text; *p; ++p) glyphs.push_back(CharToGlyph(*p));
  return glyphs;
}

bool CStringTable::SetString(int id, const WCHAR* text) {
  // Unsigned comparisons: a negative id is refused as well.
  if (static_cast<unsigned>(id) > static_cast<unsigned>(Edition().highestStringId) ||
      static_cast<unsigned>(id) >= m_glyphs.size() || !text)
    return false;
  m_glyphs[id] = ToGlyphs(text);
  m_texts[id] = text;
  return true;
}

const WORD* CStringTable::Glyphs(int id) const {
  // An empty vector's data() may be null, hence the shared one-element kNoGlyphs.
  if (id < 0 || id >= Count() || m_glyphs[id].empty()) return kNoGlyphs;
  return m_glyphs[id].data();
}

int CStringTable::Length(int id) const {
  if (id < 0 || id >= Count()) return 0;
  return static_cast<int>(m_glyphs[id].size());
}

const WCHAR* CStringTable::Text(int id) const {
  if (id < 0 || id >= Count()) return u"";
  return m_texts[id].c_str();
}

GameString GetGameString(int id) {
  if (!g_pStringTable) return GameString{kNoGlyphs, 0, u""};
  return GameString{g_pStringTable->Glyphs(id), g_pStringTable->Length(id), g_pStringTable->Text(id)};
}

bool LoadStringTable() {
  WCHAR path[MAX_PATH];
  FILE* file = nullptr;
  if (swprintf_s(path, MAX_PATH, u"%sResources\\strings.sbs", g_exeFolder) >= 0) file = _wfopen(path, u"rb");
  if (!file) {
    LogMessage("CRITICAL ERROR !!! Could not load strings\n");
    return false;
  }
  // The previous table is freed only once the new file has opened.
  FreeStringTable();
  g_pStringTable = new CStringTable;
  g_pStringTable->Load(file);
  std::fclose(file);
  return true;
}

void FreeStringTable() {
  if (!g_pStringTable) return;
  g_pStringTable->Free();
  delete g_pStringTable;
  g_pStringTable = nullptr;
}
