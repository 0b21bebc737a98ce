// The device callbacks (created, reset, lost, destroyed) that hand the device to every object
// owning Direct3D resources in a fixed order, and the frame render.
#pragma once

#include "platform/d3d9.h"
#include "platform/d3dx9math.h"

class CSpriteInstance;

extern D3DXMATRIX g_projectionMatrix;  // pixel-centred 800x600, y down
extern D3DXMATRIX g_identityMatrix;
extern D3DMATERIAL9 g_material;
// The game's mouse cursor (the edition's pointer animation of the interface bank), drawn when the
// custom cursor is on.
extern CSpriteInstance g_cursorSprite;

HRESULT OnCreateDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBuffer);
HRESULT OnResetDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBuffer);
void OnLostDevice();
void OnDestroyDevice();
void OnFrameRender(IDirect3DDevice9* device, double time, float elapsed);

// Cull none, lighting, z-buffer and z writes off; sampler 0 linear and mirrored.
void SetSharedRenderStates(IDirect3DDevice9* device);
// The loading bar's height in pixels for the loading clock, and the bar over the loading picture.
int LoadingBarHeight(float loadingClock);
void RenderLoadingBar();
// Identity matrix and material to their start values.
void ResetRenderGlobals();
