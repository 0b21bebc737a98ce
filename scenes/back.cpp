#include "scenes/back.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "board/board.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/log.h"
#include "engine/pack_file.h"
#include "engine/shared_sprite.h"
#include "engine/warp_grid.h"
#include "platform/d3dx9.h"
#include "platform/d3dx9sprite.h"
#include "platform/d3dx9tex.h"
#include "platform/winfile.h"
#include "scenes/map_scene.h"

CBack g_back;
CSpriteInstance g_carriedItemSprite;

namespace {

constexpr int kSplashNameUnits = 255;
constexpr int kLoadingPictureEntry = 57;
constexpr int kSepiaPictureEntry = 50;
constexpr int kMenuBank = 35;

template <typename T>
void SafeReleasePtr(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Reads one line of at most 254 characters; false at the end of the file.
bool ReadSplashLine(FILE* file, char* line) {
  return std::fgets(line, 255, file) != nullptr;
}

// A line names a picture when its length with its line break is more than 3 characters.
bool SplashLineCounts(const char* line) {
  return std::strlen(line) > 3;
}

}  // namespace

void CComic::ResetTracks() {
  for (CComicTrack& t : tracks) {
    t.animation = 0;
    t.frame = -1;
    t.x0 = t.y0 = t.x1 = t.y1 = 0;
    t.scale0 = t.scale1 = 1;
    t.rotation0 = t.rotation1 = 0;
    for (int i = 0; i < 4; ++i) t.colour0[i] = t.colour1[i] = 1;
  }
}

CBack::CBack() {
  comic.ResetTracks();
}

CBack::~CBack() {
  if (splashNames) {
    for (int i = 0; i < splashCount; ++i) delete[] splashNames[i];
    delete[] splashNames;
    splashNames = nullptr;
  }
  for (CWarpGrid* g : warpGrids) delete g;
  warpGrids.clear();
  SafeReleasePtr(picture);
}

int CBack::SetState(int newState, int a, int b) {
  if (newState == state && a == argA && b == argB) return 0;
  argA = a;
  argB = b;
  ReleaseResources();
  zoomTarget = zoom = 1.0f;
  focusX = focusY = offsetX = offsetY = 0;

  int result = 0;
  switch (newState) {
    case PUBLISHERS:
      result = EnterPublishers();
      // The splashes hand over to the sepia intro themselves when they cannot be shown; the
      // state entered there stands.
      if (result != 0) return result;
      break;
    case LOADING:
      result =
          EnterPicture(kLoadingPictureEntry,
                       "CBack::Could not load loading texture!(Device is NULL)  Could not change state to "
                       "LOADING\n",
                       "CBack::Could not load LOADING texture! Could not change state to LOADING\n");
      if (result != 0) return result;
      step = 0;
      stepTimer = 0;
      break;
    case SEPPIA:
      result =
          EnterPicture(kSepiaPictureEntry,
                       "CBack::Could not load loading texture!(Device is NULL)  Could not change state to "
                       "SEPPIA\n",
                       "CBack::Could not load SEPPIA INTRO texture! Could not change state to SEPPIA\n");
      if (result != 0) return result;
      step = 0;
      stepTimer = 0;
      stepTimer2 = 1.0f;
      break;
    case MENU:
      result = bank.Load(kMenuBank);
      if (result != 0) return result;
      for (int i = 0; i < 4; ++i) itemActivated[i] = itemGlow[i] = 0;
      step = 0;
      break;
    case INGAME: {
      int chapter = 1, kind = -1;
      g_mapScene.LevelPosition(chapter, kind);
      sceneBank = 4 * chapter + 17;
      result = bank.Load(sceneBank);
      if (result != 0) return result;
      break;
    }
    default:
      break;
  }
  state = newState;
  return 0;
}

int CBack::EnterPublishers() {
  WCHAR path[MAX_PATH];
  swprintf_s(path, MAX_PATH, u"%sPublishers\\publishers.dat", g_exeFolder);
  FILE* file = _wfopen(path, u"rt");
  if (!file) {
    SetScreenState(1, 0, 0);
    return 1;
  }
  char line[256];
  int count = 0;
  while (ReadSplashLine(file, line)) {
    if (SplashLineCounts(line)) ++count;
  }
  if (count == 0) {
    std::fclose(file);
    SetScreenState(1, 0, 0);
    return 1;
  }
  std::fseek(file, 0, SEEK_SET);
  splashNames = new WCHAR*[static_cast<size_t>(count)];
  splashCount = count;
  for (int i = 0; i < count; ++i) {
    splashNames[i] = new WCHAR[kSplashNameUnits]();
    while (ReadSplashLine(file, line)) {
      if (!SplashLineCounts(line)) continue;
      std::u16string wide = FromUtf8(line);
      wcsncpy_s(splashNames[i], kSplashNameUnits, wide.c_str(), _TRUNCATE);
      std::size_t len = wcslen(splashNames[i]);
      if (len > 0 && (splashNames[i][len - 1] == u'\n' || splashNames[i][len - 1] == u'\r')) {
        splashNames[i][len - 1] = 0;
      }
      break;
    }
  }
  std::fclose(file);
  HRESULT hr = LoadSplash(0);
  if (FAILED(hr)) {
    LogMessage("failed loading first splash texture\n");
    SetScreenState(1, 0, 0);
    return hr;
  }
  splashIndex = splashPhase = 0;
  splashTimer = 0;
  return 0;
}

HRESULT CBack::LoadSplash(int index) {
  SafeReleasePtr(picture);
  if (!device) return E_FAIL;
  if (!splashNames || index < 0 || index >= splashCount) return E_FAIL;
  // The names come from a file: only a plain file name inside the Publishers folder is opened.
  for (const WCHAR* c = splashNames[index]; *c; ++c)
    if (*c == u'\\' || *c == u'/' || *c == u':') return E_FAIL;
  WCHAR path[MAX_PATH];
  swprintf_s(path, MAX_PATH, u"%sPublishers\\%s", g_exeFolder, splashNames[index]);
  HRESULT hr = D3DXCreateTextureFromFileExW(device, path, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                            D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr,
                                            nullptr, &picture);
  if (FAILED(hr)) picture = nullptr;
  return hr;
}

int CBack::EnterPicture(int entry, const char* noDeviceLog, const char* failLog) {
  if (!device) {
    LogText(noDeviceLog);
    return 1;
  }
  int size = 0;
  std::unique_ptr<BYTE[]> bytes = g_packFile.ReadEntry(u"media.sfp", entry, size);
  HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
      device, bytes.get(), static_cast<UINT>(bytes ? size : 0), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
      D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr, &picture);
  if (FAILED(hr)) {
    picture = nullptr;
    LogText(failLog);
    return hr;
  }
  return 0;
}

