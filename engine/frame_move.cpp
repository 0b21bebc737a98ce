/*
 * Runs the per-frame update and the screen-state switch. OnFrameMove clamps the step and advances
 * the tick clocks, which raise one-frame flags. It then updates the UI and any queued hint, and
 * dispatches on g_screenState to update the background, board, map, effects, loading schedule or
 * credits; it ends by advancing the transition, updating mouse buttons and clearing the flags.
 * SetScreenState first tears down what the previous state held through LeaveScreenState, then
 * enters the new state by setting the background state, music and windows. Loading moves
 * g_loadingPhase from 0 to 3: it waits for the loading picture, runs a clock that fires font and
 * mesh loads at marks, then zooms to state 3.
 */
#include "engine/frame_move.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "board/board.h"
#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/edition.h"
#include "engine/edition_hooks.h"
#include "engine/edition_roles.h"
#include "engine/globals.h"
#include "engine/high_scores.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/mesh_manager.h"
#include "engine/profiles.h"
#include "engine/save_block.h"
#include "engine/settings.h"
#include "engine/shell_links.h"
#include "engine/sound_manager.h"
#include "engine/string_table.h"
#include "engine/texture_manager.h"
#include "engine/transitions.h"
#include "platform/dxut.h"
#include "platform/win32.h"
#include "platform/winfile.h"
#include "scenes/back.h"
#include "scenes/map_scene.h"

// In states 0 to 2 this is the loading step. EnterCredits stores its argument here, and
// UpdateCredits passes it on as the transition's second argument when the credits are skipped.
int g_loadingPhase = 0;
float g_loadingClock = 0.0f;
float g_creditsClock = 0.0f;
float g_tick25msClock = 0.0f;
float g_tick50msClock = 0.0f;
float g_tick100msClock = 0.0f;
float g_tick250msClock = 0.0f;
float g_tick500msClock = 0.0f;
float g_tick1sClock = 0.0f;
unsigned char g_keyPressed = 0;

namespace {

// Sounds the state switch starts and stops.
constexpr int kMenuMusic = 6;
constexpr int kPlayMusic = 9;

// Loading-role font i is loaded into slot kFontLoadOrder[i]; for example, role font 0 fills
// g_fonts[2].
constexpr int kFontLoadOrder[4] = {2, 1, 0, 3};

// Sets the flag at most once per call, however many periods dt spans, and keeps only the
// remainder. For example, clock 0.02 plus dt 0.25 with period 0.1 gives 0.27, the flag is set, and
// the clock is left near 0.07.
void Tick(float& clock, float period, unsigned char& flag, float dt) {
  clock += dt;
  if (clock > period) {
    flag = 1;
    while (clock > period) clock -= period;
  }
}

// True only in the step that crosses mark upward. Before 0.9 and after 1.1 with mark 1.0 fires; a
// second call with before 1.1 does not, because before must be below the mark.
bool Passed(float before, float after, float mark) {
  return before < mark && after >= mark;
}

void ApplyVolumesNow() {
  ApplyVolumes(g_soundVolume, g_musicVolume);
}

bool EitherButtonPressed() {
  return g_leftButton == 1 || g_rightButton == 1;
}

// Loads the four fonts in role order, then the effects, interface, in-game and board banks, then
// prepares the high scores.
void LoadAtFontsMark() {
  const LoadingRoles& e = Roles().loading;
  for (int i = 0; i < 4; ++i) g_fonts[kFontLoadOrder[i]].Load(e.fonts[i][0], e.fonts[i][1], nullptr);
  g_effectsManager.LoadMedia(e.effectsBank);
  UiLoadInterfaceSprites(e.interfaceBank);
  UiLoadIngameSprites(e.ingameBank);
  g_board.LoadMedia(e.boardBank);
  PrepareHighScores();
}

}  // namespace

