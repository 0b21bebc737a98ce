/*
 * Checks that each of the two edition tables carries its own window class, save block size, sound
 * count, string count, high-score rows and name length, looked up row by row.
 */
#include "engine/edition.h"

#include <gtest/gtest.h>

#include <string>

TEST(Edition, GamesDifferInNamesAndSizes) {
  struct Row {
    const EditionData& e;
    std::u16string windowClass;
    int saveSlots, sounds, strings, rows, nameLength;
  };
  const Row rows[] = {
      {kBrakmereEdition, u"BrakmereQuessitWindowClass", 200, 31, 260, 10, 10},
      {kOltavaEdition, u"OltavaQuessitWindowClass", 150, 28, 352, 8, 12},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.windowClass, r.e.windowClass);
    EXPECT_EQ(r.saveSlots, r.e.saveBlockSize);
    EXPECT_EQ(r.sounds, r.e.soundCount);
    // String ids start at 0, so the count is the highest id plus one; for example 260 strings
    // means a highest id of 259.
    EXPECT_EQ(r.strings, r.e.highestStringId + 1);
    EXPECT_EQ(r.rows, r.e.highScoreRows);
    EXPECT_EQ(r.nameLength, r.e.maxNameLength);
  }
  EXPECT_TRUE(Edition().windowClass == kBrakmereEdition.windowClass);  // the test binary starts as game A
}
