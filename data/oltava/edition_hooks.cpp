#include "engine/edition_hooks.h"

#include "engine/mesh_manager.h"
#include "engine/texture_manager.h"
#include "game_b/board_b.h"
#include "game_b/board_draw_b.h"
#include "game_b/mesh_instance.h"
#include "game_b/morpher.h"
#include "game_b/shell_b.h"

// Game B's own steps: the key-frame figure beside the shared device resources, the loading
// screen's figure and page meshes and its piece-by-piece indicator, and the page meshes drawn as
// mesh instances; its lightning, reshuffle and won state, its heads-up display and the figure
// over the results panel.
const EditionHooks kOltavaHooks = {
    .createFigure =
        [](IDirect3DDevice9* device) {
          CMeshInstance::SetSources(&g_meshManager, &g_textureManager);
          return g_morpher.OnCreateDevice(device);
        },
    .resetFigure =
        [](IDirect3DDevice9* device, const D3DSURFACE_DESC* backBuffer) {
          CMeshInstance::SetDevice(device);
          g_morpher.OnResetDevice(device, backBuffer);
        },
    .loseFigure = [] { g_morpher.OnLostDevice(); },
    .destroyFigure = [] { g_morpher.OnDestroyDevice(); },
    .loadMeshes = LoadAtMeshesMarkB,
    .renderLoadingProgress = RenderLoadingIndicator,
    .drawPageMesh = DrawPageMeshInstance,
    .beginReshuffleFigure = [] { g_morpher.SetFramePair(1, 2); },
    .updateResultsFigure = [](float dt, float time) { g_morpher.Update(dt, time); },
    .updateLightning = UpdateLightningB,
    .updateReshuffle = UpdateReshuffleB,
    .updateWon = UpdateWonB,
    .renderReshuffle = RenderReshuffleB,
    .renderHud = RenderHudB,
    .renderResultsFigures = RenderResultsFigureB,
};
