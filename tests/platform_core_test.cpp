#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/crt.h"
#include "platform/win32.h"
#include "platform/winfile.h"
#include "platform/zeroed_block.h"
#include "tests/child_process.h"
#include "tests/planted_files.h"

namespace {

// A fresh folder under the build's test area for each test.
class TempFolder {
 public:
  TempFolder() {
    ::mkdir(VQ_TEST_TMP, 0755);
    std::string pattern = std::string(VQ_TEST_TMP) + "/core-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    char* made = ::mkdtemp(buf.data());
    EXPECT_NE(made, nullptr);
    path_ = made ? made : "";
  }
  ~TempFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }
  // The same folder as a Windows-style path with a trailing backslash.
  std::u16string win() const {
    std::u16string w = FromUtf8(path_);
    for (auto& c : w)
      if (c == u'/') c = u'\\';
    return w + u'\\';
  }
  std::u16string win(const char16_t* name) const { return win() + name; }

 private:
  std::string path_;
};

std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> Utf16Bytes(std::u16string_view text, bool bom) {
  std::vector<unsigned char> out;
  if (bom) out = {0xFF, 0xFE};
  for (char16_t c : text) {
    out.push_back(static_cast<unsigned char>(c & 0xFF));
    out.push_back(static_cast<unsigned char>(c >> 8));
  }
  return out;
}

}  // namespace

// ------------------------------------------------------------------------------------------ CRT

// Zeroed blocks on either side of the size from which they are mapped for themselves: zero and
// writable over their whole length, large ones starting on a 2 MiB boundary; a move hands the block
// over and leaves the source empty.
TEST(ZeroedBlock, ZeroWritableAndHandedOverByMoves) {
  const std::size_t mapped = platform::ZeroedBlock::kMappedFrom;
  for (const std::size_t size :
       {std::size_t{1}, std::size_t{4096 * 3 + 5}, mapped - 1, mapped, mapped * 2 + 4097}) {
    SCOPED_TRACE(size);
    platform::ZeroedBlock block(size);
    ASSERT_EQ(block.size(), size);
    ASSERT_NE(block.data(), nullptr);
    std::size_t nonZero = 0;
    for (std::size_t i = 0; i < size; ++i) nonZero += block.data()[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    if (size >= mapped) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % mapped, 0u);
    }
    std::memset(block.data(), 0xA5, size);
    std::uint8_t* const bytes = block.data();
    platform::ZeroedBlock moved(std::move(block));
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(block.data(), nullptr);
    EXPECT_EQ(moved.data(), bytes);
    EXPECT_EQ(moved.data()[size - 1], 0xA5);
    platform::ZeroedBlock assigned(16);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.size(), size);
    EXPECT_TRUE(moved.empty());
    assigned.reset();
    EXPECT_TRUE(assigned.empty());
  }
  EXPECT_TRUE(platform::ZeroedBlock(0).empty());
}

TEST(CrtRandom, WindowsSequenceThroughTheLinkedRand) {
  ::srand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(::rand(), e);
  std::srand(1);
  EXPECT_EQ(std::rand(), 41);
  // Reseeding restarts; a seed of 0 gives the Windows sequence for 0.
  ::srand(0);
  EXPECT_EQ(::rand(), 38);
  EXPECT_EQ(::rand(), 7719);
  ::srand(12345);
  for (int i = 0; i < 1000; ++i) {
    int v = ::rand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, kRandMax);
  }
}

TEST(CrtStrtime, FormatsTheInjectedLocalTime) {
  std::tm when{};
  when.tm_year = 2020 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 2;
  when.tm_hour = 7;
  when.tm_min = 5;
  when.tm_sec = 9;
  when.tm_isdst = -1;
  std::time_t t = std::mktime(&when);
  SetClockHookForTests([t] { return t; });
  char buf[9];
  EXPECT_STREQ(_strtime(buf), "07:05:09");
  SetClockHookForTests(nullptr);
  EXPECT_EQ(std::string(_strtime(buf)).size(), 8u);
}

// ------------------------------------------------------------------------------------------ paths

