#include "engine/edition_hooks.h"

#include "engine/mesh_manager.h"
#include "engine/texture_manager.h"
#include "game_b/mesh_instance.h"
#include "game_b/morpher.h"
#include "game_b/shell_b.h"

// Game B's own steps: the key-frame figure beside the shared device resources, the loading
// screen's figure and page meshes and its piece-by-piece indicator, and the page meshes drawn as
// mesh instances.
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
};
