/*
 * Runs the screen transitions. BeginTransition records the target state and picks the kind,
 * falling back to a fade when the snapshot, the page meshes or the back-buffer copy are missing.
 * Each frame UpdateTransition advances g_transitionTime through the phases and calls
 * SetScreenState at the midpoint, and RenderTransition draws the current phase. All state is
 * shared through the globals below, so BeginTransition must run before the other two. A page turn
 * fades the snapshot in (phase 0), flies the page in (1), spins it away into black (2), then lifts
 * the black after the switch (3).
 */
#include "engine/transitions.h"

#include <algorithm>
#include <cmath>

#include "engine/device_callbacks.h"
#include "engine/edition.h"
#include "engine/edition_hooks.h"
#include "engine/edition_roles.h"
#include "engine/frame_move.h"
#include "engine/globals.h"
#include "engine/log.h"
#include "engine/mesh_manager.h"
#include "engine/settings.h"
#include "engine/shared_sprite.h"
#include "engine/shell_links.h"
#include "engine/sound_manager.h"
#include "engine/texture_manager.h"
#include "game_b/mesh_instance.h"
#include "platform/d3dx9sprite.h"
#include "platform/d3dx9tex.h"
#include "platform/dxut.h"

// Nonzero while a transition runs; UpdateTransition clears it briefly around the window closing of
// a page turn.
unsigned char g_transitionRunning = 0;
int g_transitionKind = kTransitionFade;
int g_transitionPhase = 0;
float g_transitionTime = 0.0f;
int g_transitionTarget = 0;
int g_transitionArg1 = 0;
int g_transitionArg2 = 0;
IDirect3DTexture9* g_snapshotTexture = nullptr;
int g_pageMeshA = -1;
int g_pageMeshB = -1;
int g_pageSnapshotMesh = -1;
int g_pageTexture = -1;
int g_pageOverlayMesh = -1;
int g_pageOverlayTexture = -1;
float g_pageScale = 0.0f;
D3DXVECTOR3 g_pageTranslation(0.0f, 0.0f, 0.0f);
D3DXVECTOR3 g_pageRotationA(0.0f, 0.0f, 0.0f);
D3DXVECTOR3 g_pageRotationB(0.0f, 0.0f, 0.0f);
ScreenVertex g_screenQuad[4] = {};

namespace {

// Bits of g_deviceCaps: back-buffer snapshots are possible, and alpha comparison can be used for
// the alpha test.
constexpr float kPi = 3.14159265358979f;
constexpr DWORD kSnapshotBit = 1u << 1;
constexpr DWORD kAlphaCompareBit = 1u << 3;
// Sound index of the menu music that a page turn fades out on its way to target 4 or 6.
constexpr int kMenuMusic = 6;
// The page camera: its vertical field of view (radians) and how far in front of the plane z = 0
// its eye stands.
constexpr float kPageCameraFov = 0.785375f;
constexpr float kPageCameraDistance = 2500.0f;

// Snapshots need effects exactly on (g_effectsOn == 1) as well as the device bit.
bool SnapshotUsable() {
  return g_effectsOn == 1 && (g_deviceCaps & kSnapshotBit) != 0;
}

// Packs the clamped alpha into the top byte over the low 24 colour bits; the cast truncates, so a
// = 0.5 gives 127 and 0x7F000000 | rgb, and a = 1 gives 0xFF.
DWORD AlphaColour(float a, DWORD rgb) {
  a = std::clamp(a, 0.0f, 1.0f);
  return (static_cast<DWORD>(static_cast<int>(a * 255.0f)) << 24) | (rgb & 0xFFFFFFu);
}

// Enters the state and arguments that BeginTransition stored.
void SwitchState() {
  SetScreenState(g_transitionTarget, g_transitionArg1, g_transitionArg2);
}

// The mesh record at index when it is built, else null.
const MeshRecord* BuiltMesh(int index) {
  const MeshRecord* r = g_meshManager.GetRecord(index);
  return r && r->built && r->vertexBuffer && r->indexBuffer ? r : nullptr;
}

// Draws every vertex and faceCount triangles from the start of the index buffer; a null record
// draws nothing.
void DrawMesh(IDirect3DDevice9* device, const MeshRecord* mesh) {
  if (!mesh) return;
  device->SetFVF(kMeshVertexFvf);
  device->SetStreamSource(0, mesh->vertexBuffer, 0, sizeof(MeshVertex));
  device->SetIndices(mesh->indexBuffer);
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(mesh->vertexCount), 0,
                               static_cast<UINT>(mesh->faceCount));
}