TEST(WinFilePaths, HostPathMapping) {
  EXPECT_EQ(HostPath(u"\\home\\u\\x.dat"), "/home/u/x.dat");
  EXPECT_EQ(HostPath(u"C:\\Games\\a.sav"), "C:/Games/a.sav");
  EXPECT_EQ(HostPath(u"caf\u00e9\\\U0001F600"), "caf\xc3\xa9/\xf0\x9f\x98\x80");
  EXPECT_EQ(HostPath(u"bad\xD800x"), "");  // unpaired surrogate
  EXPECT_EQ(HostPath(nullptr), "");
  std::u16string longest(MAX_PATH - 1, u'a');
  EXPECT_EQ(HostPath(longest.c_str()).size(), static_cast<std::size_t>(MAX_PATH - 1));
  std::u16string tooLong(MAX_PATH, u'a');
  EXPECT_EQ(HostPath(tooLong.c_str()), "");
  errno = 0;
  EXPECT_EQ(_wfopen(tooLong.c_str(), u"rb"), nullptr);
  EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST(WinFilePaths, Utf8Conversions) {
  EXPECT_EQ(ToUtf8(u"A\u00e9\u20ac\U0001F600"), "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
  EXPECT_EQ(FromUtf8("A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"), u"A\u00e9\u20ac\U0001F600");
  EXPECT_EQ(FromUtf8("a\xff"
                     "b"),
            u"a\uFFFDb");
  EXPECT_EQ(ToNarrowAscii(u"Zo\u00eb!"), "Zo?!");
}

TEST(WinFilePaths, ModuleFileNameUsesBackslashes) {
  WCHAR buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  ASSERT_GT(n, 0u);
  char target[4096];
  ssize_t len = ::readlink("/proc/self/exe", target, sizeof target);
  ASSERT_GT(len, 0);
  std::u16string expected = FromUtf8(std::string(target, static_cast<std::size_t>(len)));
  for (auto& c : expected)
    if (c == u'/') c = u'\\';
  EXPECT_EQ(std::u16string(buf, n), expected);
  EXPECT_EQ(buf[0], u'\\');
  WCHAR small[4];
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(small), expected.substr(0, 3));
}

// ------------------------------------------------------------------------------------------ files

TEST(WinFileText, Utf16WriteIsByteExactAndReadsBack) {
  TempFolder dir;
  std::u16string path = dir.win(u"users.dat");
  FILE* f = _wfopen(path.c_str(), u"wt,ccs=UNICODE");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fwprintf(f, u"%d\n", 3), 2);
  EXPECT_EQ(fwprintf(f, u"%s\n", u"ab"), 3);
  EXPECT_EQ(fputws(u"-1\n", f), 0);
  EXPECT_EQ(std::fclose(f), 0);
  EXPECT_EQ(ReadBytes(dir.path() + "/users.dat"), Utf16Bytes(u"3\r\nab\r\n-1\r\n", true));

  f = _wfopen(path.c_str(), u"rt,ccs=UNICODE");
  ASSERT_NE(f, nullptr);
  std::vector<unsigned char> got;
  for (int c; (c = std::fgetc(f)) != EOF;) got.push_back(static_cast<unsigned char>(c));
  std::fclose(f);
  EXPECT_EQ(got, Utf16Bytes(u"3\nab\n-1\n", false));

  f = _wfopen(path.c_str(), u"rt,ccs=UNICODE");
  ASSERT_NE(f, nullptr);
  int count = 0, current = 0;
  WCHAR name[12] = {};
  EXPECT_EQ(fwscanf(f, u"%d", &count), 1);
  EXPECT_EQ(fwscanf(f, u"%11s", name), 1);
  EXPECT_EQ(fwscanf(f, u"%d", &current), 1);
  EXPECT_EQ(fwscanf(f, u"%d", &current), EOF);
  std::fclose(f);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::u16string(name), u"ab");
  EXPECT_EQ(current, -1);
}

TEST(WinFileText, Utf16NonAsciiAndSplitUnits) {
  TempFolder dir;
  std::u16string path = dir.win(u"t.txt");
  FILE* f = _wfopen(path.c_str(), u"wt,ccs=UNICODE");
  ASSERT_NE(f, nullptr);
  // A unit written one byte at a time still becomes CR LF.
  std::fputc(0x0A, f);
  std::fputc(0x00, f);
  fwprintf(f, u"%s", u"\u00e9\u0a0d\n");
  std::fclose(f);
  EXPECT_EQ(ReadBytes(dir.path() + "/t.txt"), Utf16Bytes(u"\r\n\u00e9\u0a0d\r\n", true));
  f = _wfopen(path.c_str(), u"rt,ccs=UNICODE");
  ASSERT_NE(f, nullptr);
  WCHAR word[8] = {};
  EXPECT_EQ(fwscanf(f, u"%7s", word), 1);
  std::fclose(f);
  EXPECT_EQ(std::u16string(word), u"\u00e9\u0a0d");
}

