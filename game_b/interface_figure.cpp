#include "game_b/interface_figure.h"

#include "engine/transitions.h"
#include "game_b/morpher.h"

void FigureSetFramePair(int from, int to) {
  g_morpher.SetFramePair(from, to);
}

void FigureUpdate(float dt) {
  g_morpher.Update(dt);
}

void FigureRender(IDirect3DDevice9* device, const D3DXMATRIX& world) {
  if (!device) return;
  SetPageTransitionCamera(device, true);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTexture(0, g_morpher.GetTexture());
  g_morpher.Render();
  Restore2DRenderStates(device);
}
