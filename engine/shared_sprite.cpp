/*
 * Holds the shared sprite pointer and zero centre, and switches drawing between additive and
 * normal alpha blending.
 */
#include "engine/shared_sprite.h"

ID3DXSprite* g_pSprite = nullptr;
const D3DXVECTOR3 g_zeroVector(0.0f, 0.0f, 0.0f);

void BeginAdditive(IDirect3DDevice9* device) {
  // Needs a live sprite. Flushing first makes already-queued draws use the blend they were queued
  // under.
  g_pSprite->Flush();
  if (device) {
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  }
}

void EndAdditive(IDirect3DDevice9* device) {
  g_pSprite->Flush();
  // Only the destination factor is restored; the source stays at source alpha, which normal
  // blending also uses.
  if (device) device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}
