#include "engine/shell_links.h"

#include "board/board.h"

// Interface manager: not part of the program yet; nothing is open, nothing is drawn.
void UiUpdate(float, float) {}
void UiRender(float) {}
bool UiDimming() {
  return false;
}
bool UiIsWindowOpen(int) {
  return false;
}
void UiClearTooltip() {}
void UiShowTooltip(int) {}
void UiCloseAll(bool) {}
void UiOpenFirstProfileWindow() {}
void UiOpenPauseWindow() {}
void UiOnKey(UINT) {}
void UiOnChar(WCHAR) {}
void UiLoadInterfaceSprites(int) {}
void UiLoadIngameSprites(int) {}
const CSpriteBank* UiInterfaceBank() {
  return nullptr;
}
HRESULT UiOnCreateDevice(IDirect3DDevice9*) {
  return 0;
}
void UiOnLostDevice() {}
void UiOnDestroyDevice() {}

// Board: the play screen's update and drawing, the event list's update and drawing outside play
// (credits), text events and the device hooks.
void BoardUpdate(float dt, float time) {
  g_board.Update(dt, time);
}
void BoardRender(float time) {
  g_board.Render(time);
}
void BoardUpdateEvents(float dt, float) {
  g_board.UpdateEvents(dt);
}
void BoardRenderEvents(float time) {
  g_board.RenderEvents(time);
}
int BoardAddTextEvent(int type, float x, float y, int stringId, int font, float scale, float hold,
                      std::uint32_t colour) {
  return g_board.AddTextEvent(type, x, y, stringId, font, scale, hold, colour);
}
HRESULT BoardOnCreateDevice(IDirect3DDevice9* device) {
  return g_board.OnCreateDevice(device);
}
void BoardOnLostDevice() {
  g_board.OnLostDevice();
}
void BoardOnDestroyDevice() {
  g_board.OnDestroyDevice();
}

// Hint queue.
int g_queuedHint = -1;
float g_queuedHintDelay = 0.0f;
int g_queuedHintForce = 0;
int g_queuedHintDims = 0;