// Registers the three page meshes before CreateAllBuffers, then adds the page texture and applies
// the cursor setting.
void LoadAtMeshesMark() {
  g_meshManager.FindOrAdd(u"media.sfp", 68, g_pageMeshB);
  g_meshManager.FindOrAdd(u"media.sfp", 69, g_pageMeshA);
  g_meshManager.FindOrAdd(u"media.sfp", 70, g_pageSnapshotMesh);
  g_meshManager.CreateAllBuffers();
  g_textureManager.AddTexture(u"media.sfp", 0, D3DFMT_A8R8G8B8, g_pageTexture);
  TakeCustomCursorSetting();
}

namespace {

// The sepia intro's skip and hand-over, after the background's update.
void UpdateSepiaIntro() {
  if (g_back.state != CBack::SEPPIA) {
    // Without its picture the intro would never reach its end; go on to the loading screen.
    LogMessage("Sepia intro not shown: going on to the loading screen\n");
    BeginTransition(2, 0, 0, kTransitionFade);
    return;
  }
  // A button during steps 1 or 2 jumps to step 3. From step 4 on, it hands over with a fade;
  // resetting step to 0 keeps the next frame from starting the hand-over again.
  if ((g_back.step == 1 || g_back.step == 2) && EitherButtonPressed()) {
    g_back.step = 3;
    g_back.stepTimer2 = 1.0f;
  } else if (g_back.step >= 4) {
    BeginTransition(2, 0, 0, kTransitionFade);
    g_back.stepTimer2 = 1.0f;
    g_back.step = 0;
  }
}

// Lines are placed 60 pixels apart and use text ids first to first+count-1; only the first line
// passes 1 as its flag. A group of 3 at y 60 lands at 60, 120 and 180.
void AddCreditsGroup(const CreditsGroup& group, int x, int y) {
  for (int i = 0; i < group.count; ++i) {
    BoardAddTextEvent(10, static_cast<float>(x), static_cast<float>(y + 60 * i), group.first + i,
                      i == 0 ? 1 : 0, 1.0f, 4.0f, 0xFFFFFFFFu);
  }
}

// The spark starts on a ring of radius 30 around (400, 300) and moves outward along the same angle
// at speed 100 plus 50u. Each colour channel is masked to a byte before being packed into an
// opaque ARGB value.
void AddFireworkSpark() {
  const float angle = std::rand() / 5215.03f;
  const float u = std::rand() / 32767.0f;
  const float v = 50.0f * u + 100.0f;
  const int red = static_cast<int>((std::rand() / 65534.0f + 0.5f) * 255.0f);
  const int green = static_cast<int>((std::rand() / 65534.0f + 0.5f) * 255.0f);
  const int blue = static_cast<int>((std::rand() / 65534.0f + 0.5f) * 255.0f);
  const float rotationSpeed = std::rand() / 16383.5f - 1.0f;
  const float rotation = std::rand() / 10430.06f;
  const int startFrame = std::rand() & 1;
  const DWORD colour = 0xFF000000u | (static_cast<DWORD>(red & 0xFF) << 16) |
                       (static_cast<DWORD>(green & 0xFF) << 8) | static_cast<DWORD>(blue & 0xFF);
  const float position[2] = {400.0f + 30.0f * std::cos(angle), 300.0f + 30.0f * std::sin(angle)};
  const float velocity[2] = {v * std::cos(angle), v * std::sin(angle)};
  g_effectsManager.AddSprite(9, false, startFrame, position, nullptr, velocity, 4.0f - u, 3.0f * u + 5.0f,
                             0.4f, rotation, rotationSpeed, 1.0f, 1.0f, colour, kEffectsLayerBoardAdditive);
}

void UpdateQueuedHint(float dt) {
  // The countdown waits while the UI dims. After the hint is shown, g_queuedHint goes back to -1,
  // so it is shown only once.
  if (g_queuedHint < 0 || UiDimming() || g_queuedHintDelay <= 0.0f) return;
  g_queuedHintDelay -= dt;
  if (g_queuedHintDelay <= 0.0f) {
    ShowHint(g_queuedHint, g_queuedHintForce, g_queuedHintDims);
    g_queuedHint = -1;
  }
}

}  // namespace

