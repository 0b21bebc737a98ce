// A save that fails (a full disk, an I/O error, a read-only folder, a file or folder that cannot be
// flushed) keeps the old file byte for byte, logs one line naming the file and the reason, tells
// the player once per run, and the next save after the cause is gone goes through. Faults are
// injected into the platform's file layer; every player file, both games.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/program.h"
#include "platform/win32.h"
#include "tests/user_data_test_util.h"

namespace {

namespace fs = std::filesystem;

struct PlayerFile {
  const char* name;              // the file in the user-data folder
  std::function<void()> save;    // the game's own save of it
  std::function<void()> change;  // changes what the next save writes
};

std::vector<PlayerFile> PlayerFiles() {
  return {
      {"users.dat", [] { SaveUsers(); },
       [] {
         auto record = std::make_unique<ProfileRecord>();
         std::memset(record.get(), 0, sizeof(ProfileRecord));
         std::u16string(u"Bob").copy(record->name, 3);
         g_profiles.push_back(std::move(record));
       }},
      {"Ann.sav", [] { SaveProgress(); }, [] { g_saveBlock[SaveSlot::Score] += 1000; }},
      {"settings.dat", [] { SaveSettings(); },
       [] { g_musicVolume = g_musicVolume >= 0.875f ? 0.125f : g_musicVolume + 0.125f; }},
      {"hs.dat", [] { SaveHighScores(); }, [] { g_highScores[0].score += 7; }},
  };
}

struct Fault {
  FileFault op;
  int error;
  const char* what;
  const char* words;  // the reason as the player reads it
};

const Fault kFaults[] = {
    {FileFault::kOpen, ENOSPC, "open ENOSPC", "the disk is full"},
    {FileFault::kOpen, EROFS, "open EROFS", "the disk is read-only"},
    {FileFault::kWrite, ENOSPC, "write ENOSPC", "the disk is full"},
    {FileFault::kWrite, EIO, "write EIO", "the disk reports an error"},
    {FileFault::kFlush, EIO, "flush EIO", "the disk reports an error"},
    {FileFault::kFlush, ENOSPC, "flush ENOSPC", "the disk is full"},
    {FileFault::kRename, EROFS, "rename EROFS", "the disk is read-only"},
    {FileFault::kRename, EIO, "rename EIO", "the disk reports an error"},
};

const EditionData* const kEditions[] = {&kBrakmereEdition, &kOltavaEdition};

// Writes that reached a file after one of its writes had failed: none may.
std::string WritesAfterAFailure(const std::vector<RecordedFileWrite>& writes) {
  std::vector<std::string> failed;
  std::string out;
  for (const RecordedFileWrite& w : writes) {
    if (std::find(failed.begin(), failed.end(), w.path) != failed.end())
      out += w.path + " took " + std::to_string(w.bytes.size()) + " bytes after its failed write\n";
    if (w.failed) failed.push_back(w.path);
  }
  return out;
}

class SaveFailureTest : public UserDataTest {
 protected:
  void SetUp() override {
    UserDataTest::SetUp();
    SetMessageBoxHandlerForTests([this](std::u16string text, std::u16string caption, UINT type) {
      boxes_.push_back(ToUtf8(text));
      EXPECT_EQ(type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR)) << ToUtf8(caption);
      return IDOK;
    });
  }
  void TearDown() override {
    ClearFileFaultsForTests();
    SetMessageBoxHandlerForTests(nullptr);
    UserDataTest::TearDown();
  }

