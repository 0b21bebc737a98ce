#include "engine/pack_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>

#include "tests/resource_test_fixture.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

class PackFileTest : public ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    WritePack("test.sfp", {{"first", Bytes("AAAA")}, {"empty", {}}, {"third", Bytes("CCCCCC")}});
  }
  void TearDown() override {
    pack_.Close();
    ResourceFolderTest::TearDown();
  }
  CPackFile pack_;
};

TEST_F(PackFileTest, OpenEntryPositionsAtEachEntryAndBoundsTheIndex) {
  EXPECT_EQ(pack_.OpenEntry(u"test.sfp", 0), 4);
  ASSERT_NE(pack_.Handle(), nullptr);
  EXPECT_EQ(std::fgetc(pack_.Handle()), 'A');
  EXPECT_EQ(pack_.OpenEntry(u"test.sfp", 1), 0);  // an empty entry opens with size 0
  EXPECT_EQ(pack_.OpenEntry(u"test.sfp", 2), 6);
  EXPECT_EQ(std::fgetc(pack_.Handle()), 'C');

  // Index N: -1, the pack left open at the end of the data.
  EXPECT_EQ(pack_.OpenEntry(u"test.sfp", 3), -1);
  ASSERT_NE(pack_.Handle(), nullptr);
  EXPECT_EQ(std::fgetc(pack_.Handle()), EOF);
  // Above N, or negative: nothing open.
  EXPECT_EQ(pack_.OpenEntry(u"test.sfp", 4), -1);
  EXPECT_EQ(pack_.Handle(), nullptr);
  EXPECT_EQ(pack_.OpenEntry(u"test.sfp", -1), -1);
  EXPECT_EQ(pack_.Handle(), nullptr);
  EXPECT_EQ(pack_.OpenEntry(u"missing.sfp", 0), -1);
  EXPECT_EQ(pack_.Close(), 0);
}

TEST_F(PackFileTest, ReadEntryReadsWholeEntriesAndFailsOnEmptyOnes) {
  int size = -7;
  auto data = pack_.ReadEntry(u"test.sfp", 2, size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), 6), "CCCCCC");
  EXPECT_EQ(pack_.Handle(), nullptr);

  size = -7;
  EXPECT_EQ(pack_.ReadEntry(u"test.sfp", 1, size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(pack_.ReadEntry(u"test.sfp", 3, size), nullptr);
  EXPECT_EQ(pack_.Handle(), nullptr);

  // A read followed by an open works: the earlier handle is already gone.
  std::vector<BYTE> v;
  EXPECT_TRUE(pack_.ReadEntry(u"test.sfp", 0, v));
  EXPECT_EQ(v, Bytes("AAAA"));
  EXPECT_EQ(pack_.OpenEntry(u"test.sfp", 0), 4);
}

TEST_F(PackFileTest, VersionByteOnlyMattersToFindEntry) {
  WritePack("v2.sfp", {{"abc", Bytes("x")}}, 2);
  EXPECT_EQ(pack_.FindEntry(u"v2.sfp", "abc"), -1);
  EXPECT_EQ(pack_.Handle(), nullptr);
  EXPECT_EQ(pack_.OpenEntry(u"v2.sfp", 0), 1);
}

TEST_F(PackFileTest, FindEntryMatchesStoredNamesAsPrefixesInDirectoryOrder) {
  WritePack("names.sfp",
            {{"abcd", Bytes("1")}, {"abc", Bytes("2")}, {"abc.png", Bytes("3")}, {"zz", Bytes("4")}});
  EXPECT_EQ(pack_.FindEntry(u"names.sfp", "abc.png"), 1);  // "abc" comes before "abc.png"
  EXPECT_EQ(pack_.FindEntry(u"names.sfp", "abc"), 1);      // "abcd" is no prefix of "abc"
  EXPECT_EQ(pack_.FindEntry(u"names.sfp", "abcde"), 0);
  EXPECT_EQ(pack_.FindEntry(u"names.sfp", "zz"), 3);
  EXPECT_EQ(pack_.FindEntry(u"names.sfp", "ab"), -1);
  EXPECT_EQ(pack_.FindEntry(u"missing.sfp", "abc"), -1);
  EXPECT_EQ(pack_.Handle(), nullptr);
}

TEST_F(PackFileTest, CorruptDirectoriesFailFast) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"count far beyond the file", {1, 0xFF, 0xFF, 0xFF, 0x7F, 1, 'a', 1, 0, 0, 0, 'x'}},
      {"name running past the end", {1, 1, 0, 0, 0, 200, 'a', 'b'}},
      {"size running past the end", {1, 1, 0, 0, 0, 1, 'a', 0x10, 0, 0, 0, 'x', 'y'}},
      {"sizes whose 32-bit sum wraps",
       {1, 2, 0, 0, 0, 1, 'a', 0xFF, 0xFF, 0xFF, 0xFF, 1, 'b', 2, 0, 0, 0, 'x', 'y'}},
      {"header cut short", {1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteResource("bad.sfp", c.bytes);
    for (int index : {0, 1}) {
      EXPECT_EQ(pack_.OpenEntry(u"bad.sfp", index), -1);
      EXPECT_EQ(pack_.Handle(), nullptr);
      int size = 0;
      EXPECT_EQ(pack_.ReadEntry(u"bad.sfp", index, size), nullptr);
      EXPECT_EQ(pack_.ExtractEntry(u"bad.sfp", index), E_FAIL);
    }
    EXPECT_EQ(pack_.FindEntry(u"bad.sfp", "zzz"), -1);
  }
}

