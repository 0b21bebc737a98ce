// A running shell for tests: the program folder pointed at the built game A (or at an empty
// folder), a private user-data folder, a recording device handed through the device callbacks,
// and the shell's globals at their start values.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "board/board.h"
#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/edition.h"
#include "engine/globals.h"
#include "engine/high_scores.h"
#include "engine/interface_manager.h"
#include "engine/mesh_manager.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/shared_sprite.h"
#include "engine/shell_callbacks.h"
#include "engine/shell_links.h"
#include "engine/string_table.h"
#include "engine/texture_manager.h"
#include "platform/dxut.h"
#include "platform/recording_device.h"
#include "platform/winfile.h"
#include "scenes/back.h"
#include "scenes/map_scene.h"
#include "tests/process_globals.h"

class ShellTest : public ::testing::Test {
 protected:
  // Whether the program folder is the built game (false: an empty folder, nothing loads).
  virtual bool WithContent() const { return true; }
  // Whether the shell runs as game B (its edition and built content) instead of game A.
  virtual bool GameB() const { return false; }

  void SetUp() override {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("shell_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    folder_ = fs::path(VQ_TEST_TMP) / name;
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "user");
    fs::create_directories(folder_ / "empty");
    Set(g_exeFolder, WithContent() ? (fs::path(VQ_BIN_DIR) / (GameB() ? "oltava" : "brakmere")).string() + "/"
                                   : (folder_ / "empty").string() + "/");
    Set(g_userDataFolder, (folder_ / "user").string() + "/");
    Set(g_tempFilePath, (folder_ / "user" / "data.tmp").string());
    SetEdition(GameB() ? kOltavaEdition : kBrakmereEdition);
    ResetShellGlobals();
    g_systemCursorShown = 0;
    g_pauseWhenInactive = 0;
    g_deviceCaps = 0;
    g_pageMeshA = g_pageMeshB = g_pageSnapshotMesh = g_pageTexture = -1;
    g_pageOverlayMesh = g_pageOverlayTexture = -1;
    CloseAllWindows();
    DXUTResetStateForTests();
    device_ = platform::RecordingDevice::Create();
    DXUTGetState().device = device_;
    ConfigureDevice(device_);
    ASSERT_EQ(0, OnCreateDevice(device_, nullptr));
    ASSERT_EQ(0, OnResetDevice(device_, nullptr));
  }

  void TearDown() override {
    SetScreenState(0, 0, 0);
    CloseAllWindows();
    g_board.ClearEvents();
    OnLostDevice();
    OnDestroyDevice();
    g_back.SetState(CBack::NONE, 0, 0);
    g_back.comic.bank.Unload();
    DXUTGetState().device = nullptr;
    DXUTResetStateForTests();
    device_->Release();
    FreeStringTable();
    g_profiles.clear();
    g_currentProfile = -1;
    std::filesystem::remove_all(folder_);
    SetEdition(kBrakmereEdition);
  }

  // Every interface window closed at once, as the shell does it.
  static void CloseAllWindows() {
    g_interfaceManager.CloseAll(true);
    g_interfaceManager.Update(0.0f, 0.0);
  }

  // Changes to the device before the callbacks see it.
  virtual void ConfigureDevice(platform::RecordingDevice*) {}

  static void Set(WCHAR* dst, const std::string& s) {
    std::u16string w = FromUtf8(s);
    ASSERT_LT(w.size(), static_cast<size_t>(MAX_PATH));
    std::copy(w.begin(), w.end(), dst);
    dst[w.size()] = 0;
  }

  // One frame of the shell: frame move then frame render, with a fixed step.
  void Frame(float dt, double time = 0.0) {
    OnFrameMove(device_, time, dt);
    OnFrameRender(device_, time, dt);
  }

  std::string Log() const {
    std::ifstream in(folder_ / "user" / "error.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Registers and builds the page meshes and texture as the loading screen does.
  void LoadPageMeshes() {
    g_meshManager.FindOrAdd(u"media.sfp", 68, g_pageMeshB);
    g_meshManager.FindOrAdd(u"media.sfp", 69, g_pageMeshA);
    g_meshManager.FindOrAdd(u"media.sfp", 70, g_pageSnapshotMesh);
    g_meshManager.CreateAllBuffers();
    g_textureManager.AddTexture(u"media.sfp", 0, D3DFMT_A8R8G8B8, g_pageTexture);
  }

  std::filesystem::path folder_;
  platform::RecordingDevice* device_ = nullptr;
};
