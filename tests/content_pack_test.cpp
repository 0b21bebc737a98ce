// The content builder's pack writer against the game's pack reader.
#include <gtest/gtest.h>

#include "engine/pack_file.h"
#include "tests/resource_test_fixture.h"
#include "tools/pack_writer.h"

namespace {

// Turns a brace list into a vector, so EXPECT_EQ compares contents.
std::vector<std::uint8_t> B(std::initializer_list<std::uint8_t> v) {
  return v;
}

class ContentPackTest : public ResourceFolderTest {
 protected:
  // Build fails with the writer's Error text shown. Only a built pack is written as test.sfp for
  // Read and FindEntry.
  void Write(content::PackWriter& w) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(w.Build(bytes)) << w.Error();
    WriteResource("test.sfp", bytes);
  }
  // An index past the last entry comes back empty, as index 5 shows below.
  std::vector<BYTE> Read(int index) {
    std::vector<BYTE> out;
    g_packFile.ReadEntry(u"test.sfp", index, out);
    return out;
  }
};

// Placed entries take indices 0 and 3. Added ones fill the lowest free slots in order: first → 1,
// second → 2. Third finds none below 3, so it goes to 4.
TEST_F(ContentPackTest, FixedEntriesKeepTheirIndexAndFreeOnesFillTheGaps) {
  content::PackWriter w;
  ASSERT_TRUE(w.Place(0, "zero.bin", B({0})));
  ASSERT_TRUE(w.Place(3, "three.bin", B({3, 3, 3})));
  w.Add("first.png", B({10}));
  w.Add("second.png", B({20, 21}));
  w.Add("third.png", B({30}));  // no gap left: goes after index 3
  Write(w);

  EXPECT_EQ(Read(0), B({0}));
  EXPECT_EQ(Read(1), B({10}));
  EXPECT_EQ(Read(2), B({20, 21}));
  EXPECT_EQ(Read(3), B({3, 3, 3}));
  EXPECT_EQ(Read(4), B({30}));
  EXPECT_TRUE(Read(5).empty());

  // Every name finds its own entry through the reader's prefix lookup.
  EXPECT_EQ(g_packFile.FindEntry(u"test.sfp", "zero.bin"), 0);
  // FindEntry returns the entry's index, or -1 when no name matches.
  EXPECT_EQ(g_packFile.FindEntry(u"test.sfp", "second.png"), 2);
  EXPECT_EQ(g_packFile.FindEntry(u"test.sfp", "three.bin"), 3);
  EXPECT_EQ(g_packFile.FindEntry(u"test.sfp", "third.png"), 4);
  EXPECT_EQ(g_packFile.FindEntry(u"test.sfp", "missing.png"), -1);
}

// Each case starts from a fresh writer, and each must fail at Build with a non-empty Error. In
// "unfilled gap", indices 0 and 1 stay empty.
TEST_F(ContentPackTest, RefusesPacksTheReaderCouldNotUse) {
  struct Case {
    const char* why;
    void (*fill)(content::PackWriter&);
  };
  const Case cases[] = {
      // A stored name that begins another name would be found in its place.
      {"prefix",
       [](content::PackWriter& w) {
         w.Add("abc", B({1}));
         w.Add("abc.png", B({2}));
       }},
      {"prefix placed later",
       [](content::PackWriter& w) {
         w.Place(1, "ui", B({1}));
         w.Add("ui_0.png", B({2}));
       }},
      {"repeated name",
       [](content::PackWriter& w) {
         w.Add("a.png", B({1}));
         w.Add("a.png", B({2}));
       }},
      {"empty name", [](content::PackWriter& w) { w.Add("", B({1})); }},
      {"empty entry", [](content::PackWriter& w) { w.Add("a.png", {}); }},
      {"unfilled gap", [](content::PackWriter& w) { w.Place(2, "two.bin", B({2})); }},
      {"long name", [](content::PackWriter& w) { w.Add(std::string(256, 'n'), B({1})); }},
  };
  for (const Case& c : cases) {
    content::PackWriter w;
    c.fill(w);
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(w.Build(out)) << c.why;
    EXPECT_FALSE(w.Error().empty()) << c.why;
  }
  // A second Place on a taken index is refused at once, not at Build.
  content::PackWriter twice;
  EXPECT_TRUE(twice.Place(0, "a.bin", B({1})));
  EXPECT_FALSE(twice.Place(0, "b.bin", B({2})));
}

// "ui_1.png" is no prefix of "ui_10.png", since '.' meets '0'. "ui.spr" shares only "ui", so all
// three build and resolve.
TEST_F(ContentPackTest, SharedPrefixWithoutBeingAPrefixIsFine) {
  content::PackWriter w;
  w.Add("ui_1.png", B({1}));
  w.Add("ui_10.png", B({2}));
  w.Add("ui.spr", B({3}));
  Write(w);
  EXPECT_EQ(g_packFile.FindEntry(u"test.sfp", "ui_1.png"), 0);
  EXPECT_EQ(g_packFile.FindEntry(u"test.sfp", "ui_10.png"), 1);
  EXPECT_EQ(g_packFile.FindEntry(u"test.sfp", "ui.spr"), 2);
}

}  // namespace
