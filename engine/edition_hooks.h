// The steps in which an edition behaves in its own way, as a table of routines. Each hook starts
// as game A's routine (or as doing nothing where game A has no such step); an edition whose steps
// differ sets its own in its data folder (game B's in data/oltava/edition_hooks.cpp). Shared code
// calls them through Hooks() and never asks which game runs. Values that differ are not hooks:
// they are roles (engine/edition_roles.h).
#pragma once

#include "engine/device_callbacks.h"
#include "engine/frame_move.h"
#include "engine/transitions.h"
#include "platform/d3d9.h"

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
};

// The running edition's hooks.
const EditionHooks& Hooks();

extern const EditionHooks kBrakmereHooks;
extern const EditionHooks kOltavaHooks;
