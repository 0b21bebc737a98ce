/*
 * Forwards the shell's calls to g_interfaceManager and g_board, and holds the hint-queue globals.
 * Most functions pass their arguments through unchanged. The exceptions are these: UiCloseAll
 * inverts its flag, and the window openers look up a layout table first. UiInterfaceBank hides a
 * bank that is not loaded, and BoardUpdateEvents drops its time.
 */
#include "engine/shell_links.h"

#include "board/board.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"

// Interface manager.
void UiUpdate(float dt, float time) {
  g_interfaceManager.Update(dt, time);
}
void UiRender(float time) {
  g_interfaceManager.Render(time);
}
bool UiDimming() {
  // Any non-zero dimming value counts as true.
  return g_interfaceManager.dimming != 0;
}
bool UiIsWindowOpen(int windowId) {
  // A window counts as open whenever FindWindow returns a non-null window for the id.
  return g_interfaceManager.FindWindow(windowId) != nullptr;
}
void UiClearTooltip() {
  g_interfaceManager.ClearTooltip();
}
void UiShowTooltip(int id) {
  g_interfaceManager.ShowTooltip(id);
}
void UiCloseAll(bool withFades) {
  // The flag is inverted: asking for fades passes false to CloseAll, and asking for none passes
  // true.
  g_interfaceManager.CloseAll(!withFades);
}
void UiOpenFirstProfileWindow() {
  // When the layout has no table, no window opens and nothing is reported.
  const WindowLayout layout = GetWindowLayout(InterfaceLayout::FirstProfile);
  if (!layout.table) return;
  // Against the pause window below, this call differs in the third flag and the two flags after
  // the float. It also differs in the float itself (5 here, 1 there) and the last value (-300
  // here, 200 there).
  g_interfaceManager.OpenWindow(layout.table, layout.length, true, true, false, true, false, 5.0f, false,
                                false, 0.0f, -300.0f);
}
void UiOpenPauseWindow() {
  const WindowLayout layout = GetWindowLayout(InterfaceLayout::PauseMenu);
  if (!layout.table) return;
  g_interfaceManager.OpenWindow(layout.table, layout.length, true, true, true, true, false, 1.0f, true, true,
                                0.0f, 200.0f);
}
void UiOnKey(UINT key) {
  g_interfaceManager.OnKey(key);
}
void UiOnChar(WCHAR c) {
  g_interfaceManager.OnChar(c);
}
void UiLoadInterfaceSprites(int entry) {
  g_interfaceManager.LoadInterfaceSprites(entry);
}
void UiLoadIngameSprites(int entry) {
  g_interfaceManager.LoadIngameSprites(entry);
}
const CSpriteBank* UiInterfaceBank() {
  // Callers get null rather than a pointer to an unloaded bank, so one pointer test covers both
  // cases.
  return g_interfaceManager.interfaceBank.IsLoaded() ? &g_interfaceManager.interfaceBank : nullptr;
}
HRESULT UiOnCreateDevice(IDirect3DDevice9* device) {
  return g_interfaceManager.OnCreateDevice(device);
}
void UiOnLostDevice() {
  g_interfaceManager.OnLostDevice();
}
void UiOnDestroyDevice() {
  g_interfaceManager.OnDestroyDevice();
}

// Board.
void BoardUpdate(float dt, float time) {
  g_board.Update(dt, time);
}
void BoardRender(float time) {
  g_board.Render(time);
}
void BoardUpdateEvents(float dt, float) {
  // Only dt reaches the board; the time argument is dropped.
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

// Hint queue. The hint windows themselves are not part of the program yet: a hint whose delay
// runs out is taken off the queue without a window.
int g_queuedHint = -1;
// These start at 0; g_queuedHint starts at -1, so no hint is queued at start-up.
float g_queuedHintDelay = 0.0f;
int g_queuedHintForce = 0;
int g_queuedHintDims = 0;
