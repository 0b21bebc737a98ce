// The chapter map of screen state 5 and, in a reduced view, the moving picture behind the main
// menu of screen state 3. One instance, g_mapScene.
#pragma once

#include <vector>

#include "engine/sprite_bank.h"
#include "platform/d3d9.h"
#include "platform/wintypes.h"

class CWarpGrid;

class CMapScene {
 public:
  CMapScene() = default;
  ~CMapScene();
  CMapScene(const CMapScene&) = delete;
  CMapScene& operator=(const CMapScene&) = delete;

  // Where the profile stands, from the save block's Level and SceneMarker: chapter (1-based),
  // kind (-1 a level is next, 0 the chapter's opening scene, 1 and 2 the mid-chapter scenes, 3
  // the closing scene of the chapter just finished) and, returned, the level shown as played last.
  int LevelPosition(int& chapter, int& kind) const;
  // Set-up when the menu (3) or the map (5) is entered; previous is the screen state left.
  int Setup(int menuBankEntry, int previous);
  void Update(float dt, float time, bool menuView);
  void Render(float dt, float time, bool menuView);
  // Deletes the sway grids and unloads both banks.
  void ReleaseResources();

  HRESULT OnCreateDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBuffer);
  HRESULT OnLostDevice();
  HRESULT OnDestroyDevice();

  IDirect3DDevice9* device = nullptr;
  CSpriteBank menuBank;
  CSpriteBank chapterBank;
  BYTE eventDue = 0;
  int sequence = 0;
  int phase = 0;
  float timer = 0;
  int chapterBankId = -1;
  float activated[10] = {};
  float glow[10] = {};
  BYTE overlayOpen = 0;
  float fade = 0;
  std::vector<CWarpGrid*> swayGrids;
};

extern CMapScene g_mapScene;
// How the map was entered: 1 from play, 2 chapter change, else 0.
extern int g_mapEntryMode;