TEST(WinFileText, EightBitTextModes) {
  TempFolder dir;
  std::u16string path = dir.win(u"error.log");
  std::string host = dir.path() + "/error.log";
  FILE* f = _wfopen(path.c_str(), u"wt");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "a\nb");
  std::fclose(f);
  f = _wfopen(path.c_str(), u"at");
  ASSERT_NE(f, nullptr);
  std::fputs("c\n", f);
  fwprintf(f, u"%s=%d\n", u"x\u00e9", 5);
  std::fclose(f);
  std::string text = "a\r\nbc\r\nx?=5\r\n";
  EXPECT_EQ(ReadBytes(host), std::vector<unsigned char>(text.begin(), text.end()));

  // CR LF reads back as LF; a lone CR stays; a CR at the very end stays.
  WriteBytes(host, {'1', '\r', '\n', '2', '\r', '3', '\r'});
  f = _wfopen(path.c_str(), u"rt");
  ASSERT_NE(f, nullptr);
  char buf[16] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 6u);
  EXPECT_EQ(std::string(buf, 6), "1\n2\r3\r");
  // ftell reports the file position; a position from ftell can be sought back to.
  EXPECT_EQ(std::ftell(f), 7);
  ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
  EXPECT_EQ(std::fgetc(f), '1');
  EXPECT_EQ(std::fgetc(f), '\n');
  long at = std::ftell(f);
  EXPECT_EQ(at, 3);
  EXPECT_EQ(std::fgetc(f), '2');
  ASSERT_EQ(std::fseek(f, at, SEEK_SET), 0);
  EXPECT_EQ(std::fgetc(f), '2');
  std::fclose(f);

  // Narrow formatted reads and line reads see "\n" line ends.
  WriteBytes(host, {'1', '.', '5', ' ', '-', '2', '\r', '\n', 'l', 'i', 'n', 'e', '\r', '\n'});
  f = _wfopen(path.c_str(), u"rt");
  ASSERT_NE(f, nullptr);
  float x = 0;
  int y = 0;
  EXPECT_EQ(std::fscanf(f, "%f %d ", &x, &y), 2);
  EXPECT_FLOAT_EQ(x, 1.5f);
  EXPECT_EQ(y, -2);
  ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
  EXPECT_STREQ(buf, "line\n");
  EXPECT_EQ(std::fgetc(f), EOF);
  EXPECT_TRUE(std::feof(f));
  std::fclose(f);

  // Binary modes leave the bytes alone.
  f = _wfopen(path.c_str(), u"rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 14u);
  std::fclose(f);
}

TEST(WinFileText, UnicodeReadWithoutMarkIsEightBit) {
  TempFolder dir;
  WriteBytes(dir.path() + "/plain.txt", {'4', '2', ' ', 'h', 'i', '\r', '\n'});
  FILE* f = _wfopen(dir.win(u"plain.txt").c_str(), u"rt,ccs=UNICODE");
  ASSERT_NE(f, nullptr);
  int n = 0;
  WCHAR word[4] = {};
  EXPECT_EQ(fwscanf(f, u"%d %3s", &n, word), 2);
  std::fclose(f);
  EXPECT_EQ(n, 42);
  EXPECT_EQ(std::u16string(word), u"hi");
}

TEST(WinFileText, ScanfWidthsAndWords) {
  TempFolder dir;
  std::u16string path = dir.win(u"w.txt");
  FILE* f = _wfopen(path.c_str(), u"wt,ccs=UNICODE");
  ASSERT_NE(f, nullptr);
  fputws(u"2\nABCDEFGHIJKLMNOP\nshort\n  7", f);
  std::fclose(f);

  // %Ns leaves the rest of the word in the stream.
  f = _wfopen(path.c_str(), u"rt,ccs=UNICODE");
  ASSERT_NE(f, nullptr);
  int n = 0;
  WCHAR name[12] = {};
  EXPECT_EQ(fwscanf(f, u"%d%11s", &n, name), 2);
  EXPECT_EQ(std::u16string(name), u"ABCDEFGHIJK");
  EXPECT_EQ(fwscanf(f, u"%11s", name), 1);
  EXPECT_EQ(std::u16string(name), u"LMNOP");
  std::fclose(f);

  // ReadWideWord keeps the first units and drops the rest of the word.
  f = _wfopen(path.c_str(), u"rt,ccs=UNICODE");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fwscanf(f, u"%d", &n), 1);
  EXPECT_TRUE(ReadWideWord(f, name, 12));
  EXPECT_EQ(std::u16string(name), u"ABCDEFGHIJK");
  EXPECT_TRUE(ReadWideWord(f, name, 12));
  EXPECT_EQ(std::u16string(name), u"short");
  EXPECT_EQ(fwscanf(f, u"%d", &n), 1);
  EXPECT_EQ(n, 7);
  EXPECT_FALSE(ReadWideWord(f, name, 12));
  EXPECT_EQ(name[0], 0);
  std::fclose(f);

  // A matching failure is not the end of input.
  f = _wfopen(path.c_str(), u"rt,ccs=UNICODE");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fwscanf(f, u"%d %d", &n, &n), 1);
  std::fclose(f);
}

