// The background and cut-scene object: every full-screen picture behind the interface windows
// (publisher splashes, loading picture, sepia intro, menu background, chapter background, comics,
// chapter scene). One instance, g_back. It is a small state machine of its own, distinct from the
// screen state: the screen-state switch picks its state with SetState, frame move calls Update and
// frame render calls Render. Each state loads its resources on entry and releases them on exit.
//
// Files: back.cpp (states, resources, zoom, device hooks), back_states.cpp (splashes, loading,
// sepia intro, menu and chapter background frame by frame), back_comics.cpp (starting, running and
// drawing the comics), publishers.cpp (the splash list).
#pragma once

#include <string>
#include <vector>

#include "engine/sprite_bank.h"
#include "engine/sprite_instance.h"
#include "platform/d3d9.h"
#include "platform/wintypes.h"
#include "scenes/comics.h"

class CWarpGrid;
struct ComicTable;
struct FloatingSprite;

// Main-menu geometry: the profile line's rectangle, which opens the profile list.
constexpr int kProfileRectX = 85;
constexpr int kProfileRectY = 550;
constexpr int kProfileRectWidth = 320;
constexpr int kProfileRectHeight = 50;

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

  // Whether the comic's end actions are still to run (a comic that could not start runs them at
  // the first update of the comics screen).
  bool ComicEndPending() const { return comicEndPending != 0; }

  // Fields, in the order of the object's record.
  IDirect3DDevice9* device = nullptr;
  CSpriteBank bank;                      // the state's sprite set (menu, chapter, scene)
  IDirect3DTexture9* picture = nullptr;  // the state's full-screen picture, null when none
  std::vector<FloatingSprite*> records;  // game B's floating menu sprites (owned), else empty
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
  // Splashes. The count keeps its value after the names are released, until the next list.
  int splashIndex = 0, splashPhase = 0;
  float splashTimer = 0;
  int splashCount = 0;
  std::vector<std::u16string> splashNames;
  // Comics: the comic being shown (its tables) and the one-shot latch of its end actions.
  const ComicTable* comicTable = nullptr;
  BYTE comicEndPending = 0;  // the end actions are due at the next update
  BYTE comicEnded = 0;       // the end actions have run for this comic
  BYTE pageComicEnding = 0;  // game B: the page comic shown is the ending

  // --- chapter scene ---
  // The interactive chapter scene (state SCENE, scenes/chapter_scene.cpp) and the ambient particles
  // of the chapter backgrounds (scenes/ambient_effects.cpp).
  // Builds the scene of bank a, variant b (-1 the chapter's opening scene); 0 or the bank's result.
  int EnterScene(int a, int b);
  void UpdateScene(float dt, float time);
  void RenderScene(float time);
  // The scene's left press at (x, y): slots, pause and hint buttons, then the items.
  void OnSceneClick(int x, int y);
  // The hint button's search: a piece to collect, else a usable slot and its target. False (and
  // nothing highlighted) when there is nothing to point at.
  bool FindSceneHint();
  // The one-second completion check: the closing text or the finale, then the save and the way out.
  void CheckSceneCompletion();
  // The panel of four slots with the pause and hint buttons along the top of the scene.
  void DrawSlotPanel(float time);
  // Smoke, glows and pollen of the chapter backgrounds and scenes; once per frame.
  void UpdateAmbientEffects(float dt, float time);
  // Game B: the menu's floating sprites, then the effect layers of the menu and the chapter scene
  // (the argument is not used). Nothing in any other state.
  void DrawFloatingSprites(int unused);
  // The scene's box of item i (its frame's composite box), the zero box when there is none.
  SpriteBox SceneItemBox(int item) const;
  BYTE sceneLeft = 0;  // the completion saved and left; it never runs twice for one scene
                       // --- end chapter scene ---

 private:
  int EnterPublishers();
  int EnterPicture(int entry, const char* noDeviceLog, const char* failLog);
  int EnterMenu();
  int EnterIngame();
  int EnterComic(bool ending);

 public:
  // Game B: the menu with its floating sprites and the page comics, reached through its edition's
  // hooks.
  int EnterMenuB();
  int EnterPageComic(bool ending);
  void UpdatePageComic(float dt);
  // The page comic's end: the intro counts as seen and goes on to the first scene or the map, the
  // ending to the credits.
  void EndPageComic();
  void RenderPageComic();
  void RenderMenuB(float time);
  void RenderIngameB();
  // Game B's menu: the floating sprites steered, then the menu's emitters.
  void UpdateMenuAmbientB(float dt);

 private:
  // The edition's hooks start as this object's menu, chapter background and comic steps.
  friend struct EditionHooks;
  // Releases the picture and creates it from a media.sfp entry; the failure's result.
  HRESULT LoadPagePicture(int entry);
  // The scene that reveals an item once two groups are in place does so.
  void RevealSceneItem();
  void FreeRecords();
  HRESULT LoadSplash(int index);
  void ReleasePicture();

  // Per-state updates; UpdatePublishers answers false when it left the state (the screen state
  // changed under it and nothing of this object may be touched any more in this update).
  bool UpdatePublishers(float dt);
  void UpdateLoading(float dt);
  void UpdateSepia(float dt);
  void UpdateMenu(float dt, float time);
  void UpdateComic(float dt);
  void EndComic();

  void RenderPublishers();
  void RenderLoading();
  void RenderSepia();
  void RenderMenu(float time);
  // The menu's parts both games draw: the four items with their hover halos, and their labels;
  // whether the profile line is lit under the mouse.
  void DrawMenuItems(float time);
  void DrawMenuLabels(float time);
  bool ProfileLineLit() const;
  void RenderIngame();
  void RenderComic(float time);
  void RenderComicMask();

  void OnMenuClick(int x, int y);
  bool MenuItemHovered(int item, int x, int y) const;
  SpriteBox MenuItemBox(int item) const;

  void DrawPicture(const RECT& source, float x, float y, D3DCOLOR colour);
  void DrawFrame(int animation, int frame, int x, int y, D3DCOLOR colour);
  void SetWorld();
};

extern CBack g_back;
// Drawn at the mouse in the chapter scene while a carried item targets something.
extern CSpriteInstance g_carriedItemSprite;

// The scale of a menu item's label: the label fitted to three quarters of the item's width, at
// most the cap, with the sway s (sin 2t) and the glow g added. A label without width (no string
// table, an empty string) takes the cap.
float MenuLabelScale(int item, int boxWidth, int runWidth, float sway, float glow);

// Where a menu item's label is drawn over the item's box b with the sway and glow: the label's run
// in font 0 at `scale`, centred on x with its glyph tops at y + their offsets, and its extent (the
// run's width by one line at that scale).
struct MenuLabelPlace {
  float scale, x, y;
  RECT extent;
};
MenuLabelPlace PlaceMenuLabel(int item, const SpriteBox& b, float sway, float glow);
