// The program's own versions of the framework's device profile, device change, frame step,
// full-screen toggle, window procedure, window creation and main loop, and the two device
// selection callbacks. The framework (platform/dxut.h) keeps the state; these use its primitives.
#pragma once

#include <cstddef>

#include "platform/dxut.h"

// Registers the settings builders and ChangeDevice with the framework.
void InstallFrameworkAdaptations();

// A fixed 800x600 profile (see the definitions for each field).
void MakeDefaultDeviceSettings(DXUTDeviceSettings* out, const DXUTDeviceSettings* in,
                               const DXUTMatchOptions* match);
void MakeValidDeviceSettings(DXUTDeviceSettings* out, const DXUTDeviceCombo* combo,
                             const DXUTDeviceSettings* in, const DXUTMatchOptions* match);
HRESULT ChangeDevice(DXUTDeviceSettings* newSettings, IDirect3DDevice9* deviceFromApp, bool forceRecreate);
// One step of the idle loop.
void RenderStep();
HRESULT ToggleFullScreen();
LRESULT MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
HRESULT CreateMainWindow(const WCHAR* title, HINSTANCE instance, HICON icon, HMENU menu, int x, int y);
HRESULT RunMainLoop(HACCEL accelerators);
// Checks the device's caps, sets bits 0 and 3 of g_deviceCaps and, on a shortfall, writes the
// reason into message (at most capacity units, terminated) and returns E_FAIL.
HRESULT CheckMinimumRequirements(WCHAR* message, std::size_t capacity);

bool IsDeviceAcceptable(const D3DCAPS9* caps, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                        bool windowed);
void ModifyDeviceSettings(DXUTDeviceSettings* settings, const D3DCAPS9* caps);

// How RenderStep waits (milliseconds); tests record instead of sleeping.
extern void (*g_frameworkSleep)(DWORD milliseconds);
// Called by RunMainLoop before each frame it runs (null: nothing). Tests drive the program from
// it; messages it posts are handled before the following frame.
extern void (*g_beforeFrameHook)();