void CBack::ReleaseResources() {
  g_board.ClearEvents();
  state = NONE;
  SafeReleasePtr(picture);
  bank.Unload();
  if (splashNames && splashCount >= 1) {
    for (int i = 0; i < splashCount; ++i) delete[] splashNames[i];
    delete[] splashNames;
    splashNames = nullptr;
  }
  for (CWarpGrid* g : warpGrids) {
    delete g;
  }
  warpGrids.clear();
}

void CBack::SetZoom(float target, float fx, float fy) {
  zoomTarget = target;
  focusX = fx;
  focusY = fy;
}

void CBack::Update(float dt, float /*time*/) {
  if (zoom < zoomTarget) {
    zoom += 0.25f * dt;
    if (zoom > zoomTarget) zoom = zoomTarget;
  } else if (zoom > zoomTarget) {
    zoom -= 0.25f * dt;
    if (zoom < zoomTarget) zoom = zoomTarget;
  }
  offsetX = focusX - (zoom - 1.0f) * 800.0f * 0.5f;
  offsetY = focusY - (zoom - 1.0f) * 600.0f * 0.5f;

  switch (state) {
    case PUBLISHERS:
      UpdatePublishers(dt);
      break;
    case LOADING:
      if (step == 0) {
        stepTimer += dt;
        if (stepTimer >= 1.0f) {
          stepTimer = 1.0f;
          step = 1;
        }
      } else {
        stepTimer = 1.0f;
      }
      break;
    case SEPPIA:
      if (stepTimer2 > 0) {
        stepTimer2 -= dt;
        if (stepTimer2 <= 0) {
          ++step;
          stepTimer2 = 1.0f;
          if (step == 4) SafeReleasePtr(picture);
        }
      }
      break;
    default:
      break;
  }
}

