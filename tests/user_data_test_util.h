// Shared by the tests of the player's files: a fresh user-data folder per test, the game state
// those files fill put back to program-start values, byte fixtures and a small string table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/edition.h"
#include "engine/formats/string_format.h"
#include "engine/globals.h"
#include "engine/high_scores.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/string_table.h"
#include "engine/user_files.h"
#include "platform/winfile.h"
#include "tests/scratch_dir.h"

using Bytes = std::vector<std::uint8_t>;

class UserDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("userdata_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    folder_ = ScratchDir(name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const std::u16string wide = FromUtf8(folder_.string() + "\\");
    ASSERT_EQ(0, wcscpy_s(g_userDataFolder, MAX_PATH, wide.c_str()));
    ResetState();
  }
  void TearDown() override {
    ResetState();
    g_userDataFolder[0] = 0;
    std::filesystem::remove_all(folder_);
  }

  static void ResetState() {
    SetEdition(kBrakmereEdition);
    g_pStringTable = nullptr;
    g_profiles.clear();
    g_currentProfile = -1;
    std::memset(g_saveBlock, 0, sizeof g_saveBlock);
    g_soundVolume = 1.0f;
    g_musicVolume = 1.0f;
    g_customCursorSetting = 0;
    g_customCursor = 0;
    g_customCursorApplied = false;
    g_fullScreen = 0;
    g_effectsOn = 1;
    std::memset(g_highScores, 0, sizeof g_highScores);
    std::memset(g_highScoreDisplay, 0, sizeof g_highScoreDisplay);
    ReleaseAllUserFiles();
  }

  std::filesystem::path File(const std::string& name) const { return folder_ / name; }
  void WriteBytes(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(File(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Bytes ReadBytes(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
  // Names of everything in the folder, sorted.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static ProfileRecord* AddProfile(const std::u16string& name, std::int32_t score = 0) {
    auto record = std::make_unique<ProfileRecord>();
    std::memset(record.get(), 0, sizeof(ProfileRecord));
    name.copy(record->name, kProfileNameCapacity - 1);
    record->score = score;
    g_profiles.push_back(std::move(record));
    return g_profiles.back().get();
  }

  // A string table of the running edition's size: every string "s<id>", with the given overrides.
  void LoadStrings(const std::vector<std::pair<int, std::u16string>>& overrides) {
    formats::StringFileSource source;
    // ASCII, and a few letters of other alphabets in both cases (Polish, Cyrillic, Greek).
    source.alphabet =
        u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.!\u00e9"
        u"\u0141\u0142\u0418\u0412\u0410\u041d\u0438\u0432\u0430\u043d\u03a3\u03c3\u03c2\u039f\u03bf\u03a6"
        u"\u03c6";
    std::vector<std::u16string> texts;
    for (int id = 0; id <= Edition().highestStringId; ++id)
      texts.push_back(u"s" + FromUtf8(std::to_string(id)));
    for (const auto& [id, text] : overrides) texts[static_cast<std::size_t>(id)] = text;
    for (const auto& text : texts) source.AddText(text);
    Bytes bytes;
    ASSERT_TRUE(formats::WriteStringFile(source, bytes));
    strings_ = std::make_unique<CStringTable>();
    strings_->LoadFromMemory(bytes.data(), bytes.size());
    g_pStringTable = strings_.get();
  }
  static std::u16string Text(int id) { return GetGameString(id).text; }

  std::filesystem::path folder_;
  std::unique_ptr<CStringTable> strings_;
};

// Little-endian int32 values as bytes.
inline Bytes Le32(const std::vector<std::int32_t>& values) {
  Bytes out;
  for (std::int32_t v : values)
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
  return out;
}

// What a Windows program writing text in "wt,ccs=UNICODE" mode puts on disk for text: the
// byte-order mark FF FE, then UTF-16LE with every "\n" written as CR LF.
inline Bytes WindowsUnicodeText(const std::u16string& text) {
  Bytes out = {0xFF, 0xFE};
  auto put = [&](char16_t c) {
    out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  };
  for (char16_t c : text) {
    if (c == u'\n') put(u'\r');
    put(c);
  }
  return out;
}
