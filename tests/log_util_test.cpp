#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/high_scores.h"
#include "engine/log.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/user_data_folder.h"
#include "engine/user_files.h"
#include "engine/util.h"
#include "platform/crt.h"
#include "platform/win32.h"
#include "platform/winfile.h"

namespace {

// A profile "Ann" made current, then every file of the player saved.
void AddTestProfileAndSave() {
  g_profiles.clear();
  auto record = std::make_unique<ProfileRecord>();
  std::memset(record.get(), 0, sizeof(ProfileRecord));
  std::u16string(u"Ann").copy(record->name, kProfileNameCapacity - 1);
  g_profiles.push_back(std::move(record));
  g_currentProfile = 0;
  SaveUsers();
  SaveProgress();
  SaveSettings();
  SaveHighScores();
  g_profiles.clear();
  g_currentProfile = -1;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Points the user-data folder (and so the log) at a fresh temporary folder with a fixed clock of
// 07:05:09; restores everything afterwards.
class ShellFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    ::mkdir(VQ_TEST_TMP, 0755);
    std::string pattern = std::string(VQ_TEST_TMP) + "/shell-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    ASSERT_NE(::mkdtemp(buf.data()), nullptr);
    dir_ = buf.data();
    wcscpy_s(savedFolder_, MAX_PATH, g_userDataFolder);
    wcscpy_s(savedTemp_, MAX_PATH, g_tempFilePath);
    savedNoFolder_ = g_noUserDataFolder;
    std::u16string win = Win(dir_) + u"\\";
    ASSERT_EQ(wcscpy_s(g_userDataFolder, MAX_PATH, win.c_str()), 0);
    std::tm when{};
    when.tm_year = 121;
    when.tm_mday = 3;
    when.tm_hour = 7;
    when.tm_min = 5;
    when.tm_sec = 9;
    when.tm_isdst = -1;
    std::time_t t = std::mktime(&when);
    SetClockHookForTests([t] { return t; });
  }
  void TearDown() override {
    SetClockHookForTests(nullptr);
    wcscpy_s(g_userDataFolder, MAX_PATH, savedFolder_);
    wcscpy_s(g_tempFilePath, MAX_PATH, savedTemp_);
    g_noUserDataFolder = savedNoFolder_;
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  static std::u16string Win(const std::string& host) {
    std::u16string w = FromUtf8(host);
    for (auto& c : w)
      if (c == u'/') c = u'\\';
    return w;
  }
  std::string Log() const { return ReadAll(dir_ + "/error.log"); }

  std::string dir_;
  WCHAR savedFolder_[MAX_PATH] = {};
  WCHAR savedTemp_[MAX_PATH] = {};
  bool savedNoFolder_ = false;
};

FILE* BytesFile(const std::vector<unsigned char>& bytes) {
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

}  // namespace

// ------------------------------------------------------------------------------------------ log

TEST_F(ShellFolderTest, LogRecordsAreTimeTabMessageWithoutAddedNewline) {
  LogMessage("first %d", 1);
  LogMessage(" second %s\n", "x");
  LogMessageW(u"wide %s %d\n", u"caf\u00e9", 7);
  LogText("100%d sure\n");
  LogTextW(u"%s as text\n");
  EXPECT_EQ(Log(),
            "07:05:09\tfirst 107:05:09\t second x\r\n"
            "07:05:09\twide caf? 7\r\n"
            "07:05:09\t100%d sure\r\n"
            "07:05:09\t%s as text\r\n");
}

TEST_F(ShellFolderTest, LogIsDroppedWhenTheFileCannotBeOpened) {
  std::u16string missing = Win(dir_) + u"\\no\\such\\";
  wcscpy_s(g_userDataFolder, MAX_PATH, missing.c_str());
  LogMessage("lost\n");  // must not crash or create anything
  struct stat st {};
  EXPECT_NE(::stat((dir_ + "/no").c_str(), &st), 0);
}

// ------------------------------------------------------------------------------------------ readers

TEST_F(ShellFolderTest, ReadVariableFormatTable) {
  struct Case {
    std::uint16_t wordMask, byteMask;
    bool isSigned;
    std::vector<unsigned char> bytes;
    std::int32_t expected;
    long position;
  };
  const Case cases[] = {
      {0x0000, 0x0004, true, {0xFF}, -1, 1},
      {0x0000, 0x0004, false, {0xFF}, 255, 1},
      {0x0004, 0x0000, true, {0xFE, 0xFF}, -2, 2},
      {0x0004, 0x0000, false, {0xFE, 0xFF}, 65534, 2},
      {0x0004, 0x0000, false, {0x34, 0x12}, 0x1234, 2},
      {0x0004, 0x0004, false, {0xFF, 0xFF, 0xFF, 0xFF}, -1, 4},
      {0x0004, 0x0004, true, {0x78, 0x56, 0x34, 0x12}, 0x12345678, 4},
  };
  for (const auto& c : cases) {
    FILE* f = BytesFile({c.bytes.begin(), c.bytes.end()});
    ASSERT_NE(f, nullptr);
    bool ok = false;
    EXPECT_EQ(ReadVariableFormat(f, c.wordMask, c.byteMask, 0x0004, c.isSigned, &ok), c.expected);
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::ftell(f), c.position);
    std::fclose(f);
  }
  EXPECT_EQ(Log(), "");

