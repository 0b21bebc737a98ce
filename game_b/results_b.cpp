// Game B's results panel: a veil, a framed panel with two lanterns that close in from the sides,
// the table and the prompt; and the animated figure standing at the panel's lower right.
#include "board/board.h"
#include "board/board_draw.h"
#include "engine/bitmap_font.h"
#include "engine/frame_move.h"
#include "engine/interface_manager.h"
#include "engine/shared_sprite.h"
#include "engine/transitions.h"
#include "game_b/board_draw_b.h"
#include "game_b/morpher.h"
#include "platform/d3dx9.h"

using namespace board_draw;

namespace {

constexpr int kFrameAnimation = 11;
constexpr int kLanternAnimation = 5;
constexpr int kPromptString = 44;

}  // namespace

void RenderResultsPanelB(CBoard& b, float a, float time) {
  // The veil over the whole screen (the screen quad flushes the sprite first).
  if (b.device) DrawScreenQuad(b.device, b.subState == 0 ? Alpha(a * 0.5f, 0) : 0x7F000000u, nullptr);
  g_interfaceManager.DrawFrame(kFrameAnimation, 130, 140, 520, 350, -1, 0.8f * a);
  const CSpriteBank& ingame = g_interfaceManager.ingameBank;
  Picture(ingame, kLanternAnimation, 0, Trunc(200.0f + 50.0f * a), 40, Alpha(a));
  Picture(ingame, kLanternAnimation, 1, Trunc(600.0f - 50.0f * a), 40, Alpha(a));
  b.RenderResults(400.0f, 150.0f, time);
  // The prompt waits for the click once the total has counted up, blinking with the half-second
  // tick.
  if (b.subState == 3)
    g_fonts[1].DrawString(400, 550, kPromptString, g_tick500msClock < 0.3f ? 0xFFFFFFFFu : 0xFF888888u,
                          kFontCentre, nullptr);
}

void RenderResultsFigureB(CBoard& b, float a) {
  IDirect3DDevice9* device = b.device;
  if (!device) return;
  SetPageTransitionCamera(device, true);
  const float s = 0.8f * a;
  D3DXMATRIX scaling, turn, place, world;
  D3DXMatrixScaling(&scaling, s, s, s);
  D3DXMatrixRotationY(&turn, 0.4f);
  D3DXMatrixTranslation(&place, 1050.0f, -400.0f, 0.0f);
  world = scaling * turn * place;
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTexture(0, g_morpher.GetTexture());
  g_morpher.Render();
  Restore2DRenderStates(device);
}
