// The background and cut-scene object: every full-screen picture behind the interface windows
// (publisher splashes, loading picture, sepia intro, menu background, chapter background, comics,
// chapter scene). One instance, g_back. It is a small state machine of its own, distinct from the
// screen state: the screen-state switch picks its state with SetState, frame move calls Update and
// frame render calls Render. Each state loads its resources on entry and releases them on exit.
#pragma once

#include <vector>

#include "engine/sprite_bank.h"
#include "engine/sprite_instance.h"
#include "platform/d3d9.h"
#include "platform/wintypes.h"

class CWarpGrid;

// One keyframe track of a comic slide.
struct CComicTrack {
  int animation = 0;
  int frame = -1;  // position in the animation's frame list; -1: not in use
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float scale0 = 1, scale1 = 1;
  float rotation0 = 0, rotation1 = 0;
  float colour0[4] = {1, 1, 1, 1};
  float colour1[4] = {1, 1, 1, 1};
  float t0 = 0, t1 = 0;
};

// The comic embedded in the background object.
class CComic {
 public:
  // Every track back to its reset values (times kept).
  void ResetTracks();

  CSpriteBank bank;
  CComicTrack tracks[20];
  int slide = 0;
  float slideClock = 0;
  float captionColour[4] = {1, 1, 1, 0};
  int captionString = 0;
  float captionDuration = 0;
  float captionClock = 0;
};

class CBack {
 public:
  // The object's own states.
  enum State : int {
    NONE = 0,
    PUBLISHERS = 1,
    LOADING = 2,
    SEPPIA = 3,
    MENU = 4,
    INGAME = 5,
    COMICS = 6,
    COMICS_ENDING = 7,
    SCENE = 10,
  };

  CBack();
  ~CBack();
  CBack(const CBack&) = delete;
  CBack& operator=(const CBack&) = delete;

  // Changes state: nothing when state and arguments are the current ones; otherwise releases the
  // old state's resources, resets the zoom and loads the new state's. 0, or the failure's result
  // (the state is then NONE with the new arguments stored).
  int SetState(int newState, int a, int b);
  void ReleaseResources();
  // Stores the zoom target and focus; the current zoom eases towards it in Update.
  void SetZoom(float target, float focusX, float focusY);
  void Update(float dt, float time);
  void Render(float time);
  // The left press of the menu and the chapter scene.
  void OnClick(int x, int y);
  // The chapter's sprite set while the chapter background is loaded (its animations 3-5 are the
  // map's station pictures), else null.
  const CSpriteBank* ChapterBank() const { return state == INGAME && bank.IsLoaded() ? &bank : nullptr; }

  HRESULT OnCreateDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBuffer);
  void OnLostDevice();
  void OnDestroyDevice();

  // Fields, in the order of the object's record.
  IDirect3DDevice9* device = nullptr;
  CSpriteBank bank;                      // the state's sprite set (menu, chapter, scene)
  IDirect3DTexture9* picture = nullptr;  // the state's full-screen picture, null when none
  std::vector<CWarpGrid*> warpGrids;     // the menu's swaying parts
  CComic comic;
  // Chapter scene.
  int itemCount = 0;
  float groupFades[32] = {};
  float itemAlphas[50] = {};
  int itemStates[50] = {};
  int itemFlags[50] = {};
  float itemCentres[50][2] = {};
  int sceneBank = 0, sceneVariant = 0, pictureAnimation = 0, itemAnimation = 0, slotAnimation = 0;
  int completionCounter = 0;
  float hintCharge = 0;
  float highlightTimer = 0;
  int highlightedItem = -1, highlightedSlot = -1;
  BYTE pausePressed = 0;
  BYTE targetHover = 0;  // a selected slot and a usable target under the mouse
  float panelTimer = 0;
  int slotMasks[4] = {};
  float slotGlows[4] = {};
  // Zoom.
  float zoomTarget = 1.0f;
  float zoom = 1.0f;
  float focusX = 0, focusY = 0;
  float offsetX = 0, offsetY = 0;
  // State.
  int argA = 0, argB = 0;
  int selectedSlot = -1;
  int state = NONE;
  int step = 0;
  float stepTimer = 0;
  float stepTimer2 = 0;
  // Menu items.
  float itemActivated[4] = {};
  float itemGlow[4] = {};
  // Splashes.
  int splashIndex = 0, splashPhase = 0;
  float splashTimer = 0;
  int splashCount = 0;
  WCHAR** splashNames = nullptr;

 private:
  int EnterPublishers();
  int EnterPicture(int entry, const char* noDeviceLog, const char* failLog);
  HRESULT LoadSplash(int index);
  void UpdatePublishers(float dt);
  void DrawPicture(const RECT& source, float x, float y, D3DCOLOR colour);
  void SetWorld();
};

extern CBack g_back;
// Drawn at the mouse in the chapter scene while a carried item targets something.
extern CSpriteInstance g_carriedItemSprite;
