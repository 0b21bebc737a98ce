// What the course tests of both games check after a run, and the fixture they share: a fresh
// user-data and runtime folder of the test process's own, and the files the program leaves there.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/profiles.h"
#include "engine/progress_reset.h"
#include "engine/save_block.h"
#include "engine/user_data_folder.h"

namespace course {

namespace fs = std::filesystem;

inline constexpr char16_t kCommandLine[] = u"-constantframetime:0.02 -noerrormsgboxes";
// Frames of the longest step the game takes (40 ms), for a course that waits out a clock.
inline constexpr char16_t kLongStepCommandLine[] = u"-constantframetime:0.04 -noerrormsgboxes";

inline fs::path ScreenshotFolder() {
  return fs::path(VQ_BIN_DIR).parent_path() / "screenshots";
}

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A save file's slots (little-endian int32), from its bytes or from the file.
inline std::vector<std::int32_t> ReadSaveBytes(const std::string& bytes) {
  std::vector<std::int32_t> slots(bytes.size() / 4);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    std::uint32_t v = 0;
    for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<std::uint8_t>(bytes[4 * i + b]);
    slots[i] = static_cast<std::int32_t>(v);
  }
  return slots;
}
inline std::vector<std::int32_t> ReadSave(const fs::path& path) {
  return ReadSaveBytes(ReadText(path));
}

// Log lines other than the start-up's steps: each is a fault somewhere on the course.
inline std::vector<std::string> UnexpectedLogLines(const fs::path& log) {
  std::vector<std::string> out;
  std::istringstream in(ReadText(log));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t tab = line.find('\t');
    const std::string text = tab == std::string::npos ? line : line.substr(tab + 1);
    if (text.empty() || text.rfind("--- GLOBAL ON ", 0) == 0 || text.rfind("Step O", 0) == 0 ||
        text.rfind("Returning from On", 0) == 0)
      continue;
    out.push_back(text);
  }
  return out;
}

// True when `wanted` occurs in `seen` in order (other states may lie between).
inline bool Passes(const std::vector<int>& seen, const std::vector<int>& wanted) {
  std::size_t i = 0;
  for (int s : seen)
    if (i < wanted.size() && s == wanted[i]) ++i;
  return i == wanted.size();
}

inline std::string Join(const std::vector<int>& v) {
  std::string s;
  for (int x : v) s += std::to_string(x) + " ";
  return s;
}

// Writes a profile "Tester" and its save block as a player who got that far would have them, in
// the user-data folder of the running edition.
inline void WriteProfile(const std::function<void()>& setSlots) {
  ChooseUserDataFolder();
  g_profiles.clear();
  auto record = std::make_unique<ProfileRecord>();
  std::fill(std::begin(record->name), std::end(record->name), 0);
  const std::u16string name = u"Tester";
  std::copy(name.begin(), name.end(), record->name);
  record->score = 0;
  g_profiles.push_back(std::move(record));
  g_currentProfile = 0;
  ResetProgress(true);
  setSlots();
  SaveUsers();
  SaveProgress();
  g_profiles.clear();
  g_currentProfile = -1;
}

// A fresh user-data and runtime folder for one run of the program; kept when the test fails.
class CourseFixture : public ::testing::Test {
 protected:
  // `name`: the scratch folder's prefix; `dataFolder`: the game's user-data sub-folder.
  void MakeFolders(const std::string& name, const std::string& dataFolder) {
    root_ = fs::path(VQ_TEST_TMP) / (name + "-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "run");
    chmod((root_ / "run").c_str(), 0700);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    user_ = root_ / "data" / dataFolder;
  }
  void TearDown() override {
    std::error_code ec;
    KeepFilesForComparison();
    if (!HasFailure()) fs::remove_all(root_, ec);
  }

  // With COURSE_KEEP_FILES=<folder>, the files the run left in the user-data folder (saves,
  // settings, high scores, the log) are copied to <folder>/<suite>.<test>, so that two builds'
  // runs of the same script can be compared file by file.
  void KeepFilesForComparison() const {
    const char* keep = std::getenv("COURSE_KEEP_FILES");
    if (!keep || !*keep || root_.empty() || !fs::exists(root_ / "data")) return;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    const fs::path target = fs::path(keep) / name;
    std::error_code ec;
    fs::remove_all(target, ec);
    fs::create_directories(target, ec);
    fs::copy(root_ / "data", target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) ADD_FAILURE() << "could not keep the run's files in " << target << ": " << ec.message();
  }

  fs::path root_, user_;
};

}  // namespace course
