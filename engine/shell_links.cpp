#include "engine/shell_links.h"

#include <new>

#include "board/board.h"
#include "board/board_event.h"
#include "engine/bitmap_font.h"
#include "engine/string_table.h"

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

// Board: the play screen's update and drawing, the event list's update and drawing are not part of
// the program yet; the device hooks hand the device to the board's bank; text events are made here and wait
// in the board's list.
void BoardUpdate(float, float) {}
void BoardRender(float) {}
void BoardUpdateEvents(float, float) {}
void BoardRenderEvents(float) {}
int BoardAddTextEvent(int type, float x, float y, int stringId, int font, float scale, float hold,
                      std::uint32_t colour) {
  BoardEvent* e = new (std::nothrow) BoardEvent();
  if (!e) return -1;
  const GameString text = GetGameString(stringId);
  e->type = type;
  e->startX = x;
  e->startY = y;
  e->phase = 0;
  e->clock = 0;
  e->slot = stringId;
  e->glyphCount = text.length;
  e->valueA = font;
  e->duration = scale;
  const CBitmapFont* f = font >= 0 && font < 4 ? &g_fonts[font] : nullptr;
  e->valueB = f ? static_cast<int>(static_cast<float>(f->RunWidth(text.glyphs, text.length)) * scale) : 0;
  e->hold = hold;
  e->sprite.colour = colour;
  e->letters.assign(static_cast<std::size_t>(text.length), 0.0f);
  g_board.events.push_back(e);
  return static_cast<int>(g_board.events.size()) - 1;
}
HRESULT BoardOnCreateDevice(IDirect3DDevice9* device) {
  g_board.device = device;
  const int hr = g_board.spriteBank.OnCreateDevice(device);
  return hr < 0 ? hr : 0;
}
void BoardOnLostDevice() {
  g_board.device = nullptr;
  g_board.spriteBank.OnLostDevice();
}
void BoardOnDestroyDevice() {
  g_board.device = nullptr;
  g_board.spriteBank.OnDestroyDevice();
}

// Hint queue.
int g_queuedHint = -1;
float g_queuedHintDelay = 0.0f;
int g_queuedHintForce = 0;
int g_queuedHintDims = 0;
void ShowHint(int, int, int) {}
