#include "scenes/map_scene.h"

#include <algorithm>

#include "engine/save_block.h"
#include "engine/warp_grid.h"

CMapScene g_mapScene;
int g_mapEntryMode = 0;

CMapScene::~CMapScene() {
  for (CWarpGrid* g : swayGrids) delete g;
  swayGrids.clear();
}

int CMapScene::LevelPosition(int& chapter, int& kind) const {
  const int level = g_saveBlock[SaveSlot::Level];
  const int marker = g_saveBlock[SaveSlot::SceneMarker];
  kind = -1;
  int c = level;
  chapter = level / 24 + 1;
  if (level % 24 == 0 && marker == -1) {
    kind = 0;
    c = level - 1;
  }
  if (c % 24 == 0 && marker == 2) {
    kind = 3;
    c = c - 1;
    chapter = level / 24;
  }
  if (c % 24 == 12 && (marker == 0 || marker == 1)) {
    kind = marker + 1;
    c = c - 1;
  }
  return std::max(c, 0);
}

int CMapScene::Setup(int, int) {
  return 0;
}

void CMapScene::Update(float, float, bool) {}

void CMapScene::Render(float, float, bool) {}

void CMapScene::ReleaseResources() {
  for (CWarpGrid* g : swayGrids) {
    delete g;
  }
  swayGrids.clear();
  menuBank.Unload();
  chapterBank.Unload();
  chapterBankId = -1;
}

HRESULT CMapScene::OnCreateDevice(IDirect3DDevice9* d, const D3DSURFACE_DESC*) {
  device = d;
  HRESULT hr = menuBank.OnCreateDevice(d);
  if (hr < 0) return hr;
  hr = chapterBank.OnCreateDevice(d);
  return hr < 0 ? hr : 0;
}

HRESULT CMapScene::OnLostDevice() {
  HRESULT hr = menuBank.OnLostDevice();
  if (hr < 0) return hr;
  hr = chapterBank.OnLostDevice();
  return hr < 0 ? hr : 0;
}

HRESULT CMapScene::OnDestroyDevice() {
  ReleaseResources();
  HRESULT hr = menuBank.OnDestroyDevice();
  HRESULT hr2 = chapterBank.OnDestroyDevice();
  if (hr < 0) return hr;
  return hr2 < 0 ? hr2 : 0;
}
