#include "tests/process_globals.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "board/board.h"
#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/device_callbacks.h"
#include "engine/edition.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/high_scores.h"
#include "engine/input.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"
#include "engine/mesh_manager.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/shell_links.h"
#include "engine/texture_manager.h"
#include "engine/transitions.h"
#include "engine/user_data_folder.h"
#include "game_b/mesh_instance.h"
#include "game_b/morpher.h"
#include "platform/single_instance.h"
#include "platform/winfile.h"
#include "scenes/back.h"
#include "scenes/comics.h"
#include "scenes/map_scene.h"

void RestoreProcessGlobals() {
  // Windows, tooltips and events a test left open.
  g_interfaceManager.CloseAll(true);
  g_interfaceManager.Update(0.0f, 0.0);
  g_interfaceManager.dimming = 0;
  g_interfaceManager.ClearTooltip();
  g_board.ClearEvents();
  g_effectsManager.Clear();
  g_effectsManager.ResetTrails();  // Clear lets the trails run on

  // Every bank, texture and mesh let go, as at the device's end, and no device kept.
  g_back.SetState(CBack::NONE, 0, 0);
  OnDestroyDevice();
  g_morpher.OnDestroyDevice();
  g_morpher.Release();  // no frames and no tween
  g_back.comic.UnloadBank();
  g_back.device = nullptr;
  g_back.argA = g_back.argB = 0;
  g_back.splashCount = 0;
  g_back.zoom = g_back.zoomTarget = 1.0f;
  g_back.focusX = g_back.focusY = g_back.offsetX = g_back.offsetY = 0.0f;
  g_mapScene.device = nullptr;
  g_board.device = nullptr;
  g_interfaceManager.device = nullptr;
  g_effectsManager.OnCreateDevice(nullptr);
  g_textureManager.OnCreateDevice(nullptr);
  g_meshManager.OnCreateDevice(nullptr);
  g_morpher.OnCreateDevice(nullptr);
  for (CBitmapFont& font : g_fonts) {
    font.OnCreateDevice(nullptr);
    // The layout the device callbacks give the fonts (letter spacing -3 on font 0 moves a
    // right-aligned number 3 pixels past its anchor) is the program's once it has run, not a
    // fresh one's; a space width kept from another font would also outlive a reload.
    font.letterSpacing = 0;
    font.lineHeight = 15;
    font.spaceWidth = 0;
  }
  CMeshInstance::SetDevice(nullptr);

  // The edition and its tables: game A's, as the test program starts.
  SetEdition(kBrakmereEdition);
  SetInterfaceTables(&kBrakmereInterfaceTables);
  SetComicTables(&kBrakmereComicTables);

  // No data folder given to the single-instance guard, as before a program's start.
  platform::SetSingleInstanceFolder(std::string());

  // The folder and owner checks of the file layer as the system answers them, and no read-only
  // data folder left from a test's start.
  SetFolderChmodForTests(nullptr);
  SetFolderAccessForTests(nullptr);
  SetOtherUsersFilesForTests(nullptr);
  UserDataFolderWasWritten();

  // The random generator as a program starts it.
  std::srand(1);

  ResetShellGlobals();
}

void ResetShellGlobals() {
  // The shell's values.
  ResetTransitionGlobals();
  ResetInputGlobals();
  ResetRenderGlobals();
  ResetFrameMoveGlobals();
  g_leftDown = g_rightDown = 0;
  g_quitting = 0;
  g_queuedHint = -1;
  g_queuedHintDelay = 0.0f;
  g_screenState = 0;
  g_loadingPhase = 0;
  g_loadingClock = 0.0f;
  g_creditsClock = 0.0f;
  g_mapEntryMode = 0;
  g_currentProfile = -1;
  g_profiles.clear();
  std::fill(std::begin(g_saveBlock), std::end(g_saveBlock), 0);
  std::fill(std::begin(g_highScores), std::end(g_highScores), HighScoreRow{});
  std::fill(std::begin(g_highScoreDisplay), std::end(g_highScoreDisplay), HighScoreRow{});
  g_queuedHintForce = g_queuedHintDims = 0;
  g_keyPressed = 0;
  g_firstSightCooldown = 0.0f;

  // The settings and what the desktop gave: a second run of the program would otherwise find the
  // first run's cursor choice applied and save that in place of its own first-start values.
  g_soundVolume = 1.0f;
  g_musicVolume = 1.0f;
  g_customCursorSetting = 0;
  g_customCursor = 0;
  g_customCursorApplied = false;
  g_effectsOn = 1;
  g_fullScreen = 0;
  g_workAreaWidth = g_workAreaHeight = 0;
}
