/*
 * Hands the Direct3D device to each object that owns device resources when the device is created,
 * reset, lost and destroyed, and draws every frame. Create and reset run their steps in a fixed
 * order and return at the first checked step with a negative result. Reset also builds the shared
 * sprite batcher and the snapshot texture, and loss releases both and nulls their pointers. The
 * frame render uses that null sprite pointer to draw nothing between a loss and the next reset.
 * Otherwise it draws the screen state, the interface, the transition, the cursors and the pause
 * overlay, in that order, inside one sprite batch.
 */
#include "engine/device_callbacks.h"

#include <cmath>

#include "board/effects_manager.h"
#include "engine/bitmap_font.h"
#include "engine/edition.h"
#include "engine/edition_hooks.h"
#include "engine/edition_roles.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/mesh_manager.h"
#include "engine/shared_sprite.h"
#include "engine/shell_links.h"
#include "engine/sprite_instance.h"
#include "engine/texture_manager.h"
#include "engine/transitions.h"
#include "platform/d3dx9sprite.h"
#include "platform/d3dx9tex.h"
#include "platform/dxut.h"
#include "scenes/back.h"
#include "scenes/map_scene.h"

// Filled by OnResetDevice and set as the device's projection at the start of every frame.
D3DXMATRIX g_projectionMatrix;
D3DXMATRIX g_identityMatrix;
// ResetRenderGlobals sets this to white diffuse and white ambient; OnFrameRender applies it before
// any drawing.
D3DMATERIAL9 g_material{};
CSpriteInstance g_cursorSprite;

namespace {

// Bit of g_deviceCaps that OnResetDevice sets when the 512x512 snapshot texture could be created,
// and clears when it could not.
constexpr std::uint16_t kSnapshotBit = 1u << 1;

// The credits scene's glow (effects bank).
constexpr int kCreditsGlowAnimation = 4;

// The step lines written while the device is created or reset, where the edition logs them.
void StepLine(const char* line) {
  if (Roles().device.logsSteps) LogMessage("%s", line);
}

// Scales first, then rotates by the given radians about the sprite's origin (no centre is passed),
// then moves to (x, y). Callers put the identity transform back when they are done.
void SetAffine2D(float scale, float rotation, float x, float y) {
  D3DXMATRIX m;
  const D3DXVECTOR2 translation(x, y);
  D3DXMatrixAffineTransformation2D(&m, scale, nullptr, rotation, &translation);
  g_pSprite->SetTransform(&m);
}

}  // namespace

// Draws nothing before loading starts or without the background picture. The bar is cut from the
// picture's bottom rows and grows upward: a clock of 3 gives h 186, source rows 811 to 997, drawn
// from y 361 down to y 547.
void RenderLoadingBar() {
  if (g_loadingPhase <= 0 || !g_back.picture) return;
  const int h = LoadingBarHeight(g_loadingClock);
  const RECT source = {0, 997 - h, 390, 998};
  const D3DXVECTOR3 position(211.0f, static_cast<float>(547 - h), 0.0f);
  g_pSprite->Draw(g_back.picture, &source, nullptr, &position, 0xFFFFFFFFu);
}

