// Shared by the tests of the interface event handler and the hints: a fresh user-data folder, a
// small string table, game A's window tables and the shell's interface manager emptied before and
// after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "engine/interface_events.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"
#include "engine/shell_links.h"
#include "engine/sound_manager.h"
#include "engine/transitions.h"
#include "platform/window.h"
#include "scenes/back.h"
#include "tests/user_data_test_util.h"

class HandlerTest : public UserDataTest {
 protected:
  void SetUp() override {
    UserDataTest::SetUp();
    LoadStrings({});
    savedTables_ = GetInterfaceTables();
    SetInterfaceTables(&kBrakmereInterfaceTables);
    savedHandler_ = g_interfaceEventHandler;
    g_interfaceEventHandler = OnInterfaceEvent;
    ClearShellState();
  }
  void TearDown() override {
    ClearShellState();
    g_interfaceEventHandler = savedHandler_;
    SetInterfaceTables(savedTables_);
    UserDataTest::TearDown();
  }

  void ClearShellState() {
    for (CInterfaceWindow* w : g_interfaceManager.windows) delete w;
    g_interfaceManager.windows.clear();
    g_interfaceManager.topInputWindow = nullptr;
    g_interfaceManager.dimming = 0;
    ResetTransitionGlobals();
    g_screenState = 0;
    g_quitting = 0;
    g_workAreaWidth = 1920;
    g_workAreaHeight = 1080;
    g_queuedHint = -1;
    g_queuedHintDelay = 0.0f;
    g_queuedHintForce = 0;
    g_queuedHintDims = 0;
    g_soundOn = 0;
    delete g_pSoundManager;
    g_pSoundManager = nullptr;
    for (float& a : g_back.itemActivated) a = 0.0f;
    g_back.pausePressed = 0;
    for (int& m : g_back.slotMasks) m = 0;
    g_board.mode = 1;
    for (float& c : g_board.charges) c = 0.0f;
    MSG m{};
    while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // A sound manager without a device: plays and volumes are recorded in its slots.
  static CSoundManager* StartSilentSound() {
    g_soundOn = 1;
    g_pSoundManager = new CSoundManager();
    return g_pSoundManager;
  }

  static void Send(int kind, int control, int window, int value = 0) {
    OnInterfaceEvent(InterfaceEvent{kind, control, window, value});
  }
  static void Click(int control, int window) { Send(InterfaceEventKind::Clicked, control, window); }

  static int CountWindows(int id) {
    int n = 0;
    for (const CInterfaceWindow* w : g_interfaceManager.windows) n += w->id == id ? 1 : 0;
    return n;
  }
  // Ids of the windows not closing, bottom first.
  static std::vector<int> OpenWindowIds() {
    std::vector<int> ids;
    for (const CInterfaceWindow* w : g_interfaceManager.windows)
      if (!w->closing) ids.push_back(w->id);
    return ids;
  }
  static const CInterfaceControl* ControlOf(const CInterfaceWindow* w, int type) {
    for (const CInterfaceControl* c : w->controls)
      if (c->type == type) return c;
    return nullptr;
  }
  // Types into every open name box, as the keyboard would.
  static void Type(const std::u16string& text) {
    for (char16_t c : text) g_interfaceManager.OnChar(c);
  }

  static std::u16string ProfileName(int i) { return g_profiles[static_cast<std::size_t>(i)]->name; }

  const InterfaceTables* savedTables_ = nullptr;
  InterfaceEventHandler savedHandler_ = nullptr;
};
