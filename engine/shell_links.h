// The shell's calls into its neighbours: the interface manager, the board's per-frame, drawing,
// event and device hooks, and the hint queue. Each call is made here and nowhere else, so that a
// neighbour's interface changes only this file.
#pragma once

#include <cstdint>

#include "platform/d3d9.h"
#include "platform/wintypes.h"

class CSpriteBank;

// Interface manager.
void UiUpdate(float dt, float time);
void UiRender(float time);
bool UiDimming();  // a dimming window is open
bool UiIsWindowOpen(int windowId);
void UiClearTooltip();
void UiShowTooltip(int id);
void UiCloseAll(bool withFades);
void UiOpenFirstProfileWindow();  // window 2
void UiOpenPauseWindow();         // window 6
void UiOnKey(UINT key);
void UiOnChar(WCHAR c);
void UiLoadInterfaceSprites(int entry);
void UiLoadIngameSprites(int entry);
// The interface sprite bank (cursor), null while none is loaded.
const CSpriteBank* UiInterfaceBank();
HRESULT UiOnCreateDevice(IDirect3DDevice9* device);
void UiOnLostDevice();
void UiOnDestroyDevice();

// Board.
void BoardUpdate(float dt, float time);
void BoardRender(float time);
void BoardUpdateEvents(float dt, float time);
void BoardRenderEvents(float time);
int BoardAddTextEvent(int type, float x, float y, int stringId, int font, float scale, float hold,
                      std::uint32_t colour);
HRESULT BoardOnCreateDevice(IDirect3DDevice9* device);
void BoardOnLostDevice();
void BoardOnDestroyDevice();

// Hint queue: a hint waiting for its delay to run out (-1: none).
extern int g_queuedHint;
extern float g_queuedHintDelay;
extern int g_queuedHintForce;
extern int g_queuedHintDims;
void ShowHint(int hint, int force, int dims);
