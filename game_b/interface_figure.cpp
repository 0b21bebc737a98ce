/*
 * Drives the shared morpher g_morpher for the interface and places it on screen. Callers set a
 * frame pair, call FigureUpdate once a frame, then pass the matrix from FigureWorldAt to
 * FigureRender, which draws under the page-turn camera.
 */
#include "game_b/interface_figure.h"

#include "engine/transitions.h"
#include "game_b/morpher.h"

void FigureSetFramePair(int from, int to) {
  g_morpher.SetFramePair(from, to);
}

void FigureUpdate(float dt) {
  g_morpher.Update(dt);
}

D3DXMATRIX FigureWorldAt(float x, float y, float scale, float turn) {
  const D3DXVECTOR3 middle = g_morpher.Middle();
  const D3DXVECTOR3 at = PageCameraPoint(x, y);
  D3DXMATRIX centring, scaling, turning, placing;
  D3DXMatrixTranslation(&centring, -middle.x, -middle.y, -middle.z);
  D3DXMatrixScaling(&scaling, scale, scale, scale);
  D3DXMatrixRotationY(&turning, turn);
  D3DXMatrixTranslation(&placing, at.x, at.y, at.z);
  // D3DX matrices act on row vectors, so the product applies left to right. The figure's box
  // middle is moved to the origin, then scaled, then turned about Y, then carried to the camera
  // point, so the middle lands exactly on (x, y).
  return centring * scaling * turning * placing;
}

void FigureRender(IDirect3DDevice9* device, const D3DXMATRIX& world) {
  if (!device) return;
  SetPageTransitionCamera(device, true);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTexture(0, g_morpher.GetTexture());
  g_morpher.Render();
  Restore2DRenderStates(device);
}
