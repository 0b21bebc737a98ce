// The whole of game A run headless over damaged files: every data file of its Resources folder and
// of the player's data folder is in turn cut short, overwritten with noise, given huge counts or
// replaced by a named pipe, and the program must still start, run its frames and end cleanly,
// keeping the player's progress.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/high_scores.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "platform/winfile.h"
#include "tests/child_process.h"
#include "tests/planted_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteAll(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
void PutLe32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Pipe: a named pipe in the file's place, held open at both ends, as another local user could
// plant one.
enum class Damage { Missing, Truncated, Noise, HugeCounts, Pipe };

// Where a file's counts are, so that they can be made huge: a pack's entry count and first entry's
// size, the string file's alphabet and string counts, users.dat's profile count, and every number
// of the binary user files.
void MakeCountsHuge(const std::string& file, Bytes& b) {
  if (file.ends_with(".sfp")) {
    PutLe32(b, 1, 0xFFFFFFF0u);
    if (b.size() > 5) PutLe32(b, 5 + 1 + b[5], 0xFFFFFFFFu);
  } else if (file == "strings.sbs") {
    b[0] = b[1] = 0xFF;
    const std::size_t alphabet = 2 + 2 * 0xFFFFu;
    if (alphabet + 1 < b.size()) b[alphabet] = b[alphabet + 1] = 0xFF;
  } else if (file == "users.dat") {
    const std::u16string text = u"\uFEFF2147483647\n";
    b.assign(reinterpret_cast<const std::uint8_t*>(text.data()),
             reinterpret_cast<const std::uint8_t*>(text.data() + text.size()));
  } else {
    for (std::size_t at = 0; at + 4 <= b.size(); at += 4) PutLe32(b, at, 0x7FFFFFFFu);
  }
}

Bytes Damaged(const std::string& file, Bytes b, Damage damage) {
  switch (damage) {
    case Damage::Missing:
    case Damage::Pipe:
      break;
    case Damage::Truncated:
      b.resize(b.size() / 3);
      break;
    case Damage::Noise: {
      std::mt19937 random(1234);
      for (auto& byte : b) byte = static_cast<std::uint8_t>(random());
      break;
    }
    case Damage::HugeCounts:
      MakeCountsHuge(file, b);
      break;
  }
  return b;
}

struct Case {
  const char* file;
  bool resource;  // in Resources/, else in the user-data folder
  Damage damage;
  std::string log;  // what error.log must then say ("" when the program reads on without a word)
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.file;
  for (char& c : name)
    if (c == '.') c = '_';
  const char* damage[] = {"Missing", "Truncated", "Noise", "HugeCounts", "Pipe"};
  return name + "_" + damage[static_cast<int>(info.param.damage)];
}

// A copy of game A's folder (the program and its data files linked, as nothing writes them) and a
// player's data folder holding two profiles, the current one with progress, settings and scores
// written by the game's own savers.
class DamagedDataRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    root_ = fs::path(VQ_TEST_TMP) / "damaged" / name;
    fs::remove_all(root_);
    const fs::path source = fs::path(VQ_BIN_DIR) / "brakmere";
    ASSERT_TRUE(fs::exists(source / "brakmere")) << "game A is not built";
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
      const fs::path to = game() / fs::relative(entry.path(), source);
      if (entry.is_directory()) {
        fs::create_directories(to);
      } else {
        fs::create_directories(to.parent_path());
        fs::create_hard_link(entry.path(), to);
      }
    }
    fs::create_directories(userFolder());
    fs::create_directories(root_ / "run");
    WriteUserFiles();
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(root_);
  }

  fs::path game() const { return root_ / "game"; }
  fs::path userFolder() const { return root_ / "data" / FromWide(kBrakmereEdition.dataFolderName); }
  static std::string FromWide(const char16_t* s) {
    std::string out;
    for (; *s; ++s) out += static_cast<char>(*s);  // the folder names are ASCII
    return out;
  }

  // The player's files as game A writes them; the progress block is remembered for the checks.
  void WriteUserFiles() {
    SetEdition(kBrakmereEdition);
    WCHAR saved[MAX_PATH];
    std::memcpy(saved, g_userDataFolder, sizeof saved);
    const std::u16string folder = FromUtf8(userFolder().string() + "/");
    std::copy(folder.begin(), folder.end(), g_userDataFolder);
    g_userDataFolder[folder.size()] = 0;
    g_profiles.clear();
    for (const char16_t* name : {u"Ann", u"Bob"}) {
      auto record = std::make_unique<ProfileRecord>();
      std::memset(record.get(), 0, sizeof(ProfileRecord));
      std::memcpy(record->name, name, (std::char_traits<char16_t>::length(name) + 1) * sizeof(char16_t));
      g_profiles.push_back(std::move(record));
    }
    g_currentProfile = 0;
    SaveUsers();
    std::memset(g_saveBlock, 0, sizeof g_saveBlock);
    g_saveBlock[SaveSlot::Score] = 12345;
    g_saveBlock[SaveSlot::Level] = 7;
    g_saveBlock[SaveSlot::IntroComicSeen] = 1;
    SaveProgress();
    SaveSettings();
    SetDefaultHighScores();
    SaveHighScores();
    progress_ = ReadAll(userFolder() / "Ann.sav");
    g_profiles.clear();
    g_currentProfile = -1;
    std::memcpy(g_userDataFolder, saved, sizeof saved);
    ASSERT_FALSE(progress_.empty());
  }

  // Runs the copy headless for 60 frames; its exit code (see child::WaitFor).
  int Run() {
    const pid_t pid = child::Spawn(
        {(game() / "brakmere").string(), "-quitafterframe:60"},
        {"XDG_DATA_HOME=" + (root_ / "data").string(), "XDG_RUNTIME_DIR=" + (root_ / "run").string(),
         "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1"});
    if (pid <= 0) return -2000;
    return child::WaitFor(pid, 60);
  }
  std::string Log() const {
    const Bytes b = ReadAll(userFolder() / "error.log");
    return std::string(b.begin(), b.end());
  }

  fs::path root_;
  Bytes progress_;
};

