/*
 * Runs the background object as a state machine with its own resources per state. SetState
 * releases what the old state held, resets the zoom and calls the new state's entry step, some
 * directly and some through the edition's hooks. Update eases the zoom, runs a pending comic end
 * and then the state's update. Render flushes the shared sprite batch, applies the zoom as the
 * device's world transform and draws the state. The picture texture, the sprite bank, the warp
 * grids and the floating-sprite records belong to this object; ReleaseResources and the destructor
 * free them. The device callbacks forward to the comic bank's hooks and to the sprite bank.
 */
#include "scenes/back.h"

#include <memory>

#include "board/board.h"
#include "engine/edition_hooks.h"
#include "engine/edition_roles.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/log.h"
#include "engine/pack_file.h"
#include "engine/save_block.h"
#include "engine/shared_sprite.h"
#include "engine/warp_grid.h"
#include "game_b/floating_sprite.h"
#include "platform/d3dx9.h"
#include "platform/d3dx9sprite.h"
#include "platform/d3dx9tex.h"
#include "scenes/map_scene.h"
#include "scenes/publishers.h"

CBack g_back;
CSpriteInstance g_carriedItemSprite;

namespace {

// The media.sfp entries of the loading and sepia pictures come from the edition's roles, so each
// game names its own.
int LoadingPictureEntry() {
  return Roles().back.loadingPicture;
}
int SepiaPictureEntry() {
  return Roles().back.sepiaPicture;
}
constexpr int kMenuBank = 35;
// The chapter backgrounds, for chapters 1 to 4.
int ChapterBankNumber(int chapter) {
  // Chapters lie four banks apart: chapter 1 is bank base + 4 and chapter 4 is base + 16.
  return 4 * chapter + Roles().back.chapterBankBase;
}
constexpr int kFirstChapter = 1;
constexpr int kLastChapter = 4;

// The menu banner's warp grid: animation 2 laid at (515, 0) over 3 columns and 6 rows, with the
// sway amplitudes of rows 1 to 5 (row 0, the top edge, stands still).
constexpr int kBannerAnimation = 2;
constexpr int kBannerX = 515;
constexpr int kBannerY = 0;
constexpr int kBannerCols = 3;
constexpr int kBannerRows = 6;
// One row of amplitudes per swaying grid row; EnterMenu reads row r from entry r - 1.
constexpr float kBannerAmplitudes[5][3] = {
    {1.2f, 1.0f, 0.7f}, {-1.0f, -0.2f, -1.7f}, {0.2f, 1.0f, 0.7f}, {-1.2f, -0.6f, -0.7f}, {1.0f, 2.0f, 1.0f},
};

// Zoom units per unit of dt: going from 1.0 to 2.0 takes 4 seconds.
constexpr float kZoomSpeed = 0.25f;

}  // namespace

CBack::CBack() {
  comic.ResetTracks();
}

// Frees what ReleaseResources frees and also the comic bank, but leaves the board's events alone.
CBack::~CBack() {
  comic.bank.Unload();
  for (CWarpGrid* g : warpGrids) delete g;
  warpGrids.clear();
  FreeRecords();
  if (picture) picture->Release();
  picture = nullptr;
  bank.Unload();
}

// The records are owned, so they are deleted before the vector is emptied.
void CBack::FreeRecords() {
  for (FloatingSprite* r : records) delete r;
  records.clear();
}

void CBack::ReleasePicture() {
  if (picture) picture->Release();
  picture = nullptr;
}

