// Something other than a file (a named pipe, a folder, a socket, a device) in the place of any file
// the game reads or appends to: the player's files, the log, the packs, the string file, the
// scratch file, the splash list and pictures. Each reader runs as the game runs it, in a child
// process with a deadline, so that one that waits on a pipe fails rather than hangs. None waits:
// a player file so placed is held (one log line, never written over, its save refused with a line of
// its own), the log goes to the standard
// error stream, and every other reader takes its own failure path; the thing stays as it was.
#include "tests/planted_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/formats/pack_format.h"
#include "engine/globals.h"
#include "engine/high_scores.h"
#include "engine/log.h"
#include "engine/pack_file.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/string_table.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "scenes/publishers.h"
#include "tests/child_process.h"
#include "tests/d3dx_fake_device.h"
#include "tests/user_data_test_util.h"

namespace {

namespace fs = std::filesystem;

// The test folder is the program's folder (with Resources and Publishers) and the player's.
class PlantedFileTest : public UserDataTest {
 protected:
  void SetUp() override {
    UserDataTest::SetUp();
    std::copy(std::begin(g_exeFolder), std::end(g_exeFolder), savedExe_);
    std::copy(std::begin(g_tempFilePath), std::end(g_tempFilePath), savedTemp_);
    std::copy(std::begin(g_userDataFolder), std::end(g_userDataFolder), g_exeFolder);
    SetWide(g_tempFilePath, (folder_ / "data.tmp").string());
    fs::create_directories(folder_ / "Resources");
    fs::create_directories(folder_ / "Publishers");
  }
  void TearDown() override {
    std::copy(std::begin(savedExe_), std::end(savedExe_), g_exeFolder);
    std::copy(std::begin(savedTemp_), std::end(savedTemp_), g_tempFilePath);
    UserDataTest::TearDown();
  }
  static void SetWide(WCHAR* dst, const std::string& path) {
    const std::u16string w = FromUtf8(path);
    std::copy(w.begin(), w.end(), dst);
    dst[w.size()] = 0;
  }
  std::string Log() const {
    std::ifstream in(File("error.log"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  WCHAR savedExe_[MAX_PATH];
  WCHAR savedTemp_[MAX_PATH];
};

std::string Check(bool ok, const std::string& what) {
  return ok ? "" : what;
}

// A player file: read as at start-up and then saved as the game saves it. The read finds it
// unreadable and holds it, so the save writes nothing (and says so).
struct PlayerFileReader {
  const char* file;
  std::function<std::string()> run;
};

std::vector<PlayerFileReader> PlayerFileReaders() {
  auto addAnn = [] {
    auto record = std::make_unique<ProfileRecord>();
    std::memset(record.get(), 0, sizeof(ProfileRecord));
    std::u16string(u"Ann").copy(record->name, 3);
    g_profiles.push_back(std::move(record));
    g_currentProfile = 0;
  };
  return {
      {"users.dat",
       [addAnn] {
         LoadUsers();
         if (!g_profiles.empty()) return std::string("profiles were read");
         addAnn();
         SaveUsers();
         return std::string();
       }},
      {"Ann.sav",
       [addAnn] {
         addAnn();
         if (LoadProgress() != UserFileStatus::Unreadable) return std::string("not found unreadable");
         SaveProgress();
         return std::string();
       }},
      {"settings.dat",
       [] {
         LoadSettings();
         std::string failure =
             Check(g_musicVolume == 0.75f && g_fullScreen == 1, "not the first-start values");
         g_musicVolume = 0.5f;
         SaveSettings();
         return failure;
       }},
      {"hs.dat",
       [] {
         PrepareHighScores();
         std::string failure = Check(g_highScores[0].score == 1000000u, "not the default rows");
         SaveHighScores();
         return failure;
       }},
  };
}

TEST_F(PlantedFileTest, APlayerFileInPlaceOfWhichLiesSomethingElseIsHeld) {
  for (const PlantedForm& form : PlantedForms()) {
    for (const PlayerFileReader& reader : PlayerFileReaders()) {
      SCOPED_TRACE(std::string(form.name) + " as " + reader.file);
      for (const auto& entry : fs::directory_iterator(folder_)) {
        const std::string name = entry.path().filename().string();
        if (name != "Resources" && name != "Publishers") fs::remove_all(entry.path());
      }
      PlantedThing planted;
      const std::string made = planted.Make(form.what, File(reader.file));
      if (form.what == Planted::kDevice && !made.empty()) continue;  // not allowed to make one here
      ASSERT_EQ(made, "");
      EXPECT_EQ(child::RunWithin(20, reader.run), "");
      EXPECT_EQ(planted.Changed(), "");
      const std::string line = std::string(reader.file) + " cannot be read: it is left as it is";
      const std::string log = Log();
      const auto first = log.find(line);
      EXPECT_NE(first, std::string::npos) << log;
      EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
      // Every save after it is not made, and says so.
      auto count = [&](const std::string& text) {
        int n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
      };
      const int refused =
          count("Could not save " + File(reader.file).string() + ": the file there cannot be read");
      EXPECT_GE(refused, 1) << log;
      EXPECT_EQ(count("Could not save"), refused) << log;
      for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_NE(entry.path().filename().string().back(), '~') << entry.path();
    }
  }
}

// The other files: the log, the program's own data and the scratch copy.
struct OtherReader {
  std::string file;  // below the test folder
  std::function<std::string(const fs::path& folder)> run;
};

std::vector<OtherReader> OtherReaders() {
  std::vector<OtherReader> readers = {
      {"error.log",
       [](const fs::path& folder) {
         // The record goes to the standard error stream, here a file.
         const fs::path err = folder / "stderr.txt";
         std::FILE* to = std::fopen(err.c_str(), "w");
         if (!to || ::dup2(::fileno(to), 2) < 0) return std::string("no standard error file");
         LogMessage("a record %d\n", 42);
         std::ifstream in(err, std::ios::binary);
         const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
         return Check(text.find("a record 42") != std::string::npos, "not on standard error: " + text);
       }},
      {"Resources/strings.sbs", [](const fs::path&) { return Check(!LoadStringTable(), "strings loaded"); }},
      {"data.tmp",
       [](const fs::path& folder) {
         // The copy moves to the private temporary folder, as for any scratch path that cannot be
         // written.
         const HRESULT hr = g_packFile.ExtractEntry(u"good.sfp", 0);
         const std::string moved = HostPath(g_tempFilePath);
         std::ifstream in(moved, std::ios::binary);
         const std::string copy{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
         const std::string result =
             Check(hr == S_OK && moved != (folder / "data.tmp").string() && copy == "entry",
                   "the entry was not copied elsewhere");
         RemovePrivateTempPath();  // this child ends without the program's end
         return result;
       }},
      {"Publishers/publishers.dat",
       [](const fs::path&) {
         std::vector<std::u16string> names;
         return Check(!ReadPublisherList(names) && names.empty(), "the list was read");
       }},
      {"Publishers/splash.png",
       [](const fs::path& folder) {
         const std::u16string path = FromUtf8((folder / "Publishers" / "splash.png").string());
         PlatformPrefetchImageFile(path.c_str());
         d3dx_test::FakeDevice device;
         IDirect3DTexture9* texture = nullptr;
         const HRESULT hr = D3DXCreateTextureFromFileExW(
             &device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
             D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture);
         return Check(FAILED(hr) && !texture && device.liveTextures == 0, "a picture was loaded");
       }},
  };
  for (const char* pack : {"media.sfp", "sounds.sfp", "levrect.sfp", "levhexa.sfp"}) {
    readers.push_back({std::string("Resources/") + pack, nullptr});
    readers.back().run = [pack](const fs::path&) {
      const std::u16string name = FromUtf8(pack);
      int size = 1;
      const bool failed = !g_packFile.ReadEntry(name.c_str(), 0, size) && size == 0 &&
                          g_packFile.OpenEntry(name.c_str(), 0) == -1 &&
                          g_packFile.FindEntry(name.c_str(), "entry") == -1 &&
                          g_packFile.ExtractEntry(name.c_str(), 0) == E_FAIL;
      return Check(failed, "the pack was read");
    };
  }
  return readers;
}

TEST_F(PlantedFileTest, TheLogAndTheProgramsDataTakeTheirFailurePaths) {
  std::vector<std::uint8_t> pack;
  ASSERT_TRUE(formats::BuildPack({{"entry", {'e', 'n', 't', 'r', 'y'}}}, pack, formats::kPackVersion));
  WriteBytes("Resources/good.sfp", pack);
  for (const PlantedForm& form : PlantedForms()) {
    for (const OtherReader& reader : OtherReaders()) {
      SCOPED_TRACE(std::string(form.name) + " as " + reader.file);
      fs::remove_all(File(reader.file));  // what an earlier case's readers made
      PlantedThing planted;
      const std::string made = planted.Make(form.what, File(reader.file));
      if (form.what == Planted::kDevice && !made.empty()) continue;  // not allowed to make one here
      ASSERT_EQ(made, "");
      const fs::path folder = folder_;
      EXPECT_EQ(child::RunWithin(20, [&] { return reader.run(folder); }), "");
      EXPECT_EQ(planted.Changed(), "");
      fs::remove_all(File(reader.file));
    }
  }
}

// The whole program, headless, with named pipes held open in place of player files and the log: it
// runs its frames and ends by itself with status 0 (a run that waits on a pipe is killed at the
// deadline and fails), and each pipe is left as it was with nothing written into it.
struct PipeRun {
  const char* program;
  const EditionData* edition;
  std::vector<const char*> pipes;
  const char* heldLine;  // a player file's hold line, in the log or on standard error
};

void PrintTo(const PipeRun& run, std::ostream* out) {
  *out << run.program << " with pipes for";
  for (const char* pipe : run.pipes) *out << " " << pipe;
}

std::string PipeRunName(const ::testing::TestParamInfo<PipeRun>& info) {
  std::string name = info.param.program;
  for (const char* pipe : info.param.pipes) {
    name += "_";
    for (const char* c = pipe; *c; ++c) name += *c == '.' ? '_' : *c;
  }
  return name;
}

class PlantedPipeRun : public ::testing::TestWithParam<PipeRun> {
 protected:
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(root_);
  }
  fs::path root_;
};

TEST_P(PlantedPipeRun, TheGameRunsOnAndLeavesThePipesAsTheyAre) {
  const PipeRun& run = GetParam();
  root_ =
      fs::path(VQ_TEST_TMP) / ("planted-pipes-" + PipeRunName({run, 0}) + "-" + std::to_string(::getpid()));
  fs::remove_all(root_);
  const fs::path user = root_ / "data" / ToUtf8(run.edition->dataFolderName);
  fs::create_directories(user);
  fs::create_directories(root_ / "run");
  fs::permissions(root_ / "run", fs::perms::owner_all);
  std::vector<std::unique_ptr<PlantedThing>> planted;
  for (const char* pipe : run.pipes) {
    planted.push_back(std::make_unique<PlantedThing>());
    ASSERT_EQ(planted.back()->Make(Planted::kHeldPipe, user / pipe), "");
  }
  const fs::path program = fs::path(VQ_BIN_DIR) / run.program / run.program;
  ASSERT_TRUE(fs::exists(program)) << "the game is not built";
  const pid_t pid = child::Spawn(
      {program.string(), "-quitafterframe:60"},
      {"XDG_DATA_HOME=" + (root_ / "data").string(), "XDG_RUNTIME_DIR=" + (root_ / "run").string(),
       "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1"},
      (root_ / "stderr.txt").string());
  ASSERT_GT(pid, 0);
  EXPECT_EQ(child::WaitFor(pid, 90), 0);
  for (std::size_t i = 0; i < planted.size(); ++i) EXPECT_EQ(planted[i]->Changed(), "") << run.pipes[i];

  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  };
  const bool logPlanted = std::find_if(run.pipes.begin(), run.pipes.end(), [](const char* p) {
                            return std::string(p) == "error.log";
                          }) != run.pipes.end();
  const std::string said = read(logPlanted ? root_ / "stderr.txt" : user / "error.log");
  const std::string line = std::string(run.heldLine) + " cannot be read: it is left as it is";
  const auto first = said.find(line);
  EXPECT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    BothGames, PlantedPipeRun,
    ::testing::Values(PipeRun{"brakmere", &kBrakmereEdition, {"settings.dat"}, "settings.dat"},
                      PipeRun{"brakmere", &kBrakmereEdition, {"users.dat"}, "users.dat"},
                      PipeRun{"brakmere", &kBrakmereEdition, {"error.log", "settings.dat"}, "settings.dat"},
                      PipeRun{"oltava", &kOltavaEdition, {"settings.dat"}, "settings.dat"},
                      PipeRun{"oltava", &kOltavaEdition, {"users.dat"}, "users.dat"},
                      PipeRun{"oltava", &kOltavaEdition, {"error.log", "settings.dat"}, "settings.dat"}),
    PipeRunName);

}  // namespace