  // Selector in neither mask: nothing read, 666, a log line without a line break.
  FILE* f = BytesFile({1, 2, 3, 4});
  bool ok = true;
  EXPECT_EQ(ReadVariableFormat(f, 0x0003, 0x0010, 0x0004, true, &ok), 666);
  EXPECT_FALSE(ok);
  EXPECT_EQ(std::ftell(f), 0);
  EXPECT_EQ(Log(), "07:05:09\tReadVariableFormat -> invalid params");
  std::fclose(f);
}

TEST(BinaryReaders, ShortReadsYieldZeroAndReportIt) {
  FILE* f = BytesFile({0x34, 0x12, 0xAB});
  bool ok = false;
  EXPECT_EQ(ReadWordFromFile(f, &ok), 0x1234);
  EXPECT_TRUE(ok);
  EXPECT_EQ(ReadWordFromFile(f, &ok), 0);  // one byte left
  EXPECT_FALSE(ok);
  EXPECT_TRUE(std::feof(f));
  std::rewind(f);
  EXPECT_EQ(ReadByteFromFile(f), 0x34);
  EXPECT_EQ(ReadWordFromFile(f), 0xAB12);
  EXPECT_EQ(ReadByteFromFile(f, &ok), 0);
  EXPECT_FALSE(ok);
  std::rewind(f);
  std::fgetc(f);
  EXPECT_EQ(ReadVariableFormat(f, 1, 1, 1, false, &ok), 0);  // 4 wanted, 2 there
  EXPECT_FALSE(ok);
  std::fclose(f);
}

// ------------------------------------------------------------------------------------------ small helpers

TEST(ShellHelpers, ExeFolderCut) {
  struct Case {
    std::u16string path, folder;
  };
  const Case cases[] = {
      {u"C:\\Games\\prog.exe", u"C:\\Games\\"},
      {u"\\a\\b\\prog", u"\\a\\b\\"},
      {u"\\prog", u"\\"},  // only a backslash at position 0: the first character stays
      {u"prog", u"p"},
      {u"", u""},
      {u"a\\", u"a\\"},
  };
  for (const auto& c : cases) {
    WCHAR buf[MAX_PATH];
    wcscpy_s(buf, MAX_PATH, c.path.c_str());
    CutAfterLastBackslash(buf);
    EXPECT_EQ(std::u16string(buf), c.folder) << ToUtf8(c.path);
  }
  WCHAR exe[MAX_PATH];
  GetExeFolder(exe, MAX_PATH);
  char target[4096];
  ssize_t n = ::readlink("/proc/self/exe", target, sizeof target);
  ASSERT_GT(n, 0);
  std::string host(target, static_cast<std::size_t>(n));
  EXPECT_EQ(HostPath(exe), host.substr(0, host.rfind('/') + 1));
}

