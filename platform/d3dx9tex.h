// D3DX textures: creation, loading from image files (PNG, JPEG, BMP, TGA, DDS) in memory or on disk,
// and rectangle copies between surfaces. Everything is held as 32-bit A8R8G8B8 / X8R8G8B8 texels.
#pragma once

#include "platform/d3d9.h"
#include "platform/wintypes.h"

// "Use the default": a size taken from the image, a full mip chain, a default filter.
constexpr UINT D3DX_DEFAULT = static_cast<UINT>(-1);

constexpr HRESULT D3DXERR_INVALIDDATA = MakeD3DError(2905);

// Filters (the low byte), for image scaling and mip generation.
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;

enum D3DXIMAGE_FILEFORMAT : DWORD {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
};

// What a loader found in the source image.
struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};

// An empty texture. A side of 0 is 1; both sides D3DX_DEFAULT make 256 x 256, one of them a
// square. Levels 0 or D3DX_DEFAULT make a full mip chain.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);

// A texture made from an image file held in memory.
// - width, height: 0 or D3DX_DEFAULT take the image's size rounded up to powers of two.
// - mipLevels: 0 or D3DX_DEFAULT make a full chain.
// - format: D3DFMT_UNKNOWN takes the image's (A8R8G8B8 with alpha, X8R8G8B8 without).
// - filter: how the image fills level 0 when the sizes differ; D3DX_FILTER_NONE leaves it unscaled at
//   the top-left with transparent black around it. mipFilter makes the lower levels.
// - colorKey: when not 0, texels of exactly that ARGB colour become transparent black.
// - srcInfo (may be null) receives the source image's description; palette is not used.
// Empty, truncated, unknown or oversized data fails with D3DXERR_INVALIDDATA and *texture null.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT dataSize,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture);

// As the in-memory form, reading the image from a file (a Windows-style path, mapped to the host).
HRESULT D3DXCreateTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR path, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                     IDirect3DTexture9** texture);

// Not part of D3DX: starts reading and decoding the image file at path on a worker thread. The
// next D3DXCreateTextureFromFileExW of that path takes the decoded picture when the file still
// holds the bytes that were decoded (and decodes it itself otherwise).
void PlatformPrefetchImageFile(LPCWSTR path);

inline HRESULT D3DXCreateTextureFromFileEx(IDirect3DDevice9* device, LPCWSTR path, UINT width, UINT height,
                                           UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                           D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                           IDirect3DTexture9** texture) {
  return D3DXCreateTextureFromFileExW(device, path, width, height, mipLevels, usage, format, pool, filter,
                                      mipFilter, colorKey, srcInfo, palette, texture);
}

// Copies srcRect of src (null = all of it) into dstRect of dst (null = all of it), scaling with the
// filter (point, or linear / box / triangle by area). Palettes are not used. A non-zero colour key
// turns matching source texels into transparent black.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* dst, const PALETTEENTRY* dstPalette,
                                   const RECT* dstRect, IDirect3DSurface9* src,
                                   const PALETTEENTRY* srcPalette, const RECT* srcRect, DWORD filter,
                                   D3DCOLOR colorKey);