// Starts the menu music only when it is not already playing, so switching between menu states does
// not restart it. Does nothing without a sound manager.
void StartMenuMusic() {
  if (!g_pSoundManager) return;
  if (!g_pSoundManager->IsPlaying(kMenuMusic)) g_pSoundManager->Play(kMenuMusic, 1);
  if (g_pSoundManager->IsPlaying(kPlayMusic)) g_pSoundManager->Stop(kPlayMusic);
}

void StartPlayMusic() {
  if (!g_pSoundManager) return;
  if (g_pSoundManager->IsPlaying(kMenuMusic)) g_pSoundManager->Stop(kMenuMusic);
  if (!g_pSoundManager->IsPlaying(kPlayMusic)) g_pSoundManager->Play(kPlayMusic, 1);
}

// Resetting g_loadingPhase also clears any credits argument left by EnterCredits.
void EnterChapterScene(int a, int b) {
  ApplyVolumesNow();
  StartPlayMusic();
  UiCloseAll(true);
  g_back.SetState(CBack::SCENE, a, b);
  g_creditsClock = 0.0f;
  g_loadingPhase = 0;
}

void EnterCredits(int a) {
  g_loadingPhase = a;
  g_creditsClock = 0.0f;
  g_back.SetState(CBack::MENU, 0, 0);
  UiCloseAll(false);
}

void SetRunTimeString(int id, const std::u16string& text) {
  if (g_pStringTable) g_pStringTable->SetString(id, text.c_str());
}

// With the custom cursor the system cursor is set to none, so only the drawn one shows.
void TakeCustomCursorSetting() {
  ApplyCustomCursorSetting();
  SetCursor(g_customCursor ? nullptr : LoadCursorW(nullptr, IDC_ARROW));
}

// A negative step becomes kMaxFrameStep rather than 0, just like an overlong step.
float ClampFrameStep(float elapsed) {
  return (elapsed > kMaxFrameStep || elapsed < 0.0f) ? kMaxFrameStep : elapsed;
}

void UpdateTickFlags(float dt) {
  // Without this role the 100 ms flag is never raised, because ClearFrameFlags resets it every
  // frame.
  if (Roles().loading.tenthSecondTick) Tick(g_tick100msClock, 0.1f, g_tick100ms, dt);
  Tick(g_tick25msClock, 0.025f, g_tick25ms, dt);
  Tick(g_tick1sClock, 1.0f, g_tick1s, dt);
  Tick(g_tick500msClock, 0.5f, g_tick500ms, dt);
  Tick(g_tick50msClock, 0.05f, g_tick50ms, dt);
  Tick(g_tick250msClock, 0.25f, g_tick250ms, dt);
}

// Runs at the end of each unpaused frame, so every tick flag and key press is seen for exactly one
// frame.
void ClearFrameFlags() {
  g_keyPressed = 0;
  g_tick25ms = g_tick50ms = g_tick100ms = g_tick250ms = g_tick500ms = g_tick1s = 0;
}

void ResetFrameMoveGlobals() {
  ClearFrameFlags();
  g_tick25msClock = g_tick50msClock = g_tick100msClock = 0.0f;
  g_tick250msClock = g_tick500msClock = g_tick1sClock = 0.0f;
}