TEST_F(PackFileTest, ExtractionReplacesTheScratchFile) {
  EXPECT_EQ(pack_.ExtractEntry(u"test.sfp", 2), S_OK);
  EXPECT_EQ(ReadFile(root_ / "data.tmp"), Bytes("CCCCCC"));
  EXPECT_EQ(pack_.ExtractEntry(u"test.sfp", 0), S_OK);
  EXPECT_EQ(ReadFile(root_ / "data.tmp"), Bytes("AAAA"));
  EXPECT_EQ(pack_.ExtractEntry(u"test.sfp", 1), E_FAIL);  // empty entry
  EXPECT_EQ(pack_.Handle(), nullptr);
}

TEST_F(PackFileTest, AScratchFileThatCannotBeWrittenMovesToThePrivateTemporaryFolder) {
  // A link at the scratch path is not followed: the copy goes to the private temporary folder.
  std::filesystem::create_symlink(root_ / "target", root_ / "data.tmp");
  EXPECT_EQ(pack_.ExtractEntry(u"test.sfp", 0), S_OK);
  EXPECT_FALSE(std::filesystem::exists(root_ / "target"));
  const std::string moved = HostPath(g_tempFilePath);
  EXPECT_NE(moved, (root_ / "data.tmp").string());
  EXPECT_EQ(ReadFile(moved), Bytes("AAAA"));
  std::filesystem::remove(root_ / "data.tmp");
  // A device at the scratch path is not written to (one that refuses writes would otherwise fail
  // them): the copy moves too.
  SetWide(g_tempFilePath, "/dev/full");
  EXPECT_EQ(pack_.ExtractEntry(u"test.sfp", 2), S_OK);
  EXPECT_EQ(HostPath(g_tempFilePath), moved);
  EXPECT_EQ(ReadFile(moved), Bytes("CCCCCC"));
  // Nowhere to write: the extraction fails.
  InjectFileFaultForTests(FileFault::kOpen, 1, ENOSPC);
  EXPECT_EQ(pack_.ExtractEntry(u"test.sfp", 0), E_FAIL);
  ClearFileFaultsForTests();
}

// A scratch file that is not the player's alone (another user's, or one that other names lead to:
// a link planted while the folder was open to others) is neither emptied nor written: the copy goes
// to the private temporary folder, and the log says why.
TEST_F(PackFileTest, AScratchFileOthersCanReachIsLeftAsItIs) {
  const std::filesystem::path scratch = root_ / "data.tmp";
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string reason;
  };
  const Case cases[] = {
      {"another user's",
       [&] {
         struct stat st {};
         ASSERT_EQ(::stat(scratch.c_str(), &st), 0);
         SetOtherUsersFilesForTests([st](unsigned long long device, unsigned long long inode) {
           return device == st.st_dev && inode == st.st_ino;
         });
       },
       "it belongs to another user"},
      {"with another name", [&] { std::filesystem::create_hard_link(scratch, root_ / "their-copy"); },
       "other names lead to it (hard links)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetWide(g_tempFilePath, scratch.string());
    { std::ofstream(scratch, std::ios::binary) << "theirs"; }
    c.plant();
    EXPECT_EQ(pack_.ExtractEntry(u"test.sfp", 2), S_OK);
    SetOtherUsersFilesForTests(nullptr);
    EXPECT_EQ(ReadFile(scratch), Bytes("theirs"));
    const std::string moved = HostPath(g_tempFilePath);
    EXPECT_NE(moved, scratch.string());
    EXPECT_EQ(ReadFile(moved), Bytes("CCCCCC"));
    const std::vector<std::uint8_t> log = ReadFile(root_ / "error.log");
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("Could not write " + scratch.string() + " (" + c.reason +
                        "): the scratch file moves to " + moved),
              std::string::npos)
        << text;
    std::filesystem::remove(scratch);
    std::filesystem::remove(root_ / "their-copy");
    std::filesystem::remove(root_ / "error.log");
  }
}

}  // namespace
