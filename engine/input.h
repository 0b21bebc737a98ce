// Mouse, keyboard and window messages turned into the polled input state every other part reads
// during frame move, the system-cursor policy, the pause window and Alt+F4.
#pragma once

#include "platform/window.h"

extern unsigned char g_quitting;  // the player quit (Alt+F4 or the quit button)
// The button states the machines last stepped with. Changes reported between two steps wait in a
// queue and are taken one per step, so none is lost to the frame rate.
extern unsigned char g_leftDown;
extern unsigned char g_rightDown;
// The pointer position last reported, however many changes wait. g_mouseX and g_mouseY are the
// position the machines see: that of the change they last took, else this one.
extern int g_pointerX;
extern int g_pointerY;

// Where the cursor picture is drawn, its pixels spanning `picture` around its hot spot: at the
// pointer while the pointer is inside the screen. On an axis where the pointer is on the screen's
// edge or off the screen (beside the picture in full screen on a display of another shape, or
// dragged out of the window) the whole cursor picture is held on the screen against that edge, so
// that the player sees where the pointer is at every edge. The pointer's own position is not
// changed: off the screen it is over nothing, and on the edge a click acts there.
void CursorPosition(const RECT& picture, int* x, int* y);
// The frame's mouse position (g_mouseX, g_mouseY) held on the screen at its nearest edge:
// where a picture that stands for the pointer in the frame's play (a power-up waiting for its
// target, a carried object) is drawn, so that it stays with the cursor at the edge.
void MouseOnScreen(int* x, int* y);

void OnMouse(bool leftDown, bool rightDown, bool middleDown, bool side1Down, bool side2Down, int wheelDelta,
             int x, int y);
// Steps both buttons' four-state machines; once at the end of every frame move.
void UpdateMouseButtons();
// Forgets the button changes not yet stepped; the buttons keep the state last reported. While game
// time is paused the machines do not step, and what was clicked then is not played afterwards.
void DropQueuedButtonChanges();
// One button's step: the state taken from the queue and the machine before; the machine after.
int StepMouseButton(bool down, int before);
void OnKeyboard(UINT key, bool down, bool altDown);
LRESULT MsgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* noFurtherProcessing);
// Opens the pause window where the game can be paused; hides the tooltip in every case.
void PauseGame();
// Puts the input globals into their start values.
void ResetInputGlobals();