// In phase 1 the clock runs at twice real time: dt 0.05 adds 0.1. The clock only rises here, so
// each mark fires once; when one step passes both marks, fonts load before meshes. Phase 2 starts
// the zoom to the menu on the next frame, and phase 3 and above do nothing.
void UpdateLoadingSchedule(float dt) {
  switch (g_loadingPhase) {
    case 0:
      if (g_back.state == CBack::LOADING && g_back.step == 1) {
        g_loadingPhase = 1;
        g_loadingClock = 0.0f;
      } else if (g_back.state != CBack::LOADING) {
        // Without its picture the loading screen would wait for ever; it loads on a black screen.
        LogMessage("Loading picture not shown: loading without it\n");
        g_loadingPhase = 1;
        g_loadingClock = 0.0f;
      }
      break;
    case 1: {
      const float before = g_loadingClock;
      g_loadingClock += 2.0f * dt;
      if (Passed(before, g_loadingClock, kLoadFontsMark)) LoadAtFontsMark();
      if (Passed(before, g_loadingClock, kLoadMeshesMark)) Hooks().loadMeshes();
      if (g_loadingClock >= kLoadingEnd) {
        g_loadingClock = kLoadingEnd;
        g_loadingPhase = 2;
      }
      break;
    }
    case 2:
      BeginTransition(3, 0, 0, kTransitionZoom);
      g_loadingPhase = 3;
      g_pauseWhenInactive = 1;
      break;
    default:
      break;
  }
}

float CreditsCycle() {
  return Roles().credits.cycle;
}

// Returns true only when a button skips the credits. The clock wraps to 0 at the cycle, so each
// group's mark fires again in every cycle. While a transition runs, only the sparks, board events
// and effects advance.
bool UpdateCredits(float dt, float time, bool transitionRunning) {
  if (!transitionRunning) {
    const float before = g_creditsClock;
    g_creditsClock += dt;
    if (g_creditsClock >= CreditsCycle()) g_creditsClock = 0.0f;
    if (EitherButtonPressed()) {
      g_creditsClock = 0.0f;
      BeginTransition(3, g_loadingPhase, 0, kTransitionZoom);
      return true;
    }
    // Chosen once per frame, so all non-top groups that fire in the same frame share one corner;
    // top groups pick their own x and sit at y 60.
    const int x = (std::rand() % 1000) & 1 ? 600 : 200;
    const int y = (std::rand() % 1000) & 1 ? 410 : 60;
    const CreditsRoles& credits = Roles().credits;
    // Bounded by both groupCount and the array size, so an oversized count cannot run past the
    // groups.
    for (int g = 0; g < credits.groupCount && g < static_cast<int>(std::size(credits.groups)); ++g) {
      const CreditsGroup& group = credits.groups[g];
      if (!Passed(before, g_creditsClock, group.mark)) continue;
      if (group.top) {
        const int lastX = (std::rand() % 1000) & 1 ? 600 : 200;
        AddCreditsGroup(group, lastX, 60);
      } else {
        AddCreditsGroup(group, x, y);
      }
    }
  }
  if (g_tick250ms) AddFireworkSpark();
  BoardUpdateEvents(dt, time);
  g_effectsManager.Update(dt);
  return false;
}

// A null device skips the whole frame. While time is paused, only queued button changes are
// dropped; clocks and flags are left as they are.
void OnFrameMove(IDirect3DDevice9* device, double time, float elapsed) {
  if (!device) return;
  const float dt = ClampFrameStep(elapsed);
  if (DXUTIsTimePaused()) {
    DropQueuedButtonChanges();
    return;
  }
  const float t = static_cast<float>(time);

  UpdateTickFlags(dt);

  if (!g_transitionRunning) {
    UiUpdate(dt, t);
    UpdateQueuedHint(dt);
  }

  // Guarded states freeze while a transition runs or the UI dims. States 0 and 2 update
  // regardless, so loading still proceeds, and state 7 deals with the transition itself.
  const bool guarded = g_transitionRunning || UiDimming();
  const StateSwitchRoles& roles = Roles().stateSwitch;
  switch (g_screenState) {
    case 0:
      g_back.Update(dt, t);
      break;
    case 1:
      if (!guarded) {
        g_back.Update(dt, t);
        UpdateSepiaIntro();
      }
      break;
    case 2:
      g_back.Update(dt, t);
      UpdateLoadingSchedule(dt);
      break;
    case 3:
      if (!guarded) {
        g_back.Update(dt, t);
        if (roles.menuShowsMap) g_mapScene.Update(dt, t, true);
        g_effectsManager.Update(dt);
      }
      break;
    case 4:
      if (!guarded) {
        g_back.Update(dt, t);
        BoardUpdate(dt, t);
        g_effectsManager.Update(dt);
      }
      break;
    case 5:
      if (!guarded) {
        g_mapScene.Update(dt, t, false);
        // A chapter map that covers the screen leaves the background resting under it.
        if (!roles.mapCoversBack) g_back.Update(dt, t);
        g_effectsManager.Update(dt);
      }
      break;
    case 6:
      if (!guarded) {
        g_back.Update(dt, t);
        g_effectsManager.Update(dt);
      }
      break;
    case 7:
      // A skip leaves the frame here, without updating the transition or mouse buttons and without
      // clearing the flags.
      if (UpdateCredits(dt, t, g_transitionRunning)) return;
      break;
    case 8:
      if (!guarded) g_back.Update(dt, t);
      break;
    default:
      break;
  }

  // The transition advances after the state update; the flags are cleared last so every update
  // above could see them.
  UpdateTransition(dt);
  UpdateMouseButtons();
  ClearFrameFlags();
}