// D3DX multiplies row vectors, so the mesh is scaled first, then rotated (x yaw, y pitch, z roll),
// then moved by g_pageTranslation.
void SetMeshWorld(IDirect3DDevice9* device, const D3DXVECTOR3& rotation) {
  D3DXMATRIX scaling, rotate, translation, world;
  D3DXMatrixScaling(&scaling, g_pageScale, g_pageScale, g_pageScale);
  D3DXMatrixRotationYawPitchRoll(&rotate, rotation.x, rotation.y, rotation.z);
  D3DXMatrixTranslation(&translation, g_pageTranslation.x, g_pageTranslation.y, g_pageTranslation.z);
  D3DXMatrixMultiply(&world, &scaling, &rotate);
  D3DXMatrixMultiply(&world, &world, &translation);
  device->SetTransform(D3DTS_WORLD, &world);
}

// Game B draws its meshes through mesh instances.
void DrawInstance(int meshIndex) {
  // A temporary instance in state 0, built and drawn once per call.
  CMeshInstance instance;
  instance.meshIndex = meshIndex;
  instance.state = 0;
  instance.Draw();
}

// Draws one of the page meshes (or the snapshot mesh) under the world transform already set.
void DrawPageMeshOnly(IDirect3DDevice9* device, int meshIndex) {
  // The edition's hook chooses how the mesh is drawn.
  Hooks().drawPageMesh(device, meshIndex);
}

void DrawPageMesh(IDirect3DDevice9* device, int meshIndex, const D3DXVECTOR3& rotation) {
  SetMeshWorld(device, rotation);
  // An index outside the manager or a failed texture gives null, so the mesh is drawn untextured.
  device->SetTexture(0, g_textureManager.GetTexture(g_pageTexture));
  DrawPageMeshOnly(device, meshIndex);
}

void RenderZoom(IDirect3DDevice9*) {
  if (!g_pSprite || !g_snapshotTexture) return;
  const float t = g_transitionTime;
  const float scale = g_transitionPhase == 0 ? 2.0f : 2.0f + 3.0f * t;
  const float alpha = g_transitionPhase == 0 ? t : 1.0f - t;
  // Sprites already queued are drawn with the transform they were given before it changes.
  g_pSprite->Flush();
  D3DXMATRIX transform;
  const D3DXVECTOR2 translation(400.0f, 300.0f);
  D3DXMatrixAffineTransformation2D(&transform, scale, nullptr, 0.0f, &translation);
  g_pSprite->SetTransform(&transform);
  const RECT source = {0, 0, 400, 300};
  const D3DXVECTOR3 centre(200.0f, 150.0f, 0.0f);
  g_pSprite->Draw(g_snapshotTexture, &source, &centre, nullptr, AlphaColour(alpha, 0xFFFFFF));
  // Later sprites are drawn untransformed again.
  g_pSprite->SetTransform(&g_identityMatrix);
}

// Phase 0 fades the snapshot in over the full screen; phases 2 and 3 lay a black quad of alpha t,
// which rises in phase 2 and falls in phase 3.
void RenderPage(IDirect3DDevice9* device) {
  const float t = g_transitionTime;
  switch (g_transitionPhase) {
    case 0:
      DrawScreenQuad(device, AlphaColour(t, 0xFFFFFF), g_snapshotTexture);
      break;
    case 1: {
      // u runs from 1 to 0. The page slides from x = -1650 to 0 at height 100 and shrinks from
      // scale 12 to 2. Mesh B stays turned by pi while u >= 0.25 (t <= 0.75), then turns back to 0
      // over the last quarter.
      const float u = 1.0f - t;
      g_pageTranslation = D3DXVECTOR3(-1650.0f * u, 100.0f, 0.0f);
      g_pageRotationB = D3DXVECTOR3(kPi * std::min(4.0f * u, 1.0f), 0.0f, 0.0f);
      g_pageRotationA = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
      g_pageScale = 12.0f - 10.0f * t;
      SetPageTransitionCamera(device, false);
      DrawTransitionMeshA(device);
      device->SetRenderState(D3DRS_LIGHTING, FALSE);
      // Depth off paints the unlit snapshot mesh over A whatever its depth, under the world
      // transform A left set (rotation A is zero here).
      device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
      device->SetTexture(0, g_snapshotTexture);
      DrawPageMeshOnly(device, g_pageSnapshotMesh);
      device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
      device->SetRenderState(D3DRS_LIGHTING, TRUE);
      DrawTransitionMeshB(device);
      Restore2DRenderStates(device);
      break;
    }
    case 2: {
      // Both meshes spin together through one full yaw turn (a = 0 to 2pi), rolling a/4, while the
      // scale falls from 2 to 1.
      const float a = 2.0f * kPi * t;
      g_pageRotationA = g_pageRotationB = D3DXVECTOR3(-a, 0.0f, a / 4.0f);
      g_pageScale = 2.0f - t;
      SetPageTransitionCamera(device, false);
      DrawTransitionMeshA(device);
      DrawTransitionMeshB(device);
      // The 2D states come back before the black quad is laid over the spinning pages.
      Restore2DRenderStates(device);
      DrawScreenQuad(device, AlphaColour(t, 0), nullptr);
      break;
    }
    default:
      DrawScreenQuad(device, AlphaColour(t, 0), nullptr);
      break;
  }
}

}  // namespace