namespace {

// Draws the board's additive effects layer first. Then two large copies of the glow are added onto
// the screen, turning in opposite directions. The emblem goes over them with normal blending. All
// of it bobs 5 pixels about y 280.
void RenderCredits(IDirect3DDevice9* device, float time, float elapsed) {
  const DeviceRoles& look = Roles().device;
  const float y = 5.0f * std::sin(time) + 280.0f;
  g_effectsManager.RenderSprites(kEffectsLayerBoardAdditive, true);
  // Flush draws what is already batched under the current blend state before the state switches to
  // additive (source alpha, one); without it, the earlier sprites would also be drawn additively.
  g_pSprite->Flush();
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  CSpriteInstance glow;
  glow.Set(kCreditsGlowAnimation, 0, 0);
  glow.colour = 0x33FFFFFF;
  SetAffine2D(3.2f, time / 6.0f, look.creditsX, y);
  glow.Draw(g_effectsManager.Bank());
  SetAffine2D(3.6f, -time / 8.0f, look.creditsX, y);
  glow.Draw(g_effectsManager.Bank());
  g_pSprite->SetTransform(&g_identityMatrix);
  // Flushes the additive glows before the usual inverse-source-alpha blend comes back for the
  // emblem.
  g_pSprite->Flush();
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  CSpriteInstance emblem;
  emblem.Set(look.creditsEmblemAnimation, 0, 0);
  SetAffine2D(1.0f, 0.0f, look.creditsX, y);
  emblem.Draw(g_back.bank);
  g_pSprite->SetTransform(&g_identityMatrix);
  BoardRenderEvents(elapsed);
  g_fonts[1].DrawString(400, 560, look.creditsPromptString, 0xFFFFFFFFu, kFontCentre, nullptr);
}

// Screen states that are not listed draw nothing here; OnFrameRender still draws the interface and
// the cursors over them.
void RenderScreenState(IDirect3DDevice9* device, double time, float elapsed) {
  const float t = static_cast<float>(time);
  switch (g_screenState) {
    case 0:
    case 1:
    case 6:
    case 8:
      g_back.Render(t);
      break;
    case 2:
      g_back.Render(t);
      Hooks().renderLoadingProgress();
      break;
    case 3:
      // With menuShowsMap, the map is drawn first so that the menu's background lies over it.
      if (Roles().stateSwitch.menuShowsMap) g_mapScene.Render(elapsed, t, true);
      g_back.Render(t);
      break;
    case 4:
      g_back.Render(t);
      BoardRender(t);
      break;
    case 5:
      g_mapScene.Render(elapsed, t, false);
      break;
    case 7:
      RenderCredits(device, t, elapsed);
      break;
    default:
      break;
  }
}

// Steps a cursor picture of the interface bank by elapsed; false without the bank.
bool StepCursorSprite(CSpriteInstance& sprite, int animation, const CSpriteBank* bank, float elapsed) {
  if (!bank) return false;
  // The animation is set only when it has changed, so the running animation keeps its frame from
  // one frame to the next.
  if (sprite.animation != animation) sprite.SetAnimation(animation);
  sprite.colour = 0xFFFFFFFFu;
  sprite.Advance(*bank, elapsed, false);
  return true;
}

void DrawCursorSprite(CSpriteInstance& sprite, const CSpriteBank& bank, int x, int y) {
  sprite.x = x;
  sprite.y = y;
  sprite.Draw(bank);
}

void RenderPauseOverlay(IDirect3DDevice9* device) {
  g_pSprite->Flush();
  // Flushing first puts the dark quad over every sprite batched so far.
  DrawScreenQuad(device, 0x99000000u, nullptr);
  g_fonts[1].DrawString(400, 300, Roles().device.pauseString, 0xFFFFFFFFu, kFontCentre, nullptr);
}

}  // namespace

// Needs the edition to be set already, because both cursor sprites take their animations from it;
// Edition() aborts otherwise.
void ResetRenderGlobals() {
  g_cursorSprite.Set(Edition().cursorAnimation, 0, 0);
  g_carriedItemSprite.Set(Edition().carriedItemAnimation, 0, 0);
  D3DXMatrixIdentity(&g_identityMatrix);
  g_material = D3DMATERIAL9{};
  g_material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  g_material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
}

// Truncated toward zero and linear in the clock: a clock of 6 gives 372 pixels, and a clock past 6
// gives more than that.
int LoadingBarHeight(float loadingClock) {
  return static_cast<int>(loadingClock / 6.0f * 372.0f);
}

void SetSharedRenderStates(IDirect3DDevice9* device) {
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
}

