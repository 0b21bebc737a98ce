#include "game_b/shell_b.h"

#include <cmath>
#include <cstdlib>

#include "board/board.h"
#include "board/effects_manager.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/log.h"
#include "engine/mesh_manager.h"
#include "engine/pack_file.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/shared_sprite.h"
#include "engine/shell_links.h"
#include "engine/sound_manager.h"
#include "engine/string_table.h"
#include "engine/texture_manager.h"
#include "engine/transitions.h"
#include "engine/util.h"
#include "game_b/morpher.h"
#include "platform/d3dx9sprite.h"
#include "platform/winfile.h"
#include "scenes/back.h"
#include "scenes/map_scene.h"

namespace {

// The chapter map's sprite set.
constexpr int kMapBank = 23;

// The first-mark texts of a level: "Chapter n", the chapter's name, "Level n", the mode's name.
constexpr int kChapterLineString = 47;
constexpr int kLevelLineString = 48;
constexpr int kChapterWordString = 73;
constexpr int kLevelWordString = 69;
constexpr int kModeNameString = 79;
constexpr DWORD kTitleColour = 0xFFFDB727u;

// The greeting on the main menu: string 62 = string 61 and the player's name.
constexpr int kGreetingString = 61;
constexpr int kGreetingLineString = 62;

void ApplyVolumesNow() {
  ApplyVolumes(g_soundVolume, g_musicVolume);
}

void ReleaseBackPicture() {
  if (g_back.picture) {
    g_back.picture->Release();
    g_back.picture = nullptr;
  }
}

void LeaveState(int previous) {
  if (previous == 5) {
    g_mapScene.ReleaseResources();
  } else if (previous == 4) {
    g_board.ClearEvents();
  } else if (previous == 8) {
    ReleaseBackPicture();
    g_board.ClearEvents();
  }
}

void EnterMenu(int a) {
  g_board.Clear();
  const ProfileRecord* profile = CurrentProfile();
  if (profile) {
    SetRunTimeString(kGreetingLineString,
                     FormatWide(u"%s %s !", GetGameString(kGreetingString).text, profile->name));
  }
  g_back.SetState(CBack::MENU, 0, 0);
  UiCloseAll(false);
  if (a == 1) {
    g_back.itemActivated[2] = 1.0f;
    g_back.itemGlow[2] = -1.0f;
  }
  if (!profile) UiOpenFirstProfileWindow();
  ApplyVolumesNow();
  StartMenuMusic();
}

// Returns false when the level could not be loaded and the map was entered instead.
bool EnterPlay(int a) {
  ApplyVolumesNow();
  StartPlayMusic();
  UiCloseAll(true);
  const int mode = g_saveBlock[SaveSlot::GameMode];
  const int choice = g_saveBlock[SaveSlot::ShapeChoice];
  const int shape = choice == 0 ? 1 : choice == 1 ? (std::rand() % 1000) & 1 : 0;
  if (g_board.LoadLevel(mode, shape, a) != 0) {
    // A missing or damaged level record leaves the board without a grid: go back to the
    // chapter map as from the menu (no level was played, so nothing is celebrated).
    LogMessage("Level %d could not be loaded: back to the chapter map\n", a);
    SetScreenStateB(5, 1, 0);
    return false;
  }
  g_back.SetState(CBack::INGAME, 0, g_saveBlock[SaveSlot::Level]);
  int chapter = 1, kind = -1;
  g_mapScene.LevelPosition(chapter, kind);
  SetRunTimeString(kChapterLineString, FormatWide(u"%s %d", GetGameString(kChapterWordString).text, chapter));
  SetRunTimeString(kLevelLineString, FormatWide(u"%s %d", GetGameString(kLevelWordString).text,
                                                g_saveBlock[SaveSlot::Level] + 1));
  BoardAddTextEvent(10, 400, 200, kChapterLineString, 0, 1.0f, 2.0f, 0xFFFFFFFFu);
  BoardAddTextEvent(10, 400, 240, kChapterWordString + chapter, 1, 1.0f, 2.0f, kTitleColour);
  BoardAddTextEvent(10, 400, 340, kLevelLineString, 0, 1.0f, 1.6f, 0xFFFFFFFFu);
  BoardAddTextEvent(10, 400, 450, kModeNameString + mode, 0, 1.5f, 2.0f, kTitleColour);
  g_effectsManager.Clear();
  return true;
}

void EnterMap(int a, int previous) {
  UiCloseAll(false);
  SaveProgress();
  g_board.Clear();
  ApplyVolumesNow();
  StartMenuMusic();
  g_back.SetState(CBack::INGAME, 0, g_saveBlock[SaveSlot::Level]);
  g_mapScene.Setup(kMapBank, a == 1 ? 3 : previous);
}

}  // namespace