// A repeat call with the same state and arguments keeps the loaded resources. For example,
// SetState(SCENE, 3, -1) twice rebuilds the scene only once.
int CBack::SetState(int newState, int a, int b) {
  if (newState == state && a == argA && b == argB) return 0;
  argA = a;
  argB = b;
  // ReleaseResources leaves the state at NONE, so a failed entry returns with NONE recorded and
  // only the new arguments stored.
  ReleaseResources();
  zoomTarget = zoom = 1.0f;
  focusX = focusY = offsetX = offsetY = 0;
  // Cleared before the entry step, so a comic that cannot start sets it again and Update then runs
  // the comic's end actions.
  comicEndPending = 0;

  int result = 0;
  switch (newState) {
    case PUBLISHERS:
      // A list that cannot be shown hands over to the sepia intro at once; that re-entered this
      // object, so nothing of it may be touched here any more.
      result = EnterPublishers();
      if (result != 0) return result;
      break;
    case LOADING:
      result =
          EnterPicture(LoadingPictureEntry(),
                       "CBack::Could not load loading texture!(Device is NULL)  Could not change state to "
                       "LOADING\n",
                       "CBack::Could not load LOADING texture! Could not change state to LOADING\n");
      if (result != 0) return result;
      step = 0;
      stepTimer = 0;
      break;
    case SEPPIA:
      result =
          EnterPicture(SepiaPictureEntry(),
                       "CBack::Could not load loading texture!(Device is NULL)  Could not change state to "
                       "SEPPIA\n",
                       "CBack::Could not load SEPPIA INTRO texture! Could not change state to SEPPIA\n");
      if (result != 0) return result;
      step = 0;
      stepTimer = 0;
      stepTimer2 = 1.0f;
      break;
    case MENU:
      // The edition's hook picks the menu's entry step; a nonzero result leaves the state at NONE.
      result = Hooks().enterMenu(*this);
      if (result != 0) return result;
      break;
    case INGAME:
      result = EnterIngame();
      if (result != 0) return result;
      break;
    case COMICS:
    case COMICS_ENDING:
      result = Hooks().enterComic(*this, newState == COMICS_ENDING);
      if (result != 0) return result;
      break;
    case SCENE:
      result = EnterScene(a, b);
      if (result != 0) return result;
      break;
    default:
      // 8, 9 and any other value load nothing and are only recorded.
      break;
  }
  // The state is recorded only after its entry step succeeded.
  state = newState;
  return 0;
}

int CBack::EnterPublishers() {
  std::vector<std::u16string> names;
  if (!ReadPublisherList(names) || names.empty()) {
    // Returning 1 keeps SetState from recording PUBLISHERS over the state the screen switch has
    // already set.
    SetScreenState(1, 0, 0);
    return 1;
  }
  splashNames = std::move(names);
  // The count stays set after ReleaseResources empties the names; UpdatePublishers compares the
  // index against this count.
  splashCount = static_cast<int>(splashNames.size());
  const HRESULT hr = LoadSplash(0);
  if (FAILED(hr)) {
    LogText("failed loading first splash texture\n");
    SetScreenState(1, 0, 0);
    // The HRESULT goes back as the int result, so any failure code reads as nonzero in SetState.
    return hr;
  }
  splashIndex = splashPhase = 0;
  splashTimer = 0;
  return 0;
}

HRESULT CBack::LoadSplash(int index) {
  // The old splash goes first, so a failed load leaves no picture at all rather than the previous
  // one.
  ReleasePicture();
  if (!device) return E_FAIL;
  if (index < 0 || index >= static_cast<int>(splashNames.size())) return E_FAIL;
  const std::u16string path = PublishersFolder() + splashNames[static_cast<std::size_t>(index)];
  // One mip level with no filtering keeps the splash at its source pixels when it is drawn 1:1.
  HRESULT hr = D3DXCreateTextureFromFileExW(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                            D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                            D3DX_FILTER_NONE, 0, nullptr, nullptr, &picture);
  if (FAILED(hr)) picture = nullptr;
  return hr;
}