TEST(WinFileText, BadModesAndMissingFiles) {
  TempFolder dir;
  std::u16string path = dir.win(u"m.txt");
  for (const char16_t* mode : {u"", u"x", u"rbt", u"r+t", u"wb,ccs=UNICODE", u"wt,ccs=KOI8"}) {
    errno = 0;
    EXPECT_EQ(_wfopen(path.c_str(), mode), nullptr) << ToUtf8(mode);
    EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_EQ(_wfopen(path.c_str(), u"rt"), nullptr);
  EXPECT_EQ(_wfopen(path.c_str(), u"rt,ccs=UNICODE"), nullptr);
  EXPECT_EQ(_wfopen(path.c_str(), u"rb"), nullptr);
  FILE* f = _wfopen(path.c_str(), u"r+b");
  EXPECT_EQ(f, nullptr);
}

TEST(WinFileSystem, RenameRemoveDirectoriesAttributes) {
  TempFolder dir;
  std::u16string a = dir.win(u"a.tmp"), b = dir.win(u"b.sav"), sub = dir.win(u"sub");
  WriteBytes(dir.path() + "/a.tmp", {1, 2});
  WriteBytes(dir.path() + "/b.sav", {9});
  EXPECT_EQ(_wrename(a.c_str(), b.c_str()), 0);  // replaces the existing file
  EXPECT_EQ(ReadBytes(dir.path() + "/b.sav"), (std::vector<unsigned char>{1, 2}));
  EXPECT_EQ(GetFileAttributesW(a.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(b.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

  EXPECT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
  EXPECT_NE(GetFileAttributesW(sub.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  SetLastError(0);
  EXPECT_FALSE(CreateDirectoryW((sub + u"\\").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryW(dir.win(u"no\\such").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  EXPECT_TRUE(DeleteFileW(b.c_str()));
  EXPECT_FALSE(DeleteFileW(b.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_NE(_wremove(b.c_str()), 0);
}

TEST(WinFileSystem, PrivateWriteFileRefusesSymlinks) {
  TempFolder dir;
  std::string target = dir.path() + "/target";
  WriteBytes(target, {7});
  ASSERT_EQ(::symlink(target.c_str(), (dir.path() + "/link").c_str()), 0);
  EXPECT_EQ(OpenPrivateWriteFile(dir.win(u"link").c_str()), nullptr);
  EXPECT_EQ(ReadBytes(target), (std::vector<unsigned char>{7}));

  FILE* f = OpenPrivateWriteFile(dir.win(u"data.tmp").c_str());
  ASSERT_NE(f, nullptr);
  std::fputs("x\n", f);
  std::fclose(f);
  EXPECT_EQ(ReadBytes(dir.path() + "/data.tmp"), (std::vector<unsigned char>{'x', '\n'}));
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() + "/data.tmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Every file an open makes is 0600 and every folder 0700, whatever the umask lets through; a
// umask can only take more away.
TEST(WinFileSystem, WhatIsMadeIsTheOwnersAlone) {
  struct RestoreUmask {
    mode_t saved = ::umask(0);
    ~RestoreUmask() { ::umask(saved); }
  } restore;
  for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
    SCOPED_TRACE(mask);
    ::umask(mask);
    TempFolder dir;
    auto modeOf = [&](const std::string& name) {
      struct stat st {};
      EXPECT_EQ(::lstat((dir.path() + "/" + name).c_str(), &st), 0) << name;
      return st.st_mode & 07777;
    };
    const char16_t* const modes[] = {u"wb", u"ab", u"w+b", u"a+b",           u"wt",
                                     u"at", u"w",  u"a",   u"wt,ccs=UNICODE"};
    int n = 0;
    for (const char16_t* mode : modes) {
      const std::string name = "f" + std::to_string(n++);
      FILE* f = _wfopen(dir.win(FromUtf8(name).c_str()).c_str(), mode);
      ASSERT_NE(f, nullptr) << ToUtf8(mode);
      std::fputc('x', f);
      EXPECT_EQ(std::fclose(f), 0);
      EXPECT_EQ(modeOf(name), 0600 & ~mask) << ToUtf8(mode);
    }
    FILE* f = OpenPrivateWriteFile(dir.win(u"data.tmp").c_str());
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(modeOf("data.tmp"), 0600 & ~mask);
    ASSERT_TRUE(CreateDirectoryW(dir.win(u"sub").c_str(), nullptr));
    EXPECT_EQ(modeOf("sub"), 0700 & ~mask);
    ::chmod((dir.path() + "/sub").c_str(), 0700);  // so that the folder can be removed
  }
}

// Whatever lies in a file's place that is not a file (a named pipe, a folder, a socket, a device)
// is never opened for reading or writing, and no open waits for it: each call fails at once with
// EISDIR for a folder, ELOOP for a link written through, ENXIO otherwise, and the thing is left
// as it was, nothing written into it. Each open runs in a child process with a deadline, so that
// an open or read that waits fails the test rather than hanging it.
TEST(WinFileSystem, OnlyRegularFilesAreOpenedAndNoOpenWaits) {
  const char16_t* const modes[] = {u"rb", u"rt", u"rt,ccs=UNICODE", u"r+b",    u"wb", u"ab", u"a+b",
                                   u"wt", u"at", u"wt,ccs=UNICODE", u"private"};
  for (const PlantedForm& form : PlantedForms()) {
    for (const char16_t* mode : modes) {
      SCOPED_TRACE(std::string(form.name) + ", " + ToUtf8(mode));
      TempFolder dir;
      PlantedThing planted;
      const std::string made = planted.Make(form.what, dir.path() + "/settings.dat");
      if (form.what == Planted::kDevice && !made.empty()) continue;  // not allowed to make one here
      ASSERT_EQ(made, "");
      const bool writes = mode[0] != u'r' || mode[1] == u'+';
      const int expected = form.what == Planted::kFolder                 ? EISDIR
                           : form.what == Planted::kDeviceLink && writes ? ELOOP
                                                                         : ENXIO;
      const std::u16string path = dir.win(u"settings.dat");
      const std::string failure = child::RunWithin(20, [&]() -> std::string {
        errno = 0;
        FILE* f = std::u16string_view(mode) == u"private" ? OpenPrivateWriteFile(path.c_str())
                                                          : _wfopen(path.c_str(), mode);
        if (f) {
          std::fputc(0, f);  // what a reader would then do, or a writer
          std::fgetc(f);
          std::fclose(f);
          return "opened";
        }
        if (errno != expected)
          return std::string("errno ") + std::strerror(errno) + ", not " + std::strerror(expected);
        return LastOpenFoundNoFile() ? "taken for a missing file" : "";
      });
      EXPECT_EQ(failure, "");
      EXPECT_EQ(planted.Changed(), "");
    }
  }
}

// After a write fails, a stream writes nothing more: no byte of a later write, of what a buffer
// held, or from past the end of what was handed over reaches the file, and every later write,
// flush and the close fail with the first failure's errno. The fault counts the writes that reach
// the file; the byte-order mark of a Unicode stream is the first.
TEST(WinFileSystem, AStreamWhoseWriteFailedWritesNothingMore) {
  struct Case {
    const char16_t* mode;
    int failingWrite;
  };
  const Case cases[] = {{u"wt,ccs=UNICODE", 2},
                        {u"wt,ccs=UNICODE", 3},
                        {u"wt,ccs=UNICODE", 5},
                        {u"at", 1},
                        {u"at", 3},
                        {u"wb", 1},
                        {u"wb", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.mode) + ", write " + std::to_string(c.failingWrite));
    const std::u16string_view mode(c.mode);
    const bool unicode = mode.find(u"ccs") != mode.npos;
    const bool binary = mode == u"wb";
    std::vector<unsigned char> whole;  // the file had every write gone through
    if (unicode) whole = {0xFF, 0xFE};
    for (int i = 0; i < 6; ++i) {
      const std::string line = "Tester " + std::to_string(i) + (binary ? "\n" : "\r\n");
      if (unicode) {
        const std::vector<unsigned char> units = Utf16Bytes(FromUtf8(line), false);
        whole.insert(whole.end(), units.begin(), units.end());
      } else {
        whole.insert(whole.end(), line.begin(), line.end());
      }
    }

    TempFolder dir;
    const std::string host = dir.path() + "/users.da~";
    RecordFileWritesForTests(true);
    InjectFileFaultForTests(FileFault::kWrite, c.failingWrite, ENOSPC, "users.da~");
    FILE* f = _wfopen(dir.win(u"users.da~").c_str(), c.mode);
    ASSERT_NE(f, nullptr);
    // The line whose write fails, and every later one, is reported as failed; those before are not.
    const int failingLine = c.failingWrite - (unicode ? 2 : 1);
    for (int i = 0; i < 6; ++i) {
      bool failed = fwprintf(f, u"%s %d\n", u"Tester", i) < 0;
      if (binary) failed = std::fflush(f) != 0;  // each line reaches the file on its own
      EXPECT_EQ(failed, i >= failingLine) << "line " << i;
    }
    ClearFileFaultsForTests();  // the disk has room again: still nothing may follow
    errno = 0;
    EXPECT_FALSE(fwprintf(f, u"%s\n", u"after") >= 0 && std::fflush(f) == 0);
    EXPECT_EQ(errno, ENOSPC);
    errno = 0;
    EXPECT_NE(FlushFileToDisk(f), 0);
    EXPECT_EQ(errno, ENOSPC);
    errno = 0;
    EXPECT_EQ(std::fclose(f), EOF);
    EXPECT_EQ(errno, ENOSPC);

    const std::vector<RecordedFileWrite> writes = RecordedFileWritesForTests();
    RecordFileWritesForTests(false);
    std::size_t firstFailure = writes.size();
    std::string reached;  // what the writes before the failure put into the file
    for (std::size_t i = 0; i < writes.size(); ++i) {
      EXPECT_EQ(writes[i].path, host);
      if (writes[i].failed && firstFailure == writes.size()) firstFailure = i;
      if (firstFailure == writes.size()) reached += writes[i].bytes;
    }
    EXPECT_EQ(firstFailure + 1, static_cast<std::size_t>(c.failingWrite));
    EXPECT_EQ(writes.size(), static_cast<std::size_t>(c.failingWrite)) << "a write followed the failed one";
    const std::vector<unsigned char> onDisk = ReadBytes(host);
    EXPECT_EQ(std::string(onDisk.begin(), onDisk.end()), reached);
    ASSERT_LE(onDisk.size(), whole.size());
    EXPECT_TRUE(std::equal(onDisk.begin(), onDisk.end(), whole.begin())) << "bytes not of the lines written";
  }
}

// ------------------------------------------------------------------------------------------ strings

TEST(WideFormat, Conversions) {
  struct Case {
    std::u16string got, expected;
  };
  const WCHAR* null = nullptr;
  Case cases[] = {
      {FormatWide(u"%s|%S|%c|%C", u"w\u00e9", "n\xc3\xa9", u'\u20ac', 'z'), u"w\u00e9|n\u00e9|\u20ac|z"},
      {FormatWide(u"%d %i %u %x %X %o", -5, 7, 4000000000u, 255, 255, 8), u"-5 7 4000000000 ff FF 10"},
      {FormatWide(u"[%5d][%-5d][%05d][%+d][% d]", 42, 42, 42, 42, 42), u"[   42][42   ][00042][+42][ 42]"},
      {FormatWide(u"[%*d][%-*d][%.*f]", 4, 1, 3, 2, 2, 3.14159), u"[   1][2  ][3.14]"},
      {FormatWide(u"%ld %lld %I64d %I64u %hd", 1, -2LL, 3LL, 4ULL, 70000), u"1 -2 3 4 4464"},
      {FormatWide(u"%f %.2e %g %G", 1.5, 12345.0, 0.0001, 1e20), u"1.500000 1.23e+04 0.0001 1E+20"},
      {FormatWide(u"[%6s][%-6s][%.2s][%ls][%hs]", u"ab", u"ab", u"abcdef", u"w", "n"),
       u"[    ab][ab    ][ab][w][n]"},
      {FormatWide(u"%s %%", null), u"(null) %"},
      {FormatWide(u"%p", reinterpret_cast<void*>(0xABC)), u"0000000000000ABC"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
  bool ok = true;
  int n = 0;
  auto refuse = [&](const WCHAR* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::u16string r = FormatWideV(fmt, args, &ok);
    va_end(args);
    return r;
  };
  EXPECT_EQ(refuse(u"a%nb", &n), u"");
  EXPECT_FALSE(ok);
  refuse(u"%q", 1);
  EXPECT_FALSE(ok);
  refuse(u"abc%", 1);
  EXPECT_FALSE(ok);
}

TEST(WideFormat, BoundedPrintNeverCutsSilently) {
  WCHAR buf[8];
  EXPECT_EQ(swprintf_s(buf, 8, u"%s%d", u"abc", 1234), 7);
  EXPECT_EQ(std::u16string(buf), u"abc1234");
  EXPECT_EQ(swprintf_s(buf, 8, u"%s%d", u"abc", 12345), -1);
  EXPECT_EQ(buf[0], 0);

  EXPECT_EQ(_snwprintf_s(buf, 8, _TRUNCATE, u"%s", u"abcdefghij"), -1);
  EXPECT_EQ(std::u16string(buf), u"abcdefg");
  EXPECT_EQ(_snwprintf_s(buf, 8, _TRUNCATE, u"%s", u"abc"), 3);
  EXPECT_EQ(_snwprintf_s(buf, 8, 3, u"%s", u"abcdef"), -1);
  EXPECT_EQ(std::u16string(buf), u"abc");
  EXPECT_EQ(_snwprintf_s(buf, 8, 20, u"%s", u"abcdefghij"), -1);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(_snwprintf_s(buf, 8, 20, u"%s", u"abcdefg"), 7);
}

TEST(WideStrings, CopyConcatCompare) {
  WCHAR buf[6] = u"zz";
  EXPECT_EQ(wcscpy_s(buf, 6, u"hello"), 0);
  EXPECT_EQ(std::u16string(buf), u"hello");
  EXPECT_EQ(wcscpy_s(buf, 6, u"hello!"), ERANGE);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(wcscpy_s(buf, 6, u"ab"), 0);
  EXPECT_EQ(wcscat_s(buf, 6, u"cd"), 0);
  EXPECT_EQ(std::u16string(buf), u"abcd");
  EXPECT_EQ(wcscat_s(buf, 6, u"ef"), ERANGE);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(wcsncpy_s(buf, 6, u"abcdefgh", 3), 0);
  EXPECT_EQ(std::u16string(buf), u"abc");
  EXPECT_EQ(wcsncpy_s(buf, 6, u"abcdefgh", _TRUNCATE), STRUNCATE);
  EXPECT_EQ(std::u16string(buf), u"abcde");
  EXPECT_EQ(wcsncpy_s(buf, 6, u"abcdefgh", 7), ERANGE);
  EXPECT_EQ(buf[0], 0);

  EXPECT_EQ(wcslen(u"abc"), 3u);
  EXPECT_EQ(wcscmp(u"abc", u"abc"), 0);
  EXPECT_LT(wcscmp(u"abc", u"abd"), 0);
  EXPECT_GT(wcscmp(u"abc", u"ab"), 0);
  EXPECT_EQ(wcsncmp(u"abcX", u"abcY", 3), 0);
  EXPECT_EQ(_wcsicmp(u"Hello\u00c9", u"hELLO\u00e9"), 0);
  EXPECT_NE(_wcsicmp(u"\u00d7", u"\u00f7"), 0);  // multiplication and division signs
  EXPECT_LT(_wcsicmp(u"apple", u"BANANA"), 0);
  EXPECT_EQ(_wcsnicmp(u"ABCx", u"abcy", 3), 0);
  EXPECT_NE(_wcsnicmp(u"ABCx", u"abcy", 4), 0);
}

// ------------------------------------------------------------------------------------------ win32

TEST(Win32, VersionTicksAndDirectX) {
  OSVERSIONINFOW info{};
  EXPECT_FALSE(GetVersionExW(&info));
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwMajorVersion, 6u);
  EXPECT_EQ(info.dwMinorVersion, 1u);

  DWORD t0 = GetTickCount();
  Sleep(20);
  DWORD elapsed = GetTickCount() - t0;
  EXPECT_GE(elapsed, 19u);
  EXPECT_LT(elapsed, 2000u);

  // A test's tick source replaces the clock until it is taken away.
  SetTickCountSourceForTests([]() -> DWORD { return 0xFFFFFFF0u; });
  EXPECT_EQ(0xFFFFFFF0u, GetTickCount());
  SetTickCountSourceForTests(nullptr);
  EXPECT_LT(GetTickCount() - t0, 2000u);

  DWORD version = 0;
  WCHAR text[10];
  EXPECT_EQ(GetDXVersion(&version, text, 10), S_OK);
  EXPECT_EQ(version, 0x00090003u);
  EXPECT_EQ(std::u16string(text), u"9.0c");
}

// The user's data folder as the XDG base-directory convention gives it: an absolute
// $XDG_DATA_HOME is made with its missing parents, a relative one is ignored for the default
// $HOME/.local/share, which is made below $HOME; $HOME itself is never made. Every folder made is
// 0700.
TEST(Win32, SpecialFolderFollowsXdg) {
  struct Case {
    const char* what;
    const char* xdg;                // below the scratch folder when it starts with '/', else as it is
    const char* home;               // below the scratch folder; null: unset
    const char* makeFirst;          // a folder made before the call, below the scratch folder
    const char* expected;           // the folder given, below the scratch folder; null: the call fails
    std::vector<const char*> made;  // the folders the call makes, below the scratch folder
  };
  const Case cases[] = {
      {"absolute, parents missing",
       "/data/a/b/share",
       "/home",
       "/home",
       "data/a/b/share",
       {"data", "data/a", "data/a/b", "data/a/b/share"}},
      {"absolute, trailing slash", "/xdg/", nullptr, nullptr, "xdg", {"xdg"}},
      {"relative: the default",
       "relative/dir",
       "/home",
       "/home",
       "home/.local/share",
       {"home/.local", "home/.local/share"}},
      {"empty: the default", "", "/home", "/home/.local", "home/.local/share", {"home/.local/share"}},
      {"unset, $HOME/.local missing",
       nullptr,
       "/home",
       "/home",
       "home/.local/share",
       {"home/.local", "home/.local/share"}},
      {"unset, $HOME missing", nullptr, "/home", nullptr, nullptr, {}},
      {"relative, $HOME missing", "relative/dir", "/home", nullptr, nullptr, {}},
      {"neither", nullptr, nullptr, nullptr, nullptr, {}},
  };
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    if (c.makeFirst) std::filesystem::create_directories(dir.path() + c.makeFirst);
    const std::string xdg = c.xdg && c.xdg[0] == '/' ? dir.path() + c.xdg : c.xdg ? c.xdg : "";
    if (c.xdg)
      ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
    if (c.home)
      ::setenv("HOME", (dir.path() + c.home).c_str(), 1);
    else
      ::unsetenv("HOME");
    WCHAR path[MAX_PATH];
    // Without create, a missing folder is no folder and nothing is made.
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_LOCAL_APPDATA, FALSE));
    for (const char* folder : c.made)
      EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + folder)) << folder;

    const BOOL found = SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_DOCUMENTS, TRUE);
    if (!c.expected) {
      EXPECT_FALSE(found);
      EXPECT_FALSE(std::filesystem::exists(dir.path() + "/home"));
      EXPECT_FALSE(std::filesystem::exists("relative"));
      continue;
    }
    ASSERT_TRUE(found);
    std::u16string expected = FromUtf8(c.expected);
    for (char16_t& ch : expected)
      if (ch == u'/') ch = u'\\';
    EXPECT_EQ(std::u16string(path), dir.win(expected.c_str()));
    for (const char* folder : c.made) {
      struct stat st {};
      ASSERT_EQ(::lstat((dir.path() + "/" + folder).c_str(), &st), 0) << folder;
      EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
      EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    EXPECT_FALSE(std::filesystem::exists("relative"));
    // Once made, it is found without create; csidl values other than the five are refused.
    EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE));
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, 0x7777, TRUE));
  }
  if (oldHome)
    ::setenv("HOME", savedHome.c_str(), 1);
  else
    ::unsetenv("HOME");
  if (oldXdg)
    ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

// The program's private scratch folder goes with the files in it when the program ends; a later
// use makes a fresh one.
TEST(Win32, ThePrivateTemporaryFolderIsRemovedWithItsFiles) {
  TempFolder dir;
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", dir.path().c_str(), 1);
  RemovePrivateTempPath();  // one this process made before, elsewhere
  WCHAR folder[MAX_PATH];
  ASSERT_GT(GetPrivateTempPathW(MAX_PATH, folder), 0u);
  const std::string made = HostPath(folder);
  EXPECT_EQ(made.rfind(dir.path() + "/vq-", 0), 0u) << made;
  struct stat st {};
  ASSERT_EQ(::stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  std::ofstream(made + "data.tmp") << "scratch";
  ASSERT_TRUE(std::filesystem::exists(made + "data.tmp"));

  RemovePrivateTempPath();
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  RemovePrivateTempPath();  // nothing made since: nothing to do

  ASSERT_GT(GetPrivateTempPathW(MAX_PATH, folder), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(HostPath(folder)));
  RemovePrivateTempPath();
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  if (oldTmp)
    ::setenv("TMPDIR", savedTmp.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

TEST(Win32, MessageBoxHandlerAndHeadlessAnswers) {
  std::u16string seenText, seenCaption;
  UINT seenType = 0;
  SetMessageBoxHandlerForTests([&](std::u16string text, std::u16string caption, UINT type) {
    seenText = text;
    seenCaption = caption;
    seenType = type;
    return IDNO;
  });
  EXPECT_EQ(MessageBoxW(nullptr, u"Go on?", u"Minimum Requirements", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(seenText, u"Go on?");
  EXPECT_EQ(seenCaption, u"Minimum Requirements");
  EXPECT_EQ(seenType, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(MessageBoxA(nullptr, "caf\xc3\xa9", "t", MB_OK), IDNO);
  EXPECT_EQ(seenText, u"caf\u00e9");
  SetMessageBoxHandlerForTests(nullptr);

  // The tests run with the offscreen video driver: no box, the caption and text go to stderr.
  std::string oldDriver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxW(nullptr, u"Continue?", u"Question", MB_YESNO), IDYES);
  EXPECT_EQ(MessageBoxW(nullptr, u"Sure?", u"Q", MB_YESNOCANCEL), IDYES);
  EXPECT_EQ(MessageBoxW(nullptr, u"Failed", u"Error", MB_OK | MB_ICONERROR), IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, u"Retry", u"W", MB_OKCANCEL), IDOK);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Question"), std::string::npos);
  EXPECT_NE(err.find("Continue?"), std::string::npos);
  EXPECT_NE(err.find("Failed"), std::string::npos);
  if (oldDriver.empty()) {
    ::unsetenv("SDL_VIDEODRIVER");
  } else {
    ::setenv("SDL_VIDEODRIVER", oldDriver.c_str(), 1);
  }
}