namespace {

// Releases what the previous state held; a switch to the same state keeps everything.
void LeaveScreenState(int previous, int state) {
  const StateSwitchRoles& r = Roles().stateSwitch;
  // The menu shows the chapter map behind it: going from the map to the menu keeps it.
  if (state == previous || (r.menuShowsMap && previous == 5 && state == 3)) return;
  if (previous == 5) {
    g_mapScene.ReleaseResources();
  } else if (previous == 4) {
    g_board.ClearEvents();
    if (r.tickingSound >= 0 && g_pSoundManager && g_pSoundManager->IsPlaying(r.timeUpSound))
      g_pSoundManager->Stop(r.tickingSound);
  } else if (previous == 8) {
    if (g_back.picture) {
      g_back.picture->Release();
      g_back.picture = nullptr;
    }
    // Only game A's comics load a bank; emptying an empty one changes nothing.
    g_back.comic.UnloadBank();
    g_board.ClearEvents();
  }
}

void EnterMenu(int a) {
  const StateSwitchRoles& r = Roles().stateSwitch;
  g_board.Clear();
  const ProfileRecord* profile = CurrentProfile();
  // The greeting line is only rebuilt when a profile exists; without one, the first-profile window
  // is opened below.
  if (profile) {
    SetRunTimeString(r.greetingLineString,
                     FormatWide(u"%s %s !", GetGameString(r.greetingString).text, profile->name));
  }
  g_back.SetState(CBack::MENU, 0, 0);
  UiCloseAll(false);
  if (a == 1) {
    g_back.itemActivated[2] = 1.0f;
    g_back.itemGlow[2] = -1.0f;
  }
  if (!profile) UiOpenFirstProfileWindow();
  ApplyVolumesNow();
  StartMenuMusic();
  if (r.menuShowsMap) g_mapScene.Setup(r.mapBank, 3);
}

// Returns false when the level could not be loaded and the map was entered instead.
bool EnterPlay(int a) {
  const StateSwitchRoles& r = Roles().stateSwitch;
  ApplyVolumesNow();
  StartPlayMusic();
  UiCloseAll(true);
  const int mode = g_saveBlock[SaveSlot::GameMode];
  const int choice = g_saveBlock[SaveSlot::ShapeChoice];
  // Choice 0 gives shape 1, choice 1 a random 0 or 1, and any other choice 0.
  const int shape = choice == 0 ? 1 : choice == 1 ? (std::rand() % 1000) & 1 : 0;
  // The role decides whether the background enters INGAME before or after the level loads. If
  // loading fails after the before-load order, the background has already been switched.
  if (!r.levelLoadsBeforeBack) g_back.SetState(CBack::INGAME, 0, g_saveBlock[SaveSlot::Level]);
  if (g_board.LoadLevel(mode, shape, a) != 0) {
    // A missing or damaged level record leaves the board without a grid: go back to the
    // chapter map as from the menu (no level was played, so nothing is celebrated).
    LogMessage("Level %d could not be loaded: back to the chapter map\n", a);
    // This nested switch leaves state 4 and enters the map, including its UiUpdate; the caller
    // then returns early.
    SetScreenState(5, 1, 0);
    return false;
  }
  if (r.levelLoadsBeforeBack) g_back.SetState(CBack::INGAME, 0, g_saveBlock[SaveSlot::Level]);
  int chapter = 1, kind = -1;
  g_mapScene.LevelPosition(chapter, kind);
  SetRunTimeString(r.chapterLineString,
                   FormatWide(u"%s %d", GetGameString(r.chapterWordString).text, chapter));
  SetRunTimeString(r.levelLineString, FormatWide(u"%s %d", GetGameString(r.levelWordString).text,
                                                 g_saveBlock[SaveSlot::Level] + 1));
  BoardAddTextEvent(10, 400, 200, r.chapterLineString, 0, 1.0f, 2.0f, 0xFFFFFFFFu);
  // Title text ids are the base id plus the chapter or mode; for example, chapter 2 shows string
  // chapterWordString+2.
  BoardAddTextEvent(10, 400, 240, r.chapterWordString + chapter, 1, 1.0f, 2.0f, r.titleColour);
  BoardAddTextEvent(10, 400, 340, r.levelLineString, 0, 1.0f, 1.6f, 0xFFFFFFFFu);
  BoardAddTextEvent(10, 400, 450, r.modeNameString + mode, 0, r.modeNameScale, 2.0f, r.titleColour);
  g_effectsManager.Clear();
  return true;
}

// Saves progress before clearing the board. The map is set up with 3 when a is 1, otherwise with
// the state it came from.
void EnterMap(int a, int previous) {
  const StateSwitchRoles& r = Roles().stateSwitch;
  UiCloseAll(false);
  SaveProgress();
  g_board.Clear();
  ApplyVolumesNow();
  StartMenuMusic();
  g_back.SetState(CBack::INGAME, 0, g_saveBlock[SaveSlot::Level]);
  if (r.mapResetsBackZoom) {
    g_back.zoomTarget = g_back.zoom = 1.0f;
    g_back.focusX = g_back.focusY = g_back.offsetX = g_back.offsetY = 0.0f;
  }
  g_mapScene.Setup(r.mapBank, a == 1 ? 3 : previous);
}

}  // namespace

