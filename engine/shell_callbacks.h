// The shell's framework callbacks: device created, reset, lost and destroyed, frame move, frame
// render, keyboard, mouse and window messages. These are the start-up versions: rendering clears
// the screen, frame move only ends the frame's key flag, the device hooks set the shared render
// states, and input keeps the mouse, the key flag, Alt+F4 and the system-cursor state.
#pragma once

#include "platform/d3d9.h"
#include "platform/window.h"

extern unsigned char g_keyPressed;  // a key went down during this frame
extern unsigned char g_quitting;    // the player quit (Alt+F4 or the quit button)
extern unsigned char g_leftDown;    // raw button states as last reported
extern unsigned char g_rightDown;

HRESULT OnCreateDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBuffer);
HRESULT OnResetDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBuffer);
void OnLostDevice();
void OnDestroyDevice();
void OnFrameRender(IDirect3DDevice9* device, double time, float elapsed);
void OnFrameMove(IDirect3DDevice9* device, double time, float elapsed);
void OnKeyboard(UINT key, bool down, bool altDown);
void OnMouse(bool leftDown, bool rightDown, bool middleDown, bool side1Down, bool side2Down, int wheelDelta,
             int x, int y);
LRESULT MsgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* noFurtherProcessing);
