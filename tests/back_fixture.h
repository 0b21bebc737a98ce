// Test fixture for the background object: a private program folder whose Resources are the built
// content of game A, a Publishers folder the test fills, a recording device and sprite, and the
// shell's globals at their start values. g_back is released again afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/device_callbacks.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "engine/interface_manager.h"
#include "engine/pack_file.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/shell_links.h"
#include "engine/transitions.h"
#include "platform/recording_device.h"
#include "platform/recording_sprite.h"
#include "platform/winfile.h"
#include "scenes/back.h"
#include "scenes/comics.h"

// Gives each test its own folder under VQ_TEST_TMP, named "<suite>.<test>", and points the shell's
// program, user-data and temp paths into it. TearDown restores those paths and deletes the folder.
// A subclass overrides GameFolder to read another game's built content.
class BackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path built = std::filesystem::path(VQ_BIN_DIR) / GameFolder() / "Resources";
    // Skipping here leaves device_ null, and TearDown uses that to skip its cleanup, since no
    // globals were saved yet.
    if (!std::filesystem::exists(built / "media.sfp")) GTEST_SKIP() << "no built content";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::path(VQ_TEST_TMP) / "back" /
            (std::string(info->test_suite_name()) + "." + info->name());
    // Clears whatever an earlier run of the same test left behind.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    // Resources is a directory symlink, not a copy; remove_all on root_ deletes the link without
    // following it.
    std::filesystem::create_directory_symlink(std::filesystem::absolute(built), root_ / "Resources");
    std::copy(std::begin(g_exeFolder), std::end(g_exeFolder), savedExe_);
    std::copy(std::begin(g_userDataFolder), std::end(g_userDataFolder), savedUser_);
    std::copy(std::begin(g_tempFilePath), std::end(g_tempFilePath), savedTemp_);
    // The trailing separator matters because paths are formed by appending names to the program
    // folder, as in "<exe folder>Publishers\".
    SetWide(g_exeFolder, root_.string() + "/");
    SetWide(g_userDataFolder, root_.string() + "/");
    SetWide(g_tempFilePath, (root_ / "data.tmp").string());

    ResetFrameMoveGlobals();
    ResetTransitionGlobals();
    ResetInputGlobals();
    g_screenState = 0;
    g_mouseX = g_mouseY = 0;
    g_leftButton = g_rightButton = 0;
    std::memset(g_saveBlock, 0, sizeof g_saveBlock);
    // Set to -1 rather than the 0 left by memset; marker 0 already selects some ambient emitters,
    // while a negative marker selects none.
    g_saveBlock[SaveSlot::SceneMarker] = -1;
    g_saveBlock[SaveSlot::TimedPlay] = -1;

    D3DXMatrixIdentity(&g_identityMatrix);
    savedSprite_ = g_pSprite;
    g_pSprite = &sprite_;
    device_ = platform::RecordingDevice::Create();
    // If this fails, device_ is already set, so TearDown still releases everything.
    ASSERT_GE(g_back.OnCreateDevice(device_, nullptr), 0);
  }

  void TearDown() override {
    if (!device_) return;
    g_interfaceManager.CloseAll(true);
    g_interfaceManager.Update(0.0f, 0.0);
    g_interfaceManager.dimming = 0;
    g_interfaceManager.ClearTooltip();
    // Objects that hold the device let go of it before device_ itself is released.
    g_back.OnDestroyDevice();
    g_back.comic.UnloadBank();
    g_back.device = nullptr;
    g_back.argA = g_back.argB = 0;
    // Cleared so the next test starts with no splash pictures counted.
    g_back.splashCount = 0;
    g_board.ClearEvents();
    SetComicTables(&kBrakmereComicTables);
    g_packFile.Close();
    device_->Release();
    g_pSprite = savedSprite_;
    ResetTransitionGlobals();
    ResetFrameMoveGlobals();
    ResetInputGlobals();
    g_queuedHint = -1;
    g_screenState = 0;
    std::copy(std::begin(savedExe_), std::end(savedExe_), g_exeFolder);
    std::copy(std::begin(savedUser_), std::end(savedUser_), g_userDataFolder);
    std::copy(std::begin(savedTemp_), std::end(savedTemp_), g_tempFilePath);
    std::filesystem::remove_all(root_);
  }

  // The game whose built content the test reads.
  virtual const char* GameFolder() const { return "brakmere"; }

  // Writes Publishers/<name>.
  void WritePublisherFile(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(root_ / "Publishers");
    // Truncates, so calling it again for the same name replaces the bytes.
    std::ofstream out(root_ / "Publishers" / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // Returns an empty string when error.log was never written.
  std::string LogText() {
    std::ifstream in(root_ / "error.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Runs g_back's update for `seconds` in steps of dt.
  void Run(float seconds, float dt = 0.04f) {
    // The 1e-4 slack absorbs float drift: for 0.2 s at dt 0.04 the loop takes exactly 5 steps
    // rather than a sixth at t ≈ 0.19999. Each call gets the time at the start of its step.
    for (float t = 0; t < seconds - 1e-4f; t += dt) g_back.Update(dt, t);
  }

  static void SetWide(WCHAR* dst, const std::string& path) {
    const std::u16string w = FromUtf8(path);
    // The size check leaves room for the terminating zero written at dst[w.size()].
    ASSERT_LT(w.size(), static_cast<std::size_t>(MAX_PATH));
    std::copy(w.begin(), w.end(), dst);
    dst[w.size()] = 0;
  }

  std::filesystem::path root_;
  platform::RecordingDevice* device_ = nullptr;
  platform::RecordingSprite sprite_;

 private:
  ID3DXSprite* savedSprite_ = nullptr;
  WCHAR savedExe_[MAX_PATH];
  WCHAR savedUser_[MAX_PATH];
  WCHAR savedTemp_[MAX_PATH];
};