// Clears the tooltip and effects and leaves the previous state before recording the new one, so
// LeaveScreenState still sees both values. It ends with a zero-time UiUpdate to settle the
// windows.
void SetScreenState(int state, int a, int b) {
  const int previous = g_screenState;
  UiClearTooltip();
  g_effectsManager.Clear();
  LeaveScreenState(previous, state);
  g_screenState = state;

  switch (state) {
    case 0:
      g_back.SetState(CBack::PUBLISHERS, 0, 0);
      g_loadingPhase = 0;
      break;
    case 1:
      g_back.SetState(CBack::SEPPIA, 0, 0);
      g_loadingPhase = 0;
      break;
    case 2:
      g_back.SetState(CBack::LOADING, 0, 0);
      break;
    case 3:
      EnterMenu(a);
      break;
    case 4:
      if (!EnterPlay(a)) return;
      break;
    case 5:
      EnterMap(a, previous);
      break;
    case 6:
      EnterChapterScene(a, b);
      break;
    case 7:
      EnterCredits(a);
      break;
    case 8:
      if (Roles().stateSwitch.comicsCloseWindows) UiCloseAll(false);
      // With a nonzero a, the ending comic plays with the menu music.
      if (a == 0) {
        g_back.SetState(CBack::COMICS, 0, 0);
      } else {
        StartMenuMusic();
        g_back.SetState(CBack::COMICS_ENDING, 0, 0);
      }
      break;
    default:
      break;
  }

  UiUpdate(0.0f, 0.0f);
}
