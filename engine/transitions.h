// Screen transitions: a page turn (the photographed old screen on a 3D page that flies in and
// spins away), a snapshot zoom and a fade through black. Every change of screen state after
// start-up runs through BeginTransition; the new state is entered at the transition's midpoint.
#pragma once

#include "platform/d3d9.h"
#include "platform/d3dx9math.h"

enum TransitionKind : int {
  kTransitionPage = 0,
  kTransitionZoom = 1,
  kTransitionFade = 2,
};

extern unsigned char g_transitionRunning;
extern int g_transitionKind;
extern int g_transitionPhase;   // page 0 to 3, zoom and fade 0 to 1
extern float g_transitionTime;  // 0 to 1 within the phase
extern int g_transitionTarget;
extern int g_transitionArg1;
extern int g_transitionArg2;
// 512x512 snapshot of the back buffer (its top-left 400x300 texels); made by the reset callback.
extern IDirect3DTexture9* g_snapshotTexture;
// Indices into g_meshManager and g_textureManager registered by the loading screen (-1: none).
extern int g_pageMeshA;
extern int g_pageMeshB;
extern int g_pageSnapshotMesh;
extern int g_pageTexture;
// Game B only: the chapter book's title-plate mesh and its texture, drawn over page mesh B.
extern int g_pageOverlayMesh;
extern int g_pageOverlayTexture;
// Placement of the page meshes.
extern float g_pageScale;
extern D3DXVECTOR3 g_pageTranslation;
extern D3DXVECTOR3 g_pageRotationA;  // yaw, pitch, roll of mesh A and the snapshot mesh
extern D3DXVECTOR3 g_pageRotationB;  // of mesh B

// Pre-transformed, coloured, textured vertex of the full-screen quad.
struct ScreenVertex {
  float x, y, z, rhw;
  DWORD colour;
  float u, v;
};
constexpr DWORD kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// The full-screen quad in strip order; its texture coordinates cover the snapshot's 400x300.
extern ScreenVertex g_screenQuad[4];
void ResetScreenQuad();

void BeginTransition(int target, int a, int b, int kind);
// Sets the phase to `phase` when the running transition is still a page turn (the callers that
// skip a page turn's snapshot fade-in); a transition that became a fade keeps its phase.
void SkipPageFadeIn(int phase);
HRESULT saveBackBuffer();
void UpdateTransition(float dt);
void RenderTransition(float dt, float time, IDirect3DDevice9* device);
void SetPageTransitionCamera(IDirect3DDevice9* device, bool alphaTest);
// The point of the plane z = 0 that the page camera shows at (x, y) of the 800x600 picture.
D3DXVECTOR3 PageCameraPoint(float x, float y);
void DrawTransitionMeshA(IDirect3DDevice9* device);
// withOverlay (game B's chapter map) also lays the overlay mesh over page B.
void DrawTransitionMeshB(IDirect3DDevice9* device, bool withOverlay = false);
void Restore2DRenderStates(IDirect3DDevice9* device);
// Whether the page meshes and texture are built and can be drawn.
bool PageMeshesReady();
// One page mesh under the world transform already set: the mesh manager's built buffers, or the
// mesh drawn as a mesh instance with its own texture.
void DrawBuiltPageMesh(IDirect3DDevice9* device, int meshIndex);
void DrawPageMeshInstance(IDirect3DDevice9* device, int meshIndex);
// Draws g_screenQuad with the vertex colour, with a texture or none (flushes the sprite first).
void DrawScreenQuad(IDirect3DDevice9* device, DWORD colour, IDirect3DBaseTexture9* texture);
// Puts the transition's globals into their start values.
void ResetTransitionGlobals();