// Each checked step returns its negative result at once, so the later objects get no device
// resources. The fonts' results and the light setup are not checked.
HRESULT OnCreateDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBuffer) {
  StepLine("--- GLOBAL ON CREATE DEVICE ---\n");
  device->SetRenderState(D3DRS_AMBIENT, Roles().device.ambient);

  StepLine("Step OCD1\n");
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  D3DXVECTOR3 direction(0.1f, 0.2f, 1.0f);
  D3DXVec3Normalize(&direction, &direction);
  light.Direction = direction;
  light.Range = 100000.0f;
  device->SetLight(0, &light);

  StepLine("Step OCD2\n");
  HRESULT hr = g_meshManager.OnCreateDevice(device);
  if (hr < 0) return hr;

  StepLine("Step OCD3\n");
  hr = g_textureManager.OnCreateDevice(device);
  if (hr < 0) return hr;
  if ((hr = Hooks().createFigure(device)) < 0) return hr;

  StepLine("Step OCD4\n");
  if ((hr = g_back.OnCreateDevice(device, backBuffer)) < 0) return hr;
  if ((hr = BoardOnCreateDevice(device)) < 0) return hr;
  if ((hr = g_mapScene.OnCreateDevice(device, backBuffer)) < 0) return hr;

  StepLine("Step OCD5\n");
  for (CBitmapFont& font : g_fonts) font.OnCreateDevice(device);

  StepLine("Step OCD6\n");
  g_fonts[0].letterSpacing = -3;
  g_fonts[1].letterSpacing = Roles().device.smallFontSpacing;
  g_fonts[2].letterSpacing = g_fonts[3].letterSpacing = -1;
  g_fonts[3].spaceWidth = 6;
  if ((hr = g_effectsManager.OnCreateDevice(device)) < 0) return hr;
  if ((hr = UiOnCreateDevice(device)) < 0) return hr;

  StepLine("Step OCD7\n");
  SetSharedRenderStates(device);

  StepLine("Returning from OnCreateDevice\n");
  return 0;
}

// The sprite batcher is created first. If that fails, its pointer is nulled and the reset returns,
// so OnFrameRender draws nothing until a reset succeeds.
HRESULT OnResetDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBuffer) {
  StepLine("--- GLOBAL ON RESET DEVICE ---\n");
  HRESULT hr = D3DXCreateSprite(device, &g_pSprite);
  if (FAILED(hr)) {
    g_pSprite = nullptr;
    return hr;
  }
  // The half-pixel offset puts texel centres on pixel centres under Direct3D 9's rasterisation
  // rules.
  D3DXMatrixOrthoOffCenterLH(&g_projectionMatrix, 0.5f, 800.5f, 600.5f, 0.5f, 0.0f, 1.0f);
  g_meshManager.OnResetDevice(device);
  g_textureManager.OnCreateDevice(device);
  Hooks().resetFigure(device, backBuffer);

  StepLine("Step ORD1\n");
  for (CBitmapFont& font : g_fonts) font.OnCreateDevice(device);

  StepLine("Step ORD2\n");
  if ((hr = g_back.OnCreateDevice(device, backBuffer)) < 0) return hr;
  if ((hr = BoardOnCreateDevice(device)) < 0) return hr;
  if ((hr = g_mapScene.OnCreateDevice(device, backBuffer)) < 0) return hr;

  StepLine("Step ORD3\n");
  if ((hr = g_effectsManager.OnCreateDevice(device)) < 0) return hr;
  if ((hr = UiOnCreateDevice(device)) < 0) return hr;

  StepLine("Step ORD4\n");
  g_fullScreen = DXUTIsWindowed() ? 0 : 1;
  SetSharedRenderStates(device);

  StepLine("Step ORD5\n");
  // A failed snapshot texture does not fail the reset; only the caps bit records it.
  if (FAILED(
          D3DXCreateTexture(device, 512, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_snapshotTexture))) {
    g_snapshotTexture = nullptr;
    g_deviceCaps = static_cast<std::uint16_t>(g_deviceCaps & ~kSnapshotBit);
  } else {
    g_deviceCaps = static_cast<std::uint16_t>(g_deviceCaps | kSnapshotBit);
  }

  StepLine("Returning from OnResetDevice\n");
  return 0;
}

// The released pointers are nulled so that OnFrameRender ends its scene early and a second loss
// does not release them again.
void OnLostDevice() {
  g_meshManager.OnLostDevice();
  g_textureManager.OnLostDevice();
  Hooks().loseFigure();
  if (g_pSprite) g_pSprite->Release();
  g_pSprite = nullptr;
  if (g_snapshotTexture) g_snapshotTexture->Release();
  g_snapshotTexture = nullptr;
  g_back.OnLostDevice();
  BoardOnLostDevice();
  g_mapScene.OnLostDevice();
  for (CBitmapFont& font : g_fonts) font.OnLostDevice();
  g_effectsManager.OnLostDevice();
  UiOnLostDevice();
}

