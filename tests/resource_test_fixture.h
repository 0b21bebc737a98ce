// Test fixture for the resource readers: a private folder standing in for the program folder,
// with its "Resources" sub-folder, and the scratch file path pointing into it. Restores the
// folder globals afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/formats/pack_format.h"
#include "engine/globals.h"
#include "platform/winfile.h"

class ResourceFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::path(VQ_TEST_TMP) / "res" /
            (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "Resources");
    std::copy(std::begin(g_exeFolder), std::end(g_exeFolder), savedExe_);
    std::copy(std::begin(g_tempFilePath), std::end(g_tempFilePath), savedTemp_);
    std::copy(std::begin(g_userDataFolder), std::end(g_userDataFolder), savedUser_);
    SetWide(g_userDataFolder, root_.string() + "/");
    SetWide(g_exeFolder, root_.string() + "/");
    SetWide(g_tempFilePath, (root_ / "data.tmp").string());
  }
  void TearDown() override {
    std::copy(std::begin(savedExe_), std::end(savedExe_), g_exeFolder);
    std::copy(std::begin(savedTemp_), std::end(savedTemp_), g_tempFilePath);
    std::copy(std::begin(savedUser_), std::end(savedUser_), g_userDataFolder);
    std::filesystem::remove_all(root_);
  }

  // Writes bytes as Resources/<name>.
  void WriteResource(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(root_ / "Resources" / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Builds and writes a pack.
  void WritePack(const std::string& name, const std::vector<formats::PackSourceEntry>& entries,
                 std::uint8_t version = formats::kPackVersion) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(formats::BuildPack(entries, bytes, version));
    WriteResource(name, bytes);
  }
  // What the log holds so far (the log lives in the user-data folder, here the test folder).
  std::string LogText() {
    std::vector<std::uint8_t> b = ReadFile(root_ / "error.log");
    return std::string(b.begin(), b.end());
  }
  std::vector<std::uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static void SetWide(WCHAR* dst, const std::string& path) {
    std::u16string w = FromUtf8(path);
    ASSERT_LT(w.size(), static_cast<std::size_t>(MAX_PATH));
    std::copy(w.begin(), w.end(), dst);
    dst[w.size()] = 0;
  }

  std::filesystem::path root_;

 private:
  WCHAR savedExe_[MAX_PATH];
  WCHAR savedTemp_[MAX_PATH];
  WCHAR savedUser_[MAX_PATH];
};
