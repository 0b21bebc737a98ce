/*
 * Checks CStringTable, which decodes a file holding an alphabet and strings of glyph indices into
 * UTF-16 text. Also checks the global table managed by LoadStringTable, GetGameString and
 * FreeStringTable. Tests build files with WriteStringFile and load them from memory, or write
 * strings.sbs into the resource folder for the global path. Each reader shown returns a non-null
 * empty string for ids the table lacks, whether the id is out of range, the file was cut short or
 * no table was loaded. SetString accepts only ids within both the current edition's highest id and
 * the table's count.
 */
#include "engine/string_table.h"

#include <gtest/gtest.h>

#include "engine/edition.h"
#include "engine/formats/string_format.h"
#include "tests/resource_test_fixture.h"

namespace {

using formats::kGlyphLineBreak;
using formats::kGlyphSpace;

std::vector<std::uint8_t> StringFile(const std::u16string& alphabet,
                                     const std::vector<std::vector<std::uint16_t>>& strings) {
  formats::StringFileSource src{alphabet, strings};
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(formats::WriteStringFile(src, bytes));
  return bytes;
}

// The result of LoadFromMemory is ignored; tests judge the load through Count and the readers.
CStringTable& Load(CStringTable& t, const std::vector<std::uint8_t>& bytes) {
  t.LoadFromMemory(bytes.data(), bytes.size());
  return t;
}

// A file of `count` one-glyph strings over the alphabet "ab".
std::vector<std::uint8_t> FileOf(int count) {
  return StringFile(u"ab", std::vector<std::vector<std::uint16_t>>(count, {0}));
}

TEST(StringTableTest, DecodesGlyphIndices) {
  CStringTable t;
  // Glyph indices point into the alphabet, so 0 is 'a' and 1 is 'b'. kGlyphSpace and
  // kGlyphLineBreak decode to a space and a newline, and Length counts glyphs.
  Load(t, StringFile(u"ab", {{0, kGlyphSpace, 1}, {1, kGlyphLineBreak, 0}, {}, {0, 2, 0xFFFD}}));
  ASSERT_EQ(t.Count(), 4);
  EXPECT_EQ(std::u16string(t.Text(0)), u"a b");
  EXPECT_EQ(t.Length(0), 3);
  EXPECT_EQ(std::u16string(t.Text(1)), u"b\na");
  EXPECT_EQ(std::u16string(t.Text(2)), u"");
  EXPECT_EQ(t.Length(2), 0);
  // Glyphs outside the alphabet decode as '?' and keep their index for the fonts.
  EXPECT_EQ(std::u16string(t.Text(3)), u"a??");
  EXPECT_EQ(t.Glyphs(3)[1], 2);
  // Ids outside the table read as empty strings, never as null.
  for (int id : {-1, 4, 1000}) {
    ASSERT_NE(t.Glyphs(id), nullptr);
    EXPECT_EQ(t.Length(id), 0);
    ASSERT_NE(t.Text(id), nullptr);
    EXPECT_EQ(t.Text(id)[0], 0);
  }
}

TEST(StringTableTest, CharToGlyphAndToGlyphs) {
  CStringTable t;
  Load(t, StringFile(u"abXb", {}));
  EXPECT_EQ(t.CharToGlyph(u'a'), 0);
  EXPECT_EQ(t.CharToGlyph(u'b'), 1);  // the first of two positions
  EXPECT_EQ(t.CharToGlyph(u'X'), 2);
  // A character absent from the alphabet maps to kGlyphSpace, the same glyph a space gets.
  EXPECT_EQ(t.CharToGlyph(u'z'), kGlyphSpace);
  EXPECT_EQ(t.CharToGlyph(u'\n'), kGlyphLineBreak);
  EXPECT_EQ(t.CharToGlyph(u' '), kGlyphSpace);
  EXPECT_TRUE(t.ToGlyphs(u"").empty());
  EXPECT_EQ(t.ToGlyphs(u"b a\n"), (std::vector<WORD>{1, kGlyphSpace, 0, kGlyphLineBreak}));
}

TEST(StringTableTest, SetStringIsBoundedByTheEditionAndTheTable) {
  struct Case {
    const EditionData* edition;
    int highest;
  };
  // The table holds five strings past each edition's highest id, so the edition limit, not the
  // table size, is what rejects highest + 1.
  for (const Case& c : {Case{&kBrakmereEdition, 259}, Case{&kOltavaEdition, 351}}) {
    SetEdition(*c.edition);
    ASSERT_EQ(Edition().highestStringId, c.highest);
    CStringTable t;
    Load(t, FileOf(c.highest + 5));
    EXPECT_FALSE(t.SetString(c.highest + 1, u"ba"));
    // The rejected write leaves the original one-glyph string "a" in place.
    EXPECT_EQ(std::u16string(t.Text(c.highest + 1)), u"a");
    EXPECT_FALSE(t.SetString(-1, u"ba"));
    EXPECT_FALSE(t.SetString(0, nullptr));
    EXPECT_TRUE(t.SetString(c.highest, u"ba b?"));
    EXPECT_EQ(std::u16string(t.Text(c.highest)), u"ba b?");
    EXPECT_EQ(t.Length(c.highest), 5);
    EXPECT_EQ(t.Glyphs(c.highest)[4], kGlyphSpace);  // '?' is not in the alphabet

    // A file shorter than the edition needs: ids it lacks cannot be set and read as empty.
    CStringTable shortTable;
    Load(shortTable, FileOf(10));
    EXPECT_FALSE(shortTable.SetString(10, u"a"));
    EXPECT_TRUE(shortTable.SetString(9, u"b"));
  }
  // The edition is global, so it is set back after the loop for later tests.
  SetEdition(kBrakmereEdition);
}

TEST(StringTableTest, TruncatedFilesKeepWhatWasReadWhole) {
  std::vector<std::uint8_t> bytes = StringFile(u"ab", {{0}, {1, 1}, {0, 1, 0}});
  struct Case {
    std::size_t keep;
    int count;  // strings the table reports
    std::vector<std::u16string> texts;
  };
  // Alphabet: 2 + 4 bytes; count: 2; strings: 4, 6, 8 bytes.
  const Case cases[] = {
      {bytes.size(), 3, {u"a", u"bb", u"aba"}},
      {bytes.size() - 1, 3, {u"a", u"bb", u""}},
      {8 + 4 + 3, 3, {u"a", u"", u""}},
      {8, 3, {u"", u"", u""}},
      {7, 0, {}},
      {3, 0, {}},
      {0, 0, {}},
  };
  // A string cut anywhere reads as empty, while earlier whole strings stay. Keeping 15 bytes (8 of
  // header, the 4-byte first string, 3 bytes of the second) gives "a" then two empties. 8 bytes
  // keep the count of 3 with every string empty. 7 bytes cut the count itself, so the table
  // reports none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keep);
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.keep));
    CStringTable t;
    Load(t, cut);
    EXPECT_EQ(t.Count(), c.count);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(std::u16string(t.Text(i)), c.texts[static_cast<std::size_t>(i)]);
      EXPECT_EQ(t.Length(i), static_cast<int>(c.texts[static_cast<std::size_t>(i)].size()));
    }
  }
}