void OnDestroyDevice() {
  g_meshManager.OnLostDevice();
  g_textureManager.OnDestroyDevice();
  g_meshManager.OnDestroyDevice();
  Hooks().destroyFigure();
  g_back.OnDestroyDevice();
  BoardOnDestroyDevice();
  g_mapScene.OnDestroyDevice();
  for (CBitmapFont& font : g_fonts) font.OnDestroyDevice();
  g_effectsManager.OnDestroyDevice();
  UiOnDestroyDevice();
}

void OnFrameRender(IDirect3DDevice9* device, double time, float elapsed) {
  if (!device) {
    LogMessage("OnFrameRender->pd3dDevice==NULL. QUIT FN! \n");
    return;
  }
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  if (FAILED(device->BeginScene())) return;
  if (!g_pSprite) {
    // Between a lost device and its reset there is nothing to draw with.
    device->EndScene();
    return;
  }
  device->SetTransform(D3DTS_WORLD, &g_identityMatrix);
  device->SetTransform(D3DTS_VIEW, &g_identityMatrix);
  device->SetTransform(D3DTS_PROJECTION, &g_projectionMatrix);
  device->SetMaterial(&g_material);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  // Object-space sprites go through the device's world, view and projection set just above, so
  // sprite coordinates are pixels of the 800x600 screen.
  g_pSprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_OBJECTSPACE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);

  // During phases 1 and 2 of a page transition the screen state is skipped; the interface and the
  // transition are still drawn.
  const bool pageMiddle = g_transitionRunning && g_transitionKind == kTransitionPage &&
                          (g_transitionPhase == 1 || g_transitionPhase == 2);
  if (!pageMiddle) RenderScreenState(device, time, elapsed);

  const float t = static_cast<float>(time);
  device->SetTransform(D3DTS_WORLD, &g_identityMatrix);
  UiRender(t);
  RenderTransition(elapsed, t, device);
  g_pSprite->SetTransform(&g_identityMatrix);
  device->SetTransform(D3DTS_WORLD, &g_identityMatrix);

  // The cursors follow the pointer as last reported, not the position of a click still being stepped.
  const CSpriteBank* bank = UiInterfaceBank();
  // The custom cursor is hidden while the system cursor shows, and in screen states 0 and 1.
  const bool cursorShown = g_customCursor && !g_systemCursorShown && g_screenState != 0 && g_screenState != 1;
  const bool carriedShown = g_back.targetHover && !g_systemCursorShown && g_screenState == 6 && !UiDimming();
  if (cursorShown) StepCursorSprite(g_cursorSprite, Edition().cursorAnimation, bank, elapsed);
  RECT picture{};
  // The bounds and the position are taken even when the cursor is hidden, because the carried-item
  // marker is placed from the same position. Without the bank the picture stays empty.
  if (bank) g_cursorSprite.Bounds(&picture, *bank);
  int cursorX = 0, cursorY = 0;
  CursorPosition(picture, &cursorX, &cursorY);
  if (cursorShown && bank) DrawCursorSprite(g_cursorSprite, *bank, cursorX, cursorY);
  // The marker stands 40 pixels right of and 30 below the cursor position. StepCursorSprite
  // returns false without the bank, so the marker is then not drawn.
  if (carriedShown && StepCursorSprite(g_carriedItemSprite, Edition().carriedItemAnimation, bank, elapsed)) {
    DrawCursorSprite(g_carriedItemSprite, *bank, cursorX + 40, cursorY + 30);
  }
  // With pauseOverlayWhenPaused the overlay shows whenever time is paused, also before the loading
  // screen hands over.
  if ((g_pauseWhenInactive || Roles().shellRules.pauseOverlayWhenPaused) && DXUTIsTimePaused())
    RenderPauseOverlay(device);

  // End draws whatever is still batched before the scene closes.
  g_pSprite->End();
  device->EndScene();
}
