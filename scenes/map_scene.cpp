// The map scene's object, its position arithmetic, set-up and device hooks. Drawing is in
// map_scene_render.cpp, the per-frame update in map_scene_update.cpp.
#include "scenes/map_scene.h"

#include <algorithm>

#include "engine/edition_hooks.h"
#include "engine/globals.h"
#include "engine/save_block.h"
#include "engine/sprite_instance.h"
#include "engine/string_table.h"
#include "engine/warp_grid.h"
#include "platform/winfile.h"
#include "scenes/back.h"

CMapScene g_mapScene;
int g_mapEntryMode = 0;

const DWORD ChapterColours[4] = {0x55E5E5F1, 0x55CAE2F8, 0x55CBEC60, 0x55FFFE2E};

namespace {

// Picture entries whose map has swaying parts.
constexpr int kCloudPicture = 45;
constexpr int kReedPicture = 46;

void SetStringText(int id, const std::u16string& text) {
  if (g_pStringTable) g_pStringTable->SetString(id, text.c_str());
}

}  // namespace

// The double modulo keeps the row in 0..3 even for a negative station. Station 6 gives row 2 and
// group 1, so x is stationX[2] + stationStepX.
POINT StationPosition(int station) {
  const MapRoles& map = Roles().map;
  const int row = ((station % 4) + 4) % 4;
  const int group = station / 4;
  POINT p;
  p.x = map.stationX[row] + map.stationStepX * group;
  p.y = map.stationY[row] + map.stationStepY * group;
  return p;
}

CMapScene::~CMapScene() {
  DeleteSwayGrids();
}

int CMapScene::LevelPosition(int& chapter, int& kind) const {
  // Trace: Level 24 with marker -1 gives kind 0, chapter 2 and level 23. Level 24 with marker 2
  // gives kind 3, chapter 1 and level 23. Level 36 with marker 0 gives kind 1, chapter 2 and level
  // 35.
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
  // Level 0 with marker -1 leaves c at -1, which is clamped to 0.
  return std::max(c, 0);
}

int CMapScene::MedallionCount() const {
  int chapter = 1, kind = -1;
  LevelPosition(chapter, kind);
  int n = chapter - 1;
  // In chapter 3, two medallions are shown, or one while the chapter change runs or is about to
  // start.
  if (sequence == 1 || g_mapEntryMode == 2) --n;
  return std::clamp(n, 0, 4);
}

int CMapScene::ButtonCount() {
  return std::clamp(Roles().map.buttonCount, 0, kMapMaxButtons);
}

bool CMapScene::InHotspot(int index) {
  const MapRoles& map = Roles().map;
  if (index < 0 || index >= std::min(map.hotspotCount, kMapMaxHotspots)) return false;
  const MapHotspot& h = map.hotspots[index];
  // The edges are inclusive, so a hotspot of width w covers w + 1 pixels across.
  return g_mouseX >= h.x && g_mouseX <= h.x + h.width && g_mouseY >= h.y && g_mouseY <= h.y + h.height;
}

bool CMapScene::ButtonCircle(int button, float& x, float& y, float& radius) const {
  CSpriteInstance s;
  s.Set(Roles().map.buttonAnimation, 0, 0);
  // The button index is used as the frame within the edition's button animation.
  s.frame = button;
  RECT r;
  s.Bounds(&r, menuBank);
  // An empty or inverted rectangle means the frame has no bounds, so there is no circle.
  if (r.right <= r.left || r.bottom <= r.top) return false;
  x = (r.left + r.right) * 0.5f;
  y = (r.top + r.bottom) * 0.5f;
  // The radius comes from the width alone, so a tall frame's circle does not reach its top and
  // bottom.
  radius = (r.right - r.left) * 0.5f;
  return true;
}

const CSpriteBank* CMapScene::StationBank() {
  return g_back.ChapterBank();
}

int CMapScene::Setup(int menuBankEntry, int previous) {
  return Hooks().setupMap(*this, menuBankEntry, previous);
}

int CMapScene::SetupStationMap(int menuBankEntry, int previous) {
  SelectSavedChoices();

  overlayOpen = 0;
  // The menu view (screen state 3) starts with the interface partly visible; the map starts
  // hidden.
  fade = g_screenState == 3 ? 0.7f : 0.0f;
  timer = 0.0f;
  sequence = 0;
  phase = 0;

  int chapter = 1, kind = -1;
  WritePositionTexts(chapter, kind);

  // The entry mode is chosen before the chapter picture entry, because mode 2 picks the other
  // picture.
  if (previous == 4)
    g_mapEntryMode = 1;
  else if (previous == 6 && g_saveBlock[SaveSlot::SceneMarker] == -1)
    g_mapEntryMode = 2;
  else
    g_mapEntryMode = 0;

  // During a chapter change the old chapter's picture stays until the change swaps it.
  const int entry = g_mapEntryMode == 2 ? chapter + 41 : chapter + 42;
  // If the picture is already loaded, the banks and sway grids are kept. Only the fields reset
  // above change.
  if (entry == chapterBankId) return 0;

  // The old grids are deleted before the bank they were built over is unloaded.
  ReleaseResources();
  if (menuBankEntry >= 0) {
    const int r = menuBank.Load(menuBankEntry);
    if (r != 0) return r;
  }
  const int r = chapterBank.Load(entry);
  // After a failure, chapterBankId stays -1, so the next call loads again instead of returning
  // early.
  if (r != 0) return r;
  // The grids are built only after the chapter bank has loaded, because they read from it.
  BuildSwayGrids(entry);
  chapterBankId = entry;
  return 0;
}

