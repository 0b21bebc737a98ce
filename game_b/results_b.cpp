// Game B's figure of the results: the animated figure standing at the panel's lower right.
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

// Draws the figure's current blend at 0.8 × a of its model size, so a = 0.5 gives 0.4 and a = 0
// shrinks it to nothing; without a device nothing is drawn.
void RenderResultsFigureB(CBoard& b, float a) {
  IDirect3DDevice9* device = b.device;
  if (!device) return;
  SetPageTransitionCamera(device, true);
  const float s = 0.8f * a;
  D3DXMATRIX scaling, turn, place, world;
  D3DXMatrixScaling(&scaling, s, s, s);
  D3DXMatrixRotationY(&turn, 0.4f);
  D3DXMatrixTranslation(&place, 1050.0f, -400.0f, 0.0f);
  // With D3DX's row vectors the model is scaled first, then turned 0.4 radians about Y, then moved
  // to (1050, -400, 0).
  world = scaling * turn * place;
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTexture(0, g_morpher.GetTexture());
  g_morpher.Render();
  Restore2DRenderStates(device);
}