void DrawBuiltPageMesh(IDirect3DDevice9* device, int meshIndex) {
  DrawMesh(device, BuiltMesh(meshIndex));
}

// The device is not used: the instance draws itself.
void DrawPageMeshInstance(IDirect3DDevice9*, int meshIndex) {
  DrawInstance(meshIndex);
}

// Strip order is top-left, top-right, bottom-left, bottom-right over 800x600. u = 0.78125 =
// 400/512 and v = 0.5859375 = 300/512 reach only the snapshot's copied texels. The colour 0 is
// replaced on each draw.
void ResetScreenQuad() {
  const float corners[4][4] = {{0.0f, 0.0f, 0.0f, 0.0f},
                               {800.0f, 0.0f, 0.78125f, 0.0f},
                               {0.0f, 600.0f, 0.0f, 0.5859375f},
                               {800.0f, 600.0f, 0.78125f, 0.5859375f}};
  for (int i = 0; i < 4; ++i) {
    g_screenQuad[i] = ScreenVertex{corners[i][0], corners[i][1], 0.0f, 1.0f, 0, corners[i][2], corners[i][3]};
  }
}

// Kind, phase, time and the mesh and texture indices keep their values.
void ResetTransitionGlobals() {
  g_transitionRunning = 0;
  g_pageTranslation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  g_pageRotationA = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  g_pageRotationB = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  g_pageScale = 0.0f;
  g_snapshotTexture = nullptr;
  ResetScreenQuad();
}

// Any index of -1 gives null, so an unregistered mesh or texture makes this false.
bool PageMeshesReady() {
  return BuiltMesh(g_pageMeshA) && BuiltMesh(g_pageMeshB) && BuiltMesh(g_pageSnapshotMesh) &&
         g_textureManager.GetTexture(g_pageTexture);
}

// Fallbacks in order: no usable snapshot, then a page turn without its meshes, then a negative
// (failed) result from the back-buffer copy. A zoom skips the mesh check, and a requested fade
// copies nothing.
void BeginTransition(int target, int a, int b, int kind) {
  g_transitionTime = 0.0f;
  g_transitionTarget = target;
  g_transitionArg1 = a;
  g_transitionArg2 = b;
  g_transitionPhase = 0;
  g_transitionRunning = 1;
  g_transitionKind = kind;
  UiClearTooltip();
  if (!SnapshotUsable() || !g_snapshotTexture) {
    g_transitionKind = kTransitionFade;
  } else if (g_transitionKind != kTransitionFade) {
    // A page turn needs its meshes; without them it is a fade from the start.
    if (g_transitionKind == kTransitionPage && !PageMeshesReady()) {
      g_transitionKind = kTransitionFade;
    } else if (saveBackBuffer() < 0) {
      g_transitionKind = kTransitionFade;
    }
  }
}

void SkipPageFadeIn(int phase) {
  if (g_transitionRunning && g_transitionKind == kTransitionPage) g_transitionPhase = phase;
}