TEST(ShellHelpers, RectanglesBoxesCurves) {
  EXPECT_TRUE(IsPointInRect(10, 10, 0, 0, 10, 10));
  EXPECT_TRUE(IsPointInRect(0, 0, 0, 0, 10, 10));
  EXPECT_FALSE(IsPointInRect(11, 5, 0, 0, 10, 10));
  EXPECT_FALSE(IsPointInRect(5, -1, 0, 0, 10, 10));
  EXPECT_FALSE(IsPointInRect(5, 5, 6, 0, -2, 10));  // a negative width holds nothing
  int oldX = g_mouseX, oldY = g_mouseY;
  g_mouseX = 110;
  g_mouseY = 60;
  EXPECT_TRUE(IsMouseInRect(100, 50, 10, 10));
  EXPECT_FALSE(IsMouseInRect(100, 61, 10, 10));
  g_mouseX = oldX;
  g_mouseY = oldY;

  EXPECT_FLOAT_EQ(EaseInOut(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(EaseInOut(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(EaseInOut(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(EaseInOut(0.25f), 0.15625f);
  EXPECT_FLOAT_EQ(EaseInOut(2.0f), -4.0f);  // not clamped
}

// ------------------------------------------------------------------------------------------ user-data folder

namespace {

// A scripted system: which folder lookups succeed, and a record of the calls made.
struct FakeSystem {
  DWORD major = 6;
  std::vector<int> working;  // csidls that succeed
  std::u16string found = u"\\home\\u\\.local\\share";
  std::u16string unmade;  // what a failing lookup names as the folder it could not make
  int error = ENOENT;     // and the errno it leaves
  std::vector<std::pair<int, BOOL>> calls;

  UserDataFolderSystem Make() {
    UserDataFolderSystem s;
    s.majorVersion = [this] { return major; };
    s.specialFolder = [this](WCHAR* path, int csidl, BOOL create) {
      calls.emplace_back(csidl, create);
      for (int w : working) {
        if (w == csidl) return wcscpy_s(path, MAX_PATH, found.c_str()) == 0 ? TRUE : FALSE;
      }
      wcscpy_s(path, MAX_PATH, unmade.c_str());
      errno = error;
      return FALSE;
    };
    return s;
  }
};

}  // namespace

TEST_F(ShellFolderTest, UserDataFolderChoiceTable) {
  using Calls = std::vector<std::pair<int, BOOL>>;
  struct Case {
    DWORD major;
    std::vector<int> working;
    std::u16string expected;
    bool fallback;
    Calls calls;
    bool logsC;
  };
  const std::u16string name = u"\\TheVorlBrakmereQuessit\\";
  const std::u16string found = u"\\home\\u\\.local\\share";
  const Case cases[] = {
      {6, {CSIDL_COMMON_DOCUMENTS}, found + name, false, {{CSIDL_COMMON_DOCUMENTS, TRUE}}, false},
      {10,
       {CSIDL_LOCAL_APPDATA},
       found + name,
       false,
       {{CSIDL_COMMON_DOCUMENTS, TRUE}, {CSIDL_LOCAL_APPDATA, FALSE}},
       false},
      {6, {}, u"C:" + name, true, {{CSIDL_COMMON_DOCUMENTS, TRUE}, {CSIDL_LOCAL_APPDATA, FALSE}}, true},
      {5, {CSIDL_LOCAL_APPDATA}, found + name, false, {{CSIDL_LOCAL_APPDATA, FALSE}}, false},
      {5,
       {CSIDL_COMMON_DOCUMENTS, CSIDL_COMMON_APPDATA},
       u"\\opt\\game\\UserData\\",
       true,
       {{CSIDL_LOCAL_APPDATA, FALSE}},
       false},
      {4, {CSIDL_COMMON_APPDATA}, found + name, false, {{CSIDL_COMMON_APPDATA, FALSE}}, false},
      {0, {CSIDL_LOCAL_APPDATA}, u"\\opt\\game\\UserData\\", true, {{CSIDL_COMMON_APPDATA, FALSE}}, false},
  };
  for (const auto& c : cases) {
    std::remove((dir_ + "/error.log").c_str());
    FakeSystem fake;
    fake.major = c.major;
    fake.working = c.working;
    WCHAR out[MAX_PATH] = {};
    bool fallback = !c.fallback;
    ASSERT_TRUE(
        ComputeUserDataFolder(fake.Make(), u"\\opt\\game\\", u"TheVorlBrakmereQuessit", out, &fallback));
    SCOPED_TRACE(ToUtf8(c.expected));
    EXPECT_EQ(std::u16string(out), c.expected);
    EXPECT_EQ(fallback, c.fallback);
    EXPECT_EQ(fake.calls, c.calls);
    EXPECT_EQ(Log(), c.logsC ? "07:05:09\tFailed on SHGetSpecialFolderPath CSIDL_LOCAL_APPDATA. "
                               "Using C:\r\n"
                             : "");
  }

  // A special folder that is the root gives one separator before the game's folder, not two.
  {
    FakeSystem root;
    root.working = {CSIDL_COMMON_DOCUMENTS};
    root.found = u"\\";
    WCHAR out[MAX_PATH];
    bool fallback = true;
    ASSERT_TRUE(ComputeUserDataFolder(root.Make(), u"\\opt\\", u"TheVorlBrakmereQuessit", out, &fallback));
    EXPECT_EQ(std::u16string(out), u"\\TheVorlBrakmereQuessit\\");
    EXPECT_FALSE(fallback);
  }

  // A path that does not fit is refused rather than cut.
  FakeSystem fake;
  fake.working = {CSIDL_COMMON_DOCUMENTS};
  fake.found = u"\\" + std::u16string(240, u'x');
  WCHAR out[MAX_PATH];
  bool fallback = false;
  EXPECT_FALSE(ComputeUserDataFolder(fake.Make(), u"\\opt\\", u"TheVorlBrakmereQuessit", out, &fallback));
}

TEST_F(ShellFolderTest, ChooseUserDataFolderSetsGlobalsAndCreatesTheFolder) {
  WCHAR savedExe[MAX_PATH];
  wcscpy_s(savedExe, MAX_PATH, g_exeFolder);
  FakeSystem fake;
  fake.working = {CSIDL_COMMON_DOCUMENTS};
  fake.found = Win(dir_);

  ChooseUserDataFolder(fake.Make());
  EXPECT_EQ(std::u16string(g_userDataFolder), Win(dir_) + u"\\TheVorlBrakmereQuessit\\");
  EXPECT_EQ(std::u16string(g_tempFilePath), Win(dir_) + u"\\TheVorlBrakmereQuessit\\data.tmp");
  EXPECT_FALSE(g_noUserDataFolder);
  struct stat st {};
  ASSERT_EQ(::stat((dir_ + "/TheVorlBrakmereQuessit").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  ChooseUserDataFolder(fake.Make());  // an existing folder is fine
  EXPECT_EQ(std::u16string(g_userDataFolder), Win(dir_) + u"\\TheVorlBrakmereQuessit\\");

  // Game B's folder name.
  SetEdition(kOltavaEdition);
  ChooseUserDataFolder(fake.Make());
  EXPECT_EQ(std::u16string(g_userDataFolder), Win(dir_) + u"\\TheVorlOltavaQuessit\\");
  SetEdition(kBrakmereEdition);
  wcscpy_s(g_exeFolder, MAX_PATH, savedExe);
}

// No folder fit for the player's files: nothing is saved anywhere, and the log (on the standard
// error stream) and a box say so, and why. Never a cut path, a folder beside the program or one
// under "C:".
TEST_F(ShellFolderTest, WithoutAUsableFolderNothingIsSaved) {
  WCHAR savedExe[MAX_PATH];
  wcscpy_s(savedExe, MAX_PATH, g_exeFolder);
  wcscpy_s(g_exeFolder, MAX_PATH, (Win(dir_) + u"\\").c_str());
  struct Case {
    const char* what;
    DWORD major;
    std::vector<int> working;
    std::u16string found;   // what a working lookup gives
    std::u16string unmade;  // what a failing one names
    int error;              // and the errno it leaves
    std::string named;      // the folder the log and the box name; empty for none
    const char* problem;
  };
  // The private temporary folder is made under TMPDIR (the test's own scratch folder).
  const std::string tmp = dir_ + "-tmp";
  std::filesystem::create_directories(tmp);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  // A file where the game's folder would be made.
  std::ofstream(dir_ + "/TheVorlBrakmereQuessit") << "x";
  // A folder of the game's whose files' paths would not fit, though its own does: the longest file
  // is a save of a profile with an 11-letter name (15 characters) in a folder of 250.
  const std::string longHome = dir_ + "/" + std::string(225 - dir_.size() - 1, 'h');
  // Another user's folder (only where the test may give one away).
  const std::string otherHome = dir_ + "/other";
  std::filesystem::create_directories(otherHome + "/TheVorlBrakmereQuessit");
  const bool canGiveAway = ::chown((otherHome + "/TheVorlBrakmereQuessit").c_str(), 65534, 65534) == 0;
  std::vector<Case> cases = {
      {"fallback beside the program", 5, {}, Win(dir_), u"", ENOENT, "", "could not be found"},
      {"fallback under C:", 6, {}, Win(dir_), u"", ENOENT, "", "could not be found"},
      {"a data home that cannot be made",
       6,
       {},
       u"",
       Win(dir_ + "/home/.local"),
       EACCES,
       dir_ + "/home/.local",
       "cannot be made (no permission)"},
      {"too long",
       6,
       {CSIDL_COMMON_DOCUMENTS},
       u"\\" + std::u16string(240, u'x'),
       u"",
       0,
       "",
       "does not fit in a path"},
      {"too long for its files",
       6,
       {CSIDL_COMMON_DOCUMENTS},
       Win(longHome),
       u"",
       0,
       longHome + "/TheVorlBrakmereQuessit/",
       "is too long a path for the game's files"},
      {"a file in its place",
       6,
       {CSIDL_COMMON_DOCUMENTS},
       Win(dir_),
       u"",
       0,
       dir_ + "/TheVorlBrakmereQuessit/",
       "cannot be made (a file is in its place)"},
  };
  if (canGiveAway)
    cases.push_back({"another user's folder",
                     6,
                     {CSIDL_COMMON_DOCUMENTS},
                     Win(otherHome),
                     u"",
                     0,
                     otherHome + "/TheVorlBrakmereQuessit/",
                     "belongs to another user"});
  std::vector<std::string> boxes;
  SetMessageBoxHandlerForTests([&](std::u16string text, std::u16string caption, UINT type) {
    boxes.push_back(ToUtf8(text));
    EXPECT_EQ(caption, u"ERROR !");
    EXPECT_EQ(type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    return IDOK;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem fake;
    fake.major = c.major;
    fake.working = c.working;
    fake.found = c.found;
    fake.unmade = c.unmade;
    fake.error = c.error;
    testing::internal::CaptureStderr();
    ChooseUserDataFolder(fake.Make());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_userDataFolder[0], 0);
    // The scratch file goes to a private temporary folder, never beside the program.
    const std::string temp = HostPath(g_tempFilePath);
    EXPECT_EQ(temp.rfind("/data.tmp"), temp.size() - 9) << temp;
    struct stat st {};
    ASSERT_EQ(::stat(temp.substr(0, temp.size() - 9).c_str(), &st), 0) << temp;
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The process makes its private folder once, at its first use: under TMPDIR when this test is
    // the first, under another test's TMPDIR when one came before it in the same process.
    WCHAR privateFolder[MAX_PATH];
    ASSERT_GT(GetPrivateTempPathW(MAX_PATH, privateFolder), 0u);
    EXPECT_EQ(temp, HostPath(privateFolder) + "data.tmp");
    EXPECT_NE(HostPath(privateFolder).find("/vq-"), std::string::npos) << temp;
    EXPECT_TRUE(g_noUserDataFolder);
    const std::string folder = c.named.empty() ? std::string() : c.named + " ";
    EXPECT_NE(err.find("The user-data folder " + folder + c.problem +
                       ": profiles, progress, settings and high scores will not be saved"),
              std::string::npos)
        << err;

    // The player is told once, in a box, why nothing will be saved.
    boxes.clear();
    TellPlayerOfNoUserDataFolder();
    TellPlayerOfNoUserDataFolder();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Your progress cannot be saved", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(c.problem), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[0].find("//"), std::string::npos) << boxes[0];
    if (!c.named.empty()) {
      EXPECT_NE(boxes[0].find("\n" + c.named + "\n"), std::string::npos) << boxes[0];
    } else {
      EXPECT_EQ(boxes[0].find(dir_), std::string::npos) << boxes[0];
    }
    // Every file of the player is refused, nothing is written anywhere, and each save that is
    // not made says so; the player has been told already.
    testing::internal::CaptureStderr();
    AddTestProfileAndSave();
    const std::string refused = testing::internal::GetCapturedStderr();
    for (const char* file : {"users.dat", "Ann.sav", "settings.dat", "hs.dat"})
      EXPECT_NE(
          refused.find(std::string("Could not save ") + file + ": there is no folder for the game's files"),
          std::string::npos)
          << refused;
    EXPECT_EQ(boxes.size(), 1u);
  }
  SetMessageBoxHandlerForTests(nullptr);
  // With a folder, nothing is told.
  FakeSystem fake;
  fake.working = {CSIDL_COMMON_DOCUMENTS};
  fake.found = Win(dir_ + "-tmp");
  ChooseUserDataFolder(fake.Make());
  boxes.clear();
  TellPlayerOfNoUserDataFolder();
  EXPECT_TRUE(boxes.empty());
  // Nothing new beside the program (dir_ is the program's folder here) nor in the working folder.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/UserData"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/error.log"));
  EXPECT_FALSE(std::filesystem::exists("C:"));
  EXPECT_FALSE(std::filesystem::exists("users.dat"));
  EXPECT_FALSE(std::filesystem::exists("Ann.sav"));
  EXPECT_FALSE(std::filesystem::exists("settings.dat"));
  ::unsetenv("TMPDIR");
  std::filesystem::remove_all(tmp);
  wcscpy_s(g_exeFolder, MAX_PATH, savedExe);
}

// A data folder that an older build left open to others is made the player's alone, and the log
// says so; a private one is left as it is.
TEST_F(ShellFolderTest, AFolderOpenToOthersIsMadePrivate) {
  const std::string folder = dir_ + "/TheVorlBrakmereQuessit";
  for (unsigned mode : {0777u, 0755u, 0700u}) {
    SCOPED_TRACE(mode);
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
    FakeSystem fake;
    fake.working = {CSIDL_COMMON_DOCUMENTS};
    fake.found = Win(dir_);
    ChooseUserDataFolder(fake.Make());
    EXPECT_FALSE(g_noUserDataFolder);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    const std::string log = ReadAll(folder + "/error.log");
    char permissions[8];
    std::snprintf(permissions, sizeof permissions, "%03o", mode);
    EXPECT_EQ(log.find("The user-data folder " + folder + "/ was open to others (permissions " + permissions +
                       "): it is now the player's alone (700)") != std::string::npos,
              mode != 0700u)
        << log;
    std::filesystem::remove_all(folder);
  }
}

// A file system that refuses to change the folder's permissions (a FAT or exFAT drive: EPERM, a FUSE
// one: ENOSYS) or takes the change and ignores it: the folder is used all the same, and the log says
// what its permissions are.
TEST_F(ShellFolderTest, AFolderWhosePermissionsDoNotChangeIsStillUsed) {
  const std::string folder = dir_ + "/TheVorlBrakmereQuessit";
  struct Case {
    const char* what;
    int result;  // of the change
    int error;   // errno it leaves
    std::string logged;
  };
  const Case cases[] = {
      {"refused", -1, EPERM,
       std::string("is open to others (permissions 755): it could not be made the player's alone (") +
           std::strerror(EPERM) + "), and is used with permissions 755"},
      {"not supported", -1, ENOSYS,
       std::string("is open to others (permissions 755): it could not be made the player's alone (") +
           std::strerror(ENOSYS) + "), and is used with permissions 755"},
      {"ignored", 0, 0,
       "was open to others (permissions 755): the change to the player's alone was taken but left "
       "permissions "
       "755"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    std::vector<std::string> changed;
    SetFolderChmodForTests([&](const char* path, unsigned) {
      changed.push_back(path);
      errno = c.error;
      return c.result;
    });
    FakeSystem fake;
    fake.working = {CSIDL_COMMON_DOCUMENTS};
    fake.found = Win(dir_);
    ChooseUserDataFolder(fake.Make());
    SetFolderChmodForTests(nullptr);
    EXPECT_EQ(changed, std::vector<std::string>{folder});
    EXPECT_FALSE(g_noUserDataFolder);
    EXPECT_EQ(std::u16string(g_userDataFolder), Win(folder) + u"\\");
    EXPECT_EQ(std::u16string(g_tempFilePath), Win(folder) + u"\\data.tmp");
    AddTestProfileAndSave();
    for (const char* file : {"users.dat", "Ann.sav", "settings.dat", "hs.dat"})
      EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/" + file)) << file;
    const std::string log = ReadAll(folder + "/error.log");
    EXPECT_NE(log.find("The user-data folder " + folder + "/ " + c.logged + "\r\n"), std::string::npos)
        << log;
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ReleaseAllUserFiles();
    std::filesystem::remove_all(folder);
  }
}

// A folder that can be read but not written (a read-only mount): the player's profiles, progress,
// settings and high scores are read from it, the player is told once that nothing will be kept,
// and each save that fails is logged. Once the folder takes writes again, the saves still due are
// made and a later failure is told as any other. A folder that cannot even be read is not taken.
TEST_F(ShellFolderTest, AFolderThatCannotBeWrittenIsReadAndThePlayerToldOnce) {
  const std::string folder = dir_ + "/TheVorlBrakmereQuessit";
  FakeSystem fake;
  fake.working = {CSIDL_COMMON_DOCUMENTS};
  fake.found = Win(dir_);
  // A first start keeps a profile with its progress and the settings.
  ChooseUserDataFolder(fake.Make());
  ASSERT_FALSE(g_noUserDataFolder);
  auto record = std::make_unique<ProfileRecord>();
  std::memset(record.get(), 0, sizeof(ProfileRecord));
  std::u16string(u"Ann").copy(record->name, kProfileNameCapacity - 1);
  g_profiles.push_back(std::move(record));
  g_currentProfile = 0;
  g_saveBlock[SaveSlot::Score] = 4321;
  g_soundVolume = 0.5f;
  SaveUsers();
  SaveProgress();
  SaveSettings();
  g_profiles.clear();
  g_currentProfile = -1;
  g_saveBlock[SaveSlot::Score] = 0;
  g_soundVolume = 1.0f;
  const std::string kept = ReadAll(folder + "/Ann.sav");

  // Then the drive is mounted read-only.
  SetFolderAccessForTests([&](const char* path, int how) {
    if ((how & W_OK) && folder == path) {
      errno = EROFS;
      return -1;
    }
    return ::access(path, how);
  });
  InjectFileFaultForTests(FileFault::kOpen, 1, EROFS, folder.c_str());
  std::vector<std::string> boxes;
  SetMessageBoxHandlerForTests([&](std::u16string text, std::u16string, UINT) {
    boxes.push_back(ToUtf8(text));
    return IDOK;
  });
  testing::internal::CaptureStderr();
  ChooseUserDataFolder(fake.Make());
  LoadUsers();
  LoadProgress();
  LoadSettings();
  EXPECT_FALSE(g_noUserDataFolder);
  EXPECT_EQ(std::u16string(g_userDataFolder), Win(folder) + u"\\");
  ASSERT_EQ(g_profiles.size(), 1u);
  EXPECT_EQ(g_currentProfile, 0);
  EXPECT_EQ(g_saveBlock[SaveSlot::Score], 4321);
  EXPECT_EQ(g_soundVolume, 0.5f);
  // The scratch file cannot be made there: it lives in the private temporary folder.
  WCHAR privateFolder[MAX_PATH];
  ASSERT_GT(GetPrivateTempPathW(MAX_PATH, privateFolder), 0u);
  EXPECT_EQ(HostPath(g_tempFilePath), HostPath(privateFolder) + "data.tmp");
  TellPlayerOfNoUserDataFolder();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Your progress cannot be saved: the folder for the game's files\n" + folder +
                               "/\ncannot be written (the disk is read-only).",
                           0),
            0u)
      << boxes[0];
  g_saveBlock[SaveSlot::Score] = 9999;
  SaveProgress();
  SaveSettings();
  SaveProgress();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_NE(
      err.find("The user-data folder " + folder + "/ cannot be written (" + std::strerror(EROFS) +
               "): profiles, progress, settings and high scores are read from it but will not be saved"),
      std::string::npos)
      << err;
  for (const char* file : {"Ann.sav", "settings.dat"})
    EXPECT_NE(err.find("Could not save " + folder + "/" + file + ": " + std::strerror(EROFS)),
              std::string::npos)
        << err;
  const std::string progressLine = "Could not save " + folder + "/Ann.sav";
  const auto first = err.find(progressLine);
  EXPECT_NE(err.find(progressLine, first + 1), std::string::npos) << err;  // each refused save
  EXPECT_EQ(ReadAll(folder + "/Ann.sav"), kept);

  // The drive takes writes again: the next save goes through with those still due, and a later
  // failure is told.
  ClearFileFaultsForTests();
  SetFolderAccessForTests(nullptr);
  SaveHighScores();
  EXPECT_TRUE(DueSavesForTests().empty());
  EXPECT_NE(ReadAll(folder + "/Ann.sav"), kept);
  InjectFileFaultForTests(FileFault::kWrite, 1, ENOSPC);
  SaveProgress();
  ClearFileFaultsForTests();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].find("(the disk is full)"), std::string::npos) << boxes[1];

  // A folder that cannot be listed is not taken.
  SetFolderAccessForTests([&](const char* path, int how) {
    if ((how & X_OK) && folder == path) {
      errno = EACCES;
      return -1;
    }
    return ::access(path, how);
  });
  testing::internal::CaptureStderr();
  ChooseUserDataFolder(fake.Make());
  const std::string refused = testing::internal::GetCapturedStderr();
  SetFolderAccessForTests(nullptr);
  EXPECT_TRUE(g_noUserDataFolder);
  EXPECT_NE(refused.find("The user-data folder " + folder + "/ cannot be read (no permission)"),
            std::string::npos)
      << refused;
  SetMessageBoxHandlerForTests(nullptr);
  g_profiles.clear();
  g_currentProfile = -1;
  ReleaseAllUserFiles();
}

// Whatever the length of the data home, a first start either keeps every file the game writes (a
// profile with a name of the longest kept length included) or tells the player that nothing will be
// kept: never a folder in which some saves fail for the length of their paths.
TEST_F(ShellFolderTest, ADataHomeOfAnyLengthKeepsEveryFileOrSaysSo) {
  const char* savedHome = std::getenv("XDG_DATA_HOME");
  const std::string restore = savedHome ? savedHome : "";
  std::vector<std::string> boxes;
  SetMessageBoxHandlerForTests([&](std::u16string text, std::u16string, UINT) {
    boxes.push_back(ToUtf8(text));
    return IDOK;
  });
  for (const EditionData* edition : {&kBrakmereEdition, &kOltavaEdition}) {
    SetEdition(*edition);
    // The longest home that keeps every file: "<home>\<folder name>\<longest file>" fills a path,
    // the longest file being the save of a profile with the longest name or "settings.dat".
    const std::size_t longestFile = std::max<std::size_t>(
        std::strlen("settings.dat"), static_cast<std::size_t>(edition->profileNameChars) + 4);
    const std::size_t longest = MAX_PATH - 1 - longestFile - 2 - wcslen(edition->dataFolderName);
    int kept = 0, told = 0;
    // Every length around it: a check one off either way keeps a folder one too long or refuses one
    // that fits.
    for (std::size_t length = longest - 3; length <= longest + 3; ++length) {
      SCOPED_TRACE(std::to_string(length) + (edition->isGameB ? " game B" : " game A"));
      // A home of that many characters: the test folder, then folders of at most 100.
      std::string home = dir_ + "/" + std::to_string(length);
      while (home.size() < length)
        home += "/" + std::string(std::min<std::size_t>(100, length - home.size() - 1), 'd');
      ASSERT_EQ(home.size(), length);
      ::setenv("XDG_DATA_HOME", home.c_str(), 1);
      boxes.clear();
      ChooseUserDataFolder(RealUserDataFolderSystem());
      TellPlayerOfNoUserDataFolder();
      ReleaseAllUserFiles();
      EXPECT_EQ(g_noUserDataFolder, length > longest);
      if (g_noUserDataFolder) {
        ++told;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].find("is too long a path for the game's files") != std::string::npos ||
                    boxes[0].find("does not fit in a path") != std::string::npos)
            << boxes[0];
        continue;
      }
      ++kept;
      g_profiles.clear();
      auto record = std::make_unique<ProfileRecord>();
      std::memset(record.get(), 0, sizeof(ProfileRecord));
      std::u16string(static_cast<std::size_t>(edition->profileNameChars), u'L')
          .copy(record->name, kProfileNameCapacity - 1);
      g_profiles.push_back(std::move(record));
      g_currentProfile = 0;
      SaveUsers();
      SaveProgress();
      SaveSettings();
      SaveHighScores();
      LogMessage("kept\n");
      g_profiles.clear();
      g_currentProfile = -1;
      const std::string folder = HostPath(g_userDataFolder);
      for (const std::string& file :
           {std::string("users.dat"), std::string(edition->profileNameChars, 'L') + ".sav",
            std::string("settings.dat"), std::string("hs.dat"), std::string("error.log")})
        EXPECT_TRUE(std::filesystem::is_regular_file(folder + file)) << file;
      EXPECT_TRUE(boxes.empty()) << boxes[0];
    }
    // Both ends of the range are reached.
    EXPECT_GT(kept, 0);
    EXPECT_GT(told, 0);
  }
  SetEdition(kBrakmereEdition);
  ReleaseAllUserFiles();
  SetMessageBoxHandlerForTests(nullptr);
  if (savedHome)
    ::setenv("XDG_DATA_HOME", restore.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}
