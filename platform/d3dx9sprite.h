// The D3DX sprite: batches textured, coloured 2D quads and draws them through the device.
#pragma once

#include "platform/d3d9.h"
#include "platform/d3dx9math.h"
#include "platform/wintypes.h"

// Begin flags.
constexpr DWORD D3DXSPRITE_DONOTSAVESTATE = 1u << 0;           // End leaves the device as it is
constexpr DWORD D3DXSPRITE_DONOTMODIFY_RENDERSTATE = 1u << 1;  // Begin sets no device state
constexpr DWORD D3DXSPRITE_OBJECTSPACE = 1u << 2;              // keep the device's world, view, projection
constexpr DWORD D3DXSPRITE_BILLBOARD = 1u << 3;                // accepted, not used
constexpr DWORD D3DXSPRITE_ALPHABLEND = 1u << 4;               // source alpha over inverse source alpha
constexpr DWORD D3DXSPRITE_SORT_TEXTURE = 1u << 5;             // accepted; draws keep call order
constexpr DWORD D3DXSPRITE_SORT_DEPTH_FRONTTOBACK = 1u << 6;   // accepted; draws keep call order
constexpr DWORD D3DXSPRITE_SORT_DEPTH_BACKTOFRONT = 1u << 7;   // accepted; draws keep call order

// Between Begin and End, Draw queues quads; Flush (and End) sends them to the device in call order,
// one draw call per run of consecutive quads that share a texture, under the device's transforms,
// blend and texture-stage state as they are at that moment.
struct ID3DXSprite : IUnknown {
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;  // adds a reference
  // The sprite transform: each Draw's corners are multiplied by the transform current at that Draw.
  virtual HRESULT GetTransform(D3DXMATRIX* transform) = 0;
  virtual HRESULT SetTransform(const D3DXMATRIX* transform) = 0;
  // Saves the device state it changes (unless D3DXSPRITE_DONOTSAVESTATE) and sets the sprite's
  // states: alpha blending with D3DXSPRITE_ALPHABLEND, stage 0 = texture x diffuse for colour and
  // alpha, clamped linear sampling, no culling, no lighting. Without D3DXSPRITE_OBJECTSPACE it also
  // sets identity world and view and a pixel projection of the viewport.
  virtual HRESULT Begin(DWORD flags) = 0;
  // Queues the rectangle src of the texture (null = all of level 0) with its corner points at
  // (corner - center + position) (null vectors = 0), transformed, tinted by color (0xAARRGGBB).
  // A null texture fails; an empty or inverted rectangle queues nothing.
  virtual HRESULT Draw(IDirect3DTexture9* texture, const RECT* src, const D3DXVECTOR3* center,
                       const D3DXVECTOR3* position, D3DCOLOR color) = 0;
  virtual HRESULT Flush() = 0;
  // Flushes and restores what Begin saved.
  virtual HRESULT End() = 0;
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};

using LPD3DXSPRITE = ID3DXSprite*;

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);
