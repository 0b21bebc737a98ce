// Drawing game B's own interface controls: the counter button, the view of the 3D figure and the
// figure's glow (also drawn under the figure when it speaks in a dialogue).
#include <cmath>

#include "board/effects_manager.h"
#include "engine/device_callbacks.h"
#include "engine/frame_move.h"
#include "engine/interface_manager.h"
#include "engine/interface_tables.h"
#include "engine/shared_sprite.h"
#include "game_b/interface_figure.h"
#include "platform/d3dx9.h"

namespace {

// RGB only; ColourWithAlpha adds the alpha byte.
constexpr DWORD kGrey = 0xB2B2B2;
constexpr int kGlowAnimation = 11;  // of the effects bank

D3DCOLOR ColourWithAlpha(DWORD rgb, float alpha) {
  // The negated test also turns NaN into 0; for example, alpha 0.5 with kGrey gives 0x7FB2B2B2.
  if (!(alpha > 0.0f)) alpha = 0.0f;
  if (alpha > 1.0f) alpha = 1.0f;
  return (static_cast<DWORD>(alpha * 255.0f) << 24) | (rgb & 0xFFFFFF);
}

}  // namespace

void CInterfaceManager::DrawCounterButton(CInterfaceWindow* window, CInterfaceControl* c, D3DCOLOR colour) {
  const CSpriteBank& bank = interfaceBank;
  const D3DCOLOR grey = ColourWithAlpha(kGrey, window->drawAlpha);
  CSpriteInstance& s = c->sprite;
  s.animation = GetInterfaceArt().counterButton;
  // The value is clamped to 0..kCounterMaximum, and frame count + 1 is drawn first for it.
  const int count = c->value < 0 ? 0 : (c->value > kCounterMaximum ? kCounterMaximum : c->value);
  auto draw = [&](int frame, int x, int y, D3DCOLOR tint) {
    s.frame = frame;
    s.x = x;
    s.y = y;
    s.colour = tint;
    s.Draw(bank);
  };
  draw(count + 1, c->x, c->y, c->disabled ? grey : colour);
  if (c->disabled) {
    draw(0, c->x, c->y, grey);
    return;
  }
  // The slots still to count blink.
  if (g_tick500msClock < 0.3f) {
    for (int i = 0; i < kCounterMaximum; ++i)
      if (i >= count) draw(6, c->x + 8 + 19 * (i + 1), c->y + 12, colour);
  }
  // Any bit in the low nibble lifts frame 0 by one pixel; otherwise any bit in the next nibble
  // drops it two pixels and greys it.
  if (c->stateFlags & 0x000F) {
    draw(0, c->x, c->y - 1, colour);
  } else if (c->stateFlags & 0x00F0) {
    draw(0, c->x, c->y + 2, grey);
  } else {
    draw(0, c->x, c->y, colour);
  }
}

void CInterfaceManager::DrawFigureGlow(float x, float y, float scale1, float scale2, float alpha,
                                       double time) {
  if (!g_pSprite) return;
  // The flush lets queued sprites draw with the old blend states before destination blending
  // switches to ONE (additive); the closing flush and INVSRCALPHA restore normal blending.
  g_pSprite->Flush();
  SetPointFilters(false);
  if (device) {
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  }
  CSpriteInstance glow;
  glow.Set(kGlowAnimation, 0, 0);
  glow.colour = ColourWithAlpha(0xFFFFFF, alpha);
  const D3DXVECTOR2 at(x, y);
  const float t = static_cast<float>(time);
  D3DXMATRIX m;
  // The two copies of the glow turn in opposite directions, at 0.125 and 0.1 radians per second.
  D3DXMatrixAffineTransformation2D(&m, scale1, nullptr, t * 0.125f, &at);
  g_pSprite->SetTransform(&m);
  glow.Draw(g_effectsManager.Bank());
  D3DXMatrixAffineTransformation2D(&m, scale2, nullptr, -t / 10.0f, &at);
  g_pSprite->SetTransform(&m);
  glow.Draw(g_effectsManager.Bank());
  g_pSprite->SetTransform(&g_identityMatrix);
  g_pSprite->Flush();
  if (device) device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void CInterfaceManager::DrawMorpherView(CInterfaceWindow* window, CInterfaceControl* c, double time) {
  const float a = window->drawAlpha;
  const float x = static_cast<float>(c->x), y = static_cast<float>(c->y);
  // Both glow scales and the glow's alpha follow the window's fade; at drawAlpha 1 the scales are
  // 2 and 2.2 and the alpha is 0.5.
  DrawFigureGlow(x, y, 1.0f + a, a + 1.2f, a * 0.5f, time);
  // The figure stands in its glow, turned a little towards the screen's middle.
  if (device) FigureRender(device, FigureWorldAt(x, y, 0.8f * a, 2.0f * x / 800.0f - 1.0f));
  // The turn value 2x / 800 - 1 maps x from 0..800 to -1..1. Point filtering goes back on here
  // after DrawFigureGlow switched it off.
  SetPointFilters(true);
}