// Returns 0 when snapshots are off, 1 without a device, E_FAIL without a snapshot texture,
// otherwise 0 or the failing HRESULT of the copy.
HRESULT saveBackBuffer() {
  if (!SnapshotUsable()) return 0;
  IDirect3DDevice9* device = DXUTGetD3D9Device();
  if (!device) {
    LogMessage("Failed getting d3dDevice in saveBackBuffer()\n");
    return 1;
  }
  if (!g_snapshotTexture) return E_FAIL;
  IDirect3DSurface9* backBuffer = nullptr;
  IDirect3DSurface9* level = nullptr;
  HRESULT hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
  if (SUCCEEDED(hr)) {
    D3DSURFACE_DESC desc{};
    hr = backBuffer->GetDesc(&desc);
    if (SUCCEEDED(hr)) hr = g_snapshotTexture->GetSurfaceLevel(0, &level);
    if (SUCCEEDED(hr)) {
      // The 800x600 back buffer is filtered linearly down to half size in the top-left 400x300 of
      // level 0.
      const RECT destination = {0, 0, 400, 300};
      const RECT source = {0, 0, 800, 600};
      hr = D3DXLoadSurfaceFromSurface(level, nullptr, &destination, backBuffer, nullptr, &source,
                                      D3DX_FILTER_LINEAR, 0);
    }
  }
  // Each surface obtained is released on every path; hr keeps the first failure.
  if (level) level->Release();
  if (backBuffer) backBuffer->Release();
  return FAILED(hr) ? hr : 0;
}

// t climbs from 0 to 1 in each phase at a per-kind speed. For a page turn that is x8, x1, x2, then
// phase 3 counts down at x2. A zoom takes its speed from Roles in phase 0 and x2 in phase 1. A
// fade runs at x3 in both phases, switching state between them.
void UpdateTransition(float dt) {
  if (!g_transitionRunning) return;
  float& t = g_transitionTime;
  switch (g_transitionKind) {
    case kTransitionPage:
      switch (g_transitionPhase) {
        case 0:
          t += 8.0f * dt;
          if (t >= 1.0f) {
            t = 0.0f;
            g_transitionPhase = 1;
            // Without pageTurnClosesWindows the windows stay open: the new state's own set-up
            // closes them.
            if (Roles().transitions.pageTurnClosesWindows) {
              // The two calls run with no transition marked running; the flag is set again before
              // the phase goes on.
              g_transitionRunning = 0;
              UiCloseAll(true);
              UiUpdate(dt, 0.0f);
              g_transitionRunning = 1;
            }
          }
          break;
        case 1:
          t += dt;
          if (t >= 1.0f) {
            g_transitionPhase = 2;
            t = 0.0f;
          }
          break;
        case 2:
          t += 2.0f * dt;
          // The volume falls with t clamped to 1: t = 0.25 leaves 0.75 of g_musicVolume, and t = 1
          // leaves 0.
          if ((g_transitionTarget == 4 || g_transitionTarget == 6) && g_pSoundManager &&
              g_pSoundManager->IsPlaying(kMenuMusic)) {
            g_pSoundManager->SetVolume(kMenuMusic, (1.0f - std::min(t, 1.0f)) * g_musicVolume);
          }
          if (t >= 1.0f) {
            // t is held at 1 so that phase 3 starts fully black and counts down.
            t = 1.0f;
            SwitchState();
            g_transitionPhase = 3;
          }
          break;
        default:
          t -= 2.0f * dt;
          if (t <= 0.0f) {
            t = 0.0f;
            g_transitionRunning = 0;
          }
          break;
      }
      break;
    case kTransitionZoom:
      if (g_transitionPhase == 0) {
        t += Roles().transitions.zoomInSpeed * dt;
        if (t >= 1.0f) {
          t = 0.0f;
          g_transitionPhase = 1;
          SwitchState();
        }
      } else {
        t += 2.0f * dt;
        if (t >= 1.0f) {
          t = 0.0f;
          g_transitionRunning = 0;
        }
      }
      break;
    default:
      t += 3.0f * dt;
      if (t >= 1.0f) {
        t = 0.0f;
        if (g_transitionPhase == 0) {
          g_transitionPhase = 1;
          SwitchState();
        } else {
          g_transitionRunning = 0;
        }
      }
      break;
  }
}

void DrawScreenQuad(IDirect3DDevice9* device, DWORD colour, IDirect3DBaseTexture9* texture) {
  // Sprites queued so far are drawn under the quad.
  if (g_pSprite) g_pSprite->Flush();
  // A copy keeps g_screenQuad's stored colours untouched.
  ScreenVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    quad[i] = g_screenQuad[i];
    quad[i].colour = colour;
  }
  device->SetFVF(kScreenVertexFvf);
  device->SetTexture(0, texture);
  device->SetTransform(D3DTS_WORLD, &g_identityMatrix);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

