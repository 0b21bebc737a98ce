// The chapter map of screen state 5 and, in a reduced view, the moving picture behind the main
// menu of screen state 3. One instance, g_mapScene.
//
// The map shows the current chapter's picture with swaying parts, a medallion per finished
// chapter, a column of twelve progress stations, the level bar, the score and level title and nine
// buttons: 0 Play, 1 Back, 2-4 board shapes (hexagonal, mixed, rectangular), 5-8 play modes 0-3.
//
// Game B's map is a different scene over the same object: it never stands behind the main menu,
// has one bank (the frame, eight buttons, the bar, the markers and the book's stills) and no
// picture view, fade, sway grids or chapter change; its station art comes from the background
// object's chapter set and a three-dimensional chapter book, drawn with the page-turn meshes,
// opens to show the text of the current station. Its buttons: 0 Back, 1-3 play modes 0-2, 4 Play,
// 5-7 board shapes (hexagonal, mixed, rectangular).
#pragma once

#include <vector>

#include "engine/edition_roles.h"
#include "engine/sprite_bank.h"
#include "platform/d3d9.h"
#include "platform/wintypes.h"

class CWarpGrid;

// The light of each finished chapter's medallion, index chapter - 1.
extern const DWORD ChapterColours[4];

// Centre of progress station i (0-11): stations 0-3 stand for stages 0-11 (three levels each),
// 4-7 for the two mid-chapter scenes, 8-11 for stages 12-23; the edition places them in columns
// of four.
POINT StationPosition(int station);

// The board shapes' buttons: hexagonal, mixed, rectangular. Where the buttons, the modes' buttons
// and the hotspots stand is the edition's (Roles().map).
constexpr int kMapShapeButtons = 3;

// Game B's chapter book: closed, opening in three steps, open, closing in three steps.
enum MapBookState : int {
  kBookClosing1 = -3,
  kBookClosing2 = -2,
  kBookClosing3 = -1,
  kBookClosed = 0,
  kBookLifting = 1,
  kBookTurning = 2,
  kBookOpening = 3,
  kBookOpen = 4,
};
// The first of the book's station texts (one per three levels).
constexpr int kFirstStationText = 209;

class CMapScene {
 public:
  CMapScene() = default;
  ~CMapScene();
  CMapScene(const CMapScene&) = delete;
  CMapScene& operator=(const CMapScene&) = delete;

  // Where the profile stands, from the save block's Level and SceneMarker: chapter (1-based),
  // kind (-1 a level is next, 0 the chapter's opening scene, 1 and 2 the mid-chapter scenes, 3
  // the closing scene of the chapter just finished) and, returned, the level shown as played last.
  int LevelPosition(int& chapter, int& kind) const;
  // The set-up, update and drawing below run the edition's hooks: by default the map view with
  // its station column.
  // Set-up when the menu (3) or the map (5) is entered; previous is the screen state left (the
  // chapter change passes 3). Loads the map's banks unless the chapter picture is already loaded.
  // 0, or the result of the bank load that failed (the banks then stay unloaded, so that the next
  // call tries again).
  int Setup(int menuBankEntry, int previous);
  // Per frame; the menu view runs only the fade, the entry steps and the ambient particles. Game
  // B's map has no menu view and ignores the flag.
  void Update(float dt, float time, bool menuView);
  void Render(float dt, float time, bool menuView);
  // The station column of the map view.
  void DrawProgress(float time);
  // Stations shown lit: three levels each in the chapter's halves, the mid-chapter scenes once
  // both are seen, all twelve while the chapter's closing scene is due.
  int LitStations() const;
  // Deletes the sway grids and unloads both banks.
  void ReleaseResources();

  HRESULT OnCreateDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBuffer);
  HRESULT OnLostDevice();
  HRESULT OnDestroyDevice();

  // Finished chapters whose medallions are drawn and whose lights rise: chapter - 1, one fewer
  // while a chapter change is due or running, at most 4.
  int MedallionCount() const;
  // Centre and radius of button i's hit circle (false when its frame cannot be found).
  bool ButtonCircle(int button, float& x, float& y, float& radius) const;
  // The number of buttons of the running game's map.
  static int ButtonCount();
  // Whether the mouse is in hotspot `index` of the edition's map (false for -1).
  static bool InHotspot(int index);
  // The bank the station pictures come from: the background object's chapter bank while it is
  // loaded, else null.
  static const CSpriteBank* StationBank();

  IDirect3DDevice9* device = nullptr;
  CSpriteBank menuBank;     // buttons, bar, markers
  CSpriteBank chapterBank;  // the chapter's map picture
  BYTE eventDue = 0;        // a chapter scene is next
  int sequence = 0;         // 1 while the chapter change runs
  int phase = 0;            // of the chapter change, 0 to 2
  float timer = 0;          // 0 to 1 within the phase
  int chapterBankId = -1;   // entry loaded into chapterBank, -1 none
  float activated[kMapMaxButtons] = {};
  float glow[kMapMaxButtons] = {};  // 0 to 1 hover glow, 0 to -1 pressed or selected
  BYTE overlayOpen = 0;             // the picture-view overlay hides the interface
  float fade = 0;                   // visibility of the interface, 0 to 1
  std::vector<CWarpGrid*> swayGrids;
  // Game B's chapter book.
  int bookState = kBookClosed;
  float bookTimer = 0;                  // 0 to 1 within a step; while closed, how far the hover rocks it
  int stationText = kFirstStationText;  // string shown on the open book's page

  // Game B's set-up, update and drawing, reached through its edition's hooks.
  int SetupB(int menuBankEntry, int previous);
  void UpdateB(float dt, float time);
  void RenderB(float time);
  void DrawProgressB();

 private:
  // The edition's hooks start as the map view's set-up, update and drawing.
  friend struct EditionHooks;
  int SetupStationMap(int menuBankEntry, int previous);
  void UpdateStationMap(float dt, float time, bool menuView);
  void RenderStationMap(float dt, float time, bool menuView);
  void DrawStationColumn(float time);
  void UpdateEntryB();
  void UpdateBook(float dt);
  void UpdateAmbientB();
  void DrawButtonsB(float time);
  void DrawLevelBarB();
  void DrawBook(float time);
  void DrawStationText();

  // Lights the buttons of the saved play mode and board shape and clears the others.
  void SelectSavedChoices();
  // Writes the score and the position texts and notes whether a chapter scene is next; returns
  // the level shown as played last.
  int WritePositionTexts(int& chapter, int& kind);
  // Back from a won level whose stage ends: the station just reached sounds and bursts. True when
  // it did.
  bool CelebrateStation(int level, int marker);
  // Builds the swaying parts of chapter picture `entry` over chapterBank.
  void BuildSwayGrids(int entry);
  void DeleteSwayGrids();
  // The buttons' glow and sparkles; a hovered button asks for its tooltip unless `tooltips` is
  // false.
  void UpdateButtons(float dt, bool tooltips = true);
  void UpdateHotspotTooltips();
  void UpdateBackAndPlay();
  void UpdateChapterChange(float dt);
  void UpdateAmbient();
  void OnLeftPress();
  void DrawButtons(float time);
  void DrawLevelBar();
};

extern CMapScene g_mapScene;
// How the map was entered: 1 from play, 2 chapter change, else 0. Set by Setup, cleared by
// Update.
extern int g_mapEntryMode;
