// publishers.dat: which lines name splash pictures, and reading the file from the program folder.
#include "scenes/publishers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resource_test_fixture.h"

namespace {

// A short folder, so no name in these cases is left out for making too long a path.
const std::u16string kFolder = u"P\\";

struct ListCase {
  const char* what;
  std::string bytes;
  std::vector<std::u16string> names;
};

TEST(PublisherListTest, KeepsTheLinesThatNamePictures) {
  // One name exactly at the limit, which is kept, and one a character past it, which is left out.
  const std::string longName(kMaxSplashNameChars, 'x');
  const std::string tooLong(kMaxSplashNameChars + 1, 'y');
  const ListCase cases[] = {
      {"LF lines", "a.png\nb.jpg\n", {u"a.png", u"b.jpg"}},
      {"CR LF lines", "a.png\r\nb.jpg\r\n", {u"a.png", u"b.jpg"}},
      {"last line without a break", "a.png\nb.jpg", {u"a.png", u"b.jpg"}},
      // A line counts when its length with its break is more than 3.
      {"short lines skipped", "ab\nabc\n\n\r\nxy", {u"abc"}},
      {"three characters at the end without a break", "abc", {}},
      {"two-character first line, then a picture", "ab\nsplash.png\n", {u"splash.png"}},
      {"empty file", "", {}},
      {"only short lines", "a\nbb\n\n", {}},
      {"longest name kept", longName + "\n", {std::u16string(longName.begin(), longName.end())}},
      {"over-long line left out", tooLong + "\nok.png\n", {u"ok.png"}},
      {"non-ASCII bytes one character each", "caf\xE9.png\n", {u"caf\u00E9.png"}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole list is compared, so the order of the names counts too.
    EXPECT_EQ(ParsePublisherList(c.bytes, kFolder), c.names);
  }
}

TEST(PublisherListTest, LeavesOutNamesThatAreNotPlainFileNames) {
  // Built with an explicit length of 13 so the NUL inside the name stays in the bytes; a plain
  // char pointer would end the string there.
  const std::string bytes =
      std::string(
          "../secret.png\n..\n.\nsub/pic.png\nsub\\pic.png\nC:pic.png\n/etc/passwd\nnul\x01.png\n"
          "fine.png\n") +
      std::string("bad\0name.png\n", 13);
  const std::vector<std::u16string> names = ParsePublisherList(bytes, kFolder);
  // A control byte is still a plain name; only separators, drives, dot names and NULs go.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"nul\u0001.png", u"fine.png"}));
}

TEST(PublisherListTest, SkipsANameWhosePathWouldNotFit) {
  // The folder plus "short.png" (9 characters) fits within MAX_PATH; plus "much-longer-name.png"
  // (20) it does not.
  const std::u16string deepFolder(MAX_PATH - 10, u'd');
  const std::vector<std::u16string> names =
      ParsePublisherList("short.png\nmuch-longer-name.png\n", deepFolder);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"short.png"}));
}

class PublisherFileTest : public ResourceFolderTest {};

TEST_F(PublisherFileTest, ReadsTheFileFromThePublishersFolder) {
  std::vector<std::u16string> names;
  // Nothing is read while the Publishers folder does not exist, so names is not checked here.
  EXPECT_FALSE(ReadPublisherList(names));  // no folder yet

  std::filesystem::create_directories(root_ / "Publishers");
  {
    // Binary, so the CR LF breaks reach the parser as written.
    std::ofstream out(root_ / "Publishers" / "publishers.dat", std::ios::binary);
    // "x\r\n" is 3 characters with its break, so it is left out; "two.bmp" is kept without a
    // break.
    out << "one.png\r\nx\r\ntwo.bmp";
  }
  ASSERT_TRUE(ReadPublisherList(names));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"one.png", u"two.bmp"}));
  // The fixture set g_exeFolder to the test folder, so the folder is that plus Publishers and a
  // backslash.
  EXPECT_EQ(PublishersFolder(), std::u16string(g_exeFolder) + u"Publishers\\");
}

}  // namespace