// Returns 1 without a device; otherwise returns the texture creation's HRESULT, or E_FAIL when the
// entry cannot be read or is empty.
int CBack::EnterPicture(int entry, const char* noDeviceLog, const char* failLog) {
  if (!device) {
    LogText(noDeviceLog);
    return 1;
  }
  std::vector<BYTE> bytes;
  HRESULT hr = E_FAIL;
  if (g_packFile.ReadEntry(u"media.sfp", entry, bytes) && !bytes.empty()) {
    hr = D3DXCreateTextureFromFileInMemoryEx(
        device, bytes.data(), static_cast<UINT>(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
        D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr, &picture);
  }
  // The pack is closed whether or not the read worked.
  g_packFile.Close();
  if (FAILED(hr)) {
    picture = nullptr;
    LogText(failLog);
    return hr;
  }
  return 0;
}

int CBack::EnterMenu() {
  const int result = bank.Load(kMenuBank);
  if (result != 0) return result;
  // The glows and activations start at rest, so no item enters the menu already pressed.
  for (int i = 0; i < 4; ++i) itemActivated[i] = itemGlow[i] = 0;
  auto grid = std::make_unique<CWarpGrid>();
  if (grid->Build(kBannerX, kBannerY, kBannerAnimation, 0, 0, &bank, kBannerCols, kBannerRows)) {
    for (int row = 1; row < kBannerRows; ++row) {
      for (int col = 0; col < kBannerCols; ++col) {
        // Point index = row × 3 + column: row 2, column 1 is point 7, which takes -0.2.
        grid->SetAmplitude(row * kBannerCols + col, kBannerAmplitudes[row - 1][col]);
      }
    }
  }
  // The vector takes ownership; ReleaseResources deletes the grid. A grid whose Build failed keeps
  // its default amplitudes.
  warpGrids.push_back(grid.release());
  step = 0;
  return 0;
}

int CBack::EnterIngame() {
  int chapter = kFirstChapter, kind = -1;
  // Only the chapter is used here; the kind is left as read.
  g_mapScene.LevelPosition(chapter, kind);
  // The chapter comes from the saved level: a save past the last chapter keeps its background.
  if (chapter < kFirstChapter) chapter = kFirstChapter;
  if (chapter > kLastChapter) chapter = kLastChapter;
  // Kept for RenderIngame, whose extra layers depend on which chapter bank is loaded.
  sceneBank = ChapterBankNumber(chapter);
  return bank.Load(sceneBank);
}

void CBack::ReleaseResources() {
  // Board events are cleared on every state change as well as on device loss of the state.
  g_board.ClearEvents();
  state = NONE;
  ReleasePicture();
  bank.Unload();
  // The count keeps its value until the next list is read.
  splashNames.clear();
  for (CWarpGrid* g : warpGrids) delete g;
  warpGrids.clear();
  FreeRecords();
}

// The zoom itself is not touched here; Update moves it at kZoomSpeed towards the target.
void CBack::SetZoom(float target, float fx, float fy) {
  zoomTarget = target;
  focusX = fx;
  focusY = fy;
}

void CBack::Update(float dt, float time) {
  if (zoom < zoomTarget) {
    zoom += kZoomSpeed * dt;
    // Clamped so the step cannot overshoot: zoom 1.9, target 2, dt 0.5 gives 2.025, then 2.0.
    if (zoom > zoomTarget) zoom = zoomTarget;
  } else if (zoom > zoomTarget) {
    zoom -= kZoomSpeed * dt;
    if (zoom < zoomTarget) zoom = zoomTarget;
  }
  // Subtracting (zoom - 1) × half the 800 × 600 screen keeps the screen centre in place. At zoom 2
  // with no focus the offset is -400, and x 400 scales to 800 and moves back to 400.
  offsetX = focusX - (zoom - 1.0f) * 800.0f * 0.5f;
  offsetY = focusY - (zoom - 1.0f) * 600.0f * 0.5f;

  // A comic that could not start leaves the comics screen through its end actions.
  if (comicEndPending) {
    // Cleared before the hook, so the end actions are requested only once.
    comicEndPending = 0;
    Hooks().endComic(*this);
    return;
  }

  switch (state) {
    case PUBLISHERS:
      // Its false result needs no check, because nothing after the switch touches the object.
      UpdatePublishers(dt);
      break;
    case LOADING:
      UpdateLoading(dt);
      break;
    case SEPPIA:
      UpdateSepia(dt);
      break;
    case MENU:
      UpdateMenu(dt, time);
      break;
    case INGAME:
      // The chapter background's own motion is the ambient effects'.
      UpdateAmbientEffects(dt, time);
      break;
    case COMICS:
    case COMICS_ENDING:
      Hooks().updateComic(*this, dt);
      break;
    case SCENE:
      UpdateScene(dt, time);
      break;
    default:
      // 0, 8 and 9 have no update.
      break;
  }
}

void CBack::SetWorld() {
  if (!device) return;
  D3DXMATRIX scaling, translation, world;
  // The world is scaling followed by translation: points are scaled about the origin, then shifted
  // by the offset.
  D3DXMatrixScaling(&scaling, zoom, zoom, 0.0f);
  D3DXMatrixTranslation(&translation, offsetX, offsetY, 0.0f);
  D3DXMatrixMultiply(&world, &scaling, &translation);
  device->SetTransform(D3DTS_WORLD, &world);
}

void CBack::DrawPicture(const RECT& source, float x, float y, D3DCOLOR colour) {
  // Without a picture, as after a failed load or release, nothing is drawn.
  if (!picture || !g_pSprite) return;
  D3DXVECTOR3 position(x, y, 0.0f);
  g_pSprite->Draw(picture, &source, nullptr, &position, colour);
}

void CBack::DrawFrame(int animation, int frame, int x, int y, D3DCOLOR colour) {
  // A throwaway instance draws one frame of the state's bank with no animation state kept.
  CSpriteInstance sprite;
  sprite.Set(animation, x, y);
  sprite.frame = frame;
  sprite.colour = colour;
  sprite.Draw(bank);
}

void CBack::Render(float time) {
  if (!g_pSprite) return;
  // Flushing first keeps sprites queued earlier from being drawn under this object's world
  // transform. The closing flush and SetWorld push this object's sprites out and leave the zoom's
  // transform set.
  g_pSprite->Flush();
  SetWorld();
  switch (state) {
    case PUBLISHERS:
      RenderPublishers();
      break;
    case LOADING:
      RenderLoading();
      break;
    case SEPPIA:
      RenderSepia();
      break;
    case MENU:
      Hooks().renderMenu(*this, time);
      break;
    case INGAME:
      Hooks().renderIngame(*this);
      break;
    case COMICS:
    case COMICS_ENDING:
      Hooks().renderComic(*this, time);
      break;
    case SCENE:
      RenderScene(time);
      break;
    default:
      // 0, 8 and 9 draw nothing.
      break;
  }
  g_pSprite->Flush();
  SetWorld();
}

void CBack::OnClick(int x, int y) {
  // Only the menu and the chapter scene take presses; other states ignore them.
  if (state == MENU) OnMenuClick(x, y);
  if (state == SCENE) OnSceneClick(x, y);
}

HRESULT CBack::OnCreateDevice(IDirect3DDevice9* d, const D3DSURFACE_DESC*) {
  // Stored first because the entry steps and SetWorld return early without a device.
  device = d;
  HRESULT hr = Hooks().createComicBank(*this, d);
  // A failed comic bank stops here, before the sprite bank gets the device.
  if (hr < 0) return hr;
  return bank.OnCreateDevice(d);
}

void CBack::OnLostDevice() {
  Hooks().loseComicBank(*this);
  bank.OnLostDevice();
}

void CBack::OnDestroyDevice() {
  // ReleaseResources leaves the state at NONE, so a later SetState with the old state and
  // arguments reloads instead of returning early.
  ReleaseResources();
  Hooks().destroyComicBank(*this);
  bank.OnDestroyDevice();
}