class DamagedFile : public DamagedDataRun, public ::testing::WithParamInterface<Case> {};

TEST_P(DamagedFile, TheProgramRunsOnAndKeepsTheProgress) {
  const Case& c = GetParam();
  const fs::path file = (c.resource ? game() / "Resources" : userFolder()) / c.file;
  ASSERT_TRUE(fs::exists(file));
  const Bytes damaged = Damaged(c.file, ReadAll(file), c.damage);
  fs::remove(file);  // a linked file would damage the build's own copy
  PlantedThing pipe;
  if (c.damage == Damage::Pipe) {
    ASSERT_EQ(pipe.Make(Planted::kHeldPipe, file), "");
  } else if (c.damage != Damage::Missing) {
    WriteAll(file, damaged);
  }

  EXPECT_EQ(0, Run()) << Log();
  if (c.damage == Damage::Pipe) {
    EXPECT_EQ(pipe.Changed(), "");
  }
  if (!c.log.empty()) {
    EXPECT_NE(std::string::npos, Log().find(c.log)) << Log();
  }
  // Whatever else was damaged, the progress file of the player stays as it was.
  if (std::string(c.file) != "Ann.sav") {
    EXPECT_EQ(progress_, ReadAll(userFolder() / "Ann.sav"));
  }
}

// Every file with every damage. A string file that cannot be read is worth a line in the log, and
// so is a player file that is there but cannot be read (it is held); the other readers fall back
// to defaults, empty tables or a fresh start without a word.
std::vector<Case> AllCases() {
  const std::pair<const char*, bool> files[] = {
      {"media.sfp", true},   {"sounds.sfp", true},    {"levrect.sfp", true},
      {"levhexa.sfp", true}, {"strings.sbs", true},   {"users.dat", false},
      {"Ann.sav", false},    {"settings.dat", false}, {"hs.dat", false}};
  std::vector<Case> cases;
  for (const auto& [file, resource] : files) {
    for (Damage damage :
         {Damage::Missing, Damage::Truncated, Damage::Noise, Damage::HugeCounts, Damage::Pipe}) {
      const bool unread = damage == Damage::Missing || damage == Damage::Pipe;
      std::string log;
      if (unread && std::string(file) == "strings.sbs") log = "Could not load strings";
      // (hs.dat is read by the loading screen, after the frames run here.)
      if (damage == Damage::Pipe && !resource && std::string(file) != "hs.dat")
        log = std::string(file) + " cannot be read";
      cases.push_back({file, resource, damage, log});
    }
  }
  return cases;
}
INSTANTIATE_TEST_SUITE_P(GameA, DamagedFile, ::testing::ValuesIn(AllCases()), CaseName);

// A save cut off by a crash leaves its temporary file ("Ann.sa~") beside the intact save: the next
// start reads the save, not the leftover, and the progress survives.
TEST_F(DamagedDataRun, ALeftoverOfAnInterruptedSaveIsIgnored) {
  Bytes partial = progress_;
  PutLe32(partial, 4 * SaveSlot::Score, 999);
  PutLe32(partial, 4 * SaveSlot::Level, 90);
  partial.resize(partial.size() / 2);
  for (const char* leftover : {"Ann.sa~", "users.da~", "settings.da~", "hs.da~"})
    WriteAll(userFolder() / leftover, partial);

  EXPECT_EQ(0, Run()) << Log();
  EXPECT_EQ(progress_, ReadAll(userFolder() / "Ann.sav"));
  const Bytes users = ReadAll(userFolder() / "users.dat");
  EXPECT_FALSE(users.empty());
}

}  // namespace