void CBack::UpdatePublishers(float dt) {
  if (splashPhase == 0) {
    splashTimer += 2.0f * dt;
    if (splashTimer >= 1.0f) {
      splashPhase = 1;
      splashTimer = 0;
    }
  } else if (splashPhase == 1) {
    splashTimer += dt;
    if (g_keyPressed || g_leftButton != 0 || g_rightButton != 0) splashTimer = 2.0f;
    if (splashTimer >= 2.0f) {
      splashPhase = 2;
      splashTimer = 1.0f;
    }
  } else {
    splashTimer -= 2.0f * dt;
    if (splashTimer <= 0) {
      ++splashIndex;
      splashTimer = 0;
      splashPhase = 0;
      if (splashIndex < splashCount) {
        if (FAILED(LoadSplash(splashIndex))) {
          LogMessage("failed loading splash texture\n");
          SetScreenState(1, 0, 0);
        }
      } else {
        SetScreenState(1, 0, 0);
      }
    }
  }
}

void CBack::SetWorld() {
  if (!device) return;
  D3DXMATRIX scaling, translation, world;
  D3DXMatrixScaling(&scaling, zoom, zoom, 0.0f);
  D3DXMatrixTranslation(&translation, offsetX, offsetY, 0.0f);
  D3DXMatrixMultiply(&world, &scaling, &translation);
  device->SetTransform(D3DTS_WORLD, &world);
}

void CBack::DrawPicture(const RECT& source, float x, float y, D3DCOLOR colour) {
  if (!picture || !g_pSprite) return;
  D3DXVECTOR3 position(x, y, 0.0f);
  g_pSprite->Draw(picture, &source, nullptr, &position, colour);
}

void CBack::Render(float /*time*/) {
  if (!g_pSprite) return;
  g_pSprite->Flush();
  SetWorld();
  const RECT full = {0, 0, 800, 600};
  switch (state) {
    case PUBLISHERS: {
      D3DCOLOR colour = splashPhase == 1
                            ? 0xFFFFFFFFu
                            : (static_cast<DWORD>(static_cast<int>(splashTimer * 255.0f)) << 24) | 0xFFFFFFu;
      DrawPicture(full, 0, 0, colour);
      break;
    }
    case LOADING:
      DrawPicture(full, 0, 0, (static_cast<DWORD>(static_cast<int>(stepTimer * 255.0f)) << 24) | 0xFFFFFFu);
      break;
    case SEPPIA: {
      const RECT source = {5, 84, 500, 360};
      float alpha = -1.0f;
      if (step == 0)
        alpha = 1.0f - stepTimer2;
      else if (step == 1 || step == 2)
        alpha = 1.0f;
      else if (step == 3)
        alpha = stepTimer2;
      if (alpha >= 0.0f) {
        DrawPicture(source, 150, 150,
                    (static_cast<DWORD>(static_cast<int>(alpha * 255.0f)) << 24) | 0xFFFFFFu);
      }
      break;
    }
    default:
      break;
  }
  g_pSprite->Flush();
  SetWorld();
}

void CBack::OnClick(int, int) {}

HRESULT CBack::OnCreateDevice(IDirect3DDevice9* d, const D3DSURFACE_DESC*) {
  device = d;
  HRESULT hr = comic.bank.OnCreateDevice(d);
  if (hr < 0) return hr;
  return bank.OnCreateDevice(d);
}

void CBack::OnLostDevice() {
  comic.bank.OnLostDevice();
  bank.OnLostDevice();
}

void CBack::OnDestroyDevice() {
  ReleaseResources();
  comic.bank.OnDestroyDevice();
  bank.OnDestroyDevice();
}