void LoadAtMeshesMarkB() {
  LoadMorpherMedia(g_morpher);
  g_meshManager.FindOrAdd(u"media.sfp", 48, g_pageMeshB);
  g_meshManager.FindOrAdd(u"media.sfp", 49, g_pageMeshA);
  g_meshManager.FindOrAdd(u"media.sfp", 50, g_pageSnapshotMesh);
  g_meshManager.FindOrAdd(u"media.sfp", 51, g_pageOverlayMesh);
  g_meshManager.CreateAllBuffers();
  g_textureManager.AddTexture(u"media.sfp", 1, D3DFMT_A8R8G8B8, g_pageTexture);
  g_textureManager.AddTexture(u"media.sfp", 2, D3DFMT_A8R8G8B8, g_pageOverlayTexture);
  TakeCustomCursorSetting();
}

void SetScreenStateB(int state, int a, int b) {
  const int previous = g_screenState;
  UiClearTooltip();
  g_effectsManager.Clear();
  if (state != previous) LeaveState(previous);
  g_screenState = state;

  switch (state) {
    case 0:
      g_back.SetState(CBack::PUBLISHERS, 0, 0);
      g_loadingPhase = 0;
      break;
    case 1:
      g_back.SetState(CBack::SEPPIA, 0, 0);
      g_loadingPhase = 0;
      break;
    case 2:
      g_back.SetState(CBack::LOADING, 0, 0);
      break;
    case 3:
      EnterMenu(a);
      break;
    case 4:
      if (!EnterPlay(a)) return;
      break;
    case 5:
      EnterMap(a, previous);
      break;
    case 6:
      EnterChapterScene(a, b);
      break;
    case 7:
      EnterCredits(a);
      break;
    case 8:
      // Game B's comics open without closing the interface windows.
      if (a == 0) {
        g_back.SetState(CBack::COMICS, 0, 0);
      } else {
        StartMenuMusic();
        g_back.SetState(CBack::COMICS_ENDING, 0, 0);
      }
      break;
    default:
      break;
  }

  UiUpdate(0.0f, 0.0f);
}

int LoadingPieceAlpha(float loadingClock, int piece) {
  const float whole = std::floor(loadingClock);
  const int n = static_cast<int>(whole);
  if (piece < n) return 255;
  if (piece == n) return static_cast<int>((loadingClock - whole) * 255.0f);
  return 0;
}

void RenderLoadingIndicator() {
  if (g_loadingPhase <= 0 || !g_back.picture) return;
  for (int i = 0; i < 6; ++i) {
    const int alpha = LoadingPieceAlpha(g_loadingClock, i);
    if (alpha <= 0) continue;
    const LoadingPiece& p = kLoadingPieces[i];
    const RECT source = {p.left, p.top, p.right, p.bottom};
    const D3DXVECTOR3 position(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
    const DWORD colour = (static_cast<DWORD>(alpha) << 24) | 0x00FFFFFFu;
    g_pSprite->Draw(g_back.picture, &source, nullptr, &position, colour);
  }
}