void RenderTransition(float, float, IDirect3DDevice9* device) {
  if (!g_transitionRunning || !device) return;
  const float t = g_transitionTime;
  // A page turn or zoom whose pictures went away (a lost device, meshes not built) is drawn as a
  // fade through black.
  int kind = g_transitionKind;
  if (kind != kTransitionFade && !g_snapshotTexture) kind = kTransitionFade;
  if (kind == kTransitionPage && (g_transitionPhase == 1 || g_transitionPhase == 2) && !PageMeshesReady()) {
    kind = kTransitionFade;
  }
  switch (kind) {
    case kTransitionPage:
      RenderPage(device);
      break;
    case kTransitionZoom:
      RenderZoom(device);
      break;
    default:
      if (g_transitionKind == kTransitionPage) {
        // A page turn drawn as a fade: black grows until the switch and then lifts.
        float alpha = 1.0f;
        if (g_transitionPhase == 0)
          alpha = 0.0f;
        else if (g_transitionPhase == 2 || g_transitionPhase == 3)
          alpha = t;
        DrawScreenQuad(device, AlphaColour(alpha, 0), nullptr);
      } else {
        // A plain fade: black rises with t before the switch and falls with 1 - t after it; t =
        // 0.4 in phase 1 gives 0.6.
        DrawScreenQuad(device, AlphaColour(g_transitionPhase == 0 ? t : 1.0f - t, 0), nullptr);
      }
      break;
  }
}

// Sets a 4:3 perspective with near 1 and far 10000, the eye at z = -2500 looking at the origin,
// counter-clockwise culling, depth, lighting and light 0. With alphaTest and the device bit, stage
// 0 takes alpha from the texture alone and keeps texels of alpha >= 0x90. Restore2DRenderStates
// undoes these states.
void SetPageTransitionCamera(IDirect3DDevice9* device, bool alphaTest) {
  if (g_pSprite) g_pSprite->Flush();
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  D3DXMATRIX projection, view;
  D3DXMatrixPerspectiveFovLH(&projection, kPageCameraFov, 4.0f / 3.0f, 1.0f, 10000.0f);
  const D3DXVECTOR3 eye(0.0f, 0.0f, -kPageCameraDistance), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  if (alphaTest && (g_deviceCaps & kAlphaCompareBit)) {
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 0x90);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  }
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->LightEnable(0, TRUE);
}

// halfHeight = 2500 * tan(0.3926875), about 1035.5, and halfWidth about 1380.7. Picture point
// (400,300) maps to the origin, and (0,0) to about (-1380.7, 1035.5, 0); y is flipped so
// screen-down is world-down.
D3DXVECTOR3 PageCameraPoint(float x, float y) {
  const float halfHeight = kPageCameraDistance * std::tan(0.5f * kPageCameraFov);
  const float halfWidth = halfHeight * 4.0f / 3.0f;
  return D3DXVECTOR3((x - 400.0f) / 400.0f * halfWidth, (300.0f - y) / 300.0f * halfHeight, 0.0f);
}

void DrawTransitionMeshA(IDirect3DDevice9* device) {
  DrawPageMesh(device, g_pageMeshA, g_pageRotationA);
}

void DrawTransitionMeshB(IDirect3DDevice9* device, bool withOverlay) {
  DrawPageMesh(device, g_pageMeshB, g_pageRotationB);
  if (!withOverlay) return;
  // Depth off lays the overlay over page B whatever its depth; its texture is bound before the
  // instance draws.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetTexture(0, g_textureManager.GetTexture(g_pageOverlayTexture));
  DrawInstance(g_pageOverlayMesh);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

// Returns the states SetPageTransitionCamera changed to their 2D values, with identity world and
// view, the shared 2D projection and g_material.
void Restore2DRenderStates(IDirect3DDevice9* device) {
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  device->LightEnable(0, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_NORMALIZENORMALS, FALSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  // The alpha test took stage 0's alpha from the texture alone; the sprites drawn after the 3D
  // pass in the same frame fade by their colour's alpha again (texture x diffuse), else a faded
  // bubble, tooltip or text would be drawn opaque.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTransform(D3DTS_WORLD, &g_identityMatrix);
  device->SetTransform(D3DTS_VIEW, &g_identityMatrix);
  device->SetTransform(D3DTS_PROJECTION, &g_projectionMatrix);
  device->SetMaterial(&g_material);
}
