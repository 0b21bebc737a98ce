// The steps in which an edition behaves in its own way, as a table of routines. Each hook starts
// as game A's routine (or as doing nothing where game A has no such step); an edition whose steps
// differ sets its own in its data folder (game B's in data/oltava/edition_hooks.cpp). Shared code
// calls them through Hooks() and never asks which game runs. Values that differ are not hooks:
// they are roles (engine/edition_roles.h).
#pragma once

#include "board/board.h"
#include "engine/device_callbacks.h"
#include "engine/frame_move.h"
#include "engine/transitions.h"
#include "platform/d3d9.h"
#include "scenes/back.h"
#include "scenes/map_scene.h"

struct EditionHooks {
  // --- device and loading screen ---
  // The key-frame figure's device resources, handed the device after the mesh and texture
  // managers (a failed create fails the device's create).
  HRESULT (*createFigure)(IDirect3DDevice9* device) = [](IDirect3DDevice9*) -> HRESULT { return 0; };
  void (*resetFigure)(IDirect3DDevice9* device,
                      const D3DSURFACE_DESC* backBuffer) = [](IDirect3DDevice9*, const D3DSURFACE_DESC*) {};
  void (*loseFigure)() = [] {};
  void (*destroyFigure)() = [] {};
  // The loading screen's mesh step (its second mark) and the loading progress over its picture.
  void (*loadMeshes)() = LoadAtMeshesMark;
  void (*renderLoadingProgress)() = RenderLoadingBar;
  // One page mesh of the page transition, under the world transform and texture already set.
  void (*drawPageMesh)(IDirect3DDevice9* device, int meshIndex) = DrawBuiltPageMesh;

  // --- play screen ---
  // A reshuffle begins (the figure's frames) and the figure's step in the results state.
  void (*beginReshuffleFigure)() = [] {};
  void (*updateResultsFigure)(float dt, float time) = [](float, float) {};
  // One frame of the running lightning, of the running reshuffle and of the won state.
  void (*updateLightning)(CBoard& board, float dt) = [](CBoard& b, float dt) {
    b.UpdateLightningStrikes(dt);
  };
  void (*updateReshuffle)(CBoard& board, float dt) = [](CBoard& b, float dt) { b.UpdateReshuffleSweep(dt); };
  void (*updateWon)(CBoard& board, float dt) = [](CBoard& b, float dt) { b.UpdateWonCountdown(dt); };
  // What the running reshuffle draws over the board.
  void (*renderReshuffle)(CBoard& board, float time) = [](CBoard&, float) {};
  // The heads-up display and the figures beside the results panel (a: the panel's fade).
  void (*renderHud)(CBoard& board, float time) = [](CBoard& b, float time) { b.RenderHudColumn(time); };
  void (*renderResultsFigures)(CBoard& board, float a) = [](CBoard& b, float a) {
    b.RenderSlidingFigures(a);
  };

  // --- chapter map ---
  int (*setupMap)(CMapScene& map, int menuBankEntry, int previous) =
      [](CMapScene& m, int entry, int previous) { return m.SetupStationMap(entry, previous); };
  void (*updateMap)(CMapScene& map, float dt, float time, bool menuView) =
      [](CMapScene& m, float dt, float time, bool menuView) { m.UpdateStationMap(dt, time, menuView); };
  void (*renderMap)(CMapScene& map, float dt, float time, bool menuView) =
      [](CMapScene& m, float dt, float time, bool menuView) { m.RenderStationMap(dt, time, menuView); };
  void (*drawMapProgress)(CMapScene& map, float time) = [](CMapScene& m, float time) {
    m.DrawStationColumn(time);
  };

  // --- background: menu, chapter background, comics ---
  int (*enterMenu)(CBack& back) = [](CBack& b) { return b.EnterMenu(); };
  void (*renderMenu)(CBack& back, float time) = [](CBack& b, float time) { b.RenderMenu(time); };
  // The menu's own particles (game A's menu has none).
  void (*updateMenuAmbient)(CBack& back, float dt) = [](CBack&, float) {};
  void (*renderIngame)(CBack& back) = [](CBack& b) { b.RenderIngame(); };
  int (*enterComic)(CBack& back, bool ending) = [](CBack& b, bool ending) { return b.EnterComic(ending); };
  void (*updateComic)(CBack& back, float dt) = [](CBack& b, float dt) { b.UpdateComic(dt); };
  // The comic's end actions, once the pending latch is cleared.
  void (*endComic)(CBack& back) = [](CBack& b) { b.EndComic(); };
  void (*renderComic)(CBack& back, float time) = [](CBack& b, float time) { b.RenderComic(time); };
  // The comic's own sprite set's device steps, before the background's set.
  HRESULT(*createComicBank)
  (CBack& back, IDirect3DDevice9* device) = [](CBack& b, IDirect3DDevice9* device) -> HRESULT {
    return b.comic.bank.OnCreateDevice(device);
  };
  void (*loseComicBank)(CBack& back) = [](CBack& b) { b.comic.bank.OnLostDevice(); };
  // The destroyed device takes the comic bank's pictures; its tracks go with them.
  void (*destroyComicBank)(CBack& back) = [](CBack& b) {
    b.comic.bank.OnDestroyDevice();
    b.comic.ResetTracks();
  };
};

// The running edition's hooks.
const EditionHooks& Hooks();

extern const EditionHooks kBrakmereHooks;
extern const EditionHooks kOltavaHooks;
