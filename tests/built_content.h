// Tests that measure what the game draws with each game's built content: the string table, the
// four fonts of media.sfp and the interface sprites, loaded from the built program's folder as the
// game loads them, on a recording device. A test is skipped when the content is not built.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/bitmap_font.h"
#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/interface_manager.h"
#include "engine/string_table.h"
#include "platform/recording_device.h"
#include "tests/gl_frame_fixture.h"

namespace built_content {

// A game's built program folder (below VQ_BIN_DIR) and the records its loading takes.
struct Game {
  const char* folder;
  const EditionData* edition;
  int fonts[4][2];  // media.sfp (record, picture) of fonts 0-3
  int interfaceSet;
};

inline constexpr Game kBrakmere{"brakmere", &kBrakmereEdition, {{59, 58}, {60, 61}, {62, 63}, {64, 65}}, 54};
inline constexpr Game kOltava{"oltava", &kOltavaEdition, {{35, 34}, {36, 37}, {38, 39}, {40, 41}}, 30};

// The fixture of a test run for each game: Param holds the game's Game as `content`. SetUp loads
// the content (a fixture that loads more returns when the test is skipped or has failed); TearDown
// frees it and puts the process's folders, save block and edition back.
template <class Param>
class Test : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    const Game& g = this->GetParam().content;
    const std::filesystem::path folder = std::filesystem::path(VQ_BIN_DIR) / g.folder;
    if (!std::filesystem::exists(folder / "Resources" / "media.sfp")) GTEST_SKIP() << "no built content";
    saved_.Save();
    SetEdition(*g.edition);
    glframe::SetFolder(g_exeFolder, folder.string() + "/");
    device_ = platform::RecordingDevice::Create();
    ASSERT_TRUE(LoadStringTable());
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(S_OK, g_fonts[i].OnCreateDevice(device_));
      ASSERT_EQ(0, g_fonts[i].Load(g.fonts[i][0], g.fonts[i][1], nullptr)) << i;
    }
    ASSERT_EQ(S_OK, ui_.OnCreateDevice(device_));
    ASSERT_EQ(0, ui_.LoadInterfaceSprites(g.interfaceSet));
  }
  void TearDown() override {
    if (!device_) return;
    ui_.CloseAll(true);
    ui_.Update(0.0f, 0.0);
    ui_.OnDestroyDevice();
    for (auto& f : g_fonts) f.OnDestroyDevice();
    FreeStringTable();
    device_->Release();
    device_ = nullptr;
    saved_.Restore();
    SetEdition(kBrakmereEdition);
  }

  CInterfaceManager ui_;
  platform::RecordingDevice* device_ = nullptr;

 private:
  glframe::SavedGlobals saved_;
};

}  // namespace built_content