void CMapScene::SelectSavedChoices() {
  const MapRoles& map = Roles().map;
  for (int i = 0; i < kMapMaxButtons; ++i) activated[i] = glow[i] = 0.0f;
  // The save block is range-checked on load, but a slot out of range must not index the arrays.
  const int mode = g_saveBlock[SaveSlot::GameMode];
  const int shape = g_saveBlock[SaveSlot::ShapeChoice];
  const int count = ButtonCount();
  // Each index is also checked against the running game's button count, so a map with fewer
  // buttons is never written past.
  if (mode >= 0 && mode < Roles().boardRules.modeCount && map.firstModeButton + mode < count) {
    activated[map.firstModeButton + mode] = 1.0f;
    // A negative glow marks the button as the selected one.
    glow[map.firstModeButton + mode] = -1.0f;
  }
  if (shape >= 0 && shape < kMapShapeButtons && map.firstShapeButton + shape < count) {
    activated[map.firstShapeButton + shape] = 1.0f;
    glow[map.firstShapeButton + shape] = -1.0f;
  }
}

int CMapScene::WritePositionTexts(int& chapter, int& kind) {
  const MapRoles& map = Roles().map;
  SetStringText(map.scoreString, FormatWide(u"%d", g_saveBlock[SaveSlot::Score]));
  const int level = LevelPosition(chapter, kind);
  // Any kind of 0 or more means one of the chapter's scenes comes next.
  eventDue = kind >= 0 ? 1 : 0;
  if (kind < 0)
    SetStringText(map.positionString,
                  FormatWide(u"%s %d", GetGameString(Roles().stateSwitch.levelWordString).text, level + 1));
  else
    SetStringText(map.positionString,
                  FormatWide(u"%s %d - %d", GetGameString(map.sceneWordString).text, chapter, kind + 1));
  return level;
}

void CMapScene::BuildSwayGrids(int entry) {
  if (entry != kCloudPicture && entry != kReedPicture) return;
  auto* clouds = new CWarpGrid;
  // The reed picture also gets the cloud grid. A grid whose Build fails is deleted and never
  // stored, so swayGrids holds only built grids, and the scene owns them.
  if (clouds->Build(0, 0, 5, 0, 0, &chapterBank, 6, 3)) {
    static const float kCloudSway[12] = {0.2f,  1.0f, 0.7f, -1.0f, -0.2f, -0.9f,
                                         -0.2f, 1.0f, 0.7f, -1.2f, -0.6f, -0.7f};
    for (int i = 0; i < 12; ++i) clouds->SetAmplitude(6 + i, kCloudSway[i]);
    swayGrids.push_back(clouds);
  } else {
    delete clouds;
  }
  if (entry != kReedPicture) return;
  auto* reeds = new CWarpGrid;
  if (reeds->Build(75, 500, 6, 0, 0, &chapterBank, 3, 3)) {
    static const float kReedSway[9] = {0.2f, 1.0f, 0.7f, -1.0f, -0.2f, -0.9f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 9; ++i) reeds->SetAmplitude(i, kReedSway[i]);
    swayGrids.push_back(reeds);
  } else {
    delete reeds;
  }
}

void CMapScene::DeleteSwayGrids() {
  // Clearing the list after the deletes keeps a second call, for example from the destructor after
  // ReleaseResources, from deleting twice.
  for (CWarpGrid* g : swayGrids) delete g;
  swayGrids.clear();
}

void CMapScene::ReleaseResources() {
  DeleteSwayGrids();
  menuBank.Unload();
  chapterBank.Unload();
  chapterBankId = -1;
}

HRESULT CMapScene::OnCreateDevice(IDirect3DDevice9* d, const D3DSURFACE_DESC*) {
  device = d;
  // Stops at the first failing bank. Any non-negative result is reported as 0.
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
  // Both banks are unloaded before their device objects are destroyed.
  ReleaseResources();
  const HRESULT hr = menuBank.OnDestroyDevice();
  // Both banks are always destroyed; if both fail, the menu bank's error is the one returned.
  const HRESULT hr2 = chapterBank.OnDestroyDevice();
  if (hr < 0) return hr;
  return hr2 < 0 ? hr2 : 0;
}
