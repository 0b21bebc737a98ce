// The frame-move callback and the screen-state machine: the step clamp, the one-frame tick flags,
// the loading schedule, the end credits and SetScreenState, the one place the screen state
// changes (screen states: 0 splashes, 1 sepia intro, 2 loading, 3 main menu, 4 play, 5 chapter
// map, 6 chapter scene, 7 end credits, 8 comics).
#pragma once

#include <string>

#include "platform/d3d9.h"

// State 2's phase (0 waiting for the loading picture, 1 loading, 2 done, 3 handed over); state 7
// keeps its first argument here.
extern int g_loadingPhase;
// Seconds of the loading schedule: runs at twice the frame step, held at 6 at the end.
extern float g_loadingClock;
// Seconds of the credits cycle, 0 to 30 (game B: 35).
extern float g_creditsClock;
// The accumulators behind the tick flags: seconds since each flag last fired.
extern float g_tick25msClock;
extern float g_tick50msClock;
extern float g_tick100msClock;
extern float g_tick250msClock;
extern float g_tick500msClock;
extern float g_tick1sClock;
// A key went down during this frame; cleared at the end of frame move.
extern unsigned char g_keyPressed;

// The loading schedule's marks, in seconds of g_loadingClock.
constexpr float kLoadFontsMark = 2.5f;
constexpr float kLoadMeshesMark = 4.5f;
constexpr float kLoadingEnd = 6.0f;

// The longest step one frame may move the game by; larger and negative steps become this.
constexpr float kMaxFrameStep = 0.04f;
float ClampFrameStep(float elapsed);

void OnFrameMove(IDirect3DDevice9* device, double time, float elapsed);
// The loading schedule's mesh step: the page meshes and texture of the page transition, then the
// custom cursor setting.
void LoadAtMeshesMark();
// Leaves the current screen state and enters `state` with its two arguments.
void SetScreenState(int state, int a, int b);

// The frame-move steps, in their order, for the shell and its tests.
void UpdateTickFlags(float dt);
void ClearFrameFlags();
void UpdateLoadingSchedule(float dt);
// One frame of the credits; true when a click began the return to the menu and the rest of the
// frame is skipped.
bool UpdateCredits(float dt, float time, bool transitionRunning);
// Puts this file's globals into their start values.
void ResetFrameMoveGlobals();
// Length of the credits cycle in seconds.
float CreditsCycle();

// Small steps of the state switch, shared by both games' variants.
// Menu music: sound 6 looped unless it plays; sound 9 stopped if it plays.
void StartMenuMusic();
// Play music: sound 6 stopped if it plays; sound 9 looped unless it plays.
void StartPlayMusic();
// State 6, the chapter scene: volumes applied, play music, every window closed, the background's
// scene `a` with argument `b`; the credits and loading clocks restart.
void EnterChapterScene(int a, int b);
// State 7, the credits: `a` kept as the loading phase, the credits clock restarted, the menu
// background, the windows closed.
void EnterCredits(int a);
// Replaces a run-time string of the string table (nothing without one).
void SetRunTimeString(int id, const std::u16string& text);
// The loading screen's cursor step: the custom cursor takes its setting and the system cursor is
// hidden when it is on, else set to the arrow.
void TakeCustomCursorSetting();