class StringFileTest : public ResourceFolderTest {
 protected:
  // Freeing the global table after each test keeps one test's strings out of the next.
  void TearDown() override {
    FreeStringTable();
    ResourceFolderTest::TearDown();
  }
};

TEST_F(StringFileTest, MissingFileLogsAndEveryReaderSeesEmptyStrings) {
  // With no strings.sbs written, loading fails, the global pointer stays null and a critical error
  // is logged.
  EXPECT_FALSE(LoadStringTable());
  EXPECT_EQ(g_pStringTable, nullptr);
  EXPECT_NE(LogText().find("\tCRITICAL ERROR !!! Could not load strings\r\n"), std::string::npos)
      << LogText();
  for (int id : {-1, 0, 259, 400}) {
    GameString s = GetGameString(id);
    ASSERT_NE(s.glyphs, nullptr);
    ASSERT_NE(s.text, nullptr);
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(s.text[0], 0);
  }
}

TEST_F(StringFileTest, ShortFileGivesEmptyStringsForTheIdsItLacks) {
  WriteResource("strings.sbs", StringFile(u"ab", {{0, 1}, {1}}));
  ASSERT_TRUE(LoadStringTable());
  ASSERT_NE(g_pStringTable, nullptr);
  GameString s = GetGameString(0);
  EXPECT_EQ(s.length, 2);
  EXPECT_EQ(std::u16string(s.text), u"ab");
  EXPECT_EQ(s.glyphs[1], 1);
  // Ids from 2 up to the edition's highest id lie beyond this two-string file and read as empty,
  // as does a negative id.
  for (int id : {2, Edition().highestStringId, -5}) {
    GameString e = GetGameString(id);
    ASSERT_NE(e.glyphs, nullptr);
    EXPECT_EQ(e.length, 0);
    EXPECT_EQ(std::u16string(e.text), u"");
  }
  // After FreeStringTable the pointer is null and GetGameString falls back to empty strings again.
  FreeStringTable();
  EXPECT_EQ(g_pStringTable, nullptr);
  EXPECT_EQ(GetGameString(0).length, 0);
}

}  // namespace