  // A new start of the edition with one profile, Ann, and every player file saved once.
  void StartWithSavedFiles(const EditionData& edition) {
    ClearFileFaultsForTests();
    SetEdition(edition);
    ResetState();
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
    AddProfile(u"Ann");
    g_currentProfile = 0;
    g_saveBlock[SaveSlot::Score] = 5000;
    g_saveBlock[SaveSlot::Level] = 30;
    g_soundVolume = 1.0f;
    g_musicVolume = 0.75f;
    for (int i = 0; i < HighScoreRows(); ++i) {
      std::u16string(u"Row").copy(g_highScores[i].name, 3);
      g_highScores[i].score = static_cast<std::uint32_t>(1000000 - 100000 * i);
    }
    for (const PlayerFile& f : PlayerFiles()) f.save();
    boxes_.clear();
  }
  // Log lines that report a failed save of file.
  int FailedSaveLines(const std::string& file) const {
    std::ifstream in(File("error.log"), std::ios::binary);
    int n = 0;
    for (std::string line; std::getline(in, line);)
      if (line.find("Could not save ") != std::string::npos && line.find(file) != std::string::npos) ++n;
    return n;
  }
  std::string Log() const {
    std::ifstream in(File("error.log"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The part of a path the fault matches: the file and its temporary ("Ann.sa~"), nothing else.
  static std::string Stem(const std::string& name) { return name.substr(0, name.size() - 1); }

  std::vector<std::string> boxes_;
};

TEST_F(SaveFailureTest, AFailedSaveKeepsTheOldFileLogsItTellsThePlayerOnceAndALaterSaveWorks) {
  for (const EditionData* edition : kEditions) {
    for (const PlayerFile& file : PlayerFiles()) {
      for (const Fault& fault : kFaults) {
        SCOPED_TRACE(std::string(edition->isGameB ? "game B " : "game A ") + file.name + ", " + fault.what);
        StartWithSavedFiles(*edition);
        const Bytes old = ReadBytes(file.name);
        ASSERT_FALSE(old.empty());
        file.change();

        InjectFileFaultForTests(fault.op, 1, fault.error, Stem(file.name).c_str());
        file.save();
        file.save();  // the cause stays: a second save fails the same way
        EXPECT_EQ(ReadBytes(file.name), old);
        EXPECT_FALSE(Exists(Stem(file.name) + "~"));
        EXPECT_EQ(FailedSaveLines(file.name), 2) << Log();
        // The line names the file as the system writes its path.
        EXPECT_NE(Log().find("\tCould not save " + File(file.name).string() + ": " +
                             std::strerror(fault.error) + "\r\n"),
                  std::string::npos)
            << Log();
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_NE(boxes_[0].find("cannot be saved"), std::string::npos) << boxes_[0];
        // The box names the file and says what is wrong in words.
        EXPECT_NE(boxes_[0].find("\n" + File(file.name).string() + "\n"), std::string::npos) << boxes_[0];
        EXPECT_NE(boxes_[0].find(std::string("could not be written (") + fault.words + ")"),
                  std::string::npos)
            << boxes_[0];

        ClearFileFaultsForTests();
        file.save();
        const Bytes now = ReadBytes(file.name);
        EXPECT_FALSE(now.empty());
        EXPECT_NE(now, old);
        EXPECT_EQ(FailedSaveLines(file.name), 2);
        EXPECT_EQ(boxes_.size(), 1u);
        EXPECT_FALSE(Exists(Stem(file.name) + "~"));
      }
    }
  }
}

// The folder flush comes after the rename: the new file is in place, but whether it survives a
// power cut is not known, so the save is reported as failed.
TEST_F(SaveFailureTest, AFolderThatCannotBeFlushedIsReported) {
  for (const EditionData* edition : kEditions) {
    for (const PlayerFile& file : PlayerFiles()) {
      SCOPED_TRACE(std::string(edition->isGameB ? "game B " : "game A ") + file.name);
      StartWithSavedFiles(*edition);
      const Bytes old = ReadBytes(file.name);
      file.change();
      InjectFileFaultForTests(FileFault::kFlush, 2, EIO, Stem(file.name).c_str());
      file.save();
      EXPECT_NE(ReadBytes(file.name), old);
      EXPECT_EQ(FailedSaveLines(file.name), 1) << Log();
      EXPECT_EQ(boxes_.size(), 1u);
    }
  }
}

// The first start's saves flush each file before its rename and the folder after it.
TEST_F(SaveFailureTest, EverySaveFlushesTheFileAndTheFolder) {
  for (const PlayerFile& file : PlayerFiles()) {
    SCOPED_TRACE(file.name);
    StartWithSavedFiles(kBrakmereEdition);
    const Bytes old = ReadBytes(file.name);
    file.change();
    // The first flush of the file fails: had the rename come first, the file would have changed.
    InjectFileFaultForTests(FileFault::kFlush, 1, EIO, Stem(file.name).c_str());
    file.save();
    EXPECT_EQ(ReadBytes(file.name), old);
    ClearFileFaultsForTests();
  }
}

// A disk that fills up part-way through a save: the write that fails is the file's last, nothing
// of a later write, of a buffer or of any other memory follows it, what went before is the start
// of the file as it would have been, and the save is abandoned with nothing left on disk.
TEST_F(SaveFailureTest, AFailedWriteIsTheLastOfItsFile) {
  struct Case {
    const char* file;
    int failingWrite;  // users.dat: its byte-order mark, then one write per line
  };
  const Case cases[] = {{"users.dat", 2}, {"users.dat", 3},    {"users.dat", 4},
                        {"Ann.sav", 1},   {"settings.dat", 1}, {"hs.dat", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ", write " + std::to_string(c.failingWrite));
    const std::vector<PlayerFile> files = PlayerFiles();
    const PlayerFile& file = *std::find_if(
        files.begin(), files.end(), [&](const PlayerFile& f) { return std::string(f.name) == c.file; });
    StartWithSavedFiles(kBrakmereEdition);
    const Bytes old = ReadBytes(file.name);
    file.change();
    const std::string temp = File(Stem(file.name) + "~").string();
    RecordFileWritesForTests(true);
    InjectFileFaultForTests(FileFault::kWrite, c.failingWrite, ENOSPC, Stem(file.name).c_str());
    file.save();
    ClearFileFaultsForTests();
    const std::vector<RecordedFileWrite> writes = RecordedFileWritesForTests();
    RecordFileWritesForTests(false);

    EXPECT_EQ(WritesAfterAFailure(writes), "");
    std::string reached;  // what the writes before the failure put into the temporary file
    int toTemp = 0, failed = 0;
    for (const RecordedFileWrite& w : writes) {
      if (w.path != temp) continue;
      ++toTemp;
      if (w.failed) ++failed;
      if (!failed) reached += w.bytes;
    }
    EXPECT_EQ(toTemp, c.failingWrite);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ReadBytes(file.name), old);
    EXPECT_FALSE(Exists(Stem(file.name) + "~"));
    EXPECT_EQ(FailedSaveLines(file.name), 1) << Log();

    file.save();  // room again: the whole file, of which the failed save wrote the start
    const Bytes whole = ReadBytes(file.name);
    ASSERT_LE(reached.size(), whole.size());
    EXPECT_EQ(Bytes(reached.begin(), reached.end()), Bytes(whole.begin(), whole.begin() + reached.size()));
  }
}

// A log record that cannot be written (a file-size limit, a full disk) goes whole to the standard
// error stream; nothing more reaches the log after the failed write, and the next record is
// written as usual.
TEST_F(SaveFailureTest, AFailedLogRecordIsTheLastWriteOfItsStream) {
  LogMessage("first\n");
  const std::string before = Log();
  RecordFileWritesForTests(true);
  InjectFileFaultForTests(FileFault::kWrite, 1, EFBIG, "error.log");
  ::testing::internal::CaptureStderr();
  LogMessage("a record %d\n", 7);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ClearFileFaultsForTests();
  const std::vector<RecordedFileWrite> writes = RecordedFileWritesForTests();
  RecordFileWritesForTests(false);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_TRUE(writes[0].failed);
  EXPECT_TRUE(writes[0].bytes.ends_with("\ta record 7\r\n")) << writes[0].bytes;
  EXPECT_NE(err.find("\ta record 7\n"), std::string::npos) << err;
  EXPECT_EQ(Log(), before);

  LogMessage("then %s\n", "this");
  EXPECT_EQ(Log().substr(0, before.size()), before);
  EXPECT_TRUE(Log().substr(before.size()).ends_with("\tthen this\r\n")) << Log();
  EXPECT_EQ(Log().size(), before.size() + 8 + 12) << Log();
}

// A whole disk that takes nothing: the save's line cannot go to the log either, so it goes to the
// standard error stream.
TEST_F(SaveFailureTest, WhenTheLogCannotBeWrittenItsLinesGoToStandardError) {
  StartWithSavedFiles(kBrakmereEdition);
  const Bytes old = ReadBytes("Ann.sav");
  g_saveBlock[SaveSlot::Score] = 9;
  for (FileFault op : {FileFault::kOpen, FileFault::kWrite}) {
    InjectFileFaultForTests(op, 1, ENOSPC);
    ::testing::internal::CaptureStderr();
    SaveProgress();
    const std::string err = ::testing::internal::GetCapturedStderr();
    ClearFileFaultsForTests();
    EXPECT_NE(err.find("Could not save "), std::string::npos) << err;
    EXPECT_NE(err.find("Ann.sav: " + std::string(std::strerror(ENOSPC))), std::string::npos) << err;
    EXPECT_EQ(ReadBytes("Ann.sav"), old);
  }
  EXPECT_EQ(boxes_.size(), 1u);
}

// A link planted at error.log is not followed: the file it points at stays as it was, and the
// record goes to the standard error stream.
TEST_F(SaveFailureTest, APlantedLogLinkLeavesItsTargetUnchanged) {
  const fs::path target = folder_ / "elsewhere.txt";
  { std::ofstream(target, std::ios::binary) << "someone else's file\n"; }
  fs::create_symlink(target, File("error.log"));
  ::testing::internal::CaptureStderr();
  LogMessage("a record %d\n", 42);
  const std::string err = ::testing::internal::GetCapturedStderr();
  std::ifstream in(target, std::ios::binary);
  const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(kept, "someone else's file\n");
  EXPECT_NE(err.find("a record 42"), std::string::npos) << err;
}

// An error.log that is not the player's alone (another user's, or one that other names lead to: a
// link someone planted while the folder was open to others) is not written: it keeps what it held,
// and the record goes to the standard error stream with a word on why.
TEST_F(SaveFailureTest, ALogOthersCanReachIsNotWritten) {
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string reason;
  };
  const fs::path log = File("error.log");
  const Case cases[] = {
      {"another user's",
       [&] {
         struct stat st {};
         ASSERT_EQ(::stat(log.c_str(), &st), 0);
         SetOtherUsersFilesForTests([st](unsigned long long device, unsigned long long inode) {
           return device == st.st_dev && inode == st.st_ino;
         });
       },
       "it belongs to another user"},
      {"with another name", [&] { fs::create_hard_link(log, folder_ / "their-copy"); },
       "other names lead to it (hard links)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    { std::ofstream(log, std::ios::binary) << "planted\n"; }
    c.plant();
    ::testing::internal::CaptureStderr();
    LogMessage("a record %d\n", 7);
    const std::string err = ::testing::internal::GetCapturedStderr();
    SetOtherUsersFilesForTests(nullptr);
    EXPECT_EQ(Log(), "planted\n");
    EXPECT_NE(err.find("\ta record 7\n"), std::string::npos) << err;
    EXPECT_NE(err.find("\t" + log.string() + " is not written (" + c.reason + ")"), std::string::npos) << err;
    fs::remove(log);
    fs::remove(folder_ / "their-copy");
  }
  // The player's own log is written.
  LogMessage("a record %d\n", 8);
  EXPECT_NE(Log().find("\ta record 8\r\n"), std::string::npos) << Log();
}

// A file-size limit does not end the game: the write fails with EFBIG and the save is reported.
TEST_F(SaveFailureTest, AFileSizeLimitFailsTheSaveInsteadOfEndingTheGame) {
  StartWithSavedFiles(kBrakmereEdition);
  const Bytes old = ReadBytes("Ann.sav");
  g_saveBlock[SaveSlot::Score] = 9;
  ::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PrepareProcess();
    rlimit limit{500, 500};  // below a save file, above one log line
    ::setrlimit(RLIMIT_FSIZE, &limit);
    RecordFileWritesForTests(true);
    SaveProgress();
    if (ReadBytes("Ann.sav") != old || FailedSaveLines("Ann.sav") != 1) ::_exit(3);
    // A record that takes the log past the limit fails too, and is the log's last write.
    LogMessage("%s\n", std::string(600, 'x').c_str());
    ::_exit(WritesAfterAFailure(RecordedFileWritesForTests()).empty() ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_NE(Log().find("Ann.sav: " + std::string(std::strerror(EFBIG))), std::string::npos) << Log();
}

}  // namespace

// ------------------------------------------------------------------------------------------ dropped saves

// Every way a save can be dropped is said: one log line naming the file and why, and one box that
// names the file and says what is wrong in words, however many saves are dropped the same way.
TEST_F(SaveFailureTest, EachWayASaveIsDroppedGivesOneLineAndOneBox) {
  struct Way {
    const char* what;
    // Makes the next save of the file fail; returns the path the line and the box name.
    std::function<std::string(const fs::path& folder, const std::string& file)> plant;
    std::string logged;  // after "Could not save <path>: "
    std::string told;    // in the box, after the path
    bool inTheWay;       // the line ends with what stands in the way: the file's temporary
  };
  const bool canGiveAway = [&] {
    const fs::path probe = File("probe");
    std::ofstream(probe) << "x";
    const bool given = ::chown(probe.c_str(), 65534, 65534) == 0;
    fs::remove(probe);
    return given;
  }();
  std::vector<Way> ways = {
      {"a folder in the way of its temporary",
       [](const fs::path& folder, const std::string& file) {
         fs::create_directory(folder / (Stem(file) + "~"));
         return (folder / file).string();
       },
       std::strerror(EISDIR), "could not be written (a folder is in the way: ", true},
      {"a folder in its place",
       [](const fs::path& folder, const std::string& file) {
         fs::remove(folder / file);
         fs::create_directory(folder / file);
         return (folder / file).string();
       },
       "the file there cannot be read",
       "cannot be read (a folder is in the way), so the game does not write over it", false},
      {"a path too long",
       [](const fs::path& folder, const std::string& file) {
         const std::string deep =
             folder.string() + "/" + std::string(255 - folder.string().size() - 2, 'x') + "/";
         const std::u16string wide = FromUtf8(deep);
         EXPECT_EQ(wcscpy_s(g_userDataFolder, MAX_PATH, wide.c_str()), 0);
         return deep + file;
       },
       std::strerror(ENAMETOOLONG), "could not be written (its path is too long)", false},
  };
  if (canGiveAway)
    ways.push_back({"another user's file",
                    [](const fs::path& folder, const std::string& file) {
                      EXPECT_EQ(::chown((folder / file).c_str(), 65534, 65534), 0);
                      return (folder / file).string();
                    },
                    "the file there cannot be read (it belongs to another user)",
                    "belongs to another user, so the game does not write over it", false});
  const std::u16string home = g_userDataFolder;
  for (const EditionData* edition : kEditions) {
    for (const PlayerFile& file : PlayerFiles()) {
      for (const Way& way : ways) {
        SCOPED_TRACE(std::string(edition->isGameB ? "game B " : "game A ") + file.name + ", " + way.what);
        wcscpy_s(g_userDataFolder, MAX_PATH, home.c_str());
        StartWithSavedFiles(*edition);
        const Bytes old = ReadBytes(file.name);
        const std::string path = way.plant(folder_, file.name);
        file.change();
        ::testing::internal::CaptureStderr();
        file.save();
        file.save();
        const std::string said = Log() + ::testing::internal::GetCapturedStderr();
        wcscpy_s(g_userDataFolder, MAX_PATH, home.c_str());
        const std::string line = "Could not save " + path + ": " + way.logged +
                                 (way.inTheWay ? " (in the way: " + Stem(path) + "~)\r\n" : "");
        const auto first = said.find(line);
        EXPECT_NE(first, std::string::npos) << said;
        EXPECT_NE(said.find(line, first + 1), std::string::npos) << said;  // each dropped save
        ASSERT_EQ(boxes_.size(), 1u) << said;
        EXPECT_NE(boxes_[0].find("\n" + path + "\n" + way.told), std::string::npos) << boxes_[0];
        if (fs::is_regular_file(File(file.name))) {
          EXPECT_EQ(ReadBytes(file.name), old);
        }
        fs::remove_all(File(Stem(file.name) + "~"));
      }
    }
  }
}

// The player is told again once saves went through after a failure; a file that stays held is told
// once, and each held file for itself.
TEST_F(SaveFailureTest, ThePlayerIsToldAgainAfterSavesWentThrough) {
  StartWithSavedFiles(kBrakmereEdition);
  InjectFileFaultForTests(FileFault::kWrite, 1, ENOSPC);
  SaveProgress();
  SaveSettings();  // the same trouble: no second box
  EXPECT_EQ(boxes_.size(), 1u);
  ClearFileFaultsForTests();
  SaveHighScores();  // goes through, and so do the two that were due
  EXPECT_TRUE(DueSavesForTests().empty());
  InjectFileFaultForTests(FileFault::kWrite, 1, EIO);
  SaveProgress();
  ClearFileFaultsForTests();
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_NE(boxes_[1].find("(the disk reports an error)"), std::string::npos) << boxes_[1];

  // Held files: each told once, whatever else was told.
  for (const char* name : {"hs.dat", "settings.dat"}) {
    fs::remove(File(name));
    fs::create_directory(File(name));
  }
  LoadSettings();    // held, and its save of the first-start values refused: told
  SaveSettings();    // refused again: not told again
  SaveHighScores();  // another held file: told
  ASSERT_EQ(boxes_.size(), 4u);
  EXPECT_NE(boxes_[2].find("settings.dat\n"), std::string::npos) << boxes_[2];
  EXPECT_NE(boxes_[3].find("hs.dat\n"), std::string::npos) << boxes_[3];
}

// A due save that goes through when its file is read (the profile list reads every save) ends the
// failure the player was told of: a later, different failure is told again. Both games.
TEST_F(SaveFailureTest, ASaveMadeByAReadLetsTheNextFailureBeTold) {
  for (const EditionData* edition : kEditions) {
    SCOPED_TRACE(edition->isGameB ? "game B" : "game A");
    StartWithSavedFiles(*edition);
    fs::create_directory(File("Ann.sa~"));
    g_saveBlock[SaveSlot::Score] = 6000;
    SaveProgress();
    ASSERT_EQ(boxes_.size(), 1u);
    fs::remove(File("Ann.sa~"));
    LoadProfileScores();
    EXPECT_TRUE(DueSavesForTests().empty());
    EXPECT_EQ(g_profiles[0]->score, 6000);
    fs::create_directory(File("settings.da~"));
    SaveSettings();
    fs::remove(File("settings.da~"));
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_NE(boxes_[1].find("settings.dat\n"), std::string::npos) << boxes_[1];
  }
}

// ------------------------------------------------------------------------------------------ due saves

// A save that failed is made again, with what it was to write, after the next save that goes
// through and at the program's end; a newer save of the same file replaces it.
TEST_F(SaveFailureTest, AFailedSaveIsMadeAgainOnceItCanBe) {
  for (const EditionData* edition : kEditions) {
    const std::vector<PlayerFile> files = PlayerFiles();
    for (std::size_t i = 0; i < files.size(); ++i) {
      const PlayerFile& file = files[i];
      const PlayerFile& other = files[(i + 1) % files.size()];
      SCOPED_TRACE(std::string(edition->isGameB ? "game B " : "game A ") + file.name);
      StartWithSavedFiles(*edition);
      const Bytes old = ReadBytes(file.name);
      const fs::path blocker = File(Stem(file.name) + "~");

      // After the next save that goes through.
      fs::create_directory(blocker);
      file.change();
      file.save();
      EXPECT_EQ(ReadBytes(file.name), old);
      ASSERT_EQ(DueSavesForTests().size(), 1u);
      fs::remove(blocker);
      other.save();
      EXPECT_TRUE(DueSavesForTests().empty());
      const Bytes made = ReadBytes(file.name);
      EXPECT_NE(made, old);
      file.save();  // nothing changed since: the same bytes
      EXPECT_EQ(ReadBytes(file.name), made);

      // At the program's end, with the newest of two failed saves.
      fs::create_directory(blocker);
      file.change();
      file.save();
      file.change();
      file.save();
      EXPECT_EQ(DueSavesForTests().size(), 1u);
      fs::remove(blocker);
      RetryDueSaves();
      EXPECT_TRUE(DueSavesForTests().empty());
      const Bytes last = ReadBytes(file.name);
      EXPECT_NE(last, made);
      file.save();
      EXPECT_EQ(ReadBytes(file.name), last);
      EXPECT_EQ(boxes_.size(), 2u);  // one for each time saves began to fail
    }
  }
}

// While a progress save is due, the profile's progress and score are read as that save was to
// write them, not from the older file; deleting the profile drops the save, so it is not made.
TEST_F(SaveFailureTest, AProgressWhoseSaveIsDueIsReadAsSavedAndDroppedWithItsProfile) {
  StartWithSavedFiles(kBrakmereEdition);
  AddProfile(u"Bob");
  fs::create_directory(File("Ann.sa~"));
  g_saveBlock[SaveSlot::Score] = 7777;
  g_saveBlock[SaveSlot::Level] = 31;
  SaveProgress();
  g_currentProfile = 1;  // Bob: a new game
  LoadProgress();
  EXPECT_EQ(g_saveBlock[SaveSlot::Score], 0);
  g_currentProfile = 0;  // back to Ann
  LoadProgress();
  EXPECT_EQ(g_saveBlock[SaveSlot::Score], 7777);
  EXPECT_EQ(g_saveBlock[SaveSlot::Level], 31);
  LoadProfileScores();
  EXPECT_EQ(g_profiles[0]->score, 7777);

  DeleteProgress();
  EXPECT_TRUE(DueSavesForTests().empty());
  fs::remove(File("Ann.sa~"));
  RetryDueSaves();
  SaveSettings();
  EXPECT_FALSE(Exists("Ann.sav"));
}
