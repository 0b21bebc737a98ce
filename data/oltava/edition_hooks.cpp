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
// over the results panel; its chapter map (the book), menu, chapter background and page comics.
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
    .setupMap = [](CMapScene& map, int menuBankEntry,
                   int previous) { return map.SetupB(menuBankEntry, previous); },
    .updateMap = [](CMapScene& map, float dt, float time, bool) { map.UpdateB(dt, time); },
    .renderMap = [](CMapScene& map, float, float time, bool) { map.RenderB(time); },
    .drawMapProgress = [](CMapScene& map, float) { map.DrawProgressB(); },
    .enterMenu = [](CBack& back) { return back.EnterMenuB(); },
    .renderMenu = [](CBack& back, float time) { back.RenderMenuB(time); },
    .updateMenuAmbient = [](CBack& back, float dt) { back.UpdateMenuAmbientB(dt); },
    .renderIngame = [](CBack& back) { back.RenderIngameB(); },
    .enterComic = [](CBack& back, bool ending) { return back.EnterPageComic(ending); },
    .updateComic = [](CBack& back, float dt) { back.UpdatePageComic(dt); },
    .endComic = [](CBack& back) { back.EndPageComic(); },
    .renderComic = [](CBack& back, float) { back.RenderPageComic(); },
    // No comic bank: the page comics are pages of one picture.
    .createComicBank = [](CBack&, IDirect3DDevice9*) -> HRESULT { return 0; },
    .loseComicBank = [](CBack&) {},
    .destroyComicBank = [](CBack&) {},
};
